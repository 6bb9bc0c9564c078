/*
 * Tests the helpers that read single configuration XML nodes: severity words, signal types,
 * protocol lookup, ref_id parsing, nested node search, signal presence, the current channel,
 * optional attribute names and the one-pass attribute reader. XmlSnippet parses a literal and
 * hands out its root. ErrorOf turns a System::Exception into its message, so a failure is checked
 * by the message's ending. For several helpers it is also checked by the ': in <function>():' part
 * that names where the error was raised.
 */
#include "handlers/Helpers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "TestFiles.h"
#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {
namespace {

using Testing::EndsWith;
using Testing::XmlSnippet;

// Runs the action and returns the what() of a System::Exception it throws, or "no error" if it
// throws nothing. Any other exception passes through and fails the calling test.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const System::Exception& e) {
        return e.what();
    }
    return "no error";
}

// Only the eight exact upper-case words are recognised. Lower or mixed case, a trailing space and
// an empty element all give DEBUG, and so does a null node.
TEST(Helpers, GetLevelMatchesWholeUpperCaseWordsAndFallsBackToDebug) {
    struct Case {
        const char* xml;
        Log::Level level;
    } cases[] = {
        {"<Severity>EMERGENCY</Severity>", Log::EMERGENCY},
        {"<Severity>ALERT</Severity>", Log::ALERT},
        {"<Severity>CRITICAL</Severity>", Log::CRITICAL},
        {"<Severity>ERROR</Severity>", Log::ERROR},
        {"<Severity>WARNING</Severity>", Log::WARNING},
        {"<Severity>NOTICE</Severity>", Log::NOTICE},
        {"<Severity>INFO</Severity>", Log::INFO},
        {"<Severity>DEBUG</Severity>", Log::DEBUG},
        {"<Severity>error</Severity>", Log::DEBUG},
        {"<Severity>Error</Severity>", Log::DEBUG},
        {"<Severity>ERROR </Severity>", Log::DEBUG},
        {"<Severity/>", Log::DEBUG},
    };
    for (const auto& c : cases) {
        XmlSnippet xml(c.xml);
        EXPECT_EQ(GetLevel(xml.Root()), c.level) << c.xml;
    }
    EXPECT_EQ(GetLevel(nullptr), Log::DEBUG);
}

TEST(Helpers, GetTypeReadsEveryKeywordButTimestamp) {
    // Every row of signalTypeKeywords must read back as its own type; INT128 and UNKNOWN are then
    // checked by name.
    for (const auto& row : signalTypeKeywords) {
        XmlSnippet xml(std::string("<Sig type=\"") + row.keyword + "\"/>");
        EXPECT_EQ(GetType(xml.Root()), row.type) << row.keyword;
    }
    XmlSnippet int128(R"(<Sig type="INT128"/>)");
    EXPECT_EQ(GetType(int128.Root()), System::INT128);
    XmlSnippet unknown(R"(<Sig type="UNKNOWN"/>)");
    EXPECT_EQ(GetType(unknown.Root()), System::UNKNOWN);

    // TIMESTAMP, a lower-case word and an empty value are reported as unknown, while an absent
    // type attribute is reported as missing. Each message also names GetType.
    struct Case {
        const char* xml;
        const char* ending;
    } failures[] = {
        {R"(<Sig type="TIMESTAMP"/>)", ": Command type is unknown"},
        {R"(<Sig type="int8"/>)", ": Command type is unknown"},
        {R"(<Sig type=""/>)", ": Command type is unknown"},
        {R"(<Sig/>)", ": Command type is missing"},
    };
    for (const auto& c : failures) {
        XmlSnippet xml(c.xml);
        const std::string what = ErrorOf([&] { GetType(xml.Root()); });
        EXPECT_TRUE(EndsWith(what, c.ending)) << what;
        EXPECT_NE(what.find(": in GetType():"), std::string::npos) << what;
    }
}

TEST(Helpers, FindProtocolInfoReturnsTheFirstLibrarysDescription) {
    // Libraries are searched in order and the first protocol whose type matches wins, so "A" is
    // found in library 0 although library 1 also has one. The address comparison shows that a
    // reference into the vector is returned.
    std::vector<ProtoLib> libraries(2);
    libraries[0].protocols.push_back(Protocol{"A", {"first"}, {}, {}, {}, {}, {}});
    libraries[1].protocols.push_back(Protocol{"B", {}, {}, {}, {}, {}, {}});
    libraries[1].protocols.push_back(Protocol{"A", {"second"}, {}, {}, {}, {}, {}});
    const Protocol& found = FindProtocolInfo(libraries, "A");
    EXPECT_EQ(&found, &libraries[0].protocols[0]);
    EXPECT_EQ(&FindProtocolInfo(libraries, "B"), &libraries[1].protocols[0]);
    // Lower-case "a" matches no protocol, so types are compared exactly.
    const std::string what = ErrorOf([&] { FindProtocolInfo(libraries, "a"); });
    EXPECT_TRUE(EndsWith(what, ": Protocol library is missing")) << what;
}

// The number is read from the leading digits, so "12abc" gives 12; 4294967295 is the largest value
// accepted.
TEST(Helpers, RefIdValidationReadsADecimalThatFits32Bits) {
    struct Case {
        const char* xml;
        std::uint32_t id;
    } accepted[] = {
        {R"(<Sig ref_id="17"/>)", 17},
        {R"(<Sig ref_id="12abc"/>)", 12},
        {R"(<Sig ref_id="0"/>)", 0},
        {R"(<Sig ref_id="4294967295"/>)", 4294967295U},
    };
    for (const auto& c : accepted) {
        XmlSnippet xml(c.xml);
        EXPECT_EQ(RefIdValidation(xml.Root()), c.id) << c.xml;
    }
    XmlSnippet absent("<Sig/>");
    const std::string missing = ErrorOf([&] { RefIdValidation(absent.Root()); });
    EXPECT_TRUE(EndsWith(missing, ": ref_id' attribute is missing")) << missing;
    EXPECT_NE(missing.find(": in RefIdValidation():"), std::string::npos) << missing;
    XmlSnippet empty(R"(<Sig ref_id=""/>)");
    EXPECT_TRUE(
        EndsWith(ErrorOf([&] { RefIdValidation(empty.Root()); }), ": ref_id' attribute is empty"));
    XmlSnippet letters(R"(<Sig ref_id="abc"/>)");
    // Text with no leading digit raises std::invalid_argument rather than a System::Exception.
    EXPECT_THROW(RefIdValidation(letters.Root()), std::invalid_argument);
    // Wider numbers would otherwise name another signal (2^32 + 1 would be signal 1).
    for (const char* text : {"4294967296", "4294967297", "-1", "99999999999999999999999"}) {
        XmlSnippet xml(std::string("<Sig ref_id=\"") + text + "\"/>");
        EXPECT_THROW(RefIdValidation(xml.Root()), std::out_of_range) << text;
    }
}

// Severity sits under Outer, not directly under the root, yet it is found. A name that is absent
// raises an error that quotes it.
TEST(Helpers, FindRequiredNodeSearchesNestedElements) {
    XmlSnippet xml("<Logger><Outer><Severity>INFO</Severity></Outer></Logger>");
    tinyxml2::XMLNode* found = FindRequiredNode(xml.Root(), "Severity");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(GetLevel(found), Log::INFO);
    const std::string what = ErrorOf([&] { FindRequiredNode(xml.Root(), "Missing"); });
    EXPECT_TRUE(EndsWith(what, ": Node with name 'Missing' does not exist")) << what;
}

// Only ids that are keys of the map pass; id 4 is absent, so it raises an error naming the id and
// the function.
TEST(Helpers, CheckSignalPrescenceThrowsForAnUnknownId) {
    const std::map<std::uint32_t, Config::Signal> signals = {
        {3, Config::Signal{3, System::INT8, "", "", ""}}};
    EXPECT_NO_THROW(CheckSignalPrescence(signals, 3));
    const std::string what = ErrorOf([&] { CheckSignalPrescence(signals, 4); });
    EXPECT_TRUE(EndsWith(what, ": Signal (ref_id = 4) is not in the global Signal section"))
        << what;
    EXPECT_NE(what.find(": in CheckSignalPrescence():"), std::string::npos) << what;
}

// The current channel is the last one in the list, here id 5 at index 1. An empty list raises
// instead.
TEST(Helpers, CurrentChannelRefusesAnEmptyList) {
    std::vector<CsChannelConfig> channels;
    EXPECT_THROW(CurrentChannel(channels), System::Exception);
    channels.resize(2);
    channels[1].id = 5;
    EXPECT_EQ(CurrentChannel(channels).id, 5U);
}

// A leading '!' is dropped from the name and marks the attribute optional; a name without it is
// required.
TEST(Helpers, ParseAttributeNameMarksBangPrefixedNamesOptional) {
    const std::string requiredEntry = "addr";
    const std::string optionalEntry = "!fn";
    const AttributeName required = ParseAttributeName(requiredEntry);
    EXPECT_STREQ(required.name, "addr");
    EXPECT_TRUE(required.required);
    const AttributeName optional = ParseAttributeName(optionalEntry);
    EXPECT_STREQ(optional.name, "fn");
    EXPECT_FALSE(optional.required);
}

// Read in one pass, the attributes answer every name as the element itself does: with few or
// many attributes, names sharing a first letter or a prefix, and on a node that is no element.
TEST(Helpers, ElementAttributesAnswerAsTheElementDoes) {
    // The names include single letters, prefixes of other names, an empty name and names that
    // appear in no snippet.
    const char* names[] = {"id",     "i",  "ids", "addr", "ap",     "a",    "min",  "max",
                           "src_id", "x9", "",    "echo", "ref_id", "desc", "guid", "type"};
    // The snippets range from no attributes to eleven; one has an escaped value and one has text
    // content instead of attributes.
    const char* xmls[] = {
        R"(<Sig/>)",
        R"(<Sig ref_id="7" addr="40001"/>)",
        R"(<Sig id="1" ids="" ap="&amp;" max="5" min="-1"/>)",
        R"(<Sig x1="1" x2="2" x3="3" x4="4" x5="5" x6="6" x7="7" x8="8" x9="9" addr="a"/>)",
        R"(<Sig>text</Sig>)",
    };
    for (const char* xml : xmls) {
        XmlSnippet snippet(xml);
        // Each snippet is read both on its root and on the root's first child, so the comparison
        // also covers whatever node, if any, that child is.
        tinyxml2::XMLNode* nodes[] = {snippet.Root(), snippet.Root()->FirstChild()};
        for (tinyxml2::XMLNode* node : nodes) {
            const ElementAttributes attributes(node);
            for (const char* name : names) {
                // Common::GetNodeAttr on the same node gives the reference answer. Null must match
                // null, and otherwise the two strings must be equal.
                const char* expected = Common::GetNodeAttr(node, name);
                const char* got = attributes.Get(name);
                EXPECT_EQ(got == nullptr, expected == nullptr) << xml << " " << name;
                if (got != nullptr && expected != nullptr) {
                    EXPECT_STREQ(got, expected) << xml << " " << name;
                }
            }
        }
    }
}

}  // namespace
}  // namespace Korvel::Config
