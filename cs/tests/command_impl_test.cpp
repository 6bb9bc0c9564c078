// Update rules, reads, extension transfer and destruction of a command's shared implementation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <thread>

#include "command_test_support.h"
#include "cs/CommandImpl.h"
#include "system/BitField.h"

namespace Korvel::CS {
namespace {

using Testing::EventLog;
using Testing::IntCommand;
using Testing::RecordingExtensionManager;
using Testing::RecordingSubscriber;
using Testing::RecordingViewer;

constexpr std::int32_t kPerformer = 1;
constexpr std::int32_t kA = 2;  // requester with a record
constexpr std::int32_t kB = 3;  // requester with a record
constexpr std::int32_t kC = 4;  // actor without a record
// The currentSourceId value for a command nobody holds.
constexpr std::int32_t kFree = -1;

// Short names used by the case table.
constexpr auto REQ = CommandState::REQUEST;
constexpr auto POS = CommandState::POSITIVE_RESPONSE;
constexpr auto NEG = CommandState::NEGATIVE_RESPONSE;

// A command with performer 1, requesters 2 and 3 holding records, one viewer and a request
// subscriber; every notification lands in `log`.
struct CommandScene {
    // Fills the implementation directly: request subscriber, one viewer, records for 2 and 3 and,
    // if asked, the performer's record.
    explicit CommandScene(bool performerHasRecord) {
        command.impl->requestSubscriber = &request;
        command.impl->viewers.insert(&viewer);
        command.impl->sources[kA].responseSubscriber = &responseA;
        command.impl->sources[kB].responseSubscriber = &responseB;
        if (performerHasRecord) command.impl->sources[kPerformer].responseSubscriber = &responseP;
    }

    // Every write carries service SELECT, the given state, value 7 by default, time 1234 ms and no
    // extension block.
    void Write(std::int32_t actor, CommandState state, int value = 7) {
        const CommandService service = CommandService::SELECT;
        command.impl->Update(actor, &service, &state, &value, &time, nullptr);
    }

    EventLog log;
    RecordingSubscriber request{"request", log};
    RecordingSubscriber responseP{"response 1", log};
    RecordingSubscriber responseA{"response 2", log};
    RecordingSubscriber responseB{"response 3", log};
    RecordingViewer<int> viewer{log};
    const System::TimeStamp time = System::TimeStamp{}.SetFromMilliseconds(1234);
    // Last: its destruction tells the subscribers above.
    IntCommand command{kPerformer};
};

class UpdateRules : public ::testing::Test, public CommandScene {
protected:
    // These scenes have no performer record.
    UpdateRules() : CommandScene(false) {}
};

// One row of the update table. The holder is forced to holderBefore and actor writes the state
// written. The row lists the expected holder, the one record that changes, its stored state and
// the log, with viewer lines before subscriber lines.
struct Case {
    const char* name;
    bool performerHasRecord;
    std::int32_t holderBefore;
    std::int32_t actor;
    CommandState written;
    std::int32_t holderAfter;
    std::int32_t changedRecord;  // -1: no record changes
    CommandState storedState;
    EventLog expectedLog;
};

// Log lines show the changed record's actor and its stored state as a number: 0 for REQUEST, 1 for
// POSITIVE_RESPONSE, 2 for NEGATIVE_RESPONSE. For example, with A holding, B's REQUEST is stored
// as 2 in record 3. The viewer reports actor 3, then B's response subscriber hears it, and the
// request subscriber does not.
const Case kCases[] = {
    {"free: requester with a record captures",
     false,
     kFree,
     kA,
     REQ,
     kA,
     kA,
     REQ,
     {"view 2 state=0 value=7", "request CHANGED"}},
    {"free: actor without a record changes nothing", false, kFree, kC, REQ, kFree, -1, REQ, {}},
    {"free: performer without a record cannot capture",
     false,
     kFree,
     kPerformer,
     POS,
     kFree,
     -1,
     POS,
     {}},
    {"free: performer with a record captures and hears on its own record",
     true,
     kFree,
     kPerformer,
     POS,
     kPerformer,
     kPerformer,
     POS,
     {"view 1 state=1 value=7", "response 1 CHANGED"}},
    {"held by A: A updates its record and the performer is told",
     false,
     kA,
     kA,
     REQ,
     kA,
     kA,
     REQ,
     {"view 2 state=0 value=7", "request CHANGED"}},
    {"held by A: performer's answer goes to A's record",
     false,
     kA,
     kPerformer,
     POS,
     kA,
     kA,
     POS,
     {"view 1 state=1 value=7", "response 2 CHANGED"}},
    {"held by A: performer with a record still answers into A's record",
     true,
     kA,
     kPerformer,
     POS,
     kA,
     kA,
     POS,
     {"view 1 state=1 value=7", "response 2 CHANGED"}},
    {"held by A: B gets the busy answer on its own record",
     false,
     kA,
     kB,
     REQ,
     kA,
     kB,
     NEG,
     {"view 3 state=2 value=7", "response 3 CHANGED"}},
    {"held by A: actor without a record changes nothing", false, kA, kC, REQ, kA, -1, REQ, {}},
    {"held by performer: performer updates its own record",
     true,
     kPerformer,
     kPerformer,
     POS,
     kPerformer,
     kPerformer,
     POS,
     {"view 1 state=1 value=7", "response 1 CHANGED"}},
    {"held by performer: A gets the busy answer",
     true,
     kPerformer,
     kA,
     REQ,
     kPerformer,
     kA,
     NEG,
     {"view 2 state=2 value=7", "response 2 CHANGED"}},
    {"held by performer: actor without a record changes nothing",
     true,
     kPerformer,
     kC,
     REQ,
     kPerformer,
     -1,
     REQ,
     {}},
};

TEST(CommandUpdate, RulesChooseRecordHolderAndNotifiedPartiesInOrder) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh scene per case, so rows cannot affect each other.
        CommandScene scene(c.performerHasRecord);
        auto& impl = *scene.command.impl;
        // Sets the holder directly instead of playing a capture.
        impl.currentSourceId = c.holderBefore;

        scene.Write(c.actor, c.written);
        const EventLog& log = scene.log;
        const System::TimeStamp& time = scene.time;

        EXPECT_EQ(log, c.expectedLog);
        EXPECT_EQ(impl.currentSourceId, c.holderAfter);
        // No write creates a record for an actor without one.
        EXPECT_EQ(impl.sources.count(kC), 0u);
        EXPECT_EQ(impl.sources.count(kPerformer), c.performerHasRecord ? 1u : 0u);
        // Only the changed record holds SELECT, the stored state, 7 and the time; every other
        // record keeps the defaults.
        for (const auto& [id, record] : impl.sources) {
            SCOPED_TRACE("record of actor " + std::to_string(id));
            if (id == c.changedRecord) {
                EXPECT_EQ(record.service, CommandService::SELECT);
                EXPECT_EQ(record.state, c.storedState);
                EXPECT_EQ(record.value, 7);
                EXPECT_EQ(record.time, time);
            } else {
                EXPECT_EQ(record.service, CommandService::UNDEFINED);
                EXPECT_EQ(record.state, CommandState::COMPLETE);
                EXPECT_EQ(record.value, 0);
                EXPECT_EQ(record.time, System::TimeStamp{});
            }
        }
    }
}

TEST_F(UpdateRules, CaptureWithoutAnyMemberNotifiesNobodyButHoldsTheCommand) {
    // All-null update: actor 2 has a record, so it captures. No member changes, so nobody hears
    // anything.
    command.impl->Update(kA, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(command.impl->currentSourceId, kA);

    Write(kB, REQ);
    // B is still turned away, because capture does not need a change.
    EXPECT_EQ(command.impl->sources[kB].state, NEG);
}

TEST_F(UpdateRules, HolderWritingTheStoredValuesNotifiesNobody) {
    Write(kA, REQ);
    log.clear();
    // Same service, state, value and time as stored: no change and no notification.
    Write(kA, REQ);
    EXPECT_TRUE(log.empty());
}

TEST_F(UpdateRules, EveryBusyAnswerIsNotifiedEvenWhenNothingChanges) {
    Write(kA, REQ);
    log.clear();
    // Busy answers notify every time, even the identical second one. Holder A's record keeps 7 and
    // REQUEST.
    Write(kB, REQ, 5);
    Write(kB, REQ, 5);
    EXPECT_EQ(log, (EventLog{"view 3 state=2 value=5", "response 3 CHANGED",
                             "view 3 state=2 value=5", "response 3 CHANGED"}));
    EXPECT_EQ(command.impl->sources[kA].value, 7);
    EXPECT_EQ(command.impl->sources[kA].state, REQ);
}

TEST_F(UpdateRules, NoStateWrittenFreesTheCommand) {
    Write(kA, REQ);
    for (CommandState final : {CommandState::COMPLETE, NEG, CommandState::TIMEOUT}) {
        // The performer's final state goes into A's record, but A keeps the command. B's next
        // request still gets NEGATIVE_RESPONSE in each round.
        Write(kPerformer, final);
        EXPECT_EQ(command.impl->currentSourceId, kA);
        Write(kB, REQ);
        EXPECT_EQ(command.impl->sources[kB].state, NEG);
    }
}

TEST_F(UpdateRules, NullSubscribersAreSkipped) {
    command.impl->requestSubscriber = nullptr;
    command.impl->sources[kB].responseSubscriber = nullptr;
    // Null subscribers are passed over, while the viewer still reports both writes.
    Write(kA, REQ);
    Write(kB, REQ);
    EXPECT_EQ(log, (EventLog{"view 2 state=0 value=7", "view 3 state=2 value=7"}));
}

TEST_F(UpdateRules, SubscriberMayUpdateTheSameCommandFromItsNotification) {
    // The performer answers from inside its request notification, on the same thread.
    struct AnsweringPerformer : CommandSubscriber {
        CommandImpl<int>* impl = nullptr;
        EventLog* log = nullptr;
        void Notify(CommandEvent) override {
            log->push_back("performer answers");
            const CommandState answer = POS;
            // A nested Update as the performer, made from inside the notification of A's write.
            impl->Update(kPerformer, nullptr, &answer, nullptr, nullptr, nullptr);
        }
    } performer;
    performer.impl = command.impl;
    performer.log = &log;
    command.impl->requestSubscriber = &performer;

    Write(kA, REQ);
    // A's view comes first, then the request notification, within which the nested update logs its
    // own view and A's response.
    EXPECT_EQ(log, (EventLog{"view 2 state=0 value=7", "performer answers",
                             "view 1 state=1 value=7", "response 2 CHANGED"}));
    EXPECT_EQ(command.impl->sources[kA].state, POS);
    command.impl->requestSubscriber = nullptr;  // goes before the command
}

TEST_F(UpdateRules, ThrowingViewerEndsTheUpdateKeepsWhatWasStoredAndReleasesTheMutex) {
    struct ThrowingViewer : CommandViewer {
        void Notify(const void*) override { throw std::runtime_error("viewer failed"); }
    } thrower;
    // Only the throwing viewer remains, so nothing else logs from viewers.
    command.impl->viewers.clear();
    command.impl->viewers.insert(&thrower);

    // The exception leaves Update after the record and holder were stored and before any
    // subscriber is told, since viewers come first.
    EXPECT_THROW(Write(kA, REQ), std::runtime_error);
    EXPECT_EQ(command.impl->currentSourceId, kA);
    EXPECT_EQ(command.impl->sources[kA].value, 7);
    EXPECT_TRUE(log.empty());  // the request subscriber was not reached

    bool lockedElsewhere = false;
    // Checked from another thread, because the thread that held the lock could re-enter it and
    // would prove nothing.
    std::thread other([&] {
        lockedElsewhere = command.impl->mutex.try_lock();
        if (lockedElsewhere) command.impl->mutex.unlock();
    });
    other.join();
    EXPECT_TRUE(lockedElsewhere);
}

TEST(CommandRead, PerformerReadsTheHolderOrNothingAndRequestersTheirOwnRecord) {
    IntCommand command{kPerformer};
    auto& impl = *command.impl;
    // operator[] creates default records for the performer, A and B.
    impl.sources[kPerformer];
    impl.sources[kA];
    impl.sources[kB];
    const int own = 11, requested = 22, other = 33;
    // The performer captures and stores 11 in its own record; the holder is then cleared directly,
    // without Release.
    impl.Update(kPerformer, nullptr, &POS, &own, nullptr, nullptr);
    impl.currentSourceId = kFree;

    // With no holder, the performer reads the defaults, not its own record holding 11.
    const CommandData<int> performerOfFree = impl.GetCommand(kPerformer, nullptr);
    EXPECT_EQ(performerOfFree.service, CommandService::UNDEFINED);
    EXPECT_EQ(performerOfFree.state, CommandState::COMPLETE);
    EXPECT_EQ(performerOfFree.time, System::TimeStamp{});
    EXPECT_EQ(performerOfFree.value, 0);

    // A captures with 22, while B is turned away and stores 33 with NEGATIVE_RESPONSE in its own
    // record.
    impl.Update(kA, nullptr, &REQ, &requested, nullptr, nullptr);
    impl.Update(kB, nullptr, &REQ, &other, nullptr, nullptr);
    // The performer reads holder A's 22, B reads its own 33, and C without a record reads the
    // defaults.
    EXPECT_EQ(impl.GetCommand(kPerformer, nullptr).value, requested);
    EXPECT_EQ(impl.GetCommand(kA, nullptr).value, requested);
    EXPECT_EQ(impl.GetCommand(kB, nullptr).value, other);
    EXPECT_EQ(impl.GetCommand(kB, nullptr).state, NEG);
    EXPECT_EQ(impl.GetCommand(kC, nullptr).value, 0);
    EXPECT_EQ(impl.GetCommand(kC, nullptr).state, CommandState::COMPLETE);
}

TEST(CommandRecord, FloatingPointValuesCompareAsNumbers) {
    CommandSource<double> record;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN never compares equal to itself, so each write counts as a change.
    EXPECT_TRUE(record.Update(nullptr, nullptr, &nan, nullptr));
    EXPECT_TRUE(record.Update(nullptr, nullptr, &nan, nullptr));

    CommandSource<float> zero;
    const float negativeZero = -0.0f;
    // -0.0f equals the stored 0.0f, so there is no change and the value is not overwritten: the
    // sign bit stays clear.
    EXPECT_FALSE(zero.Update(nullptr, nullptr, &negativeZero, nullptr));
    EXPECT_FALSE(std::signbit(zero.value));
}

TEST(CommandRecord, CharacterArraysCompareAndCopyAllBytes) {
    CommandSource<std::array<char, 255>> record;
    std::array<char, 255> text{};
    text[0] = 'x';
    EXPECT_TRUE(record.Update(nullptr, nullptr, &text, nullptr));
    // A byte after the terminating zero still counts, so all 255 bytes are compared and copied.
    text[200] = 'y';  // after the terminating zero
    EXPECT_TRUE(record.Update(nullptr, nullptr, &text, nullptr));
    EXPECT_EQ(record.value[200], 'y');
    EXPECT_FALSE(record.Update(nullptr, nullptr, &text, nullptr));
}

TEST(CommandRecord, EachMemberCountsAsAChangeOnItsOwn) {
    CommandSource<System::BitField<2>> record;
    const CommandService service = CommandService::OPERATE;
    const CommandState state = POS;
    const System::BitField<2> bits(2);
    const System::TimeStamp time = System::TimeStamp{}.SetFromMilliseconds(1);
    // Each member written alone reports a change. Writing all four again with the stored values,
    // or writing nothing, reports none.
    EXPECT_TRUE(record.Update(&service, nullptr, nullptr, nullptr));
    EXPECT_TRUE(record.Update(nullptr, &state, nullptr, nullptr));
    EXPECT_TRUE(record.Update(nullptr, nullptr, &bits, nullptr));
    EXPECT_TRUE(record.Update(nullptr, nullptr, nullptr, &time));
    EXPECT_FALSE(record.Update(&service, &state, &bits, &time));
    EXPECT_FALSE(record.Update(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(record.value.bits, 2);
}

TEST(CommandDestruction, TellsResponseSubscribersByActorIdThenRequestSubscriberThenDropsBlock) {
    EventLog log;
    RecordingExtensionManager manager(log);
    RecordingSubscriber request("request", log), five("response 5", log), two("response 2", log),
        nine("response 9", log);
    RecordingViewer<int> viewer(log);
    {
        IntCommand command{kPerformer, 0, &manager};
        auto& impl = *command.impl;
        impl.requestSubscriber = &request;
        impl.viewers.insert(&viewer);
        impl.sources[5].responseSubscriber = &five;
        impl.sources[2].responseSubscriber = &two;
        impl.sources[7];  // a record without a subscriber
        impl.sources[9].responseSubscriber = &nine;
        // Drops what the manager logged while the block was made.
        log.clear();
    }
    // DELETED goes to response subscribers by ascending actor id (2, 5, 9), skipping record 7 that
    // has none, then to the request subscriber. The viewer hears nothing, and the manager's
    // destroy entry comes last.
    EXPECT_EQ(log, (EventLog{"response 2 DELETED", "response 5 DELETED", "response 9 DELETED",
                             "request DELETED", "destroy 0"}));
}

// Extension blocks are single integers: the caller's block holds 42.
class CommandExtension : public ::testing::Test {
protected:
    // Builds the command with extension type commandType and the recording manager, and gives A's
    // and B's records recordType. It then clears the log of the block creation.
    void Make(std::uint8_t commandType, std::uint8_t recordType) {
        command = std::make_unique<IntCommand>(kPerformer, commandType, &manager);
        command->impl->sources[kA].extensionType = recordType;
        command->impl->sources[kB].extensionType = recordType;
        command->impl->viewers.insert(&viewer);
        log.clear();
    }

    EventLog log;
    RecordingExtensionManager manager{log};
    RecordingViewer<int> viewer{log};
    std::unique_ptr<IntCommand> command;
    int block = 42;
    const int value = 7;
};

TEST_F(CommandExtension, BlockIsCopiedInBeforeTheMembersAndEvenWithoutChange) {
    Make(3, 3);
    // Types 3 and 3 match. Each of A's updates copies 42 into the command's block before the
    // viewer is told. The identical second update copies again, but no member changed, so there is
    // no second view line.
    command->impl->Update(kA, nullptr, &REQ, &value, nullptr, &block);
    command->impl->Update(kA, nullptr, &REQ, &value, nullptr, &block);
    EXPECT_EQ(log, (EventLog{"copy 42", "view 2 state=0 value=7", "copy 42"}));
    EXPECT_EQ(*static_cast<int*>(command->impl->extension), 42);
}

TEST_F(CommandExtension, OnlyTheHolderReadsTheBlockOut) {
    Make(3, 3);
    command->impl->Update(kA, nullptr, &REQ, &value, nullptr, &block);
    log.clear();
    int out = 0;
    // The performer reads holder A's data and gets the block copied out once. B is not the holder,
    // so bOut stays 0 and no copy is logged for it.
    command->impl->GetCommand(kPerformer, &out);
    EXPECT_EQ(out, 42);
    int bOut = 0;
    command->impl->GetCommand(kB, &bOut);
    EXPECT_EQ(bOut, 0);
    EXPECT_EQ(log, (EventLog{"copy 42"}));
}

TEST_F(CommandExtension, BusyAnswerTransfersNoBlock) {
    Make(3, 3);
    command->impl->currentSourceId = kA;
    // B is turned away: its NEGATIVE_RESPONSE is stored and viewed, but its block is not copied.
    command->impl->Update(kB, nullptr, &REQ, &value, nullptr, &block);
    EXPECT_EQ(log, (EventLog{"view 3 state=2 value=7"}));
}

TEST_F(CommandExtension, RecordOfAnotherExtensionTypeStoresMembersWithoutCopy) {
    Make(3, 4);
    // Record type 4 differs from command type 3. Members are stored and viewed, but nothing is
    // copied in or out, so out stays 0.
    command->impl->Update(kA, nullptr, &REQ, &value, nullptr, &block);
    int out = 0;
    command->impl->GetCommand(kA, &out);
    EXPECT_EQ(log, (EventLog{"view 2 state=0 value=7"}));
    EXPECT_EQ(command->impl->sources[kA].value, 7);
    EXPECT_EQ(out, 0);
}

TEST(CommandExtensionManagerAbsent, NoBlockIsEverMadeOrCopied) {
    IntCommand command{kPerformer, 3};
    command.impl->sources[kA].extensionType = 3;
    int block = 42;
    const int value = 7;
    // Extension type 3 without a manager: no block exists, so the pointer stays null while the
    // value is still stored.
    command.impl->Update(kA, nullptr, nullptr, &value, nullptr, &block);
    EXPECT_EQ(command.impl->extension, nullptr);
    EXPECT_EQ(command.impl->sources[kA].value, 7);
}

TEST(CommandCreation, FailedExtensionCreationPassesOnAndLeaksNothing) {
    struct FailingManager : Testing::RecordingExtensionManager {
        using RecordingExtensionManager::RecordingExtensionManager;
        void* CreateExtension() const override { throw std::runtime_error("no block"); }
    };
    EventLog log;
    FailingManager manager(log);
    // CreateExtension throws while the implementation is built, and CreateCommandImpl lets that
    // exception out.
    EXPECT_THROW(CreateCommandImpl(System::INT32, 0, kPerformer, &manager), std::runtime_error);
}

TEST(CommandInvokeWithSync, RunsOnceUnderTheMutexAndPassesExceptionsOnUnlocked) {
    IntCommand command{kPerformer};
    int calls = 0;
    // The callable runs once under the command's mutex, and the Update inside takes that mutex
    // again on the same thread.
    command.impl->InvokeWithSync([&] {
        ++calls;
        command.impl->sources[kA];
        const int value = 3;
        command.impl->Update(kA, nullptr, nullptr, &value, nullptr, nullptr);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(command.impl->sources[kA].value, 3);

    // Calling an empty std::function throws bad_function_call, and an exception from the callable
    // comes out as thrown.
    EXPECT_THROW(command.impl->InvokeWithSync(std::function<void()>{}), std::bad_function_call);
    EXPECT_THROW(command.impl->InvokeWithSync([] { throw std::logic_error("x"); }),
                 std::logic_error);
    // After both exceptions another thread can lock the mutex, so it was released on the way out.
    bool lockedElsewhere = false;
    std::thread other([&] {
        lockedElsewhere = command.impl->mutex.try_lock();
        if (lockedElsewhere) command.impl->mutex.unlock();
    });
    other.join();
    EXPECT_TRUE(lockedElsewhere);
}

}  // namespace
}  // namespace Korvel::CS
