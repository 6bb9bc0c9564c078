/*
 * Checks QueueingLogger, where AddMessage puts messages on a queue and a worker thread started by
 * Start writes them to each writer until Stop drains the queue. The constructor's first flag drops
 * what is queued at Stop; the second lets a started worker wait for the first writer. When the
 * queue grows too long, the logger queues a CRITICAL disable notice and refuses DEBUG messages;
 * once drained, it queues an enable notice before the next message. Gate and GateWriter hold the
 * worker at a chosen message so the queue length is known, and ThrowingWriter throws or fails on
 * chosen texts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "LogTestSupport.h"
#include "log/AutoTimedMessage.h"
#include "log/QueueingLogger.h"
#include "log/TimedMessage.h"

namespace Korvel::Log {
namespace {

using Testing::MakeWriter;
using Testing::Record;
using Queueing = QueueingLogger<SyncQueue<Message>>;

// Notice texts the logger itself queues on overflow and after recovery.
constexpr char kDisable[] = "Logging disable: message queue is full";
constexpr char kEnable[] = "Logging enable again";

bool Log(Logger& logger, const std::string& text, Level level = INFO) {
    return logger.AddMessage(AutoTimedMessage(text, level));
}

// "m" and the number; built by appending, which g++ 12 does not misread as an overlapping copy.
std::string Numbered(int i) {
    std::string text = "m";
    text += std::to_string(i);
    return text;
}

// Holds the worker inside Apply of the blockAt-th message until Release().
struct Gate {
    std::mutex mutex;
    std::condition_variable condition;
    // Compared with seen after it is counted up from 1, so with 0 no message ever blocks.
    std::size_t blockAt = 0;
    // Messages applied so far, counted under the mutex.
    std::size_t seen = 0;
    bool reached = false;
    bool released = false;
    // Every applied text in order, the held one included.
    std::vector<std::string> texts;

    void WaitUntilReached() {
        std::unique_lock lock(mutex);
        // The predicate covers spurious wakeups and a notify that came before the wait.
        condition.wait(lock, [this] { return reached; });
    }
    void Release() {
        std::lock_guard lock(mutex);
        // Set under the mutex so the writer's wait cannot miss it.
        released = true;
        condition.notify_all();
    }
};

class GateWriter : public MessageHandler {
public:
    explicit GateWriter(std::shared_ptr<Gate> gate) : gate(std::move(gate)) {}
    bool Apply(const Message& message) override {
        std::unique_lock lock(gate->mutex);
        // The text is stored before blocking, so texts ends with the held message while the worker
        // waits.
        gate->texts.push_back(message.GetString());
        if (++gate->seen == gate->blockAt) {
            gate->reached = true;
            gate->condition.notify_all();
            // wait releases the mutex while blocked, which lets WaitUntilReached and Release take
            // it from the test thread.
            gate->condition.wait(lock, [this] { return gate->released; });
        }
        return true;
    }
    std::string GetLastError() const override { return ""; }

private:
    std::shared_ptr<Gate> gate;
};

class ThrowingWriter : public MessageHandler {
public:
    explicit ThrowingWriter(std::shared_ptr<Record> record) : record(std::move(record)) {}
    bool Apply(const Message& message) override {
        // boom throws and fail returns false, so the writer throws or fails on chosen messages and
        // records the rest.
        if (message.GetString() == "boom") {
            throw std::runtime_error("boom");
        }
        if (message.GetString() == "fail") {
            return false;
        }
        record->texts.push_back(message.GetString());
        return true;
    }
    // The text the error callbacks receive after a false Apply.
    std::string GetLastError() const override { return "failed"; }

private:
    std::shared_ptr<Record> record;
};

TEST(QueueingLogger, OverflowNoticeIsQueuedJustBeforeThe1026thMessage) {
    Queueing logger(false, false);
    std::shared_ptr<Record> record;
    logger.AddHandler(MakeWriter(record), DEBUG);
    // All 2000 messages are queued before Start, so the queue only grows. The notice lands after
    // m1025 and before m1026. No enable notice follows, because no message arrives after the
    // drain.
    for (int i = 1; i <= 2000; ++i) {
        ASSERT_TRUE(Log(logger, Numbered(i)));
    }
    EXPECT_TRUE(logger.Start());
    EXPECT_TRUE(logger.Stop());

    // 2000 messages plus the one notice.
    ASSERT_EQ(record->texts.size(), 2001u);
    EXPECT_EQ(record->texts[1024], "m1025");
    EXPECT_EQ(record->texts[1025], kDisable);
    EXPECT_EQ(record->levels[1025], CRITICAL);
    EXPECT_EQ(record->texts[1026], "m1026");
    EXPECT_EQ(record->texts[2000], "m2000");
}

TEST(QueueingLogger, OverflowDropsDebugOnlyAndRecoversAt511) {
    Queueing logger(false, false);
    auto gate = std::make_shared<Gate>();
    // The worker halts inside the 500th Apply, so the queue length is exactly known while it
    // waits.
    gate->blockAt = 500;
    logger.AddHandler(std::make_unique<GateWriter>(gate), DEBUG);
    for (int i = 1; i <= 1100; ++i) {
        ASSERT_TRUE(Log(logger, Numbered(i)));
    }
    // After the overflow notice, DEBUG is refused while INFO and WARNING are still queued.
    EXPECT_FALSE(Log(logger, "dropped debug", DEBUG));
    EXPECT_TRUE(Log(logger, "warning", WARNING));

    ASSERT_TRUE(logger.Start());
    // 1102 entries were queued (1100 messages, the notice and the warning), and the worker has
    // taken 500 of them.
    gate->WaitUntilReached();
    // 602 still queued: between the two thresholds nothing changes.
    EXPECT_TRUE(Log(logger, "at 602"));
    EXPECT_FALSE(Log(logger, "dropped debug", DEBUG));
    gate->Release();
    ASSERT_TRUE(logger.Stop());

    // Drained: the next message brings the recovery notice in front of it.
    EXPECT_TRUE(Log(logger, "after drain"));
    EXPECT_TRUE(Log(logger, "debug again", DEBUG));
    // The restarted worker writes the enable notice, then after drain and the DEBUG message, which
    // is accepted again.
    ASSERT_TRUE(logger.Start());
    ASSERT_TRUE(logger.Stop());

    const auto& texts = gate->texts;
    // 1100 messages, the disable notice, warning and at 602, then the enable notice and two more.
    ASSERT_EQ(texts.size(), 1100u + 1 + 2 + 3);
    EXPECT_EQ(texts[1025], kDisable);
    EXPECT_EQ(texts[1101], "warning");
    EXPECT_EQ(texts[1102], "at 602");
    EXPECT_EQ(texts[1103], kEnable);
    EXPECT_EQ(texts[1104], "after drain");
    EXPECT_EQ(texts[1105], "debug again");
}

TEST(QueueingLogger, RefusedLevelIsNotQueued) {
    Queueing logger(false, false);
    std::shared_ptr<Record> record;
    logger.AddHandler(MakeWriter(record), ERROR);
    // The only writer takes ERROR and above, so the INFO message is refused at AddMessage and
    // never queued.
    EXPECT_FALSE(Log(logger, "info"));
    EXPECT_TRUE(Log(logger, "error", ERROR));
    logger.Start();
    logger.Stop();
    EXPECT_EQ(record->texts, std::vector<std::string>{"error"});
}

TEST(QueueingLogger, DiscardOnStopDropsWhatIsQueued) {
    struct Case {
        bool discard;
        std::size_t written;
    } cases[] = {{true, 0}, {false, 100}};
    for (const auto& c : cases) {
        Queueing logger(c.discard, false);
        std::shared_ptr<Record> record;
        logger.AddHandler(MakeWriter(record), DEBUG);
        for (int i = 0; i < 100; ++i) {
            Log(logger, Numbered(i));
        }
        // This Stop comes before any Start. With discard it empties the queue; without it the 100
        // messages stay, and the second Stop writes them.
        EXPECT_TRUE(logger.Stop());
        EXPECT_TRUE(logger.Start());
        EXPECT_TRUE(logger.Stop());
        EXPECT_EQ(record->texts.size(), c.written) << "discard " << c.discard;
    }
}

TEST(QueueingLogger, StopWritesEverythingQueuedBeforeReturning) {
    Queueing logger(false, false);
    std::shared_ptr<Record> record;
    logger.AddHandler(MakeWriter(record), DEBUG);
    ASSERT_TRUE(logger.Start());
    for (int i = 0; i < 500; ++i) {
        Log(logger, Numbered(i));
    }
    // Stop returns only after the worker has written all 500, ending with m499, the last one
    // logged.
    ASSERT_TRUE(logger.Stop());
    ASSERT_EQ(record->texts.size(), 500u);
    EXPECT_EQ(record->texts.back(), "m499");
}

TEST(QueueingLogger, StartTwiceThenRestartAfterStop) {
    Queueing logger(false, false);
    std::shared_ptr<Record> record;
    logger.AddHandler(MakeWriter(record), DEBUG);
    EXPECT_TRUE(logger.Start());
    // Start while running reports false; after Stop, a new Start runs the worker again.
    EXPECT_FALSE(logger.Start());
    Log(logger, "first");
    EXPECT_TRUE(logger.Stop());
    EXPECT_TRUE(logger.Start());
    Log(logger, "second");
    EXPECT_TRUE(logger.Stop());
    EXPECT_EQ(record->texts, (std::vector<std::string>{"first", "second"}));
}

TEST(QueueingLogger, DestructionJoinsTheWorkerBeforeTheWritersGo) {
    std::shared_ptr<Record> running;
    {
        Queueing logger(false, false);
        logger.AddHandler(MakeWriter(running), DEBUG);
        logger.Start();
        for (int i = 0; i < 300; ++i) {
            Log(logger, "m");
        }
    }
    // The destructor wrote all 300 queued messages before the writers went. record is a shared_ptr
    // filled by MakeWriter, so it outlives the logger.
    EXPECT_EQ(running->texts.size(), 300u);

    std::shared_ptr<Record> idle;
    {
        Queueing logger(false, false);
        logger.AddHandler(MakeWriter(idle), DEBUG);
        Log(logger, "never written");
    }
    // Never started, so destruction writes nothing.
    EXPECT_TRUE(idle->texts.empty());
}

TEST(QueueingLogger, WaitingWorkerWritesOnceTheFirstWriterArrives) {
    // The second flag makes the started worker wait for a writer. DEBUG is accepted since no
    // writer is there to refuse it, and the early messages come out first.
    Queueing logger(false, true);
    ASSERT_TRUE(logger.Start());
    EXPECT_TRUE(Log(logger, "early 1", DEBUG));
    EXPECT_TRUE(Log(logger, "early 2", DEBUG));
    std::shared_ptr<Record> record;
    logger.AddHandler(MakeWriter(record), DEBUG);
    Log(logger, "late");
    ASSERT_TRUE(logger.Stop());
    EXPECT_EQ(record->texts, (std::vector<std::string>{"early 1", "early 2", "late"}));
}

TEST(QueueingLogger, StopBeforeAnyWriterLeavesTheMessagesQueued) {
    Queueing logger(false, true);
    ASSERT_TRUE(logger.Start());
    Log(logger, "kept");
    // Stop with no writer returns true and keeps the message. It is written only after a writer is
    // added and the logger runs again.
    ASSERT_TRUE(logger.Stop());
    std::shared_ptr<Record> record;
    logger.AddHandler(MakeWriter(record), DEBUG);
    ASSERT_TRUE(logger.Start());
    ASSERT_TRUE(logger.Stop());
    EXPECT_EQ(record->texts, std::vector<std::string>{"kept"});
}

TEST(QueueingLogger, WorkerSurvivesThrowingWritersAndCallbacks) {
    Queueing logger(false, false);
    // make_shared here because ThrowingWriter stores the pointer it is given, while MakeWriter
    // fills its argument.
    auto record = std::make_shared<Record>();
    std::shared_ptr<Record> second;
    logger.AddHandler(std::make_unique<ThrowingWriter>(record), DEBUG);
    logger.AddHandler(MakeWriter(second), DEBUG);
    std::vector<std::string> errors;
    // The first callback throws, and the second must still be called.
    logger.AddErrorHandler([](const std::string&) { throw std::runtime_error("callback"); });
    logger.AddErrorHandler([&errors](const std::string& text) { errors.push_back(text); });
    ASSERT_TRUE(logger.Start());
    for (const char* text : {"before", "boom", "fail", "after"}) {
        Log(logger, text);
    }
    ASSERT_TRUE(logger.Stop());
    // boom is lost for this writer alone, and its exception is not reported. The only error text
    // is failed, from the false Apply on fail.
    EXPECT_EQ(record->texts, (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(second->texts, (std::vector<std::string>{"before", "boom", "fail", "after"}));
    EXPECT_EQ(errors, std::vector<std::string>{"failed"});
}

TEST(QueueingLogger, StopFromTheWorkerReturnsFalse) {
    Queueing logger(false, false);
    std::shared_ptr<Record> record;
    logger.AddHandler(MakeWriter(record, "failed"), DEBUG);
    std::vector<bool> answers;
    // Stop called from the worker's own error callback returns false, and the worker carries on:
    // both messages are written and both calls answer false.
    logger.AddErrorHandler([&](const std::string&) { answers.push_back(logger.Stop()); });
    ASSERT_TRUE(logger.Start());
    Log(logger, "one");
    Log(logger, "two");
    ASSERT_TRUE(logger.Stop());
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_EQ(record->texts.size(), 2u);
}

TEST(QueueingLogger, ConcurrentProducersLoseNothingAndKeepPerThreadOrder) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 10000;
    Queueing logger(false, false);
    std::shared_ptr<Record> record;
    logger.AddHandler(MakeWriter(record), DEBUG);
    ASSERT_TRUE(logger.Start());
    std::atomic<int> refused{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&logger, &refused, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // INFO messages are never refused, even while the overflow notice is in force, so
                // refused must stay 0.
                if (!Log(logger, std::to_string(t) + " " + std::to_string(i))) {
                    ++refused;
                }
            }
        });
    }
    for (auto& producer : producers) {
        producer.join();
    }
    ASSERT_TRUE(logger.Stop());

    EXPECT_EQ(refused.load(), 0);
    std::vector<int> next(kThreads, 0);
    std::size_t messages = 0;
    for (const auto& text : record->texts) {
        // Notice lines may appear anywhere, since 80000 messages can pass the overflow threshold;
        // they are skipped before counting.
        if (text == kDisable || text == kEnable) {
            continue;
        }
        const auto blank = text.find(' ');
        const int t = std::stoi(text.substr(0, blank));
        const int i = std::stoi(text.substr(blank + 1));
        // ASSERT ends the test at the first out-of-order message instead of reporting every later
        // one.
        ASSERT_EQ(i, next[t]) << "thread " << t;
        ++next[t];
        ++messages;
    }
    EXPECT_EQ(messages, static_cast<std::size_t>(kThreads * kPerThread));
}

}  // namespace
}  // namespace Korvel::Log
