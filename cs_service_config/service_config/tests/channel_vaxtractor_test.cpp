/*
 * Tests ChannelVaxtractor, which reads a Channel element's id, type, guid and name and hands them
 * to a callback; a failing check stops it before the callback runs.
 */
#include <gtest/gtest.h>

#include <optional>

#include "HandlerOutcome.h"
#include "handlers/ChannelVaxtractor.h"
#include "service_config/ConfigRecords.h"

namespace Korvel::Config {
namespace {

using Testing::ApplyTo;
using Testing::ExpectOutcome;

TEST(ChannelVaxtractor, HandsOnIdTypeGuidAndName) {
    std::optional<CsChannel> read;
    ChannelVaxtractor handler([&](unsigned int id, const std::string& type, const std::string& guid,
                                  const std::string& name) {
        // The callback receives type before guid while CsChannel takes guid before type, and
        // settings stay empty.
        read = CsChannel{id, guid, type, {}, name};
    });
    ExpectOutcome(
        ApplyTo(
            handler,
            R"(<Channel id="4" type="MB" name="n" guid="01234567-89ab-cdef-0123-456789ABCDEF"/>)"),
        "");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->id, 4U);
    EXPECT_EQ(read->type, "MB");
    EXPECT_EQ(read->guid, "01234567-89ab-cdef-0123-456789ABCDEF");
    EXPECT_EQ(read->name, "n");
}

TEST(ChannelVaxtractor, ChecksIdTypeAndGuidInOrder) {
    struct Case {
        const char* xml;
        std::string ending;
    } cases[] = {
        {R"(<Channel type="MB"/>)", "Channel id attribute is missing"},
        {R"(<Channel id=""/>)", "Channel signal has 'id' attribute empty"},
        {R"(<Channel id="1" guid="x"/>)", "Channel type attribute is missing"},
        {R"(<Channel id="1" type="MB" guid="x"/>)", "Channel has wrong guid format"},
        {R"(<Channel id="x" type="MB"/>)", "stoul"},
        {R"(<Channel id="4294967297" type="MB"/>)", "stoul"},
    };
    // Checks go id presence, id emptiness, type, then guid format, so a bad guid is reported only
    // once type exists. A non-numeric id and 4294967297 (2^32 + 1) both end in a stoul error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        bool called = false;
        ChannelVaxtractor handler([&](unsigned int, const std::string&, const std::string&,
                                      const std::string&) { called = true; });
        ExpectOutcome(ApplyTo(handler, c.xml), c.ending);
        EXPECT_FALSE(called);
    }
}

}  // namespace
}  // namespace Korvel::Config
