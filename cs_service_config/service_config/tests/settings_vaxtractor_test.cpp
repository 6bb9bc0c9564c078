/*
 * Tests how SettingsVaxtractor flattens an XML element tree into key/value pairs. Flatten runs the
 * handler on one snippet and collects, in call order, every pair its callback receives. The table
 * pins the key format and the ordering, and the last test shows that the callback is called
 * without first being checked.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "HandlerOutcome.h"
#include "handlers/SettingsVaxtractor.h"

namespace Korvel::Config {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The snippet must apply with an empty outcome, so a case that raises an error fails inside this
// helper.
Pairs Flatten(const std::string& xml) {
    Pairs pairs;
    SettingsVaxtractor handler(
        [&](const std::string& key, const std::string& value) { pairs.emplace_back(key, value); });
    Testing::ExpectOutcome(Testing::ApplyTo(handler, xml), "");
    return pairs;
}

// Key parts are joined with dots, and a name attribute adds one more part: Slave name="1" holding
// Timeout gives Slave.1.Timeout. Comments are skipped, and a repeated key yields a pair each time
// it appears.
TEST(SettingsVaxtractor, FlattensLeavesIntoDottedKeysInDocumentOrder) {
    struct Case {
        const char* xml;
        Pairs pairs;
    } cases[] = {
        {R"(<Slave name="1"><Timeout>100</Timeout><Mode>2</Mode></Slave>)",
         {{"Slave.1.Timeout", "100"}, {"Slave.1.Mode", "2"}}},
        {"<Port>502</Port>", {{"Port", "502"}}},
        {"<Port/>", {{"Port", ""}}},
        {"<Outer><Inner><Leaf>x</Leaf></Inner></Outer>", {{"Outer.Inner.Leaf", "x"}}},
        {R"(<A name="n"><B name="m">v</B><!-- skipped --><B>w</B></A>)",
         {{"A.n.B.m", "v"}, {"A.n.B", "w"}}},
        // An element with children yields no pair of its own, whatever its text.
        {"<A>text<B>1</B></A>", {{"A.B", "1"}}},
        {"<A><B>1</B><B>2</B></A>", {{"A.B", "1"}, {"A.B", "2"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Flatten(c.xml), c.pairs) << c.xml;
    }
}

TEST(SettingsVaxtractor, RequiresACallback) {
    SettingsVaxtractor handler(nullptr);
    Testing::XmlSnippet xml("<Port>1</Port>");
    // The empty std::function is first invoked at the Port leaf, and calling it throws
    // bad_function_call.
    EXPECT_THROW(handler.Apply(xml.Root()), std::bad_function_call);
}

}  // namespace
}  // namespace Korvel::Config
