#include "handlers/ChannelAllSigVaxtractor.h"

#include <utility>

#include "handlers/AttributeGenerator.h"
#include "handlers/Helpers.h"
#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

namespace {

void MakeAttrGenerators(std::map<std::string, AttributeGenerator>& generators,
                        const std::vector<std::string>& names, tinyxml2::XMLNode* node) {
    for (const auto& entry : names) {
        const auto attribute = ParseAttributeName(entry);
        const char* text = Common::GetNodeAttr(node, attribute.name);
        if (text != nullptr) {
            // Built even when the name is taken, so that its value is still checked.
            AttributeGenerator generator(text);
            generators.emplace(attribute.name, std::move(generator));
        } else if (attribute.required) {
            KORVEL_THROW(std::string("AllSignals notation: signal attribute '") + attribute.name +
                         "' is missing");
        }
    }
}

}  // namespace

ChannelAllSigVaxtractor::ChannelAllSigVaxtractor(
    const std::vector<CsChannelConfig>& channels, const std::vector<ProtoLib>& libraries,
    const std::map<unsigned int, Config::Signal>& signals, std::string direction,
    std::function<void(const CsSignal&)> callback)
    : channels_(channels),
      libraries_(libraries),
      signals_(signals),
      direction_(std::move(direction)),
      callback_(std::move(callback)) {}

void ChannelAllSigVaxtractor::Apply(tinyxml2::XMLNode* node) {
    const Protocol& protocol = FindProtocolInfo(libraries_, CurrentChannel(channels_).type);
    std::map<std::string, AttributeGenerator> generators;
    MakeAttrGenerators(generators, protocol.sig_attributes, node);
    if (direction_ == "Rx") {
        MakeAttrGenerators(generators, protocol.sig_attr_rx, node);
    } else if (direction_ == "Tx") {
        MakeAttrGenerators(generators, protocol.sig_attr_tx, node);
    }
    if (!callback_) {
        return;
    }
    for (const auto& [name, generator] : generators) {
        generator.CheckCapacity(signals_.size());
    }
    for (const auto& [id, signal] : signals_) {
        CsSignal record;
        record.id = id;
        for (auto& [name, generator] : generators) {
            record.attributes.emplace_hint(record.attributes.end(), name, generator.GetNextValue());
        }
        callback_(record);
    }
}

}  // namespace Korvel::Config
