// Element handler for "AllCommands" of a channel block: one channel command per global command,
// protocol attributes written once and counted up with the "++" tag.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "service_config/ConfigRecords.h"
#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

class ChannelAllCmdVaxtractor : public Common::XmlNodeHandler {
public:
    // The three containers belong to the configuration service and must outlive the handler.
    // An empty callback makes the handler check only.
    ChannelAllCmdVaxtractor(const std::vector<CsChannelConfig>& channels,
                            const std::vector<ProtoLib>& libraries,
                            const std::map<unsigned int, Config::Command>& commands,
                            const std::string& direction,
                            std::function<void(CsCommand&&)> callback);
    ~ChannelAllCmdVaxtractor() override = default;

    // Every check runs before the first record is generated; records come in ascending id order.
    void Apply(tinyxml2::XMLNode* node) override;

private:
    const std::vector<CsChannelConfig>& channels_;
    const std::vector<ProtoLib>& libraries_;
    const std::map<unsigned int, Config::Command>& commands_;
    std::string direction_;
    std::function<void(CsCommand&&)> callback_;
};

}  // namespace Korvel::Config
