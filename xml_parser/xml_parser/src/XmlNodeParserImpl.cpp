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
    : node_(node),
      handlersBefore_(other.handlersBefore_),
      handlersAfter_(other.handlersAfter_),
      childTemplates_(other.childTemplates_),
      requiredChildren_(other.requiredChildren_) {}

XmlNodeParserImpl::XmlNodeParserImpl(XmlNodeParserImpl&& other) noexcept
    : node_(other.node_),
      handlersBefore_(std::move(other.handlersBefore_)),
      handlersAfter_(std::move(other.handlersAfter_)),
      childTemplates_(std::move(other.childTemplates_)),
      requiredChildren_(std::move(other.requiredChildren_)) {}

XmlNodeParserImpl& XmlNodeParserImpl::operator=(const XmlNodeParserImpl& other) {
    if (this != &other) {
        node_ = other.node_;
        handlersBefore_ = other.handlersBefore_;
        handlersAfter_ = other.handlersAfter_;
        childTemplates_ = other.childTemplates_;
        requiredChildren_ = other.requiredChildren_;
    }
    return *this;
}

XmlNodeParserImpl& XmlNodeParserImpl::operator=(XmlNodeParserImpl&& other) noexcept {
    node_ = other.node_;
    handlersBefore_.swap(other.handlersBefore_);
    handlersAfter_.swap(other.handlersAfter_);
    childTemplates_.swap(other.childTemplates_);
    requiredChildren_.swap(other.requiredChildren_);
    return *this;
}

void XmlNodeParserImpl::AddHandler(XmlNodeHandler* handler) {
    if (handler == nullptr) {
        return;
    }
    (childTemplates_.empty() ? handlersBefore_ : handlersAfter_).push_back(handler);
}

XmlNodeParser* XmlNodeParserImpl::AddRequiredChildNode(const char* name) {
    requiredChildren_.insert(name);
    return AddOptionalChildNode(name);
}

XmlNodeParser* XmlNodeParserImpl::AddOptionalChildNode(const char* name) {
    // A repeated name keeps (and returns) its first template, so earlier pointers stay in use.
    auto [it, inserted] = childTemplates_.try_emplace(name);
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
    if (!requiredChildren_.empty()) {
        std::set<std::string> present;
        DoForAllChild(node_, [&](tinyxml2::XMLNode* child) {
            const char* type = GetNodeType(child);
            if (type != nullptr && requiredChildren_.count(type) != 0) {
                present.insert(type);
            }
        });
        if (present.size() < requiredChildren_.size()) {
            std::string message = "Required child nodes ";
            for (const auto& name : requiredChildren_) {
                if (present.count(name) == 0) {
                    message += name;
                    message += ' ';
                }
            }
            message += "not presence";
            KORVEL_THROW(message);
        }
    }
    for (auto* handler : handlersBefore_) {
        handler->Apply(node_);
    }
    if (!childTemplates_.empty()) {
        ParseChildNodes();
    }
    for (auto* handler : handlersAfter_) {
        handler->Apply(node_);
    }
}

std::unique_ptr<XmlNodeParser> XmlNodeParserImpl::Clone(tinyxml2::XMLNode* node) const {
    return std::make_unique<XmlNodeParserImpl>(*this, node);
}

void XmlNodeParserImpl::ParseChildNodes() {
    if (children_.empty()) {
        DoForAllChild(node_, [this](tinyxml2::XMLNode* child) {
            const char* type = GetNodeType(child);
            auto found = childTemplates_.find(type != nullptr ? type : "");
            if (found == childTemplates_.end()) {
                found = childTemplates_.find("");
            }
            if (found != childTemplates_.end()) {
                children_.push_back(found->second->Clone(child));
            }
        });
    }
    for (auto& child : children_) {
        child->Parse();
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

    auto owned = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLDocument& doc = *owned;
    std::lock_guard lock(docsMutex);
    docs.push_back(std::move(owned));
    return doc;
}

}  // namespace

std::unique_ptr<XmlNodeParser> CreateXmlNodeParser(std::ifstream& in, const char* name) {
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
