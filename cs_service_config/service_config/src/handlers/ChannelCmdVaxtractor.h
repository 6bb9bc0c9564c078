// Element handler for one command that a channel transmits or receives ("Cmd" under "Tx" or
// "Rx").
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "service_config/ConfigRecords.h"
#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

class ChannelCmdVaxtractor : public Common::XmlNodeHandler {
public:
    // The three containers belong to the configuration service and must outlive the handler;
    // the last channel of `channels` is the one whose element is being read. `direction` is
    // "Rx" or "Tx". An empty callback makes the handler check only.
    ChannelCmdVaxtractor(const std::vector<CsChannelConfig>& channels,
                         const std::vector<ProtoLib>& libraries,
                         const std::map<unsigned int, Config::Command>& commands,
                         const std::string& direction, std::function<void(CsCommand&&)> callback);
    ~ChannelCmdVaxtractor() override = default;

    void Apply(tinyxml2::XMLNode* node) override;

private:
    const std::vector<CsChannelConfig>& channels_;
    const std::vector<ProtoLib>& libraries_;
    const std::map<unsigned int, Config::Command>& commands_;
    std::string direction_;
    std::function<void(CsCommand&&)> callback_;
};

}  // namespace Korvel::Config
