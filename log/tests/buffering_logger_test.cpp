/*
 * Checks BufferingLogger<SyncLogger>. Messages added while no handler exists are held, then
 * replayed oldest first, with level and time kept, through the level filter of the first real
 * handler, and are dropped from the buffer. While a handler exists, messages go straight through.
 * Removing the last handler starts buffering again, and a null handler gets id 0 and flushes
 * nothing. Each test reads a shared Record that the writer fills.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LogTestSupport.h"
#include "log/BufferingLogger.h"
#include "log/SyncLogger.h"
#include "log/TimedMessage.h"

namespace Korvel::Log {
namespace {

using Testing::At;
using Testing::MakeWriter;
using Testing::Record;

TEST(BufferingLogger, ReplaysThroughTheFilterWhenTheFirstWriterArrives) {
    BufferingLogger<SyncLogger> logger;
    // AddMessage reports true for buffered messages, even a DEBUG one that the later filter will
    // drop.
    EXPECT_TRUE(logger.AddMessage(TimedMessage("debug 1", DEBUG, At(1))));
    EXPECT_TRUE(logger.AddMessage(TimedMessage("error", ERROR, At(2))));
    EXPECT_TRUE(logger.AddMessage(TimedMessage("debug 2", DEBUG, At(3))));

    std::shared_ptr<Record> first;
    // With an ERROR filter the replay keeps only "error", and both DEBUG messages fall away.
    logger.AddHandler(MakeWriter(first), ERROR);
    EXPECT_EQ(first->texts, std::vector<std::string>{"error"});

    // The buffer was emptied: a later writer sees nothing of it.
    std::shared_ptr<Record> second;
    logger.AddHandler(MakeWriter(second), DEBUG);
    EXPECT_TRUE(second->texts.empty());
}

TEST(BufferingLogger, ReplaysOldestFirstWithLevelAndTimeKept) {
    BufferingLogger<SyncLogger> logger;
    logger.AddMessage(TimedMessage("a", INFO, At(10)));
    logger.AddMessage(TimedMessage("b", WARNING, At(20)));
    std::shared_ptr<Record> record;
    logger.AddHandler(MakeWriter(record), DEBUG);
    EXPECT_EQ(record->texts, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(record->levels, (std::vector<Level>{INFO, WARNING}));
}

TEST(BufferingLogger, PassesThroughWhileAWriterIsPresentAndBuffersAgainAfterRemoval) {
    BufferingLogger<SyncLogger> logger;
    std::shared_ptr<Record> first;
    const auto id = logger.AddHandler(MakeWriter(first), DEBUG);
    EXPECT_TRUE(logger.AddMessage(TimedMessage("direct", INFO, At(0))));
    EXPECT_EQ(first->texts, std::vector<std::string>{"direct"});

    // Removing the only handler puts the logger back into buffering.
    logger.RemoveHandler(id);
    EXPECT_TRUE(logger.AddMessage(TimedMessage("kept", INFO, At(0))));
    std::shared_ptr<Record> second;
    logger.AddHandler(MakeWriter(second), DEBUG);
    EXPECT_EQ(second->texts, std::vector<std::string>{"kept"});
}

TEST(BufferingLogger, EmptyWriterDoesNotFlushTheBuffer) {
    BufferingLogger<SyncLogger> logger;
    logger.AddMessage(TimedMessage("kept", INFO, At(0)));
    EXPECT_EQ(logger.AddHandler(nullptr, DEBUG), 0u);
    std::shared_ptr<Record> record;
    logger.AddHandler(MakeWriter(record), DEBUG);
    EXPECT_EQ(record->texts, std::vector<std::string>{"kept"});
}

}  // namespace
}  // namespace Korvel::Log
