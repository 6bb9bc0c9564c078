/*
 * Checks MultithreadLogger, which gives each writer its own sub-logger, and its buffering wrapper.
 * The constructor's first flag drops queued messages on Stop. The second starts a sub-logger's
 * worker as soon as its writer is added. The cases cover level filtering per writer, writers added
 * while running, error callbacks, discarding and several producer threads; results are read from
 * each writer's shared Record after Stop has drained the queues.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LogTestSupport.h"
#include "log/AutoTimedMessage.h"
#include "log/BufferingLogger.h"
#include "log/Logger.h"
#include "log/MultithreadLogger.h"

namespace Korvel::Log {
namespace {

using Testing::MakeWriter;
using Testing::Record;
using Multithread = MultithreadLogger<SyncQueue<Message>>;

bool Log(Logger& logger, const std::string& text, Level level = INFO) {
    return logger.AddMessage(AutoTimedMessage(text, level));
}

TEST(MultithreadLogger, EveryWriterReceivesTheMessageWhateverTheOthersAnswer) {
    Multithread logger(false, false);
    std::shared_ptr<Record> severe;
    std::shared_ptr<Record> verbose;
    // The first two writers get ids 1 and 2.
    EXPECT_EQ(logger.AddHandler(MakeWriter(severe), ERROR), 1u);
    EXPECT_EQ(logger.AddHandler(MakeWriter(verbose), DEBUG), 2u);
    ASSERT_TRUE(logger.Start());
    // The first writer's logger refuses the debug message; the second still gets it.
    EXPECT_FALSE(Log(logger, "debug", DEBUG));
    EXPECT_TRUE(Log(logger, "error", ERROR));
    ASSERT_TRUE(logger.Stop());
    EXPECT_EQ(severe->texts, std::vector<std::string>{"error"});
    EXPECT_EQ(verbose->texts, (std::vector<std::string>{"debug", "error"}));
}

TEST(MultithreadLogger, WithoutWritersAcceptsAndHasNoHandler) {
    Multithread logger(false, false);
    // Without writers, AddMessage still returns true.
    EXPECT_FALSE(logger.HaveMessageHandler());
    EXPECT_TRUE(Log(logger, "nowhere"));
    EXPECT_TRUE(logger.AddErrorHandler([](const std::string&) {}));
    // A null writer is refused with id 0 and leaves the logger without a handler.
    EXPECT_EQ(logger.AddHandler(nullptr, DEBUG), 0u);
    EXPECT_FALSE(logger.HaveMessageHandler());
}

TEST(MultithreadLogger, WriterAddedAfterStartWaitsForTheNextStart) {
    Multithread logger(false, false);
    std::shared_ptr<Record> first;
    std::shared_ptr<Record> second;
    std::shared_ptr<Record> late;
    logger.AddHandler(MakeWriter(first), DEBUG);
    logger.AddHandler(MakeWriter(second), DEBUG);
    ASSERT_TRUE(logger.Start());
    // A second Start while running reports false.
    EXPECT_FALSE(logger.Start());
    // This writer gets a sub-logger that is not started. m is queued for it but written only at
    // the next Start, while the two already drained writers write nothing twice.
    logger.AddHandler(MakeWriter(late), DEBUG);
    Log(logger, "m");
    ASSERT_TRUE(logger.Stop());
    EXPECT_EQ(first->texts.size(), 1u);
    EXPECT_EQ(second->texts.size(), 1u);
    EXPECT_TRUE(late->texts.empty());

    ASSERT_TRUE(logger.Start());
    ASSERT_TRUE(logger.Stop());
    EXPECT_EQ(late->texts, std::vector<std::string>{"m"});
    EXPECT_EQ(first->texts.size(), 1u);
}

TEST(MultithreadLogger, AutoStartRunsEachWorkerAsSoonAsItsWriterIsAdded) {
    struct Case {
        bool autoStart;
        std::size_t written;
    } cases[] = {{true, 1}, {false, 0}};
    for (const auto& c : cases) {
        Multithread logger(false, c.autoStart);
        std::shared_ptr<Record> record;
        const auto id = logger.AddHandler(MakeWriter(record), DEBUG);
        Log(logger, "m");
        // Removing the writer stops its logger: a running worker writes what is queued first.
        logger.RemoveHandler(id);
        EXPECT_EQ(record->texts.size(), c.written) << "autoStart " << c.autoStart;
        // With autoStart, Start after the removal reports false; without it, Start succeeds
        // because nothing was started.
        EXPECT_EQ(logger.Start(), !c.autoStart);
    }
}

TEST(MultithreadLogger, ErrorCallbackHearsFailuresOfEveryWriterPresent) {
    Multithread logger(false, true);
    std::shared_ptr<Record> first;
    std::shared_ptr<Record> second;
    logger.AddHandler(MakeWriter(first, "first failed"), DEBUG);
    logger.AddHandler(MakeWriter(second, "second failed"), DEBUG);
    // The mutex is needed because each writer's failure is reported from its own worker thread.
    std::mutex mutex;
    std::vector<std::string> errors;
    EXPECT_TRUE(logger.AddErrorHandler([&](const std::string& text) {
        std::lock_guard lock(mutex);
        errors.push_back(text);
    }));
    std::shared_ptr<Record> later;
    // This writer is added after the callback, and its failure never reaches it, so only the two
    // earlier texts are expected.
    logger.AddHandler(MakeWriter(later, "later failed"), DEBUG);
    Log(logger, "m");
    ASSERT_TRUE(logger.Stop());
    // Sorted because the two workers report in no fixed order.
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors, (std::vector<std::string>{"first failed", "second failed"}));
}

TEST(MultithreadLogger, DiscardOnStopReachesEverySubLogger) {
    // The first flag is true, so the queued message is dropped at Stop and the next Start and Stop
    // write nothing.
    Multithread logger(true, false);
    std::shared_ptr<Record> record;
    logger.AddHandler(MakeWriter(record), DEBUG);
    Log(logger, "dropped");
    ASSERT_TRUE(logger.Stop());
    ASSERT_TRUE(logger.Start());
    ASSERT_TRUE(logger.Stop());
    EXPECT_TRUE(record->texts.empty());
}

TEST(BufferingMultithreadLogger, FirstWritersWorkerWritesTheBufferOldestFirst) {
    BufferingLogger<Multithread> logger(false, true);
    // Before any writer, messages are buffered and accepted, DEBUG included. Adding the first
    // writer starts its worker through the second flag and gives it the buffer before the new
    // message.
    EXPECT_TRUE(Log(logger, "one"));
    EXPECT_TRUE(Log(logger, "two", DEBUG));
    std::shared_ptr<Record> record;
    logger.AddHandler(MakeWriter(record), DEBUG);
    Log(logger, "three");
    ASSERT_TRUE(logger.Stop());
    EXPECT_EQ(record->texts, (std::vector<std::string>{"one", "two", "three"}));
}

// Several threads log at once on every kind that allows it. The buffering kinds get their first
// writer while the producers run, so that some messages are buffered and the rest pass through.
TEST(MultithreadLogger, ConcurrentProducersLoseNothingOnEveryKind) {
    constexpr int kProducers = 4;
    constexpr int kMessages = 250;  // in all below the overflow threshold: no notice lines
    struct Case {
        LoggerType type;
        bool autoStart;
        bool buffering;
    } cases[] = {
        {MULTITHREAD, false, false},
        {MULTITHREAD_AUTOSTART, true, false},
        {BUFFERING_MULTITHREAD, false, true},
        {BUFFERING_MULTITHREAD_AUTOSTART, true, true},
    };
    for (const auto& c : cases) {
        auto logger = Logger::CreateLogger(c.type, nullptr);
        ASSERT_NE(logger, nullptr);
        std::shared_ptr<Record> record;
        // Non-buffering kinds get their writer before the producers start, since without a writer
        // they accept messages and write them nowhere.
        if (!c.buffering) {
            logger->AddHandler(MakeWriter(record), DEBUG);
        }
        std::atomic<int> logged{0};
        std::vector<std::thread> producers;
        for (int p = 0; p < kProducers; ++p) {
            producers.emplace_back([&, p] {
                for (int i = 0; i < kMessages; ++i) {
                    Log(*logger, std::to_string(p) + " " + std::to_string(i));
                    ++logged;
                }
            });
        }
        if (c.buffering) {
            // kMessages / 2 counts messages over all producers (125 of 1000), so the writer comes
            // after some messages have been buffered.
            while (logged < kMessages / 2) {
                std::this_thread::yield();
            }
            logger->AddHandler(MakeWriter(record), DEBUG);
        }
        for (auto& producer : producers) {
            producer.join();
        }
        // Kinds without autostart queue until Start; Stop then drains every queue before the
        // checks.
        if (!c.autoStart) {
            ASSERT_TRUE(logger->Start());
        }
        ASSERT_TRUE(logger->Stop());

        // Every message once, and each producer's messages in the order it logged them.
        ASSERT_EQ(record->texts.size(), std::size_t{kProducers * kMessages}) << c.type;
        std::vector<int> next(kProducers, 0);
        for (const auto& text : record->texts) {
            // std::stoi stops at the blank, giving the producer number. The number after the blank
            // must follow that producer's previous one.
            const int producer = std::stoi(text);
            const int number = std::stoi(text.substr(text.find(' ') + 1));
            EXPECT_EQ(number, next[producer]++) << c.type << ": " << text;
        }
    }
}

}  // namespace
}  // namespace Korvel::Log
