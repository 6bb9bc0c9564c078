/*
 * Tests that ChannelCalcSigVaxtractor accepts a channel calculating signal only in these
 * conditions: its ref_id names a signal in the global map, its action attribute is present (an
 * empty value passes), and, when the action is exactly "connect", the signal is BOOLEAN. Each case
 * builds a fresh handler whose callback stores the record. ApplyTo feeds the handler the XML and
 * ExpectOutcome checks the error's ending, where an empty ending means success.
 */
#include <gtest/gtest.h>

#include <optional>

#include "HandlerOutcome.h"
#include "handlers/ChannelCalcSigVaxtractor.h"

namespace Korvel::Config {
namespace {

using Testing::ApplyTo;
using Testing::ExpectOutcome;

TEST(ChannelCalcSigVaxtractor, RequiresAnActionAndABooleanSignalForConnect) {
    const std::map<unsigned int, Config::Signal> signals = {
        {1, Config::Signal{1, System::BOOLEAN, "", "", ""}},
        {2, Config::Signal{2, System::INT32, "", "", ""}}};
    const std::vector<CsChannelConfig> channels;
    struct Case {
        const char* xml;
        std::string ending;
        const char* action;
    } cases[] = {
        {R"(<Sig ref_id="1" action="connect"/>)", "", "connect"},
        {R"(<Sig ref_id="2" action=""/>)", "", ""},
        {R"(<Sig ref_id="2" action="Connect" min="5"/>)", "", "Connect"},
        {R"(<Sig ref_id="2" action="connect"/>)",
         "Channel calculating connect signal (ref_id = 2) must have boolean data type.", nullptr},
        {R"(<Sig ref_id="2"/>)",
         "Channel calculating signal (ref_id = 2) can not contain empty attribute 'action'.",
         nullptr},
        {R"(<Sig ref_id="3" action="x"/>)",
         "Signal (ref_id = 3) is not in the global Signal section", nullptr},
        {R"(<Sig action="x"/>)", "ref_id' attribute is missing", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        std::optional<CsSignal> record;
        ChannelCalcSigVaxtractor handler(channels, signals,
                                         [&](const CsSignal& signal) { record = signal; });
        ExpectOutcome(ApplyTo(handler, c.xml), c.ending);
        // A null action marks a refused case, so the callback must not have run. "Connect" passes
        // on the INT32 signal because only the exact word "connect" needs a boolean, and its min
        // attribute is not kept.
        ASSERT_EQ(record.has_value(), c.action != nullptr);
        if (record) {
            // Nothing but the action is kept for a calculated signal.
            EXPECT_EQ(record->attributes,
                      (std::map<std::string, std::string>{{"action", c.action}}));
        }
    }
}

}  // namespace
}  // namespace Korvel::Config
