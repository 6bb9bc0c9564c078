// The one implementation of XmlNodeParser: a parser bound to a node, or, without a node, a child
// template from which a parser is cloned for every matching child element.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "xml_parser/XmlNodeParser.h"

namespace Korvel::Common::Detail {

// Copies share the child templates and never take the child list: a new parser starts without
// children, an assigned one keeps its own. A copy takes the configuration as it is at that
// moment: later changes to either side stay their own.
class XmlNodeParserImpl : public XmlNodeParser {
public:
    explicit XmlNodeParserImpl(tinyxml2::XMLNode* node);
    XmlNodeParserImpl(const XmlNodeParserImpl& other);
    XmlNodeParserImpl(const XmlNodeParserImpl& other, tinyxml2::XMLNode* node);
    XmlNodeParserImpl(XmlNodeParserImpl&& other) noexcept;
    XmlNodeParserImpl& operator=(const XmlNodeParserImpl& other);
    XmlNodeParserImpl& operator=(XmlNodeParserImpl&& other) noexcept;
    ~XmlNodeParserImpl() override = default;

    void AddHandler(XmlNodeHandler* handler) override;
    XmlNodeParser* AddRequiredChildNode(const char* name) override;
    XmlNodeParser* AddOptionalChildNode(const char* name) override;
    XmlNodeParser* AddDefaultChildNode() override;
    void Parse() override;

    // A parser on `node` configured like this one.
    std::unique_ptr<XmlNodeParser> Clone(tinyxml2::XMLNode* node) const;

private:
    // Handlers and templates. Shared by a parser and its copies (one per matching element of a
    // document) until one of them is configured further, which then takes a copy of its own.
    struct Setup {
        std::vector<XmlNodeHandler*> handlersBefore;
        std::vector<XmlNodeHandler*> handlersAfter;
        // Transparent: looked up by the element names tinyxml2 hands out.
        std::map<std::string, std::shared_ptr<XmlNodeParserImpl>, std::less<>> childTemplates;
        std::set<std::string, std::less<>> requiredChildren;
    };

    const Setup& View() const;
    Setup& Own();
    void ParseChildNodes();

    tinyxml2::XMLNode* node_;
    std::shared_ptr<Setup> setup_;
    std::vector<XmlNodeParserImpl> children_;
};

}  // namespace Korvel::Common::Detail
