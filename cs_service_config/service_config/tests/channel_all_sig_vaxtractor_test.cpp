/*
 * Tests ChannelAllSigVaxtractor. One AllSignals element yields one CsSignal per global signal, in
 * id order, keeping only the attributes the protocol lists for signals and the given direction.
 * Every check, including the counting capacity, runs before the first record is produced.
 */
#include <gtest/gtest.h>

#include <vector>

#include "HandlerOutcome.h"
#include "handlers/ChannelAllSigVaxtractor.h"

namespace Korvel::Config {
namespace {

using Attributes = std::map<std::string, std::string>;
using Testing::ApplyTo;
using Testing::ExpectOutcome;

class ChannelAllSigVaxtractorTest : public ::testing::Test {
protected:
    ChannelAllSigVaxtractorTest() {
        for (std::uint32_t id : {3U, 1U, 2U}) {
            signals[id] = Config::Signal{id, System::BOOLEAN, "", "", ""};
        }
        libraries.resize(1);
        // "addr" and optional "fn" apply to both directions, optional "rx" only to Rx, and
        // required "tx" only to Tx.
        libraries[0].protocols.push_back(
            Protocol{"P", {"addr", "!fn"}, {"!rx"}, {"tx"}, {}, {}, {}});
        channels.resize(1);
        channels[0].type = "P";
    }

    // Builds a handler on the fixture's current data and runs it on `xml`; an empty `ending`
    // expects success.
    std::vector<CsSignal> Generate(const std::string& direction, const std::string& xml,
                                   const std::string& ending = "") {
        std::vector<CsSignal> records;
        ChannelAllSigVaxtractor handler(channels, libraries, signals, direction,
                                        [&](const CsSignal& signal) { records.push_back(signal); });
        ExpectOutcome(ApplyTo(handler, xml), ending);
        return records;
    }

    std::map<unsigned int, Config::Signal> signals;
    std::vector<ProtoLib> libraries;
    std::vector<CsChannelConfig> channels;
};

TEST_F(ChannelAllSigVaxtractorTest, GeneratesOneRecordPerGlobalSignalInIdOrder) {
    // With ids 1, 2 and 3, each tag advances once per signal: io5, io6, io7 and r1, r2, r3. "min"
    // is not listed and is dropped.
    const auto records = Generate("Rx", R"(<AllSignals addr="io5++" fn="7" rx="r1++" min="9"/>)");
    ASSERT_EQ(records.size(), 3U);
    const Attributes expected[] = {
        {{"addr", "io5"}, {"fn", "7"}, {"rx", "r1"}},
        {{"addr", "io6"}, {"fn", "7"}, {"rx", "r2"}},
        {{"addr", "io7"}, {"fn", "7"}, {"rx", "r3"}},
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].id, i + 1);
        EXPECT_EQ(records[i].attributes, expected[i]);
    }
}

TEST_F(ChannelAllSigVaxtractorTest, ReadsTheListOfItsOwnDirectionOnly) {
    const auto tx = Generate("Tx", R"(<AllSignals addr="1" tx="t" rx="r"/>)");
    ASSERT_EQ(tx.size(), 3U);
    EXPECT_EQ(tx[0].attributes, (Attributes{{"addr", "1"}, {"tx", "t"}}));
    // Tx requires "tx" because it has no '!' mark.
    Generate("Tx", R"(<AllSignals addr="1"/>)",
             "AllSignals notation: signal attribute 'tx' is missing");
    EXPECT_EQ(Generate("Rx", R"(<AllSignals addr="1"/>)").size(), 3U);
}

TEST_F(ChannelAllSigVaxtractorTest, FailsBeforeGeneratingAnything) {
    Generate("Rx", R"(<AllSignals fn="1"/>)",
             "AllSignals notation: signal attribute 'addr' is missing");
    Generate("Rx", R"(<AllSignals addr="a++"/>)", "Increment tag cannot use with literal value");
    // Counting 3 signals from 2147483646 would need 2147483648, one past the limit.
    Generate("Rx", R"(<AllSignals addr="2147483646++"/>)",
             "Increment tag counter 2147483646 cannot count 3 objects");
    Generate("Rx", R"(<AllSignals/>)", "AllSignals notation: signal attribute 'addr' is missing");
    // With no signals, a missing "addr" still fails, and a start of 2147483647 passes because
    // nothing is counted.
    signals.clear();
    Generate("Rx", R"(<AllSignals/>)", "AllSignals notation: signal attribute 'addr' is missing");
    EXPECT_TRUE(Generate("Rx", R"(<AllSignals addr="2147483647++"/>)").empty());
}

TEST_F(ChannelAllSigVaxtractorTest, ListedTwiceKeepsTheFirstGeneratorButChecksBoth) {
    // "addr" is listed for both directions and for Rx. The third record holding a3 shows a single
    // counter advanced once per signal.
    libraries[0].protocols[0] = Protocol{"P", {"addr"}, {"addr"}, {}, {}, {}, {}};
    const auto records = Generate("Rx", R"(<AllSignals addr="a1++"/>)");
    ASSERT_EQ(records.size(), 3U);
    EXPECT_EQ(records[2].attributes, (Attributes{{"addr", "a3"}}));
}

TEST_F(ChannelAllSigVaxtractorTest, EmptyCallbackOnlyChecks) {
    ChannelAllSigVaxtractor handler(channels, libraries, signals, "Rx", nullptr);
    ExpectOutcome(ApplyTo(handler, R"(<AllSignals addr="1++"/>)"), "");
    ExpectOutcome(ApplyTo(handler, R"(<AllSignals addr="x++"/>)"),
                  "Increment tag cannot use with literal value");
    // The handler sees the cleared vector, so it reads the channel list when applied, not when
    // built.
    channels.clear();
    ExpectOutcome(ApplyTo(handler, R"(<AllSignals addr="1"/>)"),
                  "Channel object outside of a channel");
}

}  // namespace
}  // namespace Korvel::Config
