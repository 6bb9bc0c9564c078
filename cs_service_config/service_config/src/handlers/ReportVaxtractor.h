// Element handler for the name of one "Report" of a channel.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "service_config/ConfigRecords.h"
#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

class ReportVaxtractor : public Common::XmlNodeHandler {
public:
    // Both containers belong to the configuration service and must outlive the handler; the
    // report belongs to the last channel of `channels`. An empty callback makes it check only.
    ReportVaxtractor(const std::vector<CsChannelConfig>& channels,
                     const std::map<unsigned int, std::vector<CsReport>>& reports,
                     std::function<void(const std::string& name)> callback);
    ~ReportVaxtractor() override = default;

    // Rejects a name the channel already has. The handler adds nothing itself: the callback's
    // owner appends the report. std::out_of_range when the channel has no report list.
    void Apply(tinyxml2::XMLNode* node) override;

private:
    const std::vector<CsChannelConfig>& channels_;
    const std::map<unsigned int, std::vector<CsReport>>& reports_;
    std::function<void(const std::string& name)> callback_;
};

}  // namespace Korvel::Config
