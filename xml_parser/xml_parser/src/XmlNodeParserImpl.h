// The one implementation of XmlNodeParser: a parser bound to a node, or, without a node, a child
// template from which a parser is cloned for every matching child element.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "xml_parser/XmlNodeParser.h"

namespace Korvel::Common::Detail {

// Copies share the child templates and never take the child list: a new parser starts without
// children, an assigned one keeps its own.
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
    void ParseChildNodes();

    tinyxml2::XMLNode* node_;
    std::vector<XmlNodeHandler*> handlersBefore_;
    std::vector<XmlNodeHandler*> handlersAfter_;
    std::map<std::string, std::shared_ptr<XmlNodeParserImpl>> childTemplates_;
    std::set<std::string> requiredChildren_;
    std::vector<std::unique_ptr<XmlNodeParser>> children_;
};

}  // namespace Korvel::Common::Detail
