/*
 * Builds a Protocol record from one element: the required type attribute plus six optional
 * attribute lists for signals and commands, each split on ';' into names. Entries are kept
 * verbatim, including any leading '!', which ParseAttributeName reads as optional. The record then
 * goes to the callback if one is set.
 */
#include "handlers/ProtocolVaxtractor.h"

#include <string_view>
#include <utility>

#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

namespace {

// Appends every non-empty ';'-separated piece of `text`, in order; blanks are kept.
void BuildAttributes(const char* text, std::vector<std::string>& names) {
    if (text == nullptr) {
        return;
    }
    // For example, "a;;b;" gives "a" and "b": the empty pieces between the two ';' and after the
    // trailing one are dropped, while " c" would keep its leading space.
    std::string_view rest(text);
    while (!rest.empty()) {
        const auto separator = rest.find(';');
        const auto piece = rest.substr(0, separator);
        if (!piece.empty()) {
            names.emplace_back(piece);
        }
        if (separator == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(separator + 1);
    }
}

}  // namespace

ProtocolVaxtractor::ProtocolVaxtractor(std::function<void(const Protocol&)> callback)
    : callback_(std::move(callback)) {}

void ProtocolVaxtractor::Apply(tinyxml2::XMLNode* node) {
    Protocol protocol;
    const char* type = Common::GetNodeAttr(node, "type");
    if (type == nullptr) {
        KORVEL_THROW("Protocol type is missing");
    }
    protocol.type = type;
    BuildAttributes(Common::GetNodeAttr(node, "sig_attributes"), protocol.sig_attributes);
    BuildAttributes(Common::GetNodeAttr(node, "sig_attr_rx"), protocol.sig_attr_rx);
    BuildAttributes(Common::GetNodeAttr(node, "sig_attr_tx"), protocol.sig_attr_tx);
    BuildAttributes(Common::GetNodeAttr(node, "cmd_attributes"), protocol.cmd_attributes);
    BuildAttributes(Common::GetNodeAttr(node, "cmd_attr_rx"), protocol.cmd_attr_rx);
    BuildAttributes(Common::GetNodeAttr(node, "cmd_attr_tx"), protocol.cmd_attr_tx);
    if (callback_) {
        callback_(protocol);
    }
}

}  // namespace Korvel::Config
