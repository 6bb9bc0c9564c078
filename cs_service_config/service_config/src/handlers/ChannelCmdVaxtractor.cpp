/*
 * Checks one channel command element against the global commands and its channel's protocol, then
 * emits a record of its id and attribute texts. Apply validates the id first. Next it reads the
 * protocol's common command attributes and then those for the handler's direction. Last come the
 * optional "timeout" and "complete" attributes. The first failing check throws, so the callback
 * never sees a partial record.
 */
#include "handlers/ChannelCmdVaxtractor.h"

#include <utility>

#include "handlers/Helpers.h"
#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

namespace {

std::string Subject(std::uint32_t id) {
    return "Channel command (ref_id = " + std::to_string(id) + ")";
}

// ParseAttributeName splits each entry into a name and a required flag. A present attribute is
// copied as written, an absent optional one is skipped, and an absent required one throws. Emplace
// keeps the first text when a name appears in more than one list.
void AttrParsing(CsCommand& command, const std::vector<std::string>& names,
                 tinyxml2::XMLNode* node) {
    for (const auto& entry : names) {
        const auto attribute = ParseAttributeName(entry);
        const char* text = Common::GetNodeAttr(node, attribute.name);
        if (text != nullptr) {
            command.attributes.emplace(attribute.name, text);
        } else if (attribute.required) {
            KORVEL_THROW(Subject(command.id) + " attribute '" + attribute.name + "' is missing");
        }
    }
}

// A received command carries protocol attributes only.
void ProcessNamedAttribute(tinyxml2::XMLNode* node, CsCommand& command,
                           const std::string& direction, const char* name) {
    const char* text = Common::GetNodeAttr(node, name);
    if (text == nullptr) {
        return;
    }
    // Only "Rx" is refused; for "Tx" or any other direction the attribute is stored.
    if (direction == "Rx") {
        KORVEL_THROW(std::string("Receive command can not contain '") + name + "' attribute");
    }
    command.attributes.emplace(name, text);
}

}  // namespace

ChannelCmdVaxtractor::ChannelCmdVaxtractor(const std::vector<CsChannelConfig>& channels,
                                           const std::vector<ProtoLib>& libraries,
                                           const std::map<unsigned int, Config::Command>& commands,
                                           const std::string& direction,
                                           std::function<void(CsCommand&&)> callback)
    : channels_(channels),
      libraries_(libraries),
      commands_(commands),
      direction_(direction),
      callback_(std::move(callback)) {}

void ChannelCmdVaxtractor::Apply(tinyxml2::XMLNode* node) {
    CsCommand record;
    record.id = RefIdValidation(node);
    if (commands_.find(record.id) == commands_.end()) {
        KORVEL_THROW(Subject(record.id) + " is not in the global Commands section");
    }
    const Protocol& protocol = FindProtocolInfo(libraries_, CurrentChannel(channels_).type);
    AttrParsing(record, protocol.cmd_attributes, node);
    // A direction other than "Rx" or "Tx" reads only the common attribute list.
    if (direction_ == "Rx") {
        AttrParsing(record, protocol.cmd_attr_rx, node);
    } else if (direction_ == "Tx") {
        AttrParsing(record, protocol.cmd_attr_tx, node);
    }
    ProcessNamedAttribute(node, record, direction_, "timeout");
    ProcessNamedAttribute(node, record, direction_, "complete");
    if (callback_) {
        callback_(std::move(record));
    }
}

}  // namespace Korvel::Config
