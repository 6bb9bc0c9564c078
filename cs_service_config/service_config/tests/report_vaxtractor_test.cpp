/*
 * Checks that ReportVaxtractor accepts a report name only when the report list of the last channel
 * in its channel list lacks that name, and passes each accepted name to its callback. Names are
 * compared case-sensitively. A missing name counts as empty, which channel 2 already has.
 */
#include <gtest/gtest.h>

#include <vector>

#include "HandlerOutcome.h"
#include "handlers/ReportVaxtractor.h"

namespace Korvel::Config {
namespace {

using Testing::ApplyTo;
using Testing::Ended;
using Testing::ExpectOutcome;

TEST(ReportVaxtractor, RejectsANameItsChannelAlreadyHas) {
    std::vector<CsChannelConfig> channels(2);
    channels[0].id = 1;
    channels[1].id = 2;
    std::map<unsigned int, std::vector<CsReport>> reports = {
        {1, {CsReport{"Shared", "", {}}}},
        {2, {CsReport{"Own", "", {}}, CsReport{"", "", {}}}},
    };
    std::vector<std::string> names;
    ReportVaxtractor handler(channels, reports,
                             [&](const std::string& name) { names.push_back(name); });
    // The report belongs to the last channel, whatever the others hold.
    ExpectOutcome(ApplyTo(handler, R"(<Report name="Shared"/>)"), "");
    ExpectOutcome(ApplyTo(handler, R"(<Report name="Own"/>)"), "Duplicate channel report");
    ExpectOutcome(ApplyTo(handler, R"(<Report/>)"), "Duplicate channel report");
    ExpectOutcome(ApplyTo(handler, R"(<Report name="own"/>)"), "");
    EXPECT_EQ(names, (std::vector<std::string>{"Shared", "own"}));
}

// With no channels, or with a channel whose id has no report list in the map, the lookup raises
// std::out_of_range instead of a configuration error.
TEST(ReportVaxtractor, ChannelWithoutReportListRaisesOutOfRange) {
    std::vector<CsChannelConfig> channels;
    const std::map<unsigned int, std::vector<CsReport>> reports;
    ReportVaxtractor handler(channels, reports, nullptr);
    EXPECT_EQ(ApplyTo(handler, R"(<Report name="A"/>)").ended, Ended::OutOfRange);
    channels.resize(1);
    EXPECT_EQ(ApplyTo(handler, R"(<Report name="A"/>)").ended, Ended::OutOfRange);
}

}  // namespace
}  // namespace Korvel::Config
