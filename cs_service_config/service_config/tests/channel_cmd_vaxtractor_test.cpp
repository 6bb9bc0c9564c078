/*
 * Tests ChannelCmdVaxtractor, which checks a command element in a channel against the global
 * commands map and the attribute lists of the channel type's protocol. The direction string picks
 * the receive or transmit lists. A passing element reaches the callback as a CsCommand with id and
 * attributes. It stores only attributes named by those lists, plus 'complete' and 'timeout' on
 * transmit; others, like "other", are dropped. A failure leaves the callback unrun.
 */
#include <gtest/gtest.h>

#include <optional>

#include "HandlerOutcome.h"
#include "handlers/ChannelCmdVaxtractor.h"

namespace Korvel::Config {
namespace {

using Attributes = std::map<std::string, std::string>;
using Testing::ApplyTo;
using Testing::ExpectOutcome;

TEST(ChannelCmdVaxtractor, ChecksTheCommandAndItsProtocolAttributesAndOptions) {
    const std::map<unsigned int, Config::Command> commands = {
        {1, Config::Command{1, System::BOOLEAN, Config::CommandService::OPERATE, "", ""}}};
    std::vector<ProtoLib> libraries(1);
    // As the cases show, the last three Protocol lists serve commands as common, receive and
    // transmit lists. A leading '!' makes an attribute optional and a bare name makes it required.
    // So addr is needed in both directions, timeout only on receive and txo is optional on
    // transmit. "Bare" lists nothing, so its receive command stores no attribute at all.
    libraries[0].protocols.push_back(
        Protocol{"P", {}, {}, {}, {"addr", "!fn"}, {"!rxo", "timeout"}, {"!txo"}});
    libraries[0].protocols.push_back(Protocol{"Bare", {}, {}, {}, {}, {}, {}});
    std::vector<CsChannelConfig> channels(1);
    channels[0].type = "P";
    struct Case {
        const char* type;
        const char* direction;
        const char* xml;
        std::string ending;
        Attributes stored;
    } cases[] = {
        {"P",
         "Tx",
         R"(<Cmd ref_id="1" addr="3" txo="4" timeout="" complete="x"/>)",
         "",
         {{"addr", "3"}, {"complete", "x"}, {"timeout", ""}, {"txo", "4"}}},
        {"P", "Tx", R"(<Cmd ref_id="1" addr="3" other="5"/>)", "", {{"addr", "3"}}},
        {"P",
         "Rx",
         R"(<Cmd ref_id="1" addr="3" fn="1" rxo="2" txo="4"/>)",
         "Channel command (ref_id = 1) attribute 'timeout' is missing",
         {}},
        // The receive list stores "timeout" first; the option step then refuses it.
        {"P",
         "Rx",
         R"(<Cmd ref_id="1" addr="3" timeout="9"/>)",
         "Receive command can not contain 'timeout' attribute",
         {}},
        {"Bare",
         "Rx",
         R"(<Cmd ref_id="1" complete="1"/>)",
         "Receive command can not contain 'complete' attribute",
         {}},
        {"Bare", "Rx", R"(<Cmd ref_id="1" addr="3"/>)", "", {}},
        {"P",
         "Tx",
         R"(<Cmd ref_id="1"/>)",
         "Channel command (ref_id = 1) attribute 'addr' is missing",
         {}},
        // Signal and command ids are separate spaces.
        {"P",
         "Tx",
         R"(<Cmd ref_id="2" addr="3"/>)",
         "Channel command (ref_id = 2) is not in the global Commands section",
         {}},
        {"P", "Tx", R"(<Cmd ref_id="" addr="3"/>)", "ref_id' attribute is empty", {}},
        {"P", "Tx", R"(<Cmd ref_id="4294967297" addr="3"/>)", "stoul", {}},
        {"Q", "Tx", R"(<Cmd ref_id="1"/>)", "Protocol library is missing", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.direction) + " " + c.xml);
        // The same channels vector is reused, so each case sets the channel type first; "Q" has no
        // matching protocol and fails with "Protocol library is missing".
        channels[0].type = c.type;
        std::optional<CsCommand> record;
        ChannelCmdVaxtractor handler(channels, libraries, commands, c.direction,
                                     [&](const CsCommand& command) { record = command; });
        ExpectOutcome(ApplyTo(handler, c.xml), c.ending);
        // A record is expected exactly when the ending is empty. "4294967297" is 2^32 + 1 and
        // would wrap to command 1 if cut to 32 bits, so it must fail with a stoul error instead.
        ASSERT_EQ(record.has_value(), c.ending.empty());
        if (record) {
            EXPECT_EQ(record->id, 1U);
            EXPECT_EQ(record->attributes, c.stored);
        }
    }
}

TEST(ChannelCmdVaxtractor, RefusesAnElementReadOutsideOfAnyChannel) {
    const std::map<unsigned int, Config::Command> commands = {{1, Config::Command{}}};
    const std::vector<ProtoLib> libraries;
    const std::vector<CsChannelConfig> channels;
    // With no channel the element is refused, so the null callback is never reached.
    ChannelCmdVaxtractor handler(channels, libraries, commands, "Tx", nullptr);
    ExpectOutcome(ApplyTo(handler, R"(<Cmd ref_id="1"/>)"), "Channel object outside of a channel");
}

}  // namespace
}  // namespace Korvel::Config
