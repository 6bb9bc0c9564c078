/*
 * Tests the handlers that read one XML configuration element each and pass the values they find to
 * a callback. Each check builds a handler around a capturing lambda, runs it on an XML snippet
 * through ApplyTo, and has ExpectOutcome compare the result with an expected message, where an
 * empty message means success. Most tables also check that the callback runs only when the handler
 * succeeds. In the AlgoBlock test one AlgoBlockLibraries object is shared by AlgoBlockVaxtractor
 * and ChainItemValidator, so the order in which library paths are set and blocks are applied
 * decides the result.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "HandlerOutcome.h"
#include "ServiceTestSupport.h"
#include "handlers/ActivityVaxtractor.h"
#include "handlers/AlgoBlockVaxtractor.h"
#include "handlers/ChainItemValidator.h"
#include "handlers/GrpcConfigVaxtractor.h"
#include "handlers/LoggerSourceVaxtractor.h"
#include "handlers/LoggingVaxtractor.h"
#include "handlers/PingVaxtractor.h"
#include "handlers/StrategyVaxtractor.h"
#include "handlers/TechProgVaxtractor.h"
#include "handlers/VersionVaxtractor.h"
#include "handlers/XsdVersionValidator.h"

namespace Korvel::Config {
namespace {

using Service::LoggingParameters;
using Service::MessageHandlerType;
using Testing::ApplyTo;
using Testing::EndsWith;
using Testing::ExpectOutcome;

// One row: the input element, the expected message (empty for success) and the GrpcConfig that
// should reach the callback on success.
struct EndpointCase {
    const char* xml;
    std::string ending;
    GrpcConfig expected;
};

// The port is read as a leading number after the first colon, so " 77x:9" gives 77 and "http"
// gives 0 rather than an error. The address is checked on its own: 256 and an empty address both
// fail. A missing colon, an empty port and an element with no text of its own each produce a
// different message.
TEST(GrpcConfigVaxtractor, SplitsAddressAndPortAtTheFirstColon) {
    const std::vector<EndpointCase> cases{
        {"<RpcServer>10.0.0.1:8080</RpcServer>", "", {"10.0.0.1", 8080, "", 0}},
        {"<RpcServer>10.0.0.1:http</RpcServer>", "", {"10.0.0.1", 0, "", 0}},
        {"<RpcServer>10.0.0.1: 77x:9</RpcServer>", "", {"10.0.0.1", 77, "", 0}},
        {"<RpcServer>256.1.1.1:80</RpcServer>", "Incorrect ip address", {}},
        {"<RpcServer>:80</RpcServer>", "Incorrect ip address", {}},
        {"<RpcServer>10.0.0.1</RpcServer>", "Incorrect TCP/IP connection format in RpcServer", {}},
        {"<RpcServer>10.0.0.1:</RpcServer>", "Port value is missing", {}},
        {"<RpcServer/>", "Missing connection requisites in RpcServer", {}},
        {"<RpcServer><Ip/></RpcServer>", "Missing connection requisites in RpcServer", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        std::optional<GrpcConfig> got;
        // A fresh handler and a fresh optional for each row keep one row's value from leaking into
        // the next.
        GrpcConfigVaxtractor handler([&](const GrpcConfig& config) { got = config; });
        ExpectOutcome(ApplyTo(handler, c.xml), c.ending);
        // The callback fires exactly when no error is expected.
        EXPECT_EQ(got.has_value(), c.ending.empty());
        if (got) {
            EXPECT_EQ(*got, c.expected);
        }
    }
}

// The element text is not kept here; it is the first member of each pair in the table below.
struct LoggerCase {
    const char* xml;
    std::string ending;
    LoggingParameters expected;
};

// The type decides which children are read. Console ignores Path and Severity and keeps LOCAL0, an
// empty path and DEBUG. File needs Path, and syslog needs Facility in upper case. Type names are
// case-sensitive. For rotate the middle of the three numbers is the time limit: an empty
// <TimeLimit/> reads 0, giving 10, 0, 10 for size 10 and total 10.
TEST(LoggingVaxtractor, ReadsWhatTheTypeUsesAndChecksTheLimits) {
    // Builds a rotate logger with path /l from three limit element strings; passing "" leaves that
    // element out.
    const auto rotate = [](const char* time, const char* size, const char* total) {
        return std::string("<Logger><Type>rotate</Type><Path>/l</Path>") + time + size + total +
               "</Logger>";
    };
    // The rows are pairs so that the strings built by rotate stay owned by the vector.
    const std::vector<std::pair<std::string, LoggerCase>> cases{
        {"<Logger><Type>console</Type></Logger>",
         {"", "", {MessageHandlerType::CONSOLE, Log::LOCAL0, "", 0, 0, 0, Log::DEBUG}}},
        {"<Logger><Type>console</Type><Severity>info</Severity><Path>/x</Path></Logger>",
         {"", "", {MessageHandlerType::CONSOLE, Log::LOCAL0, "", 0, 0, 0, Log::DEBUG}}},
        {"<Logger><Severity>ALERT</Severity><Type>file</Type><Path>/var/x.log</Path></Logger>",
         {"", "", {MessageHandlerType::FILE, Log::LOCAL0, "/var/x.log", 0, 0, 0, Log::ALERT}}},
        {"<Logger><Type>syslog</Type><Facility>USER</Facility></Logger>",
         {"", "", {MessageHandlerType::SYSLOG, Log::USER, "", 0, 0, 0, Log::DEBUG}}},
        {rotate("<TimeLimit/>", "<SizeLimit>10</SizeLimit>", "<TotalSizeLimit>10</TotalSizeLimit>"),
         {"", "", {MessageHandlerType::ROTATE, Log::LOCAL0, "/l", 10, 0, 10, Log::DEBUG}}},
        {"<Logger><Type>File</Type><Path>/x</Path></Logger>", {"", "Incorrect logger type", {}}},
        {"<Logger><Type/></Logger>", {"", "Incorrect logger type", {}}},
        {"<Logger><Severity>INFO</Severity></Logger>",
         {"", "Node with name 'Type' does not exist", {}}},
        {"<Logger><Type>file</Type></Logger>", {"", "Node with name 'Path' does not exist", {}}},
        {"<Logger><Type>file</Type><Path/></Logger>", {"", "Incorrect path", {}}},
        {"<Logger><Type>syslog</Type><Facility>local0</Facility></Logger>",
         {"", "Incorrect facility", {}}},
        {"<Logger><Type>syslog</Type></Logger>",
         {"", "Node with name 'Facility' does not exist", {}}},
        {rotate("<TimeLimit>1</TimeLimit>", "<SizeLimit>10</SizeLimit>",
                "<TotalSizeLimit>9</TotalSizeLimit>"),
         {"", "Total logs size limit can't be less than one log file size.", {}}},
        {rotate("<TimeLimit>1</TimeLimit>", "<SizeLimit>0</SizeLimit>",
                "<TotalSizeLimit>0</TotalSizeLimit>"),
         {"", "Total logs size can't be zero.", {}}},
        {rotate("<TimeLimit>1</TimeLimit>", "<SizeLimit>0</SizeLimit>",
                "<TotalSizeLimit>5</TotalSizeLimit>"),
         {"", "One log file size can't be zero.", {}}},
        {rotate("<TimeLimit>1</TimeLimit>", "<SizeLimit>x</SizeLimit>",
                "<TotalSizeLimit>5</TotalSizeLimit>"),
         {"", "stoul", {}}},
        {rotate("<TimeLimit></TimeLimit>", "<SizeLimit>1</SizeLimit>",
                "<TotalSizeLimit>5</TotalSizeLimit>"),
         {"", "", {MessageHandlerType::ROTATE, Log::LOCAL0, "/l", 1, 0, 5, Log::DEBUG}}},
        {rotate("", "<SizeLimit>1</SizeLimit>", "<TotalSizeLimit>5</TotalSizeLimit>"),
         {"", "Node with name 'TimeLimit' does not exist", {}}},
    };
    // Each row gets a new handler and an empty optional, so only that row's callback can set the
    // value.
    for (const auto& [xml, c] : cases) {
        SCOPED_TRACE(xml);
        std::optional<LoggingParameters> got;
        LoggingVaxtractor handler([&](const LoggingParameters& p) { got = p; });
        ExpectOutcome(ApplyTo(handler, xml), c.ending);
        EXPECT_EQ(got.has_value(), c.ending.empty());
        if (got) {
            EXPECT_EQ(*got, c.expected);
        }
    }
}

TEST(LoggingVaxtractor, AnEmptyLimitTextIsAnError) {
    // An empty text node, as an empty CDATA section gives it; an element without text reads 0.
    LoggingVaxtractor handler(nullptr);
    // The null callback is never reached, because the empty-limit check ends the apply first.
    ExpectOutcome(ApplyTo(handler,
                          "<Logger><Type>rotate</Type><Path>/l</Path><TimeLimit><![CDATA[]]>"
                          "</TimeLimit><SizeLimit>1</SizeLimit><TotalSizeLimit>1"
                          "</TotalSizeLimit></Logger>"),
                  "One limit attribute is empty");
}

// Source needs a name attribute, but an empty name passes. Severity is found even when nested
// under another child. Severity text that is not recognised, such as "NOTICE " with a trailing
// space or an empty element, falls back to DEBUG instead of failing.
TEST(LoggerSourceVaxtractor, NeedsNameAndSeverity) {
    struct Case {
        const char* xml;
        std::string ending;
        Log::Level level;
    };
    const std::vector<Case> cases{
        {R"(<Source name="cs"><Severity>NOTICE</Severity></Source>)", "", Log::NOTICE},
        {R"(<Source name="cs"><Severity>NOTICE </Severity></Source>)", "", Log::DEBUG},
        {R"(<Source name="cs"><Wrap><Severity>ERROR</Severity></Wrap></Source>)", "", Log::ERROR},
        {R"(<Source name=""><Severity/></Source>)", "", Log::DEBUG},
        {R"(<Source><Severity>INFO</Severity></Source>)", "Source name is missing", Log::DEBUG},
        {R"(<Source name="cs"/>)", "Node with name 'Severity' does not exist", Log::DEBUG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        std::optional<std::pair<std::string, Log::Level>> got;
        LoggerSourceVaxtractor handler([&](const auto& source) { got = source; });
        ExpectOutcome(ApplyTo(handler, c.xml), c.ending);
        // Only successful rows check the level; in failing rows the level is a placeholder.
        if (c.ending.empty()) {
            // ASSERT stops the row before got is dereferenced while empty.
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(got->second, c.level);
        }
    }
}

// Each handler is reused across its rows, so the captured value shows which rows succeeded and
// that later failures leave it unchanged.
TEST(PingStrategyActivity, AttributeChecks) {
    struct Case {
        const char* xml;
        std::string ending;
    };
    std::optional<unsigned> interval;
    PingVaxtractor ping([&](unsigned value) { interval = value; });
    for (const Case& c :
         std::vector<Case>{{R"(<Ping interval="0"/>)", ""},
                           {"<Ping/>", "Ping interval is missing"},
                           {R"(<Ping interval=""/>)", "Ping interval attribute is empty"},
                           {R"(<Ping interval="x"/>)", "stoul"}}) {
        SCOPED_TRACE(c.xml);
        ExpectOutcome(ApplyTo(ping, c.xml), c.ending);
    }
    // Only the first row succeeds, which shows that an interval of 0 is accepted.
    EXPECT_EQ(interval, 0U);

    std::optional<CsStrategy> strategy;
    StrategyVaxtractor strategies([&](const CsStrategy& value) { strategy = value; });
    // Type names are case-sensitive ("cyclic" is unknown, "Cyclic" is known). A Multithread
    // strategy still needs cycle_time. The checks run in this order: type present, type known,
    // time present, time non-empty, time numeric.
    for (const Case& c : std::vector<Case>{
             {R"(<Strategy cycle_time="5"/>)", "Strategy type is missing"},
             {R"(<Strategy type="cyclic" cycle_time="5"/>)", "Strategy type is unknown"},
             {R"(<Strategy type="Multithread"/>)", "Strategy cyclic time is missing"},
             {R"(<Strategy type="Cyclic" cycle_time=""/>)", "Strategy cyclic time is empty"},
             {R"(<Strategy type="Cyclic" cycle_time="-"/>)", "stoul"},
             {R"(<Strategy type="Cyclic" cycle_time="7"/>)", ""}}) {
        SCOPED_TRACE(c.xml);
        ExpectOutcome(ApplyTo(strategies, c.xml), c.ending);
    }
    // The last row is the only success, so strategy holds its values.
    ASSERT_TRUE(strategy.has_value());
    EXPECT_EQ(strategy->type, StrategyType::Cyclic);
    EXPECT_EQ(strategy->cycle_time, 7U);

    std::vector<ActivityState> states;
    ActivityVaxtractor activity([&](ActivityState state) { states.push_back(state); });
    // Only the exact upper-case names PASSIVE and ACTIVE are accepted; "UNDEFINED" and lower case
    // fail.
    for (const Case& c : std::vector<Case>{
             {R"(<DefaultActivity type="PASSIVE"/>)", ""},
             {R"(<DefaultActivity type="ACTIVE"/>)", ""},
             {R"(<DefaultActivity type="UNDEFINED"/>)", "Unknown ActivityState for Redundancy"},
             {R"(<DefaultActivity type="active"/>)", "Unknown ActivityState for Redundancy"},
             {"<DefaultActivity/>", "Activity for REDUNDANCY is missed"}}) {
        SCOPED_TRACE(c.xml);
        ExpectOutcome(ApplyTo(activity, c.xml), c.ending);
    }
    // Failing rows push nothing, so exactly the two successes remain, in order.
    EXPECT_EQ(states, (std::vector<ActivityState>{ActivityState::PASSIVE, ActivityState::ACTIVE}));
}

// Each block records the index of the last library path known when it is applied. With no paths
// EARLY gets 0; with /a and /b LATE gets 1.
TEST(AlgoBlockVaxtractor, RegistersBlocksAgainstTheLibraryDeclaredLastBeforeThem) {
    AlgoBlockLibraries libraries;
    AlgoBlockVaxtractor blocks(libraries);
    ExpectOutcome(ApplyTo(blocks, R"(<AlgoBlock class="First">EARLY</AlgoBlock>)"), "");
    // The paths are set directly, as the library handler would leave them.
    libraries.paths = {"/a", "/b"};
    ExpectOutcome(ApplyTo(blocks, R"(<AlgoBlock class="Second">LATE</AlgoBlock>)"), "");
    libraries.paths.push_back("/c");
    // An element without text succeeds but registers nothing, even after /c was added.
    ExpectOutcome(ApplyTo(blocks, R"(<AlgoBlock class="X"/>)"), "");
    // A second use of an alias fails and keeps the first mapping, Second at index 1.
    ExpectOutcome(ApplyTo(blocks, R"(<AlgoBlock class="Other">LATE</AlgoBlock>)"),
                  "Duplicate algoblock alias");
    ExpectOutcome(ApplyTo(blocks, "<AlgoBlock>NOCLASS</AlgoBlock>"),
                  "Algoblock class name is missing");
    ExpectOutcome(ApplyTo(blocks, R"(<AlgoBlock class="">NOCLASS</AlgoBlock>)"),
                  "Algoblock class name is missing");
    // Only two blocks survive: the element with no text added nothing, and the entries without a
    // class were rejected.
    EXPECT_EQ(libraries.algoBlocks, (std::map<std::string, AlgoBlockInfo>{
                                        {"EARLY", {"First", 0}}, {"LATE", {"Second", 1}}}));

    // The validator looks element names up as aliases in the shared map, case-sensitively; NOCLASS
    // was never registered.
    ChainItemValidator items(libraries);
    ExpectOutcome(ApplyTo(items, "<LATE/>"), "");
    ExpectOutcome(ApplyTo(items, "<late/>"), "Unknown algoblock late");
    ExpectOutcome(ApplyTo(items, "<NOCLASS/>"), "Unknown algoblock NOCLASS");
}

// The upper limit is 4294967295, and 0 is reported as missing rather than invalid. Values above 32
// bits and negative values fail in stoul instead of wrapping.
TEST(TechProgVaxtractor, CycleTimeIsRequiredNonZeroAndWithin32Bits) {
    struct Case {
        const char* xml;
        std::string ending;
    };
    const std::vector<Case> cases{
        {R"(<AlgoBlockChain cycle_time="4294967295"/>)", ""},
        {R"(<AlgoBlockChain name="n"/>)", "TechProg cycle time is missing"},
        {R"(<AlgoBlockChain cycle_time=""/>)", "TechProg cycle time is empty"},
        {R"(<AlgoBlockChain cycle_time="0"/>)", "TechProg cycle time is missing"},
        {R"(<AlgoBlockChain cycle_time="soon"/>)", "stoul"},
        // Cut to 32 bits these would read 0 and 1.
        {R"(<AlgoBlockChain cycle_time="4294967296"/>)", "stoul"},
        {R"(<AlgoBlockChain cycle_time="4294967297"/>)", "stoul"},
        {R"(<AlgoBlockChain cycle_time="-1"/>)", "stoul"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        std::vector<std::pair<std::string, unsigned>> got;
        // A new handler per row counts calls to the callback.
        TechProgVaxtractor handler(
            [&](const char* name, unsigned cycle) { got.emplace_back(name, cycle); });
        ExpectOutcome(ApplyTo(handler, c.xml), c.ending);
        // Exactly one call on success, none on failure.
        EXPECT_EQ(got.size(), c.ending.empty() ? 1U : 0U);
    }
    // A separate handler checks that the name attribute reaches the callback unchanged.
    std::pair<std::string, unsigned> named;
    TechProgVaxtractor handler([&](const char* name, unsigned cycle) { named = {name, cycle}; });
    ExpectOutcome(ApplyTo(handler, R"(<AlgoBlockChain name="Main" cycle_time="12"/>)"), "");
    EXPECT_EQ(named, (std::pair<std::string, unsigned>{"Main", 12}));
}

// The version attribute must be present but may be empty; a missing format or cs_id is passed on
// as an empty string.
TEST(VersionVaxtractor, NeedsVersionAndHandsOnAbsentTextsEmpty) {
    std::vector<std::string> got;
    VersionVaxtractor handler(
        [&](const std::string& version, const std::string& format, const std::string& csId) {
            got = {version, format, csId};
        });
    // The callback overwrites got, so each check sees only the latest call.
    ExpectOutcome(ApplyTo(handler, R"(<Configuration version=""/>)"), "");
    EXPECT_EQ(got, (std::vector<std::string>{"", "", ""}));
    ExpectOutcome(ApplyTo(handler, R"(<Configuration version="2" format="1.2" cs_id="9"/>)"), "");
    EXPECT_EQ(got, (std::vector<std::string>{"2", "1.2", "9"}));
    ExpectOutcome(ApplyTo(handler, R"(<Configuration format="1.2"/>)"),
                  "Configuration version is missing");

    // With a null callback, Apply on a valid element throws bad_function_call, which shows that
    // the callback is called without a null check.
    VersionVaxtractor empty(nullptr);
    Testing::XmlSnippet snippet(R"(<Configuration version="1"/>)");
    // Apply is called directly because ApplyTo records exceptions as an outcome; this way the
    // exception reaches EXPECT_THROW.
    EXPECT_THROW(empty.Apply(snippet.Root()), std::bad_function_call);
}

TEST(XsdVersionValidator, ComparesMajorAndMinorWithTheBuiltInFormat) {
    EXPECT_STREQ(XsdVersionValidator::schemaVersion, "1.44.0");
    struct Case {
        const char* xml;
        std::string ending;
    };
    const std::vector<Case> cases{
        {R"(<C format="1.44.0"/>)", ""},
        {R"(<C format="1.43.99"/>)", ""},
        {R"(<C format="1.44.99.5"/>)", ""},
        {R"(<C format="1"/>)", ""},
        {R"(<C format=" +1.44x"/>)", ""},
        {"<C/>", ""},
        {R"(<C format="1.45.0"/>)", "XSD scheme minor version < XML config minor version"},
        {R"(<C format="1.100"/>)", "XSD scheme minor version < XML config minor version"},
        {R"(<C format="2.44.0"/>)", "XSD scheme major version != XML config major version"},
        {R"(<C format="0.44.0"/>)", "XSD scheme major version != XML config major version"},
        {R"(<C format=""/>)", "stoi"},
        {R"(<C format="v1.44"/>)", "stoi"},
        {R"(<C format="1."/>)", "stoi"},
        {R"(<C format="99999999999.1"/>)", "stoi"},
    };
    XsdVersionValidator validator;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        const auto outcome = ApplyTo(validator, c.xml);
        // Text with no digits ("", "v1.44", the empty part after "1.") fails as an invalid
        // argument, while 99999999999 is too large for int and fails as out of range, so either
        // ending is allowed.
        if (c.ending == "stoi") {
            EXPECT_TRUE(outcome.ended == Testing::Ended::InvalidArgument ||
                        outcome.ended == Testing::Ended::OutOfRange);
            EXPECT_EQ(outcome.what, "stoi");
        } else {
            ExpectOutcome(outcome, c.ending);
        }
    }
}

}  // namespace
}  // namespace Korvel::Config
