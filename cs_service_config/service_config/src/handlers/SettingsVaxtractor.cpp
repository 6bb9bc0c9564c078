/*
 * Flattens a settings subtree depth-first into (key, value) pairs. Apply seeds the key from the
 * top node's GetNodeType, and RecursiveParsing extends the key level by level, calling back once
 * for each node that has no element children.
 */
#include "handlers/SettingsVaxtractor.h"

#include <cstring>
#include <utility>

#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

SettingsVaxtractor::SettingsVaxtractor(
    std::function<void(const std::string& key, const std::string& value)> callback)
    : callback_(std::move(callback)) {}

void SettingsVaxtractor::Apply(tinyxml2::XMLNode* node) {
    const char* type = Common::GetNodeType(node);
    std::string key = type ? type : "";
    RecursiveParsing(node, key);
}

void SettingsVaxtractor::RecursiveParsing(tinyxml2::XMLNode* node, std::string& key) {
    const char* nodeText = Common::GetNodeText(node);
    const std::string text = nodeText ? nodeText : "";
    if (const char* name = Common::GetNodeName(node)) {
        key.append(".").append(name);
    }
    bool descended = false;
    Common::DoForAllChild(node, [&](tinyxml2::XMLNode* child) {
        const char* value = Common::GetNodeType(child);
        const std::string childValue = value ? value : "";
        // The element's own text is its first child; it is the value, not a subtree.
        if (childValue == text) {
            return;
        }
        // Each child gets its own copy of the key, which already holds the parent's ".name"
        // suffix, so siblings never see one another's suffixes.
        std::string childKey = key + "." + childValue;
        RecursiveParsing(child, childKey);
        descended = true;
    });
    // A node with no child other than its own text is a leaf: a Settings node holding
    // <Port>80</Port> gives ("Settings.Port", "80").
    if (!descended) {
        callback_(key, text);
    }
}

}  // namespace Korvel::Config
