/*
 * Tests SigVaxtractor, which reads one global signal definition and hands its parts to a callback.
 * The first test checks the argument order and the empty strings given for absent parts. The
 * second checks the order in which the handler validates the id, type and guid, and that a failing
 * element never reaches the callback.
 */
#include <gtest/gtest.h>

#include <optional>

#include "HandlerOutcome.h"
#include "handlers/SigVaxtractor.h"
#include "service_config/ConfigRecords.h"

namespace Korvel::Config {
namespace {

using Testing::ApplyTo;
using Testing::ExpectOutcome;

TEST(SigVaxtractor, HandsOnIdTypeGuidNameAndDescriptionInThatOrder) {
    std::optional<Config::Signal> read;
    SigVaxtractor handler([&](unsigned int id, System::SignalType type, const std::string& guid,
                              const std::string& name, const std::string& desc) {
        // The callback receives guid before name, but Signal takes name before guid, so the two
        // are swapped back here; the name and guid checks below would catch a mix-up.
        read = Config::Signal{id, type, name, guid, desc};
    });
    ExpectOutcome(
        ApplyTo(
            handler,
            R"(<Sig id="7" type="FLOAT64" guid="aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee" desc="d">Name</Sig>)"),
        "");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->id, 7U);
    EXPECT_EQ(read->type, System::FLOAT64);
    EXPECT_EQ(read->guid, "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");
    EXPECT_EQ(read->name, "Name");
    EXPECT_EQ(read->desc, "d");

    read.reset();
    // With no guid, no desc and no text, the read still succeeds and hands on empty strings.
    ExpectOutcome(ApplyTo(handler, R"(<Sig id="8" type="INT8"/>)"), "");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->guid, "");
    EXPECT_EQ(read->name, "");
    EXPECT_EQ(read->desc, "");
}

// Each case is built so that only the named check can fail first. For example, id="x" with type
// BAD reports the type, which proves the type is checked before the id is converted; id="x" with a
// bad guid reports the guid for the same reason.
TEST(SigVaxtractor, ChecksIdThenTypeThenGuidAndConvertsTheIdLast) {
    struct Case {
        const char* xml;
        std::string ending;
    } cases[] = {
        {R"(<Sig type="BAD"/>)", "Signal id is missing"},
        {R"(<Sig id="1"/>)", "Command type is missing"},
        {R"(<Sig id="x" type="BAD" guid="bad"/>)", "Command type is unknown"},
        {R"(<Sig id="x" type="INT8" guid="bad"/>)", "Signal has wrong guid format"},
        {R"(<Sig id="1" type="INT8" guid=""/>)", "Signal has wrong guid format"},
        {R"(<Sig id="" type="INT8"/>)", "stoul"},
        {R"(<Sig id="x" type="INT8"/>)", "stoul"},
        {R"(<Sig id="4294967296" type="INT8"/>)", "stoul"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        bool called = false;
        SigVaxtractor handler([&](unsigned int, System::SignalType, const std::string&,
                                  const std::string&, const std::string&) { called = true; });
        ExpectOutcome(ApplyTo(handler, c.xml), c.ending);
        // Every failure stops before the callback, so a rejected element is never handed on.
        EXPECT_FALSE(called);
    }
    // Without a callback the id is never converted.
    SigVaxtractor checkOnly(nullptr);
    // A non-numeric id passes when the callback is null, which shows that the stoul conversion
    // happens only on the way to the callback.
    ExpectOutcome(ApplyTo(checkOnly, R"(<Sig id="x" type="INT8"/>)"), "");
}

}  // namespace
}  // namespace Korvel::Config
