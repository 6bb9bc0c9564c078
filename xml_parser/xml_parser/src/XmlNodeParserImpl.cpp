/*
 * Builds a tree of node parsers. Parse checks the required children, runs the handlers added
 * before any child template, parses each matching child through a parser cloned from its template,
 * then runs the remaining handlers. Handlers and templates sit in a Setup that copies share until
 * one of them is changed. The stream and file factories parse into a document kept until the
 * process ends, then bind to an element the same way the document factory does.
 */
#include "XmlNodeParserImpl.h"

#include <iterator>
#include <mutex>
#include <string>
#include <utility>

#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Common {
namespace Detail {

XmlNodeParserImpl::XmlNodeParserImpl(tinyxml2::XMLNode* node) : node_(node) {}

XmlNodeParserImpl::XmlNodeParserImpl(const XmlNodeParserImpl& other)
    : XmlNodeParserImpl(other, other.node_) {}

XmlNodeParserImpl::XmlNodeParserImpl(const XmlNodeParserImpl& other, tinyxml2::XMLNode* node)
    : node_(node), setup_(other.setup_) {}

XmlNodeParserImpl::XmlNodeParserImpl(XmlNodeParserImpl&& other) noexcept
    : node_(other.node_), setup_(std::move(other.setup_)) {}

XmlNodeParserImpl& XmlNodeParserImpl::operator=(const XmlNodeParserImpl& other) {
    if (this != &other) {
        node_ = other.node_;
        setup_ = other.setup_;
    }
    return *this;
}

// Swaps the setups, which leaves `other` with this parser's old one; the children built by an
// earlier Parse stay and are reused.
XmlNodeParserImpl& XmlNodeParserImpl::operator=(XmlNodeParserImpl&& other) noexcept {
    node_ = other.node_;
    setup_.swap(other.setup_);
    return *this;
}

const XmlNodeParserImpl::Setup& XmlNodeParserImpl::View() const {
    static const Setup none;
    return setup_ ? *setup_ : none;
}

// Gives this parser a Setup of its own before a change. It is created on first use and copied
// while a copy, a clone or a running Parse still holds it, so the change reaches none of those.
XmlNodeParserImpl::Setup& XmlNodeParserImpl::Own() {
    if (!setup_) {
        setup_ = std::make_shared<Setup>();
    } else if (setup_.use_count() > 1) {
        setup_ = std::make_shared<Setup>(*setup_);
    }
    return *setup_;
}

void XmlNodeParserImpl::AddHandler(XmlNodeHandler* handler) {
    if (handler == nullptr) {
        return;
    }
    // A handler goes before the children while no template exists and after them once one does;
    // AddHandler, then AddOptionalChildNode, then AddHandler puts one handler on each side.
    Setup& setup = Own();
    (setup.childTemplates.empty() ? setup.handlersBefore : setup.handlersAfter).push_back(handler);
}

XmlNodeParser* XmlNodeParserImpl::AddRequiredChildNode(const char* name) {
    Own().requiredChildren.insert(name);
    return AddOptionalChildNode(name);
}

XmlNodeParser* XmlNodeParserImpl::AddOptionalChildNode(const char* name) {
    // A repeated name keeps (and returns) its first template, so earlier pointers stay in use.
    auto [it, inserted] = Own().childTemplates.try_emplace(name);
    if (inserted) {
        it->second = std::make_shared<XmlNodeParserImpl>(nullptr);
    }
    return it->second.get();
}

XmlNodeParser* XmlNodeParserImpl::AddDefaultChildNode() { return AddOptionalChildNode(""); }

void XmlNodeParserImpl::Parse() {
    if (node_ == nullptr) {
        KORVEL_THROW("Node is null");
    }
    // Held for the whole parse: a handler may configure this parser further.
    const std::shared_ptr<Setup> keep = setup_;
    const Setup& setup = View();
    // Only children whose value equals a required name count, so a text child equal to one counts
    // too; each name is counted once however often it appears.
    if (!setup.requiredChildren.empty()) {
        std::set<std::string, std::less<>> present;
        DoForAllChild(node_, [&](tinyxml2::XMLNode* child) {
            const char* type = GetNodeType(child);
            if (type != nullptr && setup.requiredChildren.count(type) != 0) {
                present.insert(type);
            }
        });
        // Missing names follow the set's byte order: required b, a and B with only <b/> present
        // give "B a ".
        if (present.size() < setup.requiredChildren.size()) {
            std::string message = "Required child nodes ";
            for (const auto& name : setup.requiredChildren) {
                if (present.count(name) == 0) {
                    message += name;
                    message += ' ';
                }
            }
            message += "not presence";
            KORVEL_THROW(message);
        }
    }
    for (auto* handler : setup.handlersBefore) {
        handler->Apply(node_);
    }
    if (!setup.childTemplates.empty()) {
        ParseChildNodes();
    }
    for (auto* handler : setup.handlersAfter) {
        handler->Apply(node_);
    }
}

std::unique_ptr<XmlNodeParser> XmlNodeParserImpl::Clone(tinyxml2::XMLNode* node) const {
    return std::make_unique<XmlNodeParserImpl>(*this, node);
}

void XmlNodeParserImpl::ParseChildNodes() {
    // Children are built on the first Parse only and reused afterwards, all of them before any is
    // parsed, so elements added to the document meanwhile are never seen.
    if (children_.empty()) {
        const auto& templates = View().childTemplates;
        const auto fallback = templates.find("");
        for (tinyxml2::XMLNode* child = node_->FirstChild(); child != nullptr;
             child = child->NextSibling()) {
            if (child->ToComment() != nullptr) {
                continue;
            }
            const char* type = GetNodeType(child);
            // An exact name match wins, else the empty-name default, else the child is skipped
            // together with its whole subtree.
            auto found = templates.find(type != nullptr ? type : "");
            if (found == templates.end()) {
                found = fallback;
            }
            if (found != templates.end()) {
                // The child shares its template's setup as it is at this moment, so later changes
                // to the template do not reach it.
                children_.emplace_back(*found->second, child);
            }
        }
    }
    for (auto& child : children_) {
        child.Parse();
    }
}

}  // namespace Detail

std::unique_ptr<XmlNodeParser> CreateXmlNodeParser(tinyxml2::XMLDocument& doc, const char* name) {
    tinyxml2::XMLNode* node = FindChildNode(&doc, name);
    if (node == nullptr) {
        KORVEL_THROW(std::string("The XML node of type ") + (name != nullptr ? name : "") +
                     " is missing");
    }
    return std::make_unique<Detail::XmlNodeParserImpl>(node);
}

namespace {

// A new document that lives until the process ends: parsers and the texts handed out by the
// helpers point into it.
tinyxml2::XMLDocument& KeptDocument() {
    static std::mutex docsMutex;
    static std::vector<std::unique_ptr<tinyxml2::XMLDocument>> docs;

    // Each call makes a new document, kept even when its parse fails, so concurrent callers never
    // share one; the mutex guards only the list.
    auto owned = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLDocument& doc = *owned;
    std::lock_guard lock(docsMutex);
    docs.push_back(std::move(owned));
    return doc;
}

}  // namespace

std::unique_ptr<XmlNodeParser> CreateXmlNodeParser(std::ifstream& in, const char* name) {
    // The whole stream is read, but tinyxml2 parses only up to the first zero byte; an unopened
    // stream yields empty text.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    tinyxml2::XMLDocument& doc = KeptDocument();
    if (doc.Parse(text.c_str()) != tinyxml2::XML_SUCCESS) {
        KORVEL_THROW("Incorrect XML format");
    }
    return CreateXmlNodeParser(doc, name);
}

std::unique_ptr<XmlNodeParser> CreateXmlNodeParser(std::FILE* file, const char* name) {
    tinyxml2::XMLDocument& doc = KeptDocument();
    if (doc.LoadFile(file) != tinyxml2::XML_SUCCESS) {
        KORVEL_THROW("Incorrect XML format");
    }
    return CreateXmlNodeParser(doc, name);
}

}  // namespace Korvel::Common
