/*
 * Tests command handlers: AddCommandHandler builds them from a record and a pool's command handle,
 * and UpdateFromConsole runs the value, service and state dialogue on scripted input.
 * Subscriptions route requests to the performer and answers to the requester. Most tests use
 * CommandFixture, which has the requester's dialogue and the performer's SetState drive the
 * exchange. The tests check notify counts, the entries shown and the input left unread. The last
 * tests cover duplicate ids, deleted and foreign handles, a throwing callback and answers from
 * another thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "Console.h"
#include "chanprobe/CommandHandler.h"
#include "cs/Command.h"
#include "cs/CommandPool.h"
#include "system/SignalType.h"

namespace Korvel::CS {
namespace {

using System::SignalType;

using Console = ScriptedConsole;

using Handlers = std::map<int, std::unique_ptr<CommandHandlerInterface>>;

// Every record's guid follows the pattern guid-<id>, which tests read back through GetConfig.
Config::Command Record(int id, SignalType type) {
    Config::Command record;
    record.id = id;
    record.type = type;
    record.guid = "guid-" + std::to_string(id);
    record.service = CommandService::SELECT;  // the dialogue starts at OPERATE whatever this says
    return record;
}

// The dialogue as the console shows it, for the current entries given.
std::string Dialogue(const std::string& value, const std::string& service,
                     const std::string& state) {
    // Output() holds none of the entered text, so each prompt ends in a blank and runs straight
    // into the next line of the listing.
    return "Input the command value:  [" + value +
           "] Command service values:    SELECT=0    SELECT_WITH_VAL=1    CANCEL=2    "
           "OPERATE=3    TERMINATION=4    TIMED_OPERATE=5    UNDEFINED=6\n"
           "Input the command service:  [" +
           service +
           "] Command state values:      REQUEST=0    POSITIVE_RESPONSE=1    "
           "NEGATIVE_RESPONSE=2    COMPLETE=3    TIMEOUT=4\n"
           "Input the command state:  [" +
           state + "] ";
}

// One command with the performer's handle (actor 1) and a requester's handle (actor 0), as the
// application makes them, each with a subscribed handler.
class CommandFixture {
public:
    // The receive command is made from the transmit handle, so tx must exist first. Both handlers
    // get record id 1 and subscribe at once, so every test starts with the performer taking
    // requests and each actor receiving its answers.
    explicit CommandFixture(SignalType type) {
        tx = pool->CreateTxCommand(type, 0, 1, nullptr);
        rx = pool->CreateRxCommand(type, tx, 0);
        AddCommandHandler(performers, Record(1, type), tx);
        AddCommandHandler(requesters, Record(1, type), rx);
        performer().AssignSubscriber();
        requester().AssignSubscriber();
    }
    CommandHandlerInterface& performer() { return *performers.at(1); }
    CommandHandlerInterface& requester() { return *requesters.at(1); }
    // For tests that need only the dialogue's effect, not its output or leftover input.
    void Dialogue(CommandHandlerInterface& handler, const std::string& input) {
        Console console(input);
        handler.UpdateFromConsole();
    }

    // Declared first, so it is destroyed last, after the handler maps that refer to its commands.
    std::unique_ptr<CommandPool> pool = CreateCommandPool();
    CommandInterface* tx = nullptr;
    CommandInterface* rx = nullptr;
    Handlers performers;
    Handlers requesters;
};

// Codes run from -1 to 27. For codes with no handler the map stays empty. For the others, the
// handler keeps the record and starts with no notifications. It shows its zero value text, and an
// empty dialogue prints the type's initial entry with service 3 and state 0. Float types print
// zero as 0.000000, and the two-bit field shows "0 0 " as its entry but 00 as its value text.
TEST(AddCommandHandler, MakesHandlersForCommandTypesWithTheirInitialEntries) {
    struct Case {
        int code;
        const char* initialEntry;  // null: no handler
        const char* zeroText;      // the performer's value text of a free command
    } cases[] = {
        {-1, nullptr, nullptr},  {0, "0", "0"},          {1, "101", "0"},
        {2, "102", "0"},         {3, "103", "0"},        {4, "104", "0"},
        {5, nullptr, nullptr},   {6, "201", "0"},        {7, "202", "0"},
        {8, "203", "0"},         {9, "204", "0"},        {10, "301", "0.000000"},
        {11, "302", "0.000000"}, {12, nullptr, nullptr}, {13, nullptr, nullptr},
        {14, nullptr, nullptr},  {15, nullptr, nullptr}, {16, nullptr, nullptr},
        {17, nullptr, nullptr},  {18, nullptr, nullptr}, {19, nullptr, nullptr},
        {20, nullptr, nullptr},  {21, nullptr, nullptr}, {22, "0 0 ", "00"},
        {23, nullptr, nullptr},  {24, nullptr, nullptr}, {25, nullptr, nullptr},
        {26, nullptr, nullptr},  {27, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        auto pool = CreateCommandPool();
        CommandInterface* tx = pool->CreateTxCommand(SignalType(c.code), 0, 1, nullptr);
        Handlers handlers;
        AddCommandHandler(handlers, Record(4, SignalType(c.code)), tx);
        if (c.initialEntry == nullptr) {
            EXPECT_TRUE(handlers.empty());
            continue;
        }
        ASSERT_EQ(handlers.size(), 1u);
        CommandHandlerInterface& handler = *handlers.at(4);
        EXPECT_EQ(handler.GetConfig().id, 4);
        EXPECT_EQ(handler.GetConfig().type, SignalType(c.code));
        EXPECT_EQ(handler.GetConfig().guid, "guid-4");
        EXPECT_EQ(handler.GetNotifyCount(), 0u);
        EXPECT_EQ(handler.GetValue(), c.zeroText);
        Console console("");
        // On empty input the dialogue still writes all three prompts; its read fails and nothing
        // is sent.
        handler.UpdateFromConsole();
        EXPECT_EQ(console.Output(), Dialogue(c.initialEntry, "3", "0"));
    }
}

// The value 5 replaces the shown entry 103, and the empty lines keep service OPERATE (3) and state
// REQUEST (0). All input is consumed and the stream stays good.
TEST(CommandDialogue, WritesPromptsAndCurrentEntriesByteForByte) {
    CommandFixture f(System::INT32);
    {
        Console console("5\n\n\n");
        f.requester().UpdateFromConsole();
        EXPECT_EQ(console.Output(),
                  "Input the command value:  [103] "
                  "Command service values:    SELECT=0    SELECT_WITH_VAL=1    CANCEL=2    "
                  "OPERATE=3    TERMINATION=4    TIMED_OPERATE=5    UNDEFINED=6\n"
                  "Input the command service:  [3] "
                  "Command state values:      REQUEST=0    POSITIVE_RESPONSE=1    "
                  "NEGATIVE_RESPONSE=2    COMPLETE=3    TIMEOUT=4\n"
                  "Input the command state:  [0] ");
        EXPECT_FALSE(std::cin.fail());
        EXPECT_EQ(console.Rest(), "");
    }
    EXPECT_EQ(f.requester().GetValue(), "5");
    EXPECT_EQ(f.rx->GetService(), CommandService::OPERATE);
    EXPECT_EQ(f.rx->GetState(), CommandState::REQUEST);

    // The entries stay for the next dialogue; empty lines keep service and state.
    Console console("7\n\n\n");
    f.requester().UpdateFromConsole();
    EXPECT_EQ(console.Output(), Dialogue("5", "3", "0"));
    EXPECT_EQ(f.requester().GetValue(), "7");
}

// A stamp left by an earlier Update must not carry over: after the dialogue's update the command's
// time word reads 0.
TEST(CommandDialogue, UpdateCarriesTimeZero) {
    CommandFixture f(System::INT16);
    const System::TimeStamp stamped = System::TimeStamp{}.SetFromMilliseconds(1709622489045);
    static_cast<Command<short>*>(f.rx)->impl->Update(0, nullptr, nullptr, nullptr, &stamped,
                                                     nullptr);
    ASSERT_EQ(f.rx->GetTime().Word(), stamped.Word());
    f.Dialogue(f.requester(), "1\n\n\n");
    EXPECT_EQ(f.rx->GetTime().Word(), 0u);
}

// Each case gives the entry a new handler shows, the value, service and state read from the input,
// and any rest left unread. Service and state accept 7, 9 and 255, while 259 keeps the entry 3. A
// two-bit field keeps the two lowest bits, printed bit one first: 6 is binary 110 and gives 10, 5
// is 101 and gives 01.
TEST(CommandDialogue, ReadsEntriesByTypeAndLine) {
    struct Case {
        SignalType type;
        const char* input;
        const char* shown;  // the value entry a new handler shows
        const char* value;  // the requester's value text afterwards
        int service;
        int state;
        const char* rest;
    } cases[] = {
        {System::INT32, "5\n\n\n", "103", "5", 3, 0, ""},
        {System::INT32, "5 3 1\n", "103", "5", 3, 1, ""},
        {System::INT32, "5 4 2\nnext\n", "103", "5", 4, 2, "next\n"},
        // A blank after the value: the service keeps its entry without waiting for a line.
        {System::INT32, "5 \n1\n", "103", "5", 3, 1, ""},
        // One character after the service: the state reads the rest of that line as empty.
        {System::INT32, "5\n2x\n", "103", "5", 2, 0, ""},
        {System::INT32, "\n\n5\n\n\n", "103", "5", 3, 0, ""},
        {System::INT32, "5\n   4\n\n", "103", "5", 4, 0, ""},
        {System::INT32, "5\n7\n9\n", "103", "5", 7, 9, ""},
        {System::INT32, "5\n255\n\n", "103", "5", 255, 0, ""},
        {System::INT32, "5\n259\n\n", "103", "5", 3, 0, ""},
        {System::INT32, "-2147483648\n\n\n", "103", "-2147483648", 3, 0, ""},
        {System::INT8, "65\n\n\n", "101", "65", 3, 0, ""},
        {System::INT8, "-1\n\n\n", "101", "-1", 3, 0, ""},
        {System::INT8U, "201\n\n\n", "201", "201", 3, 0, ""},
        {System::INT8U, "7\n\n\n", "201", "7", 3, 0, ""},
        {System::INT16, "-300\n\n\n", "102", "-300", 3, 0, ""},
        {System::INT16U, "65535\n\n\n", "202", "65535", 3, 0, ""},
        {System::INT32U, "4294967295\n\n\n", "203", "4294967295", 3, 0, ""},
        {System::INT64, "-9223372036854775808\n\n\n", "104", "-9223372036854775808", 3, 0, ""},
        {System::INT64U, "18446744073709551615\n\n\n", "204", "18446744073709551615", 3, 0, ""},
        {System::FLOAT32, "2.5\n\n\n", "301", "2.500000", 3, 0, ""},
        {System::FLOAT64, "1e-3\n\n\n", "302", "0.001000", 3, 0, ""},
        {System::BOOLEAN, "1\n\n\n", "0", "1", 3, 0, ""},
        {System::BITFIELD_2, "6\n\n\n", "0 0 ", "10", 3, 0, ""},
        {System::BITFIELD_2, "7\n\n\n", "0 0 ", "11", 3, 0, ""},
        {System::BITFIELD_2, "5\n\n\n", "0 0 ", "01", 3, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.type)) + " '" + c.input + "'");
        CommandFixture f(c.type);
        Console console(c.input);
        f.requester().UpdateFromConsole();
        EXPECT_EQ(console.Output(), Dialogue(c.shown, "3", "0"));
        EXPECT_FALSE(std::cin.fail());
        EXPECT_EQ(console.Rest(), c.rest);
        EXPECT_EQ(f.requester().GetValue(), c.value);
        EXPECT_EQ(int(f.rx->GetService()), c.service);
        EXPECT_EQ(int(f.rx->GetState()), c.state);
        // Each accepted dialogue reaches the performer exactly once.
        EXPECT_EQ(f.performer().GetNotifyCount(), 1u);
    }
}

// The next dialogue shows the entered entries. A two-bit field lists bit zero first, so 1 shows as
// "1 0 " and 2 as "0 1 ". FLOAT64 1234567.8 shows with six significant digits as 1.23457e+06. The
// entered service 2 and state 4 are shown too.
TEST(CommandDialogue, ShowsTheEnteredEntriesNextTimeWithTheBitFieldBitZeroFirst) {
    struct Case {
        SignalType type;
        const char* input;
        const char* shownNext;
    } cases[] = {
        {System::BITFIELD_2, "1\n2\n4\n", "1 0 "},
        {System::BITFIELD_2, "2\n2\n4\n", "0 1 "},
        {System::BITFIELD_2, "3\n2\n4\n", "1 1 "},
        {System::INT8, "65\n2\n4\n", "65"},
        {System::INT8U, "255\n2\n4\n", "255"},
        {System::BOOLEAN, "1\n2\n4\n", "1"},
        {System::FLOAT32, "2.5\n2\n4\n", "2.5"},
        {System::FLOAT64, "1234567.8\n2\n4\n", "1.23457e+06"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.type)) + " '" + c.input + "'");
        CommandFixture f(c.type);
        f.Dialogue(f.requester(), c.input);
        Console console("");
        f.requester().UpdateFromConsole();
        EXPECT_EQ(console.Output(), Dialogue(c.shownNext, "2", "4"));
    }
}

// A good dialogue first sets value 0, service 4 and state 1; then each input fails part-way or
// ends early. The stream is left failed. A non-numeric first character stays unread, while an
// out-of-range number such as 40000 for INT16 is consumed. No notification follows, and entries
// read before the failure, like service 3 in the 5 3 z case, are dropped.
TEST(CommandDialogue, FailedOrEndedInputSendsNothingAndKeepsTheEntries) {
    struct Case {
        SignalType type;
        const char* input;
        const char* rest;  // left unread for the caller to deal with
    } cases[] = {
        {System::INT32, "x\n", "x\n"},
        {System::INT32, "", ""},
        {System::INT32, "5\n", ""},
        {System::INT32, "5\n\n", ""},
        {System::INT32, "5\nabc\n", "abc\n"},
        {System::INT32, "5\n3\nz\n", "z\n"},
        {System::INT32, "5\n-\n\n", "\n\n"},
        {System::INT16, "40000\n\n\n", "\n\n\n"},
        {System::BOOLEAN, "2\n\n\n", "\n\n\n"},
        {System::INT8, "200\n\n\n", "\n\n\n"},
        {System::INT8, "A\n\n\n", "A\n\n\n"},
        {System::INT8U, "-1\n\n\n", "\n\n\n"},
        {System::BITFIELD_2, "b\n\n\n", "b\n\n\n"},
        {System::FLOAT64, "e\n\n\n", "e\n\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.type)) + " '" + c.input + "'");
        CommandFixture f(c.type);
        f.Dialogue(f.requester(), "0\n4\n1\n");
        ASSERT_EQ(f.performer().GetNotifyCount(), 1u);
        {
            Console console(c.input);
            f.requester().UpdateFromConsole();
            EXPECT_TRUE(std::cin.fail());
            std::cin.clear();
            EXPECT_EQ(console.Rest(), c.rest);
        }
        EXPECT_EQ(f.performer().GetNotifyCount(), 1u);
        EXPECT_EQ(int(f.rx->GetService()), 4);
        EXPECT_EQ(int(f.rx->GetState()), 1);

        // The next dialogue still shows the first dialogue's entries, so the failed one changed
        // none of them.
        const std::string zero = c.type == System::BITFIELD_2 ? "0 0 " : "0";
        Console console("");
        f.requester().UpdateFromConsole();
        EXPECT_EQ(console.Output(), Dialogue(zero, "4", "1"));
    }
}

// With the fail bit already set, nothing is read. The prompts are still written, the input stays
// whole, and the command stays free in state COMPLETE with no notification.
TEST(CommandDialogue, StartsNoUpdateOnAnAlreadyFailedStream) {
    CommandFixture f(System::INT32);
    Console console("5\n\n\n");
    std::cin.setstate(std::ios_base::failbit);
    f.requester().UpdateFromConsole();
    EXPECT_EQ(console.Output(), Dialogue("103", "3", "0"));
    EXPECT_TRUE(std::cin.fail());
    EXPECT_EQ(f.performer().GetNotifyCount(), 0u);
    EXPECT_EQ(f.rx->GetState(), CommandState::COMPLETE);
    std::cin.clear();
    EXPECT_EQ(console.Rest(), "5\n\n\n");
}

// The checks look inside the implementation. The performer is the request subscriber and actor 1's
// answer subscriber, the requester is actor 0's, as the fixture's actors give. A fresh command is
// free: service UNDEFINED, state COMPLETE.
TEST(CommandHandler, SubscriptionsAndCountsFollowTheUpdateRules) {
    CommandFixture f(System::INT32);
    f.requester().AssignSubscriber();  // a second subscription changes nothing
    auto* performerPart = dynamic_cast<CommandSubscriber*>(&f.performer());
    auto* requesterPart = dynamic_cast<CommandSubscriber*>(&f.requester());
    CommandImpl<int>& impl = *static_cast<Command<int>*>(f.tx)->impl;
    EXPECT_EQ(impl.requestSubscriber, performerPart);
    EXPECT_EQ(impl.sources.at(0).responseSubscriber, requesterPart);
    EXPECT_EQ(impl.sources.at(1).responseSubscriber, performerPart);
    EXPECT_EQ(f.rx->GetService(), CommandService::UNDEFINED);
    EXPECT_EQ(f.rx->GetState(), CommandState::COMPLETE);

    std::vector<const CommandHandlerInterface*> calls;
    // The callback receives the handler that was notified.
    f.performer().SetNotifyCallback([&](const CommandHandlerInterface* h) { calls.push_back(h); });

    // The requester captures the free command; the performer is told.
    f.Dialogue(f.requester(), "5\n\n\n");
    EXPECT_EQ(f.performer().GetNotifyCount(), 1u);
    EXPECT_EQ(f.requester().GetNotifyCount(), 0u);
    EXPECT_EQ(f.performer().GetValue(), "5");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], &f.performer());

    // The performer's answer goes to the holder.
    f.tx->SetState(CommandState::POSITIVE_RESPONSE);
    EXPECT_EQ(f.requester().GetNotifyCount(), 1u);
    EXPECT_EQ(f.performer().GetNotifyCount(), 1u);

    // An update that changes nothing tells nobody.
    f.Dialogue(f.requester(), "5\n3\n1\n");
    // Value 5, service 3 and state 1 equal what the command holds after the positive answer, so
    // nobody is notified.
    EXPECT_EQ(f.performer().GetNotifyCount(), 1u);

    // Another requester is answered busy, every time, even when nothing changes.
    CommandInterface* other = f.pool->CreateRxCommand(System::INT32, f.tx, 5);
    Handlers others;
    AddCommandHandler(others, Record(9, System::INT32), other);
    others.at(9)->AssignSubscriber();
    f.Dialogue(*others.at(9), "9\n\n\n");
    f.Dialogue(*others.at(9), "9\n\n\n");
    // Both busy answers count, even the second identical one, and the performer's value and count
    // stay unchanged.
    EXPECT_EQ(others.at(9)->GetNotifyCount(), 2u);
    EXPECT_EQ(other->GetState(), CommandState::NEGATIVE_RESPONSE);
    EXPECT_EQ(others.at(9)->GetValue(), "9");
    EXPECT_EQ(f.performer().GetValue(), "5");
    EXPECT_EQ(f.performer().GetNotifyCount(), 1u);
}

// A second handler for id 3 is not inserted: the map keeps the first handler, its pointer and its
// subscriptions.
TEST(AddCommandHandler, DuplicateIdKeepsTheFirstHandlerAndItsSubscriptions) {
    auto pool = CreateCommandPool();
    CommandInterface* tx = pool->CreateTxCommand(System::INT32, 0, 1, nullptr);
    CommandInterface* rx = pool->CreateRxCommand(System::INT32, tx, 0);
    Handlers handlers;
    AddCommandHandler(handlers, Record(3, System::INT32), tx);
    CommandHandlerInterface* kept = handlers.at(3).get();
    kept->AssignSubscriber();

    AddCommandHandler(handlers, Record(3, System::INT32), rx);
    ASSERT_EQ(handlers.size(), 1u);
    EXPECT_EQ(handlers.at(3).get(), kept);

    // A handler on the same handle that never subscribed leaves the kept one's subscriptions.
    {
        Handlers discarded;
        AddCommandHandler(discarded, Record(3, System::INT32), tx);
    }
    // Actor 0's answers now go to nobody. The request below must still reach the kept handler, so
    // destroying the discarded handler removed none of the kept handler's subscriptions.
    rx->SubscribeToResponse(nullptr, 0);
    rx->SetState(CommandState::REQUEST);
    EXPECT_EQ(kept->GetNotifyCount(), 1u);

    // The kept handler's own record still answers to it.
    tx->SetState(CommandState::COMPLETE);
    rx->Release();
    tx->SetState(CommandState::TIMEOUT);
    // The count reaching 2 shows that the kept handler still receives the performer's own answer
    // after the command was released.
    EXPECT_EQ(kept->GetNotifyCount(), 2u);
}

// After the transmit command is deleted, no callback runs, no count changes and the requester's
// value text is empty. Its dialogue still reads all three entries and shows the last ones, but
// sends nothing.
TEST(CommandHandler, DeletedCommandIsForgotten) {
    CommandFixture f(System::FLOAT32);
    int calls = 0;
    f.requester().SetNotifyCallback([&](const CommandHandlerInterface*) { ++calls; });
    f.Dialogue(f.requester(), "1\n\n\n");
    f.tx->SetState(CommandState::COMPLETE);
    ASSERT_EQ(calls, 1);

    f.pool->DeleteTxCommand(f.tx);

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(f.requester().GetNotifyCount(), 1u);
    EXPECT_EQ(f.performer().GetNotifyCount(), 1u);
    EXPECT_EQ(f.requester().GetValue(), "");
    f.requester().AssignSubscriber();
    Console console("2.5\n\n\n");
    f.requester().UpdateFromConsole();
    EXPECT_EQ(console.Output(), Dialogue("1", "3", "0"));
    EXPECT_EQ(console.Rest(), "");  // the entries are consumed, nothing is sent
    f.requesters.clear();
    f.performers.clear();
}

// Handle 1 is null, and handle 2 is a FLOAT32 command under an INT32 record. Both handlers show an
// empty value and run the INT32 dialogue with entry 103 without sending. The float command stays
// free and never gets a request subscriber.
TEST(CommandHandler, NullOrForeignHandleGivesAHandlerWithoutCommand) {
    auto pool = CreateCommandPool();
    CommandInterface* floatCommand = pool->CreateTxCommand(System::FLOAT32, 0, 1, nullptr);
    floatCommand->SubscribeToResponse(nullptr, 0);
    Handlers handlers;
    AddCommandHandler(handlers, Record(1, System::INT32), nullptr);
    AddCommandHandler(handlers, Record(2, System::INT32), floatCommand);
    for (auto& [id, handler] : handlers) {
        SCOPED_TRACE(id);
        handler->AssignSubscriber();
        EXPECT_EQ(handler->GetValue(), "");
        Console console("5\n\n\n");
        handler->UpdateFromConsole();
        EXPECT_EQ(console.Output(), Dialogue("103", "3", "0"));
    }
    EXPECT_EQ(floatCommand->GetState(), CommandState::COMPLETE);
    EXPECT_EQ(static_cast<Command<float>*>(floatCommand)->impl->requestSubscriber, nullptr);
}

// The callback throws on every notification. The count must still rise and the new state must
// hold.
TEST(CommandHandlerCallback, ExceptionStaysInTheHandler) {
    CommandFixture f(System::INT32);
    f.requester().SetNotifyCallback(
        [](const CommandHandlerInterface*) { throw std::runtime_error("callback failed"); });
    f.Dialogue(f.requester(), "5\n\n\n");
    // SetState may not throw: an escaping exception would end the process.
    f.tx->SetState(CommandState::POSITIVE_RESPONSE);
    EXPECT_EQ(f.requester().GetNotifyCount(), 1u);
    EXPECT_EQ(f.rx->GetState(), CommandState::POSITIVE_RESPONSE);
}

// A thread acting as the plug-in answers 2000 times, while the main thread reads values and counts
// and installs or clears the callback on alternate rounds. Every answer must be counted. The
// callback is installed only part of the time, so it runs at most once per answer.
TEST(CommandHandlerConcurrency, PluginAnswersWhileTheConsoleReadsAndSwapsCallbacks) {
    CommandFixture f(System::INT32);
    f.Dialogue(f.requester(), "5\n\n\n");
    constexpr int kAnswers = 2000;
    std::atomic<int> callbackCalls{0};
    std::atomic<bool> done{false};

    std::thread plugin([&] {
        for (int i = 0; i < kAnswers; ++i) {
            f.tx->SetState(i % 2 ? CommandState::NEGATIVE_RESPONSE
                                 : CommandState::POSITIVE_RESPONSE);
        }
        done = true;
    });
    for (int i = 0; !done.load(); ++i) {
        EXPECT_EQ(f.requester().GetValue(), "5");
        EXPECT_EQ(f.performer().GetValue(), "5");
        f.requester().GetNotifyCount();
        if (i % 2) {
            f.requester().SetNotifyCallback({});
        } else {
            f.requester().SetNotifyCallback([&](const CommandHandlerInterface* h) {
                h->GetValue();
                ++callbackCalls;
            });
        }
    }
    plugin.join();
    EXPECT_EQ(f.requester().GetNotifyCount(), unsigned(kAnswers));
    EXPECT_LE(callbackCalls.load(), kAnswers);
}

}  // namespace
}  // namespace Korvel::CS
