/*
 * Tests ChannelAllCmdVaxtractor. One AllCommands element yields one CsCommand per global command,
 * in ascending id order. Each record carries only the attributes the channel's protocol lists for
 * commands and the handler's direction, with tagged values counted per command. Failures produce
 * no records.
 */
#include <gtest/gtest.h>

#include <vector>

#include "HandlerOutcome.h"
#include "handlers/ChannelAllCmdVaxtractor.h"

namespace Korvel::Config {
namespace {

using Attributes = std::map<std::string, std::string>;
using Testing::ApplyTo;
using Testing::ExpectOutcome;

TEST(ChannelAllCmdVaxtractor, GeneratesOneRecordPerGlobalCommandWithCountedAttributes) {
    std::map<unsigned int, Config::Command> commands;
    for (std::uint32_t id : {20U, 10U}) {
        commands[id] =
            Config::Command{id, System::BOOLEAN, Config::CommandService::OPERATE, "", ""};
    }
    std::vector<ProtoLib> libraries(1);
    // Going by how these cases behave, "addr" in the fifth list applies to both directions, while
    // "pulse" in the seventh applies only to Tx. A leading '!' marks an attribute that may be left
    // out.
    libraries[0].protocols.push_back(Protocol{"P", {"sig"}, {}, {}, {"addr"}, {}, {"!pulse"}});
    std::vector<CsChannelConfig> channels(1);
    channels[0].type = "P";

    std::vector<CsCommand> records;
    ChannelAllCmdVaxtractor tx(channels, libraries, commands, "Tx",
                               [&](const CsCommand& command) { records.push_back(command); });
    // "timeout" is no listed attribute: generated commands carry listed attributes only.
    ExpectOutcome(ApplyTo(tx, R"(<AllCommands addr="c7++" pulse="5" timeout="9"/>)"), "");
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(records[0].id, 10U);
    EXPECT_EQ(records[0].attributes, (Attributes{{"addr", "c7"}, {"pulse", "5"}}));
    EXPECT_EQ(records[1].id, 20U);
    EXPECT_EQ(records[1].attributes, (Attributes{{"addr", "c8"}, {"pulse", "5"}}));

    records.clear();
    ChannelAllCmdVaxtractor rx(channels, libraries, commands, "Rx",
                               [&](const CsCommand& command) { records.push_back(command); });
    // An untagged value is repeated unchanged in every record.
    ExpectOutcome(ApplyTo(rx, R"(<AllCommands addr="1"/>)"), "");
    EXPECT_EQ(records[1].attributes, (Attributes{{"addr", "1"}}));
    // "sig" belongs to the signal list, not the command list, so "addr" counts as missing.
    ExpectOutcome(ApplyTo(rx, R"(<AllCommands sig="1"/>)"),
                  "AllCommands notation: command attribute 'addr' is missing");
    ExpectOutcome(ApplyTo(rx, R"(<AllCommands addr="+++"/>)"),
                  "Increment tag cannot use with literal value");
    // The two failing elements added nothing to the records left by the Rx run.
    EXPECT_EQ(records.size(), 2U);
}

}  // namespace
}  // namespace Korvel::Config
