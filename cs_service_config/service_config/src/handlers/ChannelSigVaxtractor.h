// Element handler for one signal that a channel (or a channel's report) transmits or receives
// ("Sig" under "Tx" or "Rx").
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "service_config/ConfigRecords.h"
#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

class ChannelSigVaxtractor : public Common::XmlNodeHandler {
public:
    // The three containers belong to the configuration service and must outlive the handler, and
    // no global signal is removed while it lives; the last channel of `channels` is the one whose
    // element is being read. `direction` is "Rx" or "Tx". An empty callback makes the handler
    // check only.
    ChannelSigVaxtractor(const std::vector<CsChannelConfig>& channels,
                         const std::vector<ProtoLib>& libraries,
                         const std::map<unsigned int, Config::Signal>& signals,
                         const std::string& direction, std::function<void(CsSignal&&)> callback);
    ~ChannelSigVaxtractor() override = default;

    // Checks run in a fixed order and the first failing one throws; the callback sees only
    // elements that passed every check.
    void Apply(tinyxml2::XMLNode* node) override;

private:
    const std::vector<CsChannelConfig>& channels_;
    const std::vector<ProtoLib>& libraries_;
    const std::map<unsigned int, Config::Signal>& signals_;
    // The global signal after the one found last: channel signals mostly follow the global ids
    // in order, so it is tried before a search.
    std::map<unsigned int, Config::Signal>::const_iterator next_;
    std::string direction_;
    std::function<void(CsSignal&&)> callback_;
};

}  // namespace Korvel::Config
