/*
 * Tests for AddSignalHandler and the handlers it creates over signals from a signal pool.
 * AddSignalHandler stores one handler per config id, and only for the signal types it supports.
 * Once subscribed, a handler counts the value, quality and time changes of its signal, runs an
 * optional callback, and caches the value and quality that WaitValue compares against. The
 * getters, on the other hand, render the live signal as text. The setters convert text, integers
 * or console input into the signal's typed value, and a console value also becomes the working
 * value that AssignDefaultValue writes. The later tests run notifications, getters, waits and
 * callback swaps across threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Console.h"
#include "chanprobe/SignalHandler.h"
#include "cs/Signal.h"
#include "cs/SignalPool.h"
#include "system/SignalType.h"

namespace Korvel::CS {
namespace {

using namespace std::chrono_literals;
using System::SignalType;

using Console = ScriptedConsole;

using Handlers = std::map<int, std::unique_ptr<SignalHandlerInterface>>;

// The guid is derived from the id so that tests can check that the handler keeps the whole config
// record.
Config::Signal Record(int id, SignalType type) {
    Config::Signal record;
    record.id = id;
    record.type = type;
    record.guid = "guid-" + std::to_string(id);
    return record;
}

// A pool signal of one type with its handler under id 1.
class HandlerFixture {
public:
    // The signal gets id 1 and its handler is stored under id 1. Subscription is skipped when
    // asked, or when the type produced no handler, because handler() is then null.
    explicit HandlerFixture(SignalType type, bool subscribe = true) : type(type) {
        signal = pool->CreateSignal(type, 1, false);
        AddSignalHandler(handlers, Record(1, type), signal);
        if (subscribe && handler()) handler()->AssignSubscriber();
    }
    SignalHandlerInterface* handler() { return handlers.count(1) ? handlers.at(1).get() : nullptr; }
    template <typename T>
    Signal<T>& typed() {
        // The signal is stored as void*, so T must match the signal type. The tests use int for
        // INT32, short for INT16, float for FLOAT32, double for FLOAT64, long for INT64 and
        // unsigned char for INT8U.
        return *static_cast<Signal<T>*>(signal);
    }

    SignalType type;
    // Members are destroyed in reverse order, so the handlers are destroyed before the pool that
    // created their signal.
    std::unique_ptr<SignalPool> pool = CreateSignalPool();
    void* signal = nullptr;
    Handlers handlers;
};

// Records every event a signal sends.
class EventRecorder : public SignalSubscriber {
public:
    void Notify(SignalEvent event) override { events.push_back(int(event)); }
    std::vector<int> events;
};

constexpr const char* kEpoch = "1970-01-01 00:00:00.000";

// Codes -1 through 27 are tried. Each code whose initialText is null must leave the map empty, and
// each other code must produce one handler whose default value renders as the listed text.
TEST(AddSignalHandler, MakesHandlersForConsoleTypesWithTheirInitialValues) {
    struct Case {
        int code;
        const char* initialText;  // null: no handler
    } cases[] = {
        {-1, nullptr}, {0, "0"},           {1, "101"},         {2, "102"},    {3, "103"},
        {4, "104"},    {5, nullptr},       {6, "201"},         {7, "202"},    {8, "203"},
        {9, "204"},    {10, "301.000000"}, {11, "302.000000"}, {12, "203"},   {13, nullptr},
        {14, nullptr}, {15, nullptr},      {16, nullptr},      {17, nullptr}, {18, nullptr},
        {19, nullptr}, {20, ""},           {21, nullptr},      {22, "00"},    {23, nullptr},
        {24, nullptr}, {25, nullptr},      {26, nullptr},      {27, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        auto pool = CreateSignalPool();
        void* signal = pool->CreateSignal(SignalType(c.code), 7, false);
        Handlers handlers;
        AddSignalHandler(handlers, Record(7, SignalType(c.code)), signal);
        if (c.initialText == nullptr) {
            EXPECT_TRUE(handlers.empty());
            continue;
        }
        ASSERT_EQ(handlers.size(), 1u);
        SignalHandlerInterface& handler = *handlers.at(7);
        EXPECT_EQ(handler.GetConfig().id, 7);
        EXPECT_EQ(handler.GetConfig().type, SignalType(c.code));
        EXPECT_EQ(handler.GetConfig().guid, "guid-7");
        EXPECT_EQ(handler.GetNotifyCount(), 0u);
        // AssignDefaultValue writes the working value. For a new handler this is the type's
        // initial value, which differs from the value of a freshly created signal, for example
        // "0.000000" for FLOAT32.
        handler.AssignDefaultValue();
        EXPECT_EQ(handler.GetValue(), c.initialText);
        // The default value leaves the new signal's quality and time alone.
        EXPECT_EQ(handler.GetQuality(), "66");
        EXPECT_EQ(handler.GetTimeStamp(), kEpoch);
    }
}

// The two later adds reuse id 1. The second of them even brings another type and another signal,
// yet both are ignored.
TEST(AddSignalHandler, DuplicateIdKeepsTheFirstHandlerAndItsSubscription) {
    auto pool = CreateSignalPool();
    void* first = pool->CreateSignal(System::INT32, 1, false);
    void* other = pool->CreateSignal(System::FLOAT64, 1, false);
    Handlers handlers;
    AddSignalHandler(handlers, Record(1, System::INT32), first);
    SignalHandlerInterface* kept = handlers.at(1).get();
    kept->AssignSubscriber();

    AddSignalHandler(handlers, Record(1, System::INT32), first);
    AddSignalHandler(handlers, Record(1, System::FLOAT64), other);

    ASSERT_EQ(handlers.size(), 1u);
    EXPECT_EQ(handlers.at(1).get(), kept);
    EXPECT_EQ(kept->GetConfig().type, System::INT32);
    // The kept handler is still subscribed, so a single value change is counted exactly once.
    static_cast<Signal<int>*>(first)->SetValue(5);
    EXPECT_EQ(kept->GetNotifyCount(), 1u);
}

TEST(SignalHandler, CountsValueQualityAndTimeChangesOnly) {
    HandlerFixture f(System::INT32);
    SignalHandlerInterface& handler = *f.handler();
    // Because a repeated subscription changes nothing, the first value change below still counts 1
    // and not 2.
    handler.AssignSubscriber();  // a second subscription changes nothing
    std::vector<const SignalHandlerInterface*> calls;
    handler.SetNotifyCallback([&](const SignalHandlerInterface* h) { calls.push_back(h); });
    Signal<int>& signal = f.typed<int>();

    // Counts after each step: a new value gives 1, the same value stays at 1, SetValue with true
    // gives 2 by changing only the time, and a new quality gives 3. Repeating the quality, or
    // changing only the quality extension, leaves the count at 3.
    struct Step {
        const char* what;
        std::function<void()> set;
        unsigned countAfter;
    } steps[] = {
        {"new value", [&] { signal.SetValue(5); }, 1},
        {"same value", [&] { signal.SetValue(5); }, 1},
        {"new time only", [&] { signal.SetValue(5, true); }, 2},
        {"new quality", [&] { signal.SetQuality(System::Quality(3)); }, 3},
        {"same quality", [&] { signal.SetQuality(System::Quality(3)); }, 3},
        {"extension only",
         [&] {
             Quality full;
             full.quality = 3;
             full.extension.rawQuality = 99;
             signal.SetQuality(full);
         },
         3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.set();
        EXPECT_EQ(handler.GetNotifyCount(), step.countAfter);
        EXPECT_EQ(calls.size(), step.countAfter);
    }
    for (const SignalHandlerInterface* h : calls) EXPECT_EQ(h, &handler);
}

TEST(SignalHandler, SubscribesWithMaskForValueQualityTimeAndDeletion) {
    // Another subscriber with the full mask sees the event bits the handler's mask must pick from.
    HandlerFixture f(System::INT16);
    EventRecorder all;
    // The recorder subscribes with mask 0x3F. It sees event 0x21 for the value write and event
    // 0x24 for the quality write that changes only the extension, while the handler is notified of
    // the first event only.
    f.typed<short>().Subscribe(&all, SignalEvent(0x3F));
    f.typed<short>().SetValue(short(1));
    Quality extensionOnly;
    extensionOnly.quality = 0x42;
    extensionOnly.extension.sourceId = 4;
    f.typed<short>().SetQuality(extensionOnly);
    EXPECT_EQ(all.events, (std::vector<int>{0x21, 0x24}));
    EXPECT_EQ(f.handler()->GetNotifyCount(), 1u);
    f.typed<short>().Unsubscribe(&all);
}

// The cache holds what the last notification carried. Before any notification it holds the initial
// value and quality 0, even though GetQuality reads 66 from the live signal.
TEST(SignalHandler, NotificationRefreshesTheCacheThatWaitValueReads) {
    HandlerFixture f(System::INT32);
    SignalHandlerInterface& handler = *f.handler();
    // A new handler's cache: the initial value and quality zero.
    EXPECT_TRUE(handler.WaitValue("103", 0, false, 0ms));

    f.typed<int>().SetValue(7);
    f.typed<int>().SetQuality(System::Quality(3));
    EXPECT_TRUE(handler.WaitValue("7", 3, false, 0ms));
    // Quality 66 belonged to the signal before SetQuality(3), and the cache has since been
    // replaced.
    EXPECT_FALSE(handler.WaitValue("7", 66, false, 0ms));
}

TEST(SignalHandler, UnsubscribedHandlerCachesNothing) {
    // Without AssignSubscriber there is no notification, so the count stays at 0 and the cache
    // keeps its initial text. GetValue still shows the new value.
    HandlerFixture f(System::INT32, false);
    f.typed<int>().SetValue(7);
    EXPECT_EQ(f.handler()->GetNotifyCount(), 0u);
    EXPECT_FALSE(f.handler()->WaitValue("7", 66, false, 0ms));
    EXPECT_EQ(f.handler()->GetValue(), "7");  // the texts read the live signal
}

TEST(SignalHandler, DeletedSignalIsForgottenWithoutCountOrCallback) {
    HandlerFixture f(System::FLOAT32);
    SignalHandlerInterface& handler = *f.handler();
    int calls = 0;
    handler.SetNotifyCallback([&](const SignalHandlerInterface*) { ++calls; });
    f.typed<float>().SetValue(1.5f);
    ASSERT_EQ(handler.GetNotifyCount(), 1u);

    // Deletion is neither counted nor passed to the callback. After it, every setter does nothing,
    // every text getter returns empty, and GetRawQuality sets sourceId to 0.
    f.pool->DeleteSignal(System::FLOAT32, 1);

    EXPECT_EQ(handler.GetNotifyCount(), 1u);
    EXPECT_EQ(calls, 1);
    handler.AssignSubscriber();
    handler.AssignDefaultValue();
    handler.SetQuality(3);
    EXPECT_EQ(handler.GetValue(), "");
    int sourceId = -1;
    EXPECT_EQ(handler.GetRawQuality(sourceId), "");
    EXPECT_EQ(sourceId, 0);
    f.handlers.clear();  // touches no signal
}

TEST(SignalHandler, NullSignalIsAccepted) {
    Handlers handlers;
    // A null signal still gets a handler. Its getters return empty text, while the cache starts at
    // the INT64 initial value "104" with quality 0.
    AddSignalHandler(handlers, Record(3, System::INT64), nullptr);
    ASSERT_EQ(handlers.size(), 1u);
    SignalHandlerInterface& handler = *handlers.at(3);
    handler.AssignSubscriber();
    handler.AssignDefaultValue();
    handler.SetValue("5");
    EXPECT_EQ(handler.GetValue(), "");
    EXPECT_EQ(handler.GetQuality(), "");
    EXPECT_EQ(handler.GetTimeStamp(), "");
    EXPECT_TRUE(handler.WaitValue("104", 0, false, 0ms));
    Console console("9\n");
    // A console value goes into the cache even when there is no signal to write it to.
    handler.SetValueFromConsole();
    EXPECT_TRUE(handler.WaitValue("9", 0, false, 0ms));
}

TEST(SignalHandlerConsole, ReadsValueThenQualityFromTheConsole) {
    // The quality is read only when the value read left the stream good. After a failure the
    // quality is written as 0. An out-of-range number is clamped to the type's limit, so INT8 200
    // gives 127 and quality 70000 gives 65535. A bool other than 0 or 1 reads as 1, and BITFIELD_2
    // keeps the low two bits, so 6 gives "10". Neither read stamps the time or prints anything.
    struct Case {
        SignalType type;
        const char* input;
        const char* value;
        const char* quality;
        bool failed;  // the stream's state after both reads
    } cases[] = {
        {System::INT32, "5 3\n", "5", "3", false},
        {System::INT32, "-17\n66\n", "-17", "66", false},
        {System::INT8, "101 1\n", "101", "1", false},
        {System::INT8, "-5 2\n", "-5", "2", false},
        {System::INT8, "200 1\n", "127", "0", true},
        {System::INT8, "-200 1\n", "-128", "0", true},
        {System::INT8U, "255 7\n", "255", "7", false},
        {System::INT8U, "300 7\n", "255", "0", true},
        {System::INT8U, "-1 7\n", "0", "0", true},
        {System::INT8U, "A 7\n", "0", "0", true},
        {System::INT16, "40000 1\n", "32767", "0", true},
        {System::INT64, "-9223372036854775808 1\n", "-9223372036854775808", "1", false},
        {System::INT64U, "18446744073709551615 2\n", "18446744073709551615", "2", false},
        {System::INT32U, "x 2\n", "0", "0", true},
        {System::BOOLEAN, "1 0\n", "1", "0", false},
        {System::BOOLEAN, "0 66\n", "0", "66", false},
        {System::BOOLEAN, "2 5\n", "1", "0", true},
        {System::BOOLEAN, "true 5\n", "0", "0", true},
        {System::FLOAT32, "2.5 1\n", "2.500000", "1", false},
        {System::FLOAT64, "1e3 1\n", "1000.000000", "1", false},
        {System::ENUMERATED, "-3 4\n", "-3", "4", false},
        {System::BITFIELD_2, "6 1\n", "10", "1", false},
        {System::BITFIELD_2, "7 1\n", "11", "1", false},
        {System::BITFIELD_2, "1 1\n", "01", "1", false},
        {System::VISIBLE_STRING_255, "hello 5\n", "hello", "5", false},
        {System::INT32, "1 70000\n", "1", "65535", true},
        {System::INT32, "1 q\n", "1", "0", true},
        // End of input: the working value is written again, the quality becomes 0.
        {System::INT32, "", "103", "0", true},
        {System::FLOAT32, "  \n", "301.000000", "0", true},
        {System::VISIBLE_STRING_255, "", "", "0", true},
        {System::BITFIELD_2, "", "00", "0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.type)) + " '" + c.input + "'");
        HandlerFixture f(c.type);
        Console console(c.input);
        f.handler()->SetValueFromConsole();
        f.handler()->SetQualityFromConsole();
        EXPECT_EQ(f.handler()->GetValue(), c.value);
        EXPECT_EQ(f.handler()->GetQuality(), c.quality);
        // The fail state is left set for the caller to see. Each case gets a fresh Console, which
        // starts with a fresh stream state.
        EXPECT_EQ(std::cin.fail(), c.failed);
        EXPECT_EQ(f.handler()->GetTimeStamp(), kEpoch);
        EXPECT_EQ(console.Output(), "");  // the caller prompts
    }
}

TEST(SignalHandlerConsole, ConsoleValueBecomesTheWorkingValue) {
    // Only a console read changes the working value. SetValue("7") does not, so AssignDefaultValue
    // restores 42.
    HandlerFixture f(System::INT16, false);
    Console console("42\n");
    f.handler()->SetValueFromConsole();
    f.handler()->SetValue("7");  // the text write keeps the working value
    f.handler()->AssignDefaultValue();
    EXPECT_EQ(f.handler()->GetValue(), "42");
}

TEST(SignalHandlerConsole, StringTakesOneWordAndAtMost255Characters) {
    HandlerFixture f(System::VISIBLE_STRING_255);
    {
        Console console("hello world\n");
        f.handler()->SetValueFromConsole();
        EXPECT_EQ(f.handler()->GetValue(), "hello");
        EXPECT_EQ(console.Rest(), " world\n");
    }
    {
        // The whole 300-character word is consumed, but only its first 255 characters are kept,
        // which leaves " next" in the stream.
        const std::string word(300, 'w');
        Console console(word + " next");
        f.handler()->SetValueFromConsole();
        EXPECT_EQ(f.handler()->GetValue(), std::string(255, 'w'));
        EXPECT_EQ(console.Rest(), " next");
    }
}

TEST(SignalHandlerConsole, FailedStreamStaysFailedAndReadsNothing) {
    HandlerFixture f(System::INT32);
    Console console("5 3\n");
    // With the stream already failed, nothing is consumed. The value stays at the initial 103,
    // while the quality is written as 0 over the new signal's 66.
    std::cin.setstate(std::ios_base::failbit);
    f.handler()->SetValueFromConsole();
    f.handler()->SetQualityFromConsole();
    EXPECT_TRUE(std::cin.fail());
    EXPECT_EQ(f.handler()->GetValue(), "103");
    EXPECT_EQ(f.handler()->GetQuality(), "0");
    // The fail bit is cleared only so that Rest() can show that the input was untouched.
    std::cin.clear();
    EXPECT_EQ(console.Rest(), "5 3\n");
}

TEST(SignalHandlerConsole, OwnWriteNotifiesTheHandlerOnTheSameThread) {
    HandlerFixture f(System::INT32);
    SignalHandlerInterface& handler = *f.handler();
    std::string seen;
    // The callback runs inside SetValueFromConsole on the calling thread. So when that call
    // returns, seen already holds the new value.
    handler.SetNotifyCallback([&](const SignalHandlerInterface* h) { seen = h->GetValue(); });
    Console console("12 3\n");
    handler.SetValueFromConsole();
    EXPECT_EQ(seen, "12");
    handler.SetQualityFromConsole();
    EXPECT_EQ(handler.GetNotifyCount(), 2u);
    EXPECT_TRUE(handler.WaitValue("12", 3, false, 0ms));
}

TEST(SignalHandler, WritesNeverChangeTheSignalTime) {
    HandlerFixture f(System::INT32);
    Signal<int>& signal = f.typed<int>();
    {
        // The time is set directly under the signal's lock, because none of the handler's writes
        // would change it.
        std::lock_guard<Thread::SpinLock> guard(signal.dataLock);
        std::get<0>(signal.data).time = System::TimeStamp{}.SetFromMilliseconds(1709622489045);
    }
    const std::string stamped = "2024-03-05 07:08:09.045";
    ASSERT_EQ(f.handler()->GetTimeStamp(), stamped);

    // The input 9 4 10 5 feeds the two console reads in the list, one after the other. They read 9
    // as the value and 4 as the quality, leaving 10 5 unread.
    Console console("9 4 10 5\n");
    const std::function<void()> writes[] = {
        [&] { f.handler()->AssignDefaultValue(); },
        [&] { f.handler()->SetValueFromConsole(); },
        [&] { f.handler()->SetQualityFromConsole(); },
        [&] { f.handler()->SetQuality(8); },
        [&] {
            f.handler()->SetRawQuality(QualityExtension{77, 2});
        },
        [&] { f.handler()->SetValue("11"); },
    };
    for (const auto& write : writes) {
        write();
        EXPECT_EQ(f.handler()->GetTimeStamp(), stamped);
    }
    // The last writes win: the value "11" comes from the text write and the quality 8 from
    // SetQuality, as SetRawQuality leaves the quality as it was.
    EXPECT_EQ(f.handler()->GetValue(), "11");
    EXPECT_EQ(f.handler()->GetQuality(), "8");
}

TEST(SignalHandler, SetValueConvertsTextByType) {
    // Integers are truncated to the type width: INT8 200 gives -56, which is 200 minus 256, and
    // INT16 70000 gives 4464, which is 70000 minus 65536. A leading space is skipped and trailing
    // junk is dropped. Float text that cannot be read gives 0, and 1e39 overflows a float to inf.
    // BOOLEAN is 1 only for exactly "true" or "1". BITFIELD_2 keeps the low two bits, and strings
    // are cut at 255 characters.
    struct Case {
        SignalType type;
        std::string text;
        std::string value;
    } cases[] = {
        {System::INT8, "200", "-56"},
        {System::INT8, "-5", "-5"},
        {System::INT8U, "300", "44"},
        {System::INT8U, "-1", "255"},
        {System::INT16, "70000", "4464"},
        {System::INT32, "12abc", "12"},
        {System::INT32, " -8", "-8"},
        {System::INT64, "-5", "-5"},
        {System::INT64, "9223372036854775807", "9223372036854775807"},
        {System::INT32U, "4294967297", "1"},
        {System::INT64U, "18446744073709551615", "18446744073709551615"},
        {System::FLOAT32, "abc", "0.000000"},
        {System::FLOAT32, "2.5x", "2.500000"},
        {System::FLOAT32, "1e39", "inf"},
        {System::FLOAT64, "-1e3", "-1000.000000"},
        {System::BOOLEAN, "true", "1"},
        {System::BOOLEAN, "1", "1"},
        {System::BOOLEAN, "TRUE", "0"},
        {System::BOOLEAN, "yes", "0"},
        {System::BOOLEAN, " 1", "0"},
        {System::BOOLEAN, "", "0"},
        {System::BITFIELD_2, "5", "01"},
        {System::BITFIELD_2, "6", "10"},
        {System::BITFIELD_2, "-1", "11"},
        {System::VISIBLE_STRING_255, "hello world", "hello world"},
        {System::VISIBLE_STRING_255, std::string(300, 'z'), std::string(255, 'z')},
        {System::ENUMERATED, "-9", "-9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.type)) + " '" + c.text + "'");
        HandlerFixture f(c.type, false);
        f.handler()->SetValue(c.text);
        EXPECT_EQ(f.handler()->GetValue(), c.value);
    }
}

TEST(SignalHandler, SetValueRejectsUnreadableIntegerTextsAndWritesNothing) {
    // INT32 text beyond the int range throws out_of_range, whereas INT32U 4294967297 is accepted
    // and wraps to 1. Either exception leaves the signal unchanged and unnotified.
    struct Case {
        SignalType type;
        const char* text;
        bool outOfRange;
    } cases[] = {
        {System::INT32, "abc", false},
        {System::INT32, "", false},
        {System::INT32, "99999999999", true},
        {System::INT8U, "x", false},
        {System::INT64, "99999999999999999999", true},
        {System::INT64U, "99999999999999999999", true},
        {System::BITFIELD_2, "b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.type)) + " '" + c.text + "'");
        HandlerFixture f(c.type);
        const std::string before = f.handler()->GetValue();
        if (c.outOfRange) {
            EXPECT_THROW(f.handler()->SetValue(c.text), std::out_of_range);
        } else {
            EXPECT_THROW(f.handler()->SetValue(c.text), std::invalid_argument);
        }
        EXPECT_EQ(f.handler()->GetValue(), before);
        EXPECT_EQ(f.handler()->GetNotifyCount(), 0u);
    }
}

TEST(SignalHandler, QualityWritesKeepSixteenBitsAndRawQualityIsUnsigned) {
    HandlerFixture f(System::INT32);
    SignalHandlerInterface& handler = *f.handler();
    struct Case {
        int quality;
        const char* text;
    } cases[] = {{-1, "65535"}, {65536, "0"}, {66, "66"}, {0x1FFF, "8191"}};
    for (const Case& c : cases) {
        handler.SetQuality(c.quality);
        EXPECT_EQ(handler.GetQuality(), c.text);
    }

    handler.SetQuality(3);
    // The raw quality is an unsigned 32-bit value, and the source id is returned through the int
    // reference.
    handler.SetRawQuality(QualityExtension{4294967295u, 255});
    int sourceId = -1;
    EXPECT_EQ(handler.GetRawQuality(sourceId), "4294967295");
    EXPECT_EQ(sourceId, 255);
    EXPECT_EQ(handler.GetQuality(), "3");  // only the extension was given
}

// Adds a bit to every quality read, as a channel's read hook may.
struct MarkReadQuality : QualityHandler {
    // Read hooks change only the copy that is read, by ORing in 0x800.
    void Handle(System::Quality& quality) override { quality |= 0x800; }
};

// SetRawQuality must write back the stored quality 0x42, not the hooked 0x842 that a read returns.
// GetQuality still applies the hook.
TEST(SignalHandler, SetRawQualityKeepsTheStoredQualityUnderReadHooks) {
    HandlerFixture f(System::INT32);
    Signal<int>& signal = f.typed<int>();
    signal.readQualityHandlers.push_back(std::make_unique<MarkReadQuality>());
    f.handler()->SetQuality(0x42);
    f.handler()->SetRawQuality(QualityExtension{77, 2});
    {
        std::lock_guard<Thread::SpinLock> guard(signal.dataLock);
        EXPECT_EQ(signal.GetSignalObjectRef(std::nullopt).quality, 0x42);
    }
    EXPECT_EQ(signal.GetQualityExtension(), (QualityExtension{77, 2}));
    EXPECT_EQ(f.handler()->GetQuality(), std::to_string(0x842));
}

TEST(SignalHandler, RendersValueQualityRawQualityAndTimeOfANewSignal) {
    HandlerFixture f(System::FLOAT32);
    int sourceId = -1;
    EXPECT_EQ(f.handler()->GetValue(), "0.000000");
    EXPECT_EQ(f.handler()->GetQuality(), "66");
    EXPECT_EQ(f.handler()->GetRawQuality(sourceId), "0");
    EXPECT_EQ(sourceId, 0);
    EXPECT_EQ(f.handler()->GetTimeStamp(), kEpoch);
}

// Doubles are printed like "%f", with every integer digit, so the maximum double takes more than
// 300 characters.
TEST(SignalHandler, FloatingPointTextHasAllIntegerDigits) {
    HandlerFixture f(System::FLOAT64);
    const double largest = std::numeric_limits<double>::max();
    f.typed<double>().SetValue(largest);
    const std::string text = f.handler()->GetValue();
    char expected[400];
    std::snprintf(expected, sizeof expected, "%f", largest);
    EXPECT_EQ(text, expected);
    EXPECT_GT(text.size(), 300u);

    f.typed<double>().SetValue(-std::numeric_limits<double>::infinity());
    EXPECT_EQ(f.handler()->GetValue(), "-inf");

    HandlerFixture g(System::FLOAT32);
    g.typed<float>().SetValue(-std::numeric_limits<float>::max());
    EXPECT_EQ(g.handler()->GetValue().substr(0, 5), "-3402");
    // The float maximum has 39 integer digits, and adding the sign, the point and six decimals
    // gives 47 characters.
    EXPECT_EQ(g.handler()->GetValue().size(), 47u);  // minus, 39 digits, point, 6 digits
}

TEST(SignalHandler, TimeTextIsUtcWithMilliseconds) {
    // Times are printed in UTC, with milliseconds padded to three digits. Seconds beyond 32 bits
    // still work. A millisecond field above 999 is printed as it stands, so 1234 does not carry
    // into the seconds.
    struct Case {
        std::uint64_t seconds;
        std::uint64_t milliseconds;
        const char* text;
    } cases[] = {
        {0, 0, "1970-01-01 00:00:00.000"},
        {1709622489, 45, "2024-03-05 07:08:09.045"},
        {1709622489, 7, "2024-03-05 07:08:09.007"},
        {(std::uint64_t{1} << 33) - 1, 999, "2242-03-16 12:56:31.999"},
        {1, 1234, "1970-01-01 00:00:01.1234"},
    };
    HandlerFixture f(System::INT8U);
    for (const Case& c : cases) {
        System::TimeStamp time;
        time.seconds = c.seconds;
        time.milliseconds = c.milliseconds;
        {
            std::lock_guard<Thread::SpinLock> guard(f.typed<unsigned char>().dataLock);
            std::get<0>(f.typed<unsigned char>().data).time = time;
        }
        EXPECT_EQ(f.handler()->GetTimeStamp(), c.text);
    }
}

TEST(SignalHandlerText, ToStringOfStringsAndBitFieldsBesideTheStandardOnes) {
    // The character array is read up to its first zero. When it has no zero, all 255 characters
    // are read.
    std::array<char, 255> text{};
    text[0] = 'a';
    text[1] = 'b';
    text[2] = 'c';
    EXPECT_EQ(to_string(text), "abc");
    text.fill('x');
    EXPECT_EQ(to_string(text), std::string(255, 'x'));

    struct Case {
        std::uint8_t bits;
        const char* text;
    } cases[] = {{0, "00"}, {1, "01"}, {2, "10"}, {3, "11"}, {0xFD, "01"}};
    for (const Case& c : cases) {
        System::BitField<2> field;
        field.bits = c.bits;  // higher bits of the byte are ignored
        EXPECT_EQ(to_string(field), c.text);
    }

    // The standard conversions stay reachable through the handlers' namespace.
    EXPECT_EQ(Korvel::CS::to_string(42), "42");
    EXPECT_EQ(Korvel::CS::to_string(-1.5), "-1.500000");
}

TEST(SignalHandlerWait, MatchesCachedValueConvertedFromText) {
    // The expected text is converted the way SetValue converts it. So INT8U "44" and "300" both
    // match a stored 44, BITFIELD_2 "7" matches 3 while "1" does not, and float "abc" reads as 0,
    // which matches 0.0004. Floats match within a small margin: 301.0005 matches a stored 301 and
    // 301.002 does not.
    struct Case {
        SignalType type;
        std::string set;     // written into the signal through SetValue
        std::string expect;  // the text WaitValue is given
        bool matches;
    } cases[] = {
        {System::INT8U, "300", "300", true},
        {System::INT8U, "300", "44", true},
        {System::INT8, "200", "200", true},
        {System::INT8, "200", "-56", true},
        {System::BITFIELD_2, "3", "7", true},
        {System::BITFIELD_2, "3", "1", false},
        {System::BOOLEAN, "1", "true", true},
        {System::BOOLEAN, "1", "1", true},
        {System::BOOLEAN, "1", "TRUE", false},
        {System::BOOLEAN, "1", "yes", false},
        {System::FLOAT32, "301", "301.0005", true},
        {System::FLOAT32, "301", "301.002", false},
        {System::FLOAT64, "1", "abc", false},
        {System::FLOAT64, "0.0004", "abc", true},
        {System::VISIBLE_STRING_255, "abc", "abc", true},
        {System::VISIBLE_STRING_255, "abc", "ab", false},
        {System::VISIBLE_STRING_255, std::string(255, 'q'), std::string(260, 'q'), true},
        {System::INT64, "-5", "-5", true},
        {System::INT64, "8000000000", "8000000000", true},
        {System::INT32U, "4294967295", "-1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.type)) + " '" + c.set + "' '" + c.expect + "'");
        HandlerFixture f(c.type);
        f.handler()->SetValue(c.set);
        EXPECT_EQ(f.handler()->WaitValue(c.expect, 66, false, 0ms), c.matches);
    }
}

TEST(SignalHandlerWait, ComparesQualityOrRawQuality) {
    HandlerFixture f(System::INT32);
    SignalHandlerInterface& handler = *f.handler();
    handler.SetValue("1");
    handler.SetQuality(0x42);
    handler.SetRawQuality(QualityExtension{4294967295u, 1});
    // SetRawQuality changes only the extension, which produces no notification. The cached raw
    // quality therefore comes with this value change.
    handler.SetValue("2");  // the extension alone reaches the cache with the next change
    EXPECT_TRUE(handler.WaitValue("2", 0x42, false, 0ms));
    // The expected quality is compared with all of its bits, so 0x42 plus 65536 fails instead of
    // wrapping to 0x42.
    EXPECT_FALSE(handler.WaitValue("2", 0x42 + 65536, false, 0ms));
    EXPECT_FALSE(handler.WaitValue("2", -1, false, 0ms));
    // With true, the raw quality is compared instead of the quality: -1 matches the stored
    // 4294967295, and 0x42 no longer matches.
    EXPECT_TRUE(handler.WaitValue("2", -1, true, 0ms));
    EXPECT_FALSE(handler.WaitValue("2", 0x42, true, 0ms));
    EXPECT_FALSE(handler.WaitValue("3", -1, true, 0ms));
}

TEST(SignalHandlerWait, UnreadableTextRaisesAndReleasesTheLock) {
    HandlerFixture f(System::INT64);
    EXPECT_THROW(f.handler()->WaitValue("abc", 0, false, 0ms), std::invalid_argument);
    EXPECT_THROW(f.handler()->WaitValue("99999999999999999999", 0, false, 0ms), std::out_of_range);
    f.typed<long>().SetValue(4);  // the notification needs the handler's lock
    EXPECT_TRUE(f.handler()->WaitValue("4", 66, false, 0ms));
}

TEST(SignalHandlerWait, ReturnsFalseAtTheDeadlineWithoutAMatch) {
    HandlerFixture f(System::INT32);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(f.handler()->WaitValue("5", 0, false, 30ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
    // A negative timeout also returns false when there is no match.
    EXPECT_FALSE(f.handler()->WaitValue("5", 0, false, -5ms));
}

TEST(SignalHandlerWait, AnotherThreadsChangeWakesEveryWaiterBeforeTheTimeout) {
    HandlerFixture f(System::INT32);
    SignalHandlerInterface& handler = *f.handler();
    f.typed<int>().SetQuality(System::Quality(3));
    // Quality 3 is already set, so the value 5 alone decides the match.
    constexpr auto kTimeout = 20s;  // a hang guard; the waits end at the change
    std::atomic<int> waiting{0};
    std::vector<std::thread> waiters;
    std::vector<int> results(2, -1);
    std::vector<std::chrono::steady_clock::duration> took(2);
    for (int i = 0; i < 2; ++i) {
        waiters.emplace_back([&, i] {
            const auto start = std::chrono::steady_clock::now();
            ++waiting;
            results[i] = handler.WaitValue("5", 3, false, kTimeout);
            took[i] = std::chrono::steady_clock::now() - start;
        });
    }
    while (waiting.load() < 2) std::this_thread::yield();
    std::this_thread::sleep_for(20ms);
    // One change, one notification: it must reach both waiters.
    std::thread plugin([&] { f.typed<int>().SetValue(5); });
    plugin.join();
    for (auto& waiter : waiters) waiter.join();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(results[i], 1);
        EXPECT_LT(took[i], kTimeout);
    }
}

TEST(SignalHandlerConcurrency, GettersNotificationsAndCallbackSwapsRunTogether) {
    // Every write is a change: values 1 through 2000, and qualities alternating 1 and 2 starting
    // from 66. The count must therefore be exactly 3000, and the last quality is 2 because 999 % 2
    // + 1 is 2.
    HandlerFixture f(System::INT32);
    SignalHandlerInterface& handler = *f.handler();
    constexpr int kValues = 2000;
    constexpr int kQualities = 1000;
    std::atomic<int> callbackCalls{0};
    std::atomic<bool> done{false};

    std::thread valueWriter([&] {
        for (int i = 1; i <= kValues; ++i) f.typed<int>().SetValue(i);
    });
    std::thread qualityWriter([&] {
        for (int i = 0; i < kQualities; ++i) f.typed<int>().SetQuality(System::Quality(i % 2 + 1));
    });
    std::thread reader([&] {
        int sourceId = 0;
        while (!done.load()) {
            EXPECT_FALSE(handler.GetValue().empty());
            EXPECT_FALSE(handler.GetQuality().empty());
            handler.GetRawQuality(sourceId);
            // Plain SetValue and SetQuality never touch the time, so the time stays at the epoch.
            EXPECT_EQ(handler.GetTimeStamp(), kEpoch);
            handler.GetNotifyCount();
            handler.WaitValue("-1", 0, false, 0ms);
        }
    });
    std::thread swapper([&] {
        // Every third swap removes the callback, so changes made while it is absent are counted
        // without a callback call.
        for (int i = 0; !done.load(); ++i) {
            if (i % 3 == 0) {
                handler.SetNotifyCallback({});
            } else {
                handler.SetNotifyCallback([&](const SignalHandlerInterface* h) {
                    h->GetValue();
                    ++callbackCalls;
                });
            }
        }
    });
    valueWriter.join();
    qualityWriter.join();
    done = true;
    reader.join();
    swapper.join();

    EXPECT_EQ(handler.GetNotifyCount(), unsigned(kValues + kQualities));
    EXPECT_LE(callbackCalls.load(), kValues + kQualities);
    EXPECT_TRUE(handler.WaitValue(std::to_string(kValues), kQualities % 2 ? 1 : 2, false, 0ms));
}

TEST(SignalHandlerCallback, ExceptionStaysInTheHandlerAndLaterSubscribersAreStillCalled) {
    HandlerFixture f(System::INT32);
    EventRecorder later[2];
    // These subscribe after the handler and must still get the event after the handler's callback
    // throws.
    for (auto& recorder : later) f.typed<int>().Subscribe(&recorder, SignalEvent(0x3F));
    f.handler()->SetNotifyCallback(
        [](const SignalHandlerInterface*) { throw std::runtime_error("callback failed"); });

    EXPECT_NO_THROW(f.typed<int>().SetValue(9));
    EXPECT_EQ(f.handler()->GetNotifyCount(), 1u);
    for (auto& recorder : later) {
        EXPECT_EQ(recorder.events.size(), 1u);
        f.typed<int>().Unsubscribe(&recorder);
    }
}

TEST(SignalHandlerCallback, CallbackMayReplaceItself) {
    HandlerFixture f(System::INT32);
    SignalHandlerInterface* handler = f.handler();
    int calls = 0;
    // The callback replaces itself from inside its own call, and the call must still complete. The
    // second change is still counted but calls nothing.
    handler->SetNotifyCallback([&](const SignalHandlerInterface*) {
        ++calls;
        handler->SetNotifyCallback({});
    });
    f.typed<int>().SetValue(1);
    f.typed<int>().SetValue(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(handler->GetNotifyCount(), 2u);
}

}  // namespace
}  // namespace Korvel::CS
