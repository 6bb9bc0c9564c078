// Declarative parser of one XML element: required, optional and default child templates, and
// handlers applied before and after the element's children.
#pragma once

#include <tinyxml2.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Common {

// Declare the tree top-down on the root, then call Parse() on the root. Handlers added to a
// parser before its first child template run before the element's children, later ones after.
// Ownership: handlers are lent and must outlive every Parse that can reach them; a returned
// template stays valid as long as the parser that declared it. A parser tree is not safe for
// concurrent use. Every error is thrown as Korvel::System::Exception.
class XmlNodeParser {
public:
    virtual ~XmlNodeParser() = default;

    // A null handler is ignored.
    virtual void AddHandler(XmlNodeHandler* handler) = 0;
    // Like AddOptionalChildNode, and the element must hold at least one child of that name.
    virtual XmlNodeParser* AddRequiredChildNode(const char* name) = 0;
    // Template for any number of children named `name` (not null). A name declared twice keeps
    // its first template, which both calls return.
    virtual XmlNodeParser* AddOptionalChildNode(const char* name) = 0;
    // Template for every child node that has no template of its own name.
    virtual XmlNodeParser* AddDefaultChildNode() = 0;
    // Checks the required children, applies the handlers before, parses the matching children in
    // document order, applies the handlers after. Child parsers are made on the first call only.
    virtual void Parse() = 0;
};

// A parser on the element FindChildNode finds for `name` below the document (the root element
// included). The document must outlive the parser.
std::unique_ptr<XmlNodeParser> CreateXmlNodeParser(tinyxml2::XMLDocument& doc, const char* name);

// Reads the rest of `in` into a new document that lives until the process ends, then proceeds as
// above. Safe to call from several threads.
std::unique_ptr<XmlNodeParser> CreateXmlNodeParser(std::ifstream& in, const char* name);

// Reads `file` from its start, at its size, into a new document that lives until the process
// ends, then proceeds as above. Safe to call from several threads.
std::unique_ptr<XmlNodeParser> CreateXmlNodeParser(std::FILE* file, const char* name);

}  // namespace Korvel::Common
