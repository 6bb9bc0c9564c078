/*
 * Tests the node helpers on documents parsed with entities resolved and whitespace preserved. It
 * pins what each helper returns for elements, texts, comments, the document and null, and checks
 * that texts keep their spaces. It also covers where the direct lookup stops and how the deep
 * search chooses among several matches.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XmlTestSupport.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Common {
namespace {

using Testing::Load;

class XmlNodeHelpers : public ::testing::Test {
protected:
    tinyxml2::XMLDocument doc{true, tinyxml2::PRESERVE_WHITESPACE};
};

TEST_F(XmlNodeHelpers, ReadNamesTextsAndAttributesWithoutTrimming) {
    // Mixes an element holding only padded text with an entity, one whose text follows a child
    // element, an empty element, a loose text and a trailing comment.
    Load(doc, R"(<Root name="r" empty=""><Padded>  a &lt; b  </Padded><Mixed><B/>tail</Mixed>)"
              R"(<Bare/>loose text<!--note--></Root>)");
    tinyxml2::XMLElement* root = doc.RootElement();
    tinyxml2::XMLNode* padded = root->FirstChildElement("Padded");
    tinyxml2::XMLNode* mixed = root->FirstChildElement("Mixed");
    tinyxml2::XMLNode* bare = root->FirstChildElement("Bare");
    tinyxml2::XMLNode* text = bare->NextSibling();
    tinyxml2::XMLNode* comment = root->LastChild();
    ASSERT_NE(text->ToText(), nullptr);
    ASSERT_NE(comment->ToComment(), nullptr);

    EXPECT_STREQ(GetNodeType(root), "Root");
    EXPECT_STREQ(GetNodeType(text), "loose text");
    // A document node has no value, so its type is null.
    EXPECT_EQ(GetNodeType(&doc), nullptr);
    EXPECT_EQ(GetNodeType(nullptr), nullptr);

    EXPECT_STREQ(GetNodeText(padded), "  a < b  ");
    // GetText reads only a leading text child, so the text after <B/> is not found.
    EXPECT_EQ(GetNodeText(mixed), nullptr);
    EXPECT_EQ(GetNodeText(bare), nullptr);
    EXPECT_EQ(GetNodeText(text), nullptr);
    EXPECT_EQ(GetNodeText(nullptr), nullptr);

    // An empty attribute comes back as an empty string, while a missing one comes back as null.
    EXPECT_STREQ(GetNodeAttr(root, "empty"), "");
    EXPECT_EQ(GetNodeAttr(root, "absent"), nullptr);
    EXPECT_EQ(GetNodeAttr(text, "name"), nullptr);
    EXPECT_EQ(GetNodeAttr(nullptr, "name"), nullptr);
    EXPECT_STREQ(GetNodeName(root), "r");
    EXPECT_EQ(GetNodeName(bare), nullptr);
}

TEST_F(XmlNodeHelpers, GetChildNodeFindsTheFirstDirectChildElementOfTheName) {
    // The A inside X is a grandchild, so the first direct A, with id 1, is returned.
    Load(doc, R"(<Root><X><A id="deep"/></X>text<A id="1"/><A id="2"/></Root>)");
    tinyxml2::XMLNode* found = GetChildNode(doc.RootElement(), "A");
    EXPECT_STREQ(GetNodeAttr(found, "id"), "1");
    EXPECT_EQ(GetChildNode(doc.RootElement(), "Missing"), nullptr);
    EXPECT_EQ(GetChildNode(nullptr, "A"), nullptr);
}

TEST_F(XmlNodeHelpers, DoForAllChildVisitsEveryNonCommentChildInDocumentOrder) {
    Load(doc, R"(<Root><A/><!--skip-->text<B><Inner/></B><!--skip too--></Root>)");
    std::vector<std::string> seen;
    DoForAllChild(doc.RootElement(), [&](tinyxml2::XMLNode* n) { seen.push_back(GetNodeType(n)); });
    // Texts are passed to the function and comments are not, and B's child is never visited.
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "text", "B"}));

    DoForAllChild(nullptr, [&](tinyxml2::XMLNode*) { seen.push_back("null"); });
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(XmlNodeHelpers, DoForAllChildWithEmptyFunctionFailsOnlyWhenThereIsAChild) {
    Load(doc, R"(<Root><Empty><!--only a comment--></Empty><Full/></Root>)");
    const std::function<void(tinyxml2::XMLNode*)> empty;
    // Empty holds only a comment, so the empty function is never called; the root has a child, so
    // calling it there throws.
    EXPECT_NO_THROW(DoForAllChild(doc.RootElement()->FirstChildElement("Empty"), empty));
    EXPECT_THROW(DoForAllChild(doc.RootElement(), empty), std::bad_function_call);
}

TEST_F(XmlNodeHelpers, FindChildNodeExaminesDirectChildrenBeforeDeeperOnes) {
    struct Case {
        const char* xml;
        const char* expectedId;  // null: nothing found
    } cases[] = {
        // A direct child wins over a deeper match in an earlier subtree.
        {R"(<Root><First><Sig id="deep"/></First><Sig id="shallow"/></Root>)", "shallow"},
        // Below that level the first subtree in document order wins, however deep.
        {R"(<Root><A><B><Sig id="first-subtree"/></B></A><C><Sig id="second"/></C></Root>)",
         "first-subtree"},
        {R"(<Sig id="root"><Sig id="child"/></Sig>)", "root"},
        {R"(<Root><!--<Sig id="commented"/>--></Root>)", nullptr},
        {R"(<Root><A/>Sig</Root>)", nullptr},
    };
    // Searching from the document makes the root a direct child, so a root named Sig wins over its
    // own Sig child; the text "Sig" is not an element and is never found.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        tinyxml2::XMLDocument local(true, tinyxml2::PRESERVE_WHITESPACE);
        Load(local, c.xml);
        tinyxml2::XMLNode* found = FindChildNode(&local, "Sig");
        if (c.expectedId == nullptr) {
            EXPECT_EQ(found, nullptr);
        } else {
            EXPECT_STREQ(GetNodeAttr(found, "id"), c.expectedId);
        }
    }
}

TEST_F(XmlNodeHelpers, FindChildNodeNeverReturnsTheStartingNode) {
    Load(doc, R"(<Sig id="outer"><Other/></Sig>)");
    // The root is the start node, not one of its own children, so searching from it finds nothing.
    EXPECT_EQ(FindChildNode(doc.RootElement(), "Sig"), nullptr);
    EXPECT_EQ(FindChildNode(nullptr, "Sig"), nullptr);
}

}  // namespace
}  // namespace Korvel::Common
