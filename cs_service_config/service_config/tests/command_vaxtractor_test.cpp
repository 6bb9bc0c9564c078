/*
 * Tests CommandVaxtractor, which reads a Cmd element's id, type, service, guid and text and hands
 * them to a callback. The first failing check is reported and the callback is not run.
 */
#include <gtest/gtest.h>

#include <optional>

#include "HandlerOutcome.h"
#include "handlers/CommandVaxtractor.h"

namespace Korvel::Config {
namespace {

using Testing::ApplyTo;
using Testing::ExpectOutcome;

// Only the six upper-case service words map to their values. "operate", an empty value and a
// missing attribute all give UNDEFINED without an error.
TEST(CommandVaxtractor, MapsServiceWordsExactlyAndOthersToUndefined) {
    struct Case {
        const char* service;
        Config::CommandService expected;
    } cases[] = {
        {R"(service="SELECT")", Config::CommandService::SELECT},
        {R"(service="SELECT_WITH_VAL")", Config::CommandService::SELECT_WITH_VAL},
        {R"(service="CANCEL")", Config::CommandService::CANCEL},
        {R"(service="OPERATE")", Config::CommandService::OPERATE},
        {R"(service="TERMINATION")", Config::CommandService::TERMINATION},
        {R"(service="TIMED_OPERATE")", Config::CommandService::TIMED_OPERATE},
        {R"(service="operate")", Config::CommandService::UNDEFINED},
        {R"(service="")", Config::CommandService::UNDEFINED},
        {"", Config::CommandService::UNDEFINED},
    };
    for (const auto& c : cases) {
        std::optional<Config::Command> read;
        // The callback gets guid before name while Config::Command takes name before guid; the
        // name is the element's text, "Go" here.
        CommandVaxtractor handler([&](unsigned int id, System::SignalType type,
                                      Config::CommandService service, const std::string& guid,
                                      const std::string& name) {
            read = Config::Command{id, type, service, name, guid};
        });
        ExpectOutcome(
            ApplyTo(handler, std::string(R"(<Cmd id="3" type="INT16" )") + c.service +
                                 R"( guid="AAAAAAAA-0000-0000-0000-000000000000">Go</Cmd>)"),
            "");
        ASSERT_TRUE(read) << c.service;
        EXPECT_EQ(read->service, c.expected) << c.service;
        EXPECT_EQ(read->id, 3U);
        EXPECT_EQ(read->type, System::INT16);
        EXPECT_EQ(read->name, "Go");
        EXPECT_EQ(read->guid, "AAAAAAAA-0000-0000-0000-000000000000");
    }
}

// Checks go id presence, id emptiness, type presence, then guid format, so type "BAD" is never
// judged while the id is missing. A non-numeric id fails in stoul once a type is given.
TEST(CommandVaxtractor, ChecksIdEmptinessTypeAndGuidInOrder) {
    struct Case {
        const char* xml;
        std::string ending;
    } cases[] = {
        {R"(<Cmd type="BAD"/>)", "Command id is missing"},
        {R"(<Cmd id="" type="BAD"/>)", "Channel command has 'id' attribute empty"},
        {R"(<Cmd id="1" guid="bad"/>)", "Command type is missing"},
        {R"(<Cmd id="1" type="INT8" guid="bad"/>)", "Command has wrong guid format"},
        {R"(<Cmd id="one" type="INT8"/>)", "stoul"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        bool called = false;
        CommandVaxtractor handler([&](unsigned int, System::SignalType, Config::CommandService,
                                      const std::string&, const std::string&) { called = true; });
        ExpectOutcome(ApplyTo(handler, c.xml), c.ending);
        EXPECT_FALSE(called);
    }
}

}  // namespace
}  // namespace Korvel::Config
