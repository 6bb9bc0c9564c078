/*
 * Tests the uniqueness check with either the name attribute or the node type as key. Offenders are
 * listed in document order after the parent's type, and keys are case-sensitive. Comments are
 * ignored while text children count as children, and an empty key function is called only when
 * there is a child.
 */
#include <gtest/gtest.h>

#include <string>

#include "XmlTestSupport.h"
#include "xml_parser/UniquenessValidator.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Common {
namespace {

using Testing::Load;
using Testing::ThrownMessage;

// The start of every failure message; each case appends "P are not unique: " and its offenders.
constexpr const char* kPrefix = "The following child nodes of parent ";

TEST(UniquenessValidator, ListsEveryOffenderInDocumentOrder) {
    using KeyOf = const char* (*)(tinyxml2::XMLNode*);
    struct Case {
        const char* xml;
        KeyOf keyOf;
        const char* offenders;  // null: passes
    } cases[] = {
        {R"(<P><S name="x"/><S name="y"/><T name="x"/></P>)", GetNodeName, "T[x] "},
        {R"(<P><S name="x"/><S/><S name="y"/></P>)", GetNodeName, "S[] "},
        {R"(<P><S name="b"/><S name="a"/><S/><S name="b"/><S name="a"/></P>)", GetNodeName,
         "S[] S[b] S[a] "},
        {R"(<P><S name="x"/>hello</P>)", GetNodeName, "hello[] "},
        {R"(<P><A/><B/><A/><A/></P>)", GetNodeType, "A[A] A[A] "},
        {R"(<P><S name="a"/><S name="A"/></P>)", GetNodeName, nullptr},
        {R"(<P><S name="x"/><!--<S name="x"/>--></P>)", GetNodeName, nullptr},
        {R"(<P><!--one--><!--two--></P>)", GetNodeName, nullptr},
        {"<P/>", GetNodeName, nullptr},
    };
    // A text child such as "hello" has no name attribute, so it is an offender shown by its text.
    // With GetNodeType as key, each repeat of A is listed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
        Load(doc, c.xml);
        UniquenessValidator validator(c.keyOf);
        const std::string message = ThrownMessage([&] { validator.Apply(doc.RootElement()); });
        if (c.offenders == nullptr) {
            EXPECT_EQ(message, "<no exception>");
        } else {
            EXPECT_EQ(message, std::string(kPrefix) + "P are not unique: " + c.offenders);
        }
    }
}

TEST(UniquenessValidator, EmptyKeyFunctionFailsOnlyForAnElementWithChildren) {
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    Load(doc, "<P><Empty/></P>");
    UniquenessValidator validator{std::function<const char*(tinyxml2::XMLNode*)>()};
    EXPECT_NO_THROW(validator.Apply(doc.RootElement()->FirstChild()));
    EXPECT_NO_THROW(validator.Apply(nullptr));
    // Only here is a child present, so only here is the empty function called.
    EXPECT_THROW(validator.Apply(doc.RootElement()), std::bad_function_call);
}

}  // namespace
}  // namespace Korvel::Common
