/*
 * Expands one "AllCommands" element of a channel into channel commands built from the global
 * commands. Apply finds the protocol of the current channel by its type. It then builds generators
 * from the element for the protocol's common command attributes and the attributes for the
 * handler's direction. Only after that does it pass the generators, with the global command map,
 * to GenerateAllRecords.
 */
#include "handlers/ChannelAllCmdVaxtractor.h"

#include <utility>

#include "handlers/AllNotation.h"
#include "handlers/Helpers.h"

namespace Korvel::Config {

ChannelAllCmdVaxtractor::ChannelAllCmdVaxtractor(
    const std::vector<CsChannelConfig>& channels, const std::vector<ProtoLib>& libraries,
    const std::map<unsigned int, Config::Command>& commands, const std::string& direction,
    std::function<void(CsCommand&&)> callback)
    : channels_(channels),
      libraries_(libraries),
      commands_(commands),
      direction_(direction),
      callback_(std::move(callback)) {}

void ChannelAllCmdVaxtractor::Apply(tinyxml2::XMLNode* node) {
    const Protocol& protocol = FindProtocolInfo(libraries_, CurrentChannel(channels_).type);
    auto generators =
        MakeAllNotationGenerators(node, direction_, protocol.cmd_attributes, protocol.cmd_attr_rx,
                                  protocol.cmd_attr_tx, "AllCommands notation: command");
    if (callback_) {
        GenerateAllRecords(generators, commands_, callback_);
    }
}

}  // namespace Korvel::Config
