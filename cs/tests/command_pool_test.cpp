// Command pool: which type codes make commands, binding receive handles, deletion order,
// walks by owner and the performer look-up.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "command_test_support.h"
#include "cs/CommandPool.h"
#include "system/SignalType.h"

namespace Korvel::CS {
namespace {

using System::SignalType;
using Testing::EventLog;
using Testing::RecordingSubscriber;

// Actor id used when making Tx handles; Rx handles bound for the other side use kRequester, so
// walks by owner can tell the two actors apart.
constexpr std::int32_t kPerformer = 1;
constexpr std::int32_t kRequester = 0;

// Collects the handles that ForEachCommandByOwner passes to the callback for actorId, in the order
// the pool visits them, so tests can compare whole sequences.
std::vector<CommandInterface*> Visit(CommandPool& pool, std::int32_t actorId) {
    std::vector<CommandInterface*> visited;
    pool.ForEachCommandByOwner([&](CommandInterface* c) { visited.push_back(c); }, actorId);
    return visited;
}

CommandImplBase* ImplOf(CommandInterface* handle) {
    // The cast to Command<int> matches only handles made with System::INT32. The deletion test
    // uses it to read the shared implementation while the Tx handle is still alive.
    return static_cast<Command<int>*>(handle)->impl;  // callers pass INT32 handles
}

// Walks codes -2 through 30 with a fresh pool each time, so a supported code's command never shows
// up in the check of an unsupported one. The set lists the thirteen codes for which the Tx
// factory, the implementation factory, Rx binding and CreateCommand all return non-null.
TEST(CommandPool, ThirteenTypeCodesMakeCommandsAndAllOthersNothing) {
    const std::set<int> supported = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 20, 22};
    for (int code = -2; code <= 30; ++code) {
        SCOPED_TRACE("type code " + std::to_string(code));
        const auto type = static_cast<SignalType>(code);
        auto pool = CreateCommandPool();
        CommandInterface* tx = pool->CreateTxCommand(type, 0, kPerformer, nullptr);
        // The implementation factory is checked on its own, outside any pool, and the test owns
        // its result. The handle `extra` lives in an inner scope, so it is destroyed before this
        // implementation.
        std::unique_ptr<CommandImplBase> impl(CreateCommandImpl(type, 0, kPerformer, nullptr));
        if (supported.count(code)) {
            ASSERT_NE(tx, nullptr);
            EXPECT_EQ(tx->GetActorId(), kPerformer);
            EXPECT_NE(impl, nullptr);
            EXPECT_NE(pool->CreateRxCommand(type, tx, kRequester), nullptr);
            std::unique_ptr<CommandInterface> extra(CreateCommand(type, impl.get(), 5));
            EXPECT_NE(extra, nullptr);
        } else {
            EXPECT_EQ(tx, nullptr);
            EXPECT_EQ(impl, nullptr);
            // An unsupported code must leave no trace: no Tx handle is visited for the performer.
            EXPECT_TRUE(Visit(*pool, kPerformer).empty());
        }
    }
}

// A new command records the extension type, starts with no current source (-1) and an empty source
// list, and the pool's destruction sends DELETED to its request subscriber.
TEST(CommandPool, TxHandleIsThePerformersHandleOfANewFreeCommand) {
    EventLog log;
    RecordingSubscriber request("request", log);
    auto pool = CreateCommandPool();
    auto* tx = static_cast<Command<double>*>(
        pool->CreateTxCommand(System::FLOAT64, 7, kPerformer, nullptr));
    EXPECT_EQ(tx->actorId, kPerformer);
    EXPECT_EQ(tx->impl->performerId, kPerformer);
    EXPECT_EQ(tx->impl->extensionType, 7);
    EXPECT_EQ(tx->impl->currentSourceId, -1);
    EXPECT_TRUE(tx->impl->sources.empty());
    tx->SubscribeToRequest(&request);
    EXPECT_EQ(tx->impl->requestSubscriber, &request);
    // Only destroying the pool, with the command still alive, produces the single DELETED line;
    // DeleteTxCommand is never called here.
    pool.reset();
    EXPECT_EQ(log, (EventLog{"request DELETED"}));
}

TEST(CommandPool, RxCommandNeedsALiveTxHandleOfThisPoolAndItsTypeCode) {
    auto pool = CreateCommandPool();
    auto other = CreateCommandPool();
    CommandInterface* tx = pool->CreateTxCommand(System::INT16, 0, kPerformer, nullptr);
    CommandInterface* rx = pool->CreateRxCommand(System::INT16, tx, kRequester);
    CommandInterface* foreign = other->CreateTxCommand(System::INT16, 0, kPerformer, nullptr);
    CommandInterface* deleted = pool->CreateTxCommand(System::INT16, 0, kPerformer, nullptr);
    pool->DeleteTxCommand(deleted);

    ASSERT_NE(rx, nullptr);
    // Binding shares the Tx handle's implementation pointer, so both handles act on one command.
    EXPECT_EQ(static_cast<Command<short>*>(rx)->impl, static_cast<Command<short>*>(tx)->impl);
    struct Case {
        const char* name;
        SignalType type;
        CommandInterface* tx;
    } cases[] = {
        {"null Tx handle", System::INT16, nullptr},
        {"Rx handle in place of the Tx handle", System::INT16, rx},
        {"Tx handle of another pool", System::INT16, foreign},
        {"Tx handle of a deleted command", System::INT16, deleted},
        {"unsupported type code", System::ENUMERATED, tx},
        // Same width, other type: a handle would reinterpret the shared records.
        {"another supported type code", System::INT16U, tx},
        {"a wider type code", System::VISIBLE_STRING_255, tx},
    };
    // Each refused binding must return null and add nothing; the walk below confirms the requester
    // still has only the one valid Rx handle.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pool->CreateRxCommand(c.type, c.tx, kRequester), nullptr);
    }
    EXPECT_EQ(Visit(*pool, kRequester), std::vector<CommandInterface*>{rx});
}

// CreateCommand compares the implementation's type with the requested code and refuses null. A
// matching call returns a handle the caller owns, carrying the given actor id (here 4) and
// pointing at that implementation.
TEST(CommandPool, CommandFactoryRefusesAnImplementationOfAnotherType) {
    std::unique_ptr<CommandImplBase> impl(
        CreateCommandImpl(System::BOOLEAN, 0, kPerformer, nullptr));
    EXPECT_EQ(CreateCommand(System::INT8U, impl.get(), kRequester), nullptr);
    EXPECT_EQ(CreateCommand(System::BOOLEAN, nullptr, kRequester), nullptr);
    std::unique_ptr<CommandInterface> handle(CreateCommand(System::BOOLEAN, impl.get(), 4));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->GetActorId(), 4);
    EXPECT_EQ(static_cast<Command<bool>*>(handle.get())->impl, impl.get());
}

TEST(CommandPool, RxHandlesOfOneTxCommandShareItsImplementation) {
    EventLog log;
    RecordingSubscriber second("second", log);
    auto pool = CreateCommandPool();
    CommandInterface* tx = pool->CreateTxCommand(System::BITFIELD_2, 0, kPerformer, nullptr);
    CommandInterface* first = pool->CreateRxCommand(System::BITFIELD_2, tx, 2);
    CommandInterface* other = pool->CreateRxCommand(System::BITFIELD_2, tx, 3);
    // first subscribes with a null subscriber, so only `second` can write to the log.
    first->SubscribeToResponse(nullptr, 0);
    other->SubscribeToResponse(&second, 0);

    // With first's request already pending on the shared implementation, other's REQUEST ends as
    // NEGATIVE_RESPONSE for other while first still reads REQUEST; only other's subscriber hears
    // CHANGED.
    first->SetState(CommandState::REQUEST);
    other->SetState(CommandState::REQUEST);
    EXPECT_EQ(other->GetState(), CommandState::NEGATIVE_RESPONSE);
    EXPECT_EQ(first->GetState(), CommandState::REQUEST);
    EXPECT_EQ(log, (EventLog{"second CHANGED"}));
    other->UnsubscribeFromResponse();
}

// Records what a DELETED notification finds: the handles are gone by then, so the holder's
// handle has already freed the command.
struct DeletionWitness : CommandSubscriber {
    // Holds a reference to the test's impl pointer, which is filled in after the Tx command is
    // made, so Notify reads currentSourceId of the command being deleted at the moment each
    // notification arrives.
    DeletionWitness(std::string name, EventLog& log, CommandImplBase*& impl)
        : name(std::move(name)), log(log), impl(impl) {}
    void Notify(CommandEvent event) override {
        log.push_back(name + " " + Testing::EventName(event) +
                      " holder=" + std::to_string(impl->currentSourceId));
    }
    std::string name;
    EventLog& log;
    CommandImplBase*& impl;
};

// keep/keepRx form an unrelated command that must survive. tx alone has a
// RecordingExtensionManager, so its destruction logs "destroy 0", the value its block was created
// with.
TEST(CommandPool, DeleteTxCommandFreesThroughTheHandlesThenTellsResponsesByIdThenRequest) {
    EventLog log;
    Testing::RecordingExtensionManager manager(log);
    CommandImplBase* impl = nullptr;
    DeletionWitness request("request", log, impl), four("response 4", log, impl),
        two("response 2", log, impl);
    auto pool = CreateCommandPool();
    CommandInterface* keep = pool->CreateTxCommand(System::INT32, 0, kPerformer, nullptr);
    CommandInterface* keepRx = pool->CreateRxCommand(System::INT32, keep, 2);
    CommandInterface* tx = pool->CreateTxCommand(System::INT32, 0, kPerformer, &manager);
    impl = ImplOf(tx);
    CommandInterface* holder = pool->CreateRxCommand(System::INT32, tx, 4);
    CommandInterface* other = pool->CreateRxCommand(System::INT32, tx, 2);
    tx->SubscribeToRequest(&request);
    holder->SubscribeToResponse(&four, 0);
    other->SubscribeToResponse(&two, 0);
    // holder's REQUEST makes actor 4 the current source; the log is then cleared so only deletion
    // events are compared.
    holder->SetState(CommandState::REQUEST);
    log.clear();

    pool->DeleteTxCommand(tx);
    // Response subscribers are told by ascending actor id (2 before 4), then the request
    // subscriber, then the extension block is destroyed; every line already sees holder=-1.
    EXPECT_EQ(log, (EventLog{"response 2 DELETED holder=-1", "response 4 DELETED holder=-1",
                             "request DELETED holder=-1", "destroy 0"}));

    // Deleting again, or deleting an Rx handle, does nothing; the other command lives on.
    log.clear();
    pool->DeleteTxCommand(tx);
    pool->DeleteTxCommand(keepRx);
    pool->DeleteTxCommand(nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(pool->GetCommandPerformer(keepRx), kPerformer);
    // A deleted Tx handle can no longer bind Rx handles, and the performer's walk shows only keep.
    EXPECT_EQ(pool->CreateRxCommand(System::INT32, tx, 0), nullptr);
    EXPECT_EQ(Visit(*pool, kPerformer), std::vector<CommandInterface*>{keep});
}

// GetCommandPerformer returns the performer id only for an Rx handle of this pool; its Tx handle,
// null and another pool's Rx handle all give -1.
TEST(CommandPool, CommandPerformerIsKnownOnlyForRxHandles) {
    auto pool = CreateCommandPool();
    auto other = CreateCommandPool();
    CommandInterface* tx = pool->CreateTxCommand(System::INT8, 0, 9, nullptr);
    CommandInterface* rx = pool->CreateRxCommand(System::INT8, tx, kRequester);
    CommandInterface* foreignTx = other->CreateTxCommand(System::INT8, 0, 9, nullptr);
    CommandInterface* foreignRx = other->CreateRxCommand(System::INT8, foreignTx, kRequester);
    EXPECT_EQ(pool->GetCommandPerformer(rx), 9);
    EXPECT_EQ(pool->GetCommandPerformer(tx), -1);
    EXPECT_EQ(pool->GetCommandPerformer(nullptr), -1);
    EXPECT_EQ(pool->GetCommandPerformer(foreignRx), -1);
}

// For a requester, Rx handles are visited grouped by the address of their Tx handle. For the
// performer, its own Rx handle comes first, then the Tx handles by address. The std::map rebuilds
// that address order.
TEST(CommandPool, WalkByOwnerVisitsRxHandlesByTxAddressThenTxHandlesByAddress) {
    auto pool = CreateCommandPool();
    std::map<CommandInterface*, std::vector<CommandInterface*>> rxOf;  // ordered by Tx address
    CommandInterface* boolTx = nullptr;
    for (SignalType type : {System::INT32, System::FLOAT32, System::BOOLEAN, System::INT64U}) {
        CommandInterface* tx = pool->CreateTxCommand(type, 0, kPerformer, nullptr);
        if (type == System::BOOLEAN) boolTx = tx;
        for (int i = 0; i < 2; ++i) rxOf[tx].push_back(pool->CreateRxCommand(type, tx, kRequester));
    }
    // A handle for the performer's own id bound as an Rx handle: visited with the Rx handles.
    CommandInterface* performerRx = pool->CreateRxCommand(System::BOOLEAN, boolTx, kPerformer);
    ASSERT_NE(performerRx, nullptr);

    std::vector<CommandInterface*> expectedRx, expectedTx;
    // Iterating the map yields Tx handles in ascending address order, which builds both expected
    // lists at once.
    for (auto& [tx, rxs] : rxOf) {
        expectedTx.push_back(tx);
        expectedRx.insert(expectedRx.end(), rxs.begin(), rxs.end());
    }
    EXPECT_EQ(Visit(*pool, kRequester), expectedRx);
    std::vector<CommandInterface*> performerVisits = {performerRx};
    performerVisits.insert(performerVisits.end(), expectedTx.begin(), expectedTx.end());
    // The performer's Rx handle precedes every Tx handle, so Rx handles are walked before Tx
    // handles.
    EXPECT_EQ(Visit(*pool, kPerformer), performerVisits);
    EXPECT_TRUE(Visit(*pool, 42).empty());
}

// The empty std::function is invoked only when a handle matches: actor 42 gets no call and no
// throw, while kPerformer throws bad_function_call. The failed walk leaves the pool unchanged, and
// one handle is still visited afterwards.
TEST(CommandPool, WalkWithAnEmptyFunctionFailsOnlyWhenSomethingMatches) {
    auto pool = CreateCommandPool();
    pool->CreateTxCommand(System::INT32, 0, kPerformer, nullptr);
    EXPECT_NO_THROW(pool->ForEachCommandByOwner({}, 42));
    EXPECT_THROW(pool->ForEachCommandByOwner({}, kPerformer), std::bad_function_call);
    EXPECT_EQ(Visit(*pool, kPerformer).size(), 1u);
}

// secondRx unsubscribed `left` before the pool is destroyed, so destruction tells only `stays`,
// then the request subscriber of first.
TEST(CommandPool, DestructionTellsStillSubscribedPartiesOnly) {
    EventLog log;
    RecordingSubscriber stays("stays", log), left("left", log), request("request", log);
    auto pool = CreateCommandPool();
    CommandInterface* first = pool->CreateTxCommand(System::INT32, 0, kPerformer, nullptr);
    CommandInterface* second = pool->CreateTxCommand(System::INT32, 0, kPerformer, nullptr);
    CommandInterface* firstRx = pool->CreateRxCommand(System::INT32, first, kRequester);
    CommandInterface* secondRx = pool->CreateRxCommand(System::INT32, second, kRequester);
    firstRx->SubscribeToResponse(&stays, 0);
    secondRx->SubscribeToResponse(&left, 0);
    first->SubscribeToRequest(&request);
    secondRx->UnsubscribeFromResponse();

    pool.reset();
    EXPECT_EQ(log, (EventLog{"stays DELETED", "request DELETED"}));
}

}  // namespace
}  // namespace Korvel::CS
