// How handlers read XML nodes: names, texts, attributes and child look-ups. Every helper accepts a
// null node; returned texts and nodes point into the document and live as long as it does.
#pragma once

#include <tinyxml2.h>

#include <functional>

namespace Korvel::Common {

// The node's value: an element's name, a text node's text; null for a null or document node.
const char* GetNodeType(tinyxml2::XMLNode* node);

// An element's text when its first child is a text node, else null. Not trimmed.
const char* GetNodeText(tinyxml2::XMLNode* node);

// An element's attribute value: empty when present and empty, null when absent or not an element.
const char* GetNodeAttr(tinyxml2::XMLNode* node, const char* attr);

// The attribute "name".
const char* GetNodeName(tinyxml2::XMLNode* node);

// The first child element named `name`, or null.
tinyxml2::XMLNode* GetChildNode(tinyxml2::XMLNode* node, const char* name);

// Calls `fn` for every child node except comments, in document order.
void DoForAllChild(tinyxml2::XMLNode* node, const std::function<void(tinyxml2::XMLNode*)>& fn);

// The first element named `name` below `node` (never `node` itself): direct children first, then
// the subtrees of the non-comment children in document order. Null when there is none.
tinyxml2::XMLNode* FindChildNode(tinyxml2::XMLNode* node, const char* name);

}  // namespace Korvel::Common
