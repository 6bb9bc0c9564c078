/*
 * Exercises SyncLogger. Writers are registered with a level and receive an id, and AddMessage
 * passes a message to every writer whose level is at or above the message level before it returns.
 * Failures of writers are reported to error callbacks. MakeWriter fills a Record with the texts a
 * writer received, and with a second argument the writer fails with that text, so assertions read
 * the records right after AddMessage. Id numbering, null writers and null callbacks, and Start and
 * Stop with no writers are also checked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LogTestSupport.h"
#include "log/SyncLogger.h"
#include "log/TimedMessage.h"

namespace Korvel::Log {
namespace {

using Testing::At;
using Testing::MakeWriter;
using Testing::Record;

// Each row gives the writer levels, the message level, whether AddMessage returns true and which
// writers receive the message. A writer receives the message when the message level is at or below
// its own, e.g. levels {3, 8} with message 5 reach only index 1. With no writers, every level is
// accepted.
TEST(SyncLogger, LevelFilterAndDispatchTable) {
    struct Case {
        std::vector<int> writerLevels;
        int messageLevel;
        bool accepted;
        std::vector<int> receivers;  // indexes into writerLevels
    } cases[] = {
        {{}, 5, true, {}},      {{4}, 4, true, {0}},          {{4}, 5, false, {}},
        {{3, 8}, 5, true, {1}}, {{3, 8}, 3, true, {0, 1}},    {{3, 8}, 9, false, {}},
        {{8}, -1, true, {0}},   {{0}, 0, true, {0}},          {{0}, 1, true, {}},
        {{0}, 2, false, {}},    {{2, 1, 6}, 2, true, {0, 2}},
    };
    for (const auto& c : cases) {
        SyncLogger logger;
        // Empty pointers, one per writer, which MakeWriter fills.
        std::vector<std::shared_ptr<Record>> records(c.writerLevels.size());
        for (std::size_t i = 0; i < c.writerLevels.size(); ++i) {
            logger.AddHandler(MakeWriter(records[i]), static_cast<Level>(c.writerLevels[i]));
        }
        const TimedMessage message("m", static_cast<Level>(c.messageLevel), At(0));
        EXPECT_EQ(logger.AddMessage(message), c.accepted) << "message level " << c.messageLevel;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const bool expected = std::find(c.receivers.begin(), c.receivers.end(),
                                            static_cast<int>(i)) != c.receivers.end();
            EXPECT_EQ(records[i]->texts.size(), expected ? 1u : 0u)
                << "writer " << i << " at level " << c.writerLevels[i] << ", message level "
                << c.messageLevel;
        }
    }
}

// After the DEBUG writer is removed, a WARNING message is still accepted, though the remaining
// CRITICAL writer does not receive it.
TEST(SyncLogger, RemovingAWriterKeepsTheLargestLevel) {
    SyncLogger logger;
    std::shared_ptr<Record> severe;
    std::shared_ptr<Record> verbose;
    logger.AddHandler(MakeWriter(severe), CRITICAL);
    const auto id = logger.AddHandler(MakeWriter(verbose), DEBUG);
    logger.RemoveHandler(id);
    EXPECT_TRUE(logger.AddMessage(TimedMessage("w", WARNING, At(0))));
    EXPECT_TRUE(severe->texts.empty());
    EXPECT_TRUE(logger.HaveMessageHandler());
}

// Ids start at 1 and keep counting after a removal. Removing an unknown id such as 42 changes
// nothing.
TEST(SyncLogger, WriterIdsAreNeverReused) {
    SyncLogger logger;
    std::shared_ptr<Record> record;
    EXPECT_EQ(logger.AddHandler(MakeWriter(record), DEBUG), 1u);
    EXPECT_EQ(logger.AddHandler(MakeWriter(record), DEBUG), 2u);
    logger.RemoveHandler(1);
    logger.RemoveHandler(42);
    EXPECT_EQ(logger.AddHandler(MakeWriter(record), DEBUG), 3u);
}

// A null writer gets id 0 and does not use up an id, so the next real writer still gets 1.
TEST(SyncLogger, EmptyWriterIsNotRegistered) {
    SyncLogger logger;
    EXPECT_EQ(logger.AddHandler(nullptr, DEBUG), 0u);
    EXPECT_FALSE(logger.HaveMessageHandler());
    EXPECT_TRUE(logger.AddMessage(TimedMessage("m", DEBUG, At(0))));
    std::shared_ptr<Record> record;
    EXPECT_EQ(logger.AddHandler(MakeWriter(record), DEBUG), 1u);
}

// With no writers, even level 9, past every named level, is accepted, and Start and Stop report
// success.
TEST(SyncLogger, WithoutWritersAcceptsEverythingAndStartStopDoNothing) {
    SyncLogger logger;
    EXPECT_FALSE(logger.HaveMessageHandler());
    EXPECT_TRUE(logger.Start());
    EXPECT_TRUE(logger.AddMessage(TimedMessage("m", static_cast<Level>(9), At(0))));
    EXPECT_TRUE(logger.Stop());
}

// Writers one and three fail. Each failure reaches both callbacks, in the order they were added,
// before the next writer is tried. Every writer still gets the message, and AddMessage still
// returns true.
TEST(SyncLogger, FailuresReachEveryCallbackInOrderAndTheWalkGoesOn) {
    SyncLogger logger;
    std::shared_ptr<Record> first;
    std::shared_ptr<Record> second;
    std::shared_ptr<Record> third;
    logger.AddHandler(MakeWriter(first, "first failed"), DEBUG);
    logger.AddHandler(MakeWriter(second), DEBUG);
    logger.AddHandler(MakeWriter(third, "third failed"), DEBUG);
    std::vector<std::string> calls;
    EXPECT_TRUE(
        logger.AddErrorHandler([&](const std::string& text) { calls.push_back("a:" + text); }));
    EXPECT_TRUE(
        logger.AddErrorHandler([&](const std::string& text) { calls.push_back("b:" + text); }));

    EXPECT_TRUE(logger.AddMessage(TimedMessage("m", INFO, At(0))));

    EXPECT_EQ(calls, (std::vector<std::string>{"a:first failed", "b:first failed", "a:third failed",
                                               "b:third failed"}));
    EXPECT_EQ(first->texts.size(), 1u);
    EXPECT_EQ(second->texts.size(), 1u);
    EXPECT_EQ(third->texts.size(), 1u);
}

// A null callback is rejected, so the failing writer's report reaches no callback, and AddMessage
// still returns true.
TEST(SyncLogger, EmptyErrorCallbackIsRefused) {
    SyncLogger logger;
    std::shared_ptr<Record> record;
    logger.AddHandler(MakeWriter(record, "failed"), DEBUG);
    EXPECT_FALSE(logger.AddErrorHandler(nullptr));
    EXPECT_TRUE(logger.AddMessage(TimedMessage("m", INFO, At(0))));
}

// Three messages with the same time stamp keep their call order in the writer.
TEST(SyncLogger, WritersReceiveTheCallersMessageInOrder) {
    SyncLogger logger;
    std::shared_ptr<Record> record;
    logger.AddHandler(MakeWriter(record), DEBUG);
    for (const char* text : {"one", "two", "three"}) {
        logger.AddMessage(TimedMessage(text, INFO, At(0)));
    }
    EXPECT_EQ(record->texts, (std::vector<std::string>{"one", "two", "three"}));
}

}  // namespace
}  // namespace Korvel::Log
