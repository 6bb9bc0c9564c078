// Element handler for one signal a channel calculates ("Sig" under "Calc").
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "service_config/ConfigRecords.h"
#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

class ChannelCalcSigVaxtractor : public Common::XmlNodeHandler {
public:
    // The containers belong to the configuration service and must outlive the handler.
    // An empty callback makes the handler check only.
    ChannelCalcSigVaxtractor(const std::vector<CsChannelConfig>& channels,
                             const std::map<unsigned int, Config::Signal>& signals,
                             std::function<void(CsSignal&&)> callback);
    ~ChannelCalcSigVaxtractor() override = default;

    // Reads "ref_id" and "action" only.
    void Apply(tinyxml2::XMLNode* node) override;

private:
    [[maybe_unused]] const std::vector<CsChannelConfig>& channels_;
    const std::map<unsigned int, Config::Signal>& signals_;
    std::function<void(CsSignal&&)> callback_;
};

}  // namespace Korvel::Config
