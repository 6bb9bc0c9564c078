/*
 * Tests ControllerVaxtractor, which reads a Controller's type attribute and its TsQueueSize and
 * TitQueueSize values into a CsChannelController and hands it to a callback. Only the exact
 * upper-case type names are accepted. A BUFFERING controller needs at least one non-zero queue,
 * while the other types take any sizes.
 */
#include <gtest/gtest.h>

#include <optional>

#include "HandlerOutcome.h"
#include "handlers/ControllerVaxtractor.h"

namespace Korvel::Config {
namespace {

using Testing::ApplyTo;
using Testing::ExpectOutcome;

TEST(ControllerVaxtractor, ReadsTypeAndQueueSizes) {
    struct Case {
        const char* xml;
        std::string ending;
        CsChannelController expected;
    } cases[] = {
        {R"(<Controller type="BUFFERING"><TitQueueSize>100</TitQueueSize></Controller>)",
         "",
         {ControllerType::BUFFERING, 0, 100}},
        {R"(<Controller type="BUFFERING"><TsQueueSize>5</TsQueueSize><TitQueueSize>6</TitQueueSize></Controller>)",
         "",
         {ControllerType::BUFFERING, 5, 6}},
        {R"(<Controller type="DYNAMIC_BUFFERING"/>)",
         "",
         {ControllerType::DYNAMIC_BUFFERING, 0, 0}},
        {R"(<Controller type="NO_BUFFERING"><TsQueueSize>7</TsQueueSize></Controller>)",
         "",
         {ControllerType::NO_BUFFERING, 7, 0}},
        {R"(<Controller type="DYNAMIC_BUFFERING"><Deep><TsQueueSize>8</TsQueueSize></Deep></Controller>)",
         "",
         {ControllerType::DYNAMIC_BUFFERING, 8, 0}},
        {R"(<Controller type="BUFFERING"><TsQueueSize/><TitQueueSize>1</TitQueueSize></Controller>)",
         "",
         {ControllerType::BUFFERING, 0, 1}},
        {R"(<Controller/>)", "Incorrect controller type", {}},
        {R"(<Controller type="buffering"/>)", "Incorrect controller type", {}},
        {R"(<Controller type="BUFFERING"/>)",
         "Buffering controller can not have empty signal queues",
         {}},
        {R"(<Controller type="BUFFERING"><TsQueueSize></TsQueueSize></Controller>)",
         "Buffering controller can not have empty signal queues",
         {}},
        {R"(<Controller type="NO_BUFFERING"><TsQueueSize>abc</TsQueueSize></Controller>)",
         "stoul",
         {}},
        // Narrowed to 32 bits this would be 0 and pass as an empty queue.
        {R"(<Controller type="NO_BUFFERING"><TsQueueSize>4294967296</TsQueueSize></Controller>)",
         "stoul",
         {}},
    };
    // Size elements are found at any depth, as the Deep case shows. A missing or empty size counts
    // as 0, so BUFFERING fails only when both sizes are 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        std::optional<CsChannelController> read;
        ControllerVaxtractor handler(
            [&](const CsChannelController& controller) { read = controller; });
        const auto outcome = ApplyTo(handler, c.xml);
        ExpectOutcome(outcome, c.ending);
        // The callback runs only when no error is reported.
        ASSERT_EQ(read.has_value(), c.ending.empty());
        if (read) {
            EXPECT_EQ(read->type, c.expected.type);
            EXPECT_EQ(read->TsQueueSize, c.expected.TsQueueSize);
            EXPECT_EQ(read->TitQueueSize, c.expected.TitQueueSize);
        }
        // A type error also names where it arose, ": in GetType():", in its text.
        if (c.ending == "Incorrect controller type") {
            EXPECT_NE(outcome.what.find(": in GetType():"), std::string::npos) << outcome.what;
        }
    }
}

}  // namespace
}  // namespace Korvel::Config
