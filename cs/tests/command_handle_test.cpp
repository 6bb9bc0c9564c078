// Handles of one command: reads and updates as the handle's actor, subscriptions, release,
// viewers and running several operations as one step, also across threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "command_test_support.h"
#include "cs/Command.h"

namespace Korvel::CS {
namespace {

using Testing::EventLog;
using Testing::IntCommand;
using Testing::RecordingSubscriber;
using Testing::RecordingViewer;

// The actor id given to the command as its performer. The handle made with it acts as performer,
// and every other id acts as a requester.
constexpr std::int32_t kPerformer = 1;

// Subscribers first: the command's destruction tells them.
class CommandHandles : public ::testing::Test {
protected:
    EventLog log;
    RecordingSubscriber first{"first", log};
    RecordingSubscriber second{"second", log};
    IntCommand command{kPerformer};
    // Handles come from the command and live in command.handles. tx belongs to the performer,
    // while a and b are requesters 2 and 3.
    Command<int>& tx = command.Handle(kPerformer);
    Command<int>& a = command.Handle(2);
    Command<int>& b = command.Handle(3);
};

// Only the performer's handle sets or clears the request subscriber. a's subscribe and unsubscribe
// leave it alone, and tx's second subscription replaces first with second.
TEST_F(CommandHandles, RequestSubscriptionIsIgnoredOnARequestersHandle) {
    a.SubscribeToRequest(&first);
    EXPECT_EQ(command.impl->requestSubscriber, nullptr);

    tx.SubscribeToRequest(&first);
    a.UnsubscribeFromRequest();
    EXPECT_EQ(command.impl->requestSubscriber, &first);

    tx.SubscribeToRequest(&second);
    // SubscribeToResponse creates actor 2's record, which a needs in order to capture the command.
    // The capture then notifies only the current request subscriber.
    a.SubscribeToResponse(nullptr, 0);
    a.SetState(CommandState::REQUEST);
    EXPECT_EQ(log, (EventLog{"second CHANGED"}));

    tx.UnsubscribeFromRequest();
    EXPECT_EQ(command.impl->requestSubscriber, nullptr);
}

TEST_F(CommandHandles, SecondResponseSubscriptionReplacesSubscriberAndTypeButKeepsTheData) {
    // A second response subscription on the same record swaps the subscriber and the extension
    // type (4 to 5). The stored TIMEOUT state stays, and there is still one record.
    a.SubscribeToResponse(&first, 4);
    a.SetState(CommandState::TIMEOUT);
    a.SubscribeToResponse(&second, 5);
    const CommandSource<int>& record = command.impl->sources.at(2);
    EXPECT_EQ(record.responseSubscriber, &second);
    EXPECT_EQ(record.extensionType, 5);
    EXPECT_EQ(record.state, CommandState::TIMEOUT);
    EXPECT_EQ(command.impl->sources.size(), 1u);
}

TEST_F(CommandHandles, ReadsWithoutARecordOrOfAFreeCommandGiveTheDefaults) {
    // The performer needs its own record to capture a free command, and after Release nobody holds
    // it.
    tx.SubscribeToResponse(nullptr, 0);
    tx.SetState(CommandState::POSITIVE_RESPONSE);  // captures with the performer's own record
    tx.Release();
    // A performer with no holder and a requester without a record both read the defaults:
    // UNDEFINED, COMPLETE and a zero timestamp. Reading creates no record for actor 2.
    for (Command<int>* handle : {&tx, &a}) {
        EXPECT_EQ(handle->GetService(), CommandService::UNDEFINED);
        EXPECT_EQ(handle->GetState(), CommandState::COMPLETE);
        EXPECT_EQ(handle->GetTime(), System::TimeStamp{});
    }
    EXPECT_EQ(command.impl->sources.count(2), 0u);
}

TEST_F(CommandHandles, PerformerReadsTheHoldersRecordAndRequestersTheirOwn) {
    a.SubscribeToResponse(nullptr, 0);
    b.SubscribeToResponse(nullptr, 0);
    const CommandService operate = CommandService::OPERATE;
    const System::TimeStamp time = System::TimeStamp{}.SetFromMilliseconds(5000);
    // An update carrying only service and time still lets actor 2 capture. Its state stays
    // COMPLETE until tx answers.
    command.impl->Update(2, &operate, nullptr, nullptr, &time, nullptr);
    // b asks while 2 holds, so b's own record gets NEGATIVE_RESPONSE and its service stays
    // UNDEFINED.
    b.SetState(CommandState::REQUEST);
    // The performer's answer goes into holder 2's record, which both tx and a then read.
    tx.SetState(CommandState::POSITIVE_RESPONSE);

    EXPECT_EQ(tx.GetService(), CommandService::OPERATE);
    EXPECT_EQ(tx.GetState(), CommandState::POSITIVE_RESPONSE);
    EXPECT_EQ(tx.GetTime(), time);
    EXPECT_EQ(a.GetState(), CommandState::POSITIVE_RESPONSE);
    EXPECT_EQ(b.GetState(), CommandState::NEGATIVE_RESPONSE);
    EXPECT_EQ(b.GetService(), CommandService::UNDEFINED);
}

TEST_F(CommandHandles, ResponseUnsubscriptionKeepsTheRecordForTheNextSubscription) {
    // Unsubscribing an actor without a record creates none.
    a.UnsubscribeFromResponse();
    EXPECT_TRUE(command.impl->sources.empty());

    a.SubscribeToResponse(&first, 3);
    a.SetState(CommandState::REQUEST);
    // With a record, unsubscription clears the subscriber and the extension type but keeps state
    // REQUEST and the hold.
    a.UnsubscribeFromResponse();
    EXPECT_EQ(a.GetState(), CommandState::REQUEST);
    EXPECT_EQ(command.impl->sources.at(2).responseSubscriber, nullptr);
    EXPECT_EQ(command.impl->sources.at(2).extensionType, 0);

    a.SubscribeToResponse(&second, 0);
    EXPECT_EQ(command.impl->sources.size(), 1u);
    EXPECT_EQ(a.GetState(), CommandState::REQUEST);
    // a still holds the command, so the performer's COMPLETE lands in a's record and only the new
    // subscriber hears it.
    tx.SetState(CommandState::COMPLETE);
    EXPECT_EQ(log, (EventLog{"second CHANGED"}));
}

TEST_F(CommandHandles, ReleaseByANonHolderIsIgnoredAndByTheHolderNotifiesNobody) {
    a.SubscribeToResponse(&first, 0);
    b.SubscribeToResponse(&second, 0);
    a.SetState(CommandState::REQUEST);
    // Neither b nor the performer holds the command, so both releases leave 2 as holder.
    b.Release();
    tx.Release();
    EXPECT_EQ(command.impl->currentSourceId, 2);

    log.clear();
    // The holder's release frees the command (-1). It sends no notification and leaves its
    // record's state.
    a.Release();
    EXPECT_EQ(command.impl->currentSourceId, -1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(a.GetState(), CommandState::REQUEST);

    // With the command free, b now captures it.
    b.SetState(CommandState::REQUEST);
    EXPECT_EQ(command.impl->currentSourceId, 3);
    EXPECT_EQ(b.GetState(), CommandState::REQUEST);
}

TEST_F(CommandHandles, DestroyingTheHoldersHandleFreesTheCommandAndOthersDoNot) {
    Command<int>& c = command.Handle(4);
    a.SubscribeToResponse(nullptr, 0);
    a.SetState(CommandState::REQUEST);

    // Erasing from command.handles destroys that handle. c (actor 4) never held the command, so 2
    // stays the holder.
    auto other = std::find_if(command.handles.begin(), command.handles.end(),
                              [&](auto& h) { return h.get() == &c; });
    command.handles.erase(other);
    EXPECT_EQ(command.impl->currentSourceId, 2);

    auto holder = std::find_if(command.handles.begin(), command.handles.end(),
                               [&](auto& h) { return h.get() == &a; });
    // Destroying the holder's handle frees the command but keeps record 2.
    command.handles.erase(holder);
    EXPECT_EQ(command.impl->currentSourceId, -1);
    EXPECT_EQ(command.impl->sources.count(2), 1u);
}

TEST_F(CommandHandles, SetStateCapturesAndGetsTheBusyAnswerByTheUpdateRules) {
    a.SubscribeToResponse(&first, 0);
    b.SubscribeToResponse(&second, 0);
    a.SetState(CommandState::REQUEST);
    // b's request while a holds gives b the busy answer. No request subscriber or viewer is set,
    // so only b's response subscriber logs.
    b.SetState(CommandState::REQUEST);
    EXPECT_EQ(command.impl->currentSourceId, 2);
    EXPECT_EQ(b.GetState(), CommandState::NEGATIVE_RESPONSE);
    EXPECT_EQ(log, (EventLog{"second CHANGED"}));
}

TEST_F(CommandHandles, ViewersAreOneSetPerCommandWithoutDuplicatesOrderedByAddress) {
    std::vector<std::unique_ptr<RecordingViewer<int>>> viewers;
    for (int i = 0; i < 4; ++i) {
        viewers.push_back(std::make_unique<RecordingViewer<int>>(log, std::to_string(i)));
    }
    // Subscribe in an order unrelated to the addresses, one of them twice, through two handles.
    for (int i : {2, 0, 3, 1, 2}) (i % 2 ? a : b).SubscribeToView(viewers[i].get());
    a.SubscribeToView(nullptr);
    EXPECT_EQ(command.impl->viewers.size(), 4u);

    a.SubscribeToResponse(nullptr, 0);
    // a captures, and each viewer gets actor 2, state 0 (REQUEST) and value 0, in ascending
    // address order.
    a.SetState(CommandState::REQUEST);
    std::vector<RecordingViewer<int>*> byAddress;
    for (auto& v : viewers) byAddress.push_back(v.get());
    std::sort(byAddress.begin(), byAddress.end());
    EventLog expected;
    for (auto* v : byAddress) {
        // Maps each sorted address back to its index to build the expected log line.
        const auto index = std::find_if(viewers.begin(), viewers.end(),
                                        [&](auto& owned) { return owned.get() == v; }) -
                           viewers.begin();
        expected.push_back(std::to_string(index) + " 2 state=0 value=0");
    }
    EXPECT_EQ(log, expected);

    // One unsubscription through any handle removes the entry; an absent viewer is ignored.
    tx.UnsubscribeFromView(viewers[2].get());
    tx.UnsubscribeFromView(viewers[2].get());
    EXPECT_EQ(command.impl->viewers.size(), 3u);
    EXPECT_EQ(command.impl->viewers.count(viewers[2].get()), 0u);
}

TEST_F(CommandHandles, ActorIdIsTheOneTheHandleWasMadeWith) {
    EXPECT_EQ(tx.GetActorId(), kPerformer);
    EXPECT_EQ(a.GetActorId(), 2);
    // All handles share one implementation.
    EXPECT_EQ(a.impl, tx.impl);
}

TEST_F(CommandHandles, InvokeWithSyncMayCallTheSameCommand) {
    a.SubscribeToResponse(nullptr, 0);
    CommandState seen = CommandState::TIMEOUT;
    // SetState and GetState take the command's lock again on the same thread without blocking, and
    // the read sees the REQUEST just written.
    a.InvokeWithSync([&] {
        a.SetState(CommandState::REQUEST);
        seen = a.GetState();
    });
    EXPECT_EQ(seen, CommandState::REQUEST);
}

TEST_F(CommandHandles, InvokeWithSyncKeepsOtherThreadsOutUntilItReturns) {
    a.SubscribeToResponse(nullptr, 0);
    std::atomic<bool> readerStarted{false};
    std::atomic<bool> readerDone{false};
    std::promise<CommandState> readerSaw;
    std::thread reader;
    // Starts true, so the check fails if the body never ran.
    bool doneWhileHeld = true;
    a.InvokeWithSync([&] {
        a.SetState(CommandState::REQUEST);
        reader = std::thread([&] {
            readerStarted = true;
            // GetState blocks until InvokeWithSync returns, so the promise gets the last state set
            // inside, COMPLETE.
            readerSaw.set_value(a.GetState());
            readerDone = true;
        });
        while (!readerStarted) std::this_thread::yield();
        // Give the reader every chance to get past the lock if it could.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        doneWhileHeld = readerDone;
        a.SetState(CommandState::COMPLETE);
    });
    // The reader can only finish after the lock is released, so it is joined outside
    // InvokeWithSync.
    reader.join();
    EXPECT_FALSE(doneWhileHeld);
    EXPECT_EQ(readerSaw.get_future().get(), CommandState::COMPLETE);
}

TEST_F(CommandHandles, SubscriberMayAnswerThroughAnotherHandleFromItsNotification) {
    struct Performer : CommandSubscriber {
        Command<int>* handle = nullptr;
        EventLog* log = nullptr;
        void Notify(CommandEvent event) override {
            if (event != CommandEvent::CHANGED) return;
            log->push_back("performer answers");
            handle->SetState(CommandState::POSITIVE_RESPONSE);
        }
    } performer;
    performer.handle = &tx;
    performer.log = &log;
    tx.SubscribeToRequest(&performer);
    a.SubscribeToResponse(&first, 0);

    a.SetState(CommandState::REQUEST);
    // The performer's answer through tx runs nested inside a's update. Its notification of first
    // therefore comes right after "performer answers".
    EXPECT_EQ(log, (EventLog{"performer answers", "first CHANGED"}));
    EXPECT_EQ(a.GetState(), CommandState::POSITIVE_RESPONSE);
    // performer is a local destroyed before the fixture's command, whose destruction tells the
    // request subscriber. Unsubscribing first keeps that call away from it.
    tx.UnsubscribeFromRequest();
}

// Requesters on several threads race for one command while the performer answers from its
// request notification. Every update by a requester changes its own value, so each one is
// answered exactly once: by the performer when it got the command, by the busy answer otherwise.
TEST(CommandHandleThreads, ConcurrentRequestersAreSerialisedAndEachUpdateIsAnswered) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;

    struct Counter : CommandSubscriber {
        int changed = 0;  // guarded by the command's mutex
        void Notify(CommandEvent event) override {
            if (event == CommandEvent::CHANGED) ++changed;
        }
    };
    struct Performer : CommandSubscriber {
        Command<int>* handle = nullptr;
        int requests = 0;
        void Notify(CommandEvent event) override {
            if (event != CommandEvent::CHANGED) return;
            ++requests;
            handle->SetState(CommandState::POSITIVE_RESPONSE);
        }
    };

    Performer performer;
    // Declared outside the block so they outlive the command. Each thread writes only its own
    // slots, which are read after the joins.
    Counter responses[kThreads];
    int accepted[kThreads] = {};
    int rejected[kThreads] = {};
    {
        IntCommand command{kPerformer};
        Command<int>& tx = command.Handle(kPerformer);
        performer.handle = &tx;
        tx.SubscribeToRequest(&performer);
        std::vector<Command<int>*> requesters;
        for (int i = 0; i < kThreads; ++i) {
            // Requesters have ids 10 to 13, each with its own record from the response
            // subscription.
            requesters.push_back(&command.Handle(10 + i));
            requesters.back()->SubscribeToResponse(&responses[i], 0);
        }

        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                Command<int>& mine = *requesters[i];
                const CommandState request = CommandState::REQUEST;
                for (int round = 1; round <= kRounds; ++round) {
                    const int value = round;
                    // Writes state and value in one Update. When this actor captures, the
                    // performer's answer happens inside this call on this thread.
                    mine.impl->Update(mine.actorId, nullptr, &request, &value, nullptr, nullptr);
                    // A requester reads its own record. NEGATIVE_RESPONSE is the busy answer;
                    // anything else means the performer answered, and this actor must release
                    // before its next round.
                    if (mine.GetState() == CommandState::NEGATIVE_RESPONSE) {
                        ++rejected[i];
                    } else {
                        ++accepted[i];
                        mine.Release();
                    }
                }
            });
        }
        for (auto& t : threads) t.join();
        // Every accepted round ended with Release, so nobody holds the command after the joins.
        EXPECT_EQ(command.impl->currentSourceId, -1);
        tx.UnsubscribeFromRequest();
        for (auto* r : requesters) r->UnsubscribeFromResponse();
    }

    int totalAccepted = 0;
    for (int i = 0; i < kThreads; ++i) {
        // Each round is either accepted or rejected, and each brings that requester one CHANGED.
        // The performer saw one request per accepted round.
        EXPECT_EQ(accepted[i] + rejected[i], kRounds);
        EXPECT_EQ(responses[i].changed, kRounds) << "requester " << i;
        totalAccepted += accepted[i];
    }
    EXPECT_EQ(performer.requests, totalAccepted);
}

}  // namespace
}  // namespace Korvel::CS
