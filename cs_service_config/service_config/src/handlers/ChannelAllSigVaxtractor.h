// Element handler for "AllSignals" of a channel or report block: one channel signal per global
// signal, protocol attributes written once and counted up with the "++" tag.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "service_config/ConfigRecords.h"
#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

class ChannelAllSigVaxtractor : public Common::XmlNodeHandler {
public:
    // The three containers belong to the configuration service and must outlive the handler.
    // An empty callback makes the handler check only.
    ChannelAllSigVaxtractor(const std::vector<CsChannelConfig>& channels,
                            const std::vector<ProtoLib>& libraries,
                            const std::map<unsigned int, Config::Signal>& signals,
                            std::string direction, std::function<void(CsSignal&&)> callback);
    ~ChannelAllSigVaxtractor() override = default;

    // Every check runs before the first record is generated; records come in ascending id order.
    void Apply(tinyxml2::XMLNode* node) override;

private:
    const std::vector<CsChannelConfig>& channels_;
    const std::vector<ProtoLib>& libraries_;
    const std::map<unsigned int, Config::Signal>& signals_;
    std::string direction_;
    std::function<void(CsSignal&&)> callback_;
};

}  // namespace Korvel::Config
