/*
 * Null-tolerant readers over tinyxml2 nodes: each helper returns null or does nothing when given a
 * null node, so calls can be chained without checks. A node's type is its value, which is an
 * element's name or a text's own text. Texts and attributes are read only from elements, and both
 * child walks skip comments but keep texts and other nodes.
 */
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Common {

const char* GetNodeType(tinyxml2::XMLNode* node) {
    return node != nullptr ? node->Value() : nullptr;
}

const char* GetNodeText(tinyxml2::XMLNode* node) {
    tinyxml2::XMLElement* element = node != nullptr ? node->ToElement() : nullptr;
    return element != nullptr ? element->GetText() : nullptr;
}

const char* GetNodeAttr(tinyxml2::XMLNode* node, const char* attr) {
    tinyxml2::XMLElement* element = node != nullptr ? node->ToElement() : nullptr;
    return element != nullptr ? element->Attribute(attr) : nullptr;
}

const char* GetNodeName(tinyxml2::XMLNode* node) { return GetNodeAttr(node, "name"); }

tinyxml2::XMLNode* GetChildNode(tinyxml2::XMLNode* node, const char* name) {
    return node != nullptr ? node->FirstChildElement(name) : nullptr;
}

void DoForAllChild(tinyxml2::XMLNode* node, const std::function<void(tinyxml2::XMLNode*)>& fn) {
    if (node == nullptr) {
        return;
    }
    for (tinyxml2::XMLNode* child = node->FirstChild(); child != nullptr;
         child = child->NextSibling()) {
        if (child->ToComment() == nullptr) {
            fn(child);
        }
    }
}

// Checks the node's direct child elements first, then searches each non-comment child's subtree in
// document order, so the start node itself is never returned.
tinyxml2::XMLNode* FindChildNode(tinyxml2::XMLNode* node, const char* name) {
    if (tinyxml2::XMLNode* direct = GetChildNode(node, name); direct != nullptr) {
        return direct;
    }
    if (node == nullptr) {
        return nullptr;
    }
    // Recursion depth is bounded by tinyxml2's nesting limit for parsed documents.
    for (tinyxml2::XMLNode* child = node->FirstChild(); child != nullptr;
         child = child->NextSibling()) {
        if (child->ToComment() != nullptr) {
            continue;
        }
        if (tinyxml2::XMLNode* found = FindChildNode(child, name); found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace Korvel::Common
