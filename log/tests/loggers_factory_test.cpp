/*
 * Checks Logger::CreateLogger: which class each type code yields, that unknown codes give null,
 * and how the optional options byte turns on dropping queued messages at Stop. It also checks the
 * two kinds that wait for, or start on, their first writer. Writers come from MakeWriter, which
 * fills the given shared Record with every text the writer receives.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LogTestSupport.h"
#include "log/AutoTimedMessage.h"
#include "log/BufferingLogger.h"
#include "log/Logger.h"
#include "log/MultithreadLogger.h"
#include "log/QueueingLogger.h"
#include "log/SyncLogger.h"

namespace Korvel::Log {
namespace {

using Testing::MakeWriter;
using Testing::Record;
using Queue = SyncQueue<Message>;

template <typename T>
bool Is(const Logger* logger) {
    return logger != nullptr && typeid(*logger) == typeid(T);
}

TEST(LoggersFactory, MakesTheKindOfEachTypeCode) {
    // Codes 2 and 3, 6 and 7, and 8 and 9 each yield the same class, so only the class is checked
    // here. A new logger of any code has no writer.
    struct Case {
        int type;
        bool (*check)(const Logger*);
    } cases[] = {
        {0, Is<SyncLogger>},
        {1, Is<BufferingLogger<SyncLogger>>},
        {2, Is<QueueingLogger<Queue>>},
        {3, Is<QueueingLogger<Queue>>},
        {6, Is<MultithreadLogger<Queue>>},
        {7, Is<MultithreadLogger<Queue>>},
        {8, Is<BufferingLogger<MultithreadLogger<Queue>>>},
        {9, Is<BufferingLogger<MultithreadLogger<Queue>>>},
    };
    for (const auto& c : cases) {
        const auto logger = Logger::CreateLogger(static_cast<LoggerType>(c.type), nullptr);
        EXPECT_TRUE(c.check(logger.get())) << "type " << c.type;
        EXPECT_FALSE(logger->HaveMessageHandler());
    }
}

TEST(LoggersFactory, TypesWithoutAKindGiveNothing) {
    unsigned char yes = 1;
    // Codes 4 and 5 and values outside the table give null whether or not an options byte is
    // passed.
    for (int type : {4, 5, 10, -1, 1000}) {
        EXPECT_EQ(Logger::CreateLogger(static_cast<LoggerType>(type), nullptr), nullptr) << type;
        EXPECT_EQ(Logger::CreateLogger(static_cast<LoggerType>(type), &yes), nullptr) << type;
    }
}

TEST(LoggersFactory, SyncLoggerWithoutWritersAcceptsAndWritesNowhere) {
    // With no writers a sync logger still starts, accepts a DEBUG message and stops, each call
    // returning true.
    const auto logger = Logger::CreateLogger(SYNC, nullptr);
    EXPECT_TRUE(logger->Start());
    EXPECT_TRUE(logger->AddMessage(AutoTimedMessage("m", DEBUG)));
    EXPECT_TRUE(logger->Stop());
}

// Messages queued while idle, then Stop, Start, Stop: only a discarding logger loses them.
std::size_t WrittenAfterStopStart(LoggerType type, void* options) {
    auto logger = Logger::CreateLogger(type, options);
    std::shared_ptr<Record> record;
    logger->AddHandler(MakeWriter(record), DEBUG);
    // The ten messages are added before any Start, so a queueing logger still holds them at the
    // first Stop. A discarding logger drops them there, and the later Start and Stop have nothing
    // to write.
    for (int i = 0; i < 10; ++i) {
        logger->AddMessage(AutoTimedMessage("m", INFO));
    }
    logger->Stop();
    logger->Start();
    logger->Stop();
    return record->texts.size();
}

TEST(LoggersFactory, OptionsByteSetsDiscardOnStop) {
    // Any nonzero byte (1, 2 or 0x80) turns discarding on. A zero byte or a null pointer leaves it
    // off, and all 10 messages are written.
    unsigned char zero = 0;
    unsigned char one = 1;
    unsigned char two = 2;
    unsigned char high = 0x80;
    struct Case {
        LoggerType type;
        void* options;
        std::size_t written;
    } cases[] = {
        {QUEUEING, nullptr, 10},    {QUEUEING, &zero, 10},
        {QUEUEING, &one, 0},        {QUEUEING, &two, 0},
        {QUEUEING, &high, 0},       {MULTITHREAD, &two, 0},
        {MULTITHREAD, nullptr, 10}, {BUFFERING_MULTITHREAD, &one, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WrittenAfterStopStart(c.type, c.options), c.written)
            << "type " << c.type << " options "
            << (c.options ? int(*static_cast<unsigned char*>(c.options)) : -1);
    }
}

TEST(LoggersFactory, SynchronousKindsIgnoreTheOptions) {
    unsigned char one = 1;
    // Sync kinds give 10 with or without the byte, so none of their messages is held for Stop to
    // drop.
    for (LoggerType type : {SYNC, BUFFERING_SYNC}) {
        for (void* options : {static_cast<void*>(nullptr), static_cast<void*>(&one)}) {
            EXPECT_EQ(WrittenAfterStopStart(type, options), 10u) << type;
        }
    }
}

TEST(LoggersFactory, QueueingWaitHandlerWaitsForItsFirstWriter) {
    auto logger = Logger::CreateLogger(QUEUEING_WAIT_HANDLER, nullptr);
    ASSERT_TRUE(logger->Start());
    // Start succeeds with no writer. The message waits in the queue, and Stop writes it once the
    // writer is there.
    logger->AddMessage(AutoTimedMessage("early", INFO));
    std::shared_ptr<Record> record;
    logger->AddHandler(MakeWriter(record), DEBUG);
    ASSERT_TRUE(logger->Stop());
    EXPECT_EQ(record->texts, std::vector<std::string>{"early"});
}

TEST(LoggersFactory, MultithreadAutostartStartsOnTheFirstWriter) {
    auto logger = Logger::CreateLogger(MULTITHREAD_AUTOSTART, nullptr);
    std::shared_ptr<Record> record;
    logger->AddHandler(MakeWriter(record), DEBUG);
    // AddHandler already started the worker, so Start reports false. Destroying the logger still
    // writes the queued message.
    EXPECT_FALSE(logger->Start());
    logger->AddMessage(AutoTimedMessage("m", INFO));
    logger.reset();
    EXPECT_EQ(record->texts, std::vector<std::string>{"m"});
}

}  // namespace
}  // namespace Korvel::Log
