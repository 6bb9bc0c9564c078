/*
 * Expands one "AllSignals" element into channel signals built from the global signals. Apply finds
 * the protocol of the current channel by its type. It then builds generators from the element for
 * the protocol's common signal attributes and the attributes for the stored direction. Only after
 * that does it pass the generators, with the global signal map, to GenerateAllRecords.
 */
#include "handlers/ChannelAllSigVaxtractor.h"

#include <utility>

#include "handlers/AllNotation.h"
#include "handlers/Helpers.h"

namespace Korvel::Config {

ChannelAllSigVaxtractor::ChannelAllSigVaxtractor(
    const std::vector<CsChannelConfig>& channels, const std::vector<ProtoLib>& libraries,
    const std::map<unsigned int, Config::Signal>& signals, std::string direction,
    std::function<void(CsSignal&&)> callback)
    : channels_(channels),
      libraries_(libraries),
      signals_(signals),
      direction_(std::move(direction)),
      callback_(std::move(callback)) {}

void ChannelAllSigVaxtractor::Apply(tinyxml2::XMLNode* node) {
    const Protocol& protocol = FindProtocolInfo(libraries_, CurrentChannel(channels_).type);
    auto generators =
        MakeAllNotationGenerators(node, direction_, protocol.sig_attributes, protocol.sig_attr_rx,
                                  protocol.sig_attr_tx, "AllSignals notation: signal");
    if (callback_) {
        GenerateAllRecords(generators, signals_, callback_);
    }
}

}  // namespace Korvel::Config
