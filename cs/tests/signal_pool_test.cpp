/*
 * Exercises SignalPool, which keeps at most one signal per type code and id, stored single or
 * redundant, plus a table binding signal ids to owners. Signals come back as void* and are cast by
 * the code's value type, which Head does through DispatchSignalType. Walks over all signals go by
 * ascending code, then id. Walks by owner follow the order the bindings were made and report every
 * type of a bound id. The last test runs create, look-up and delete from four threads at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <functional>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

#include "cs/Signal.h"
#include "cs/SignalPool.h"
#include "signal_test_support.h"

namespace Korvel::CS {
namespace {

using namespace SignalTesting;
using System::SignalType;

using Visit = std::tuple<std::int32_t, SignalType, void*>;

// Collects every (id, type, signal) that ForEachSignal reports, in walk order.
std::vector<Visit> Walk(SignalPool& pool) {
    std::vector<Visit> visits;
    pool.ForEachSignal([&](std::int32_t id, SignalType type, void* signal) {
        visits.emplace_back(id, type, signal);
    });
    return visits;
}

// Same as Walk, for ForEachSignalByOwner and one owner.
std::vector<Visit> WalkOwner(SignalPool& pool, std::int32_t owner) {
    std::vector<Visit> visits;
    pool.ForEachSignalByOwner([&](std::int32_t id, SignalType type,
                                  void* signal) { visits.emplace_back(id, type, signal); },
                              owner);
    return visits;
}

// Every signal of the pool is a TypeLessSignal at the front of its Signal<T>.
TypeLessSignal& Head(SignalType type, void* signal) {
    // DispatchSignalType passes a compile-time code, so ValueType<code()> picks the matching
    // Signal<T>; converting that to the TypeLessSignal base then yields the right subobject.
    TypeLessSignal* head = nullptr;
    System::DispatchSignalType(
        type, [&](auto code) { head = static_cast<Signal<System::ValueType<code()>>*>(signal); });
    return *head;
}

// Every code from BOOLEAN to TIMESTAMP except INT128 makes one signal, 25 in all. Creating again
// with redundancy true returns the same signal.
TEST(SignalPool, CreatesOneSignalPerTypedCodeAndIdOnce) {
    auto pool = CreateSignalPool();
    std::vector<void*> made;
    for (std::int32_t code = System::BOOLEAN; code <= System::TIMESTAMP; ++code) {
        if (code == System::INT128) continue;
        const auto type = SignalType(code);
        void* signal = pool->CreateSignal(type, 7, false);
        ASSERT_NE(signal, nullptr) << code;
        EXPECT_EQ(pool->CreateSignal(type, 7, true), signal) << code;
        EXPECT_EQ(pool->GetSignal(type, 7), signal) << code;
        EXPECT_EQ(pool->GetSignal(type, 8), nullptr) << code;
        made.push_back(signal);
    }
    const auto visits = Walk(*pool);
    ASSERT_EQ(visits.size(), 25U);
    // Codes were made in ascending order, all with id 7, so the walk order equals the creation
    // order.
    for (std::size_t i = 0; i < visits.size(); ++i) EXPECT_EQ(std::get<2>(visits[i]), made[i]);
}

// INT128, UNKNOWN and out-of-range codes return null, and delete and Clear on them do nothing; the
// pool stays empty.
TEST(SignalPool, CodesWithoutAValueTypeMakeNothing) {
    auto pool = CreateSignalPool();
    for (std::int32_t code :
         {std::int32_t(System::INT128), std::int32_t(System::UNKNOWN), 27, -1, INT_MIN, INT_MAX}) {
        const auto type = SignalType(code);
        EXPECT_EQ(pool->CreateSignal(type, 1, false), nullptr) << code;
        EXPECT_EQ(pool->GetSignal(type, 1), nullptr) << code;
        pool->DeleteSignal(type, 1);
        pool->Clear(type);
    }
    EXPECT_TRUE(Walk(*pool).empty());
}

// Creating id 1 again with redundant=true returns the existing single signal: its data stays
// variant alternative 0 and keeps 3.5. A redundant signal uses alternative 1, starting with active
// index 0.
TEST(SignalPool, RedundancyIsChosenAtCreationOnly) {
    auto pool = CreateSignalPool();
    auto* single = static_cast<Signal<double>*>(pool->CreateSignal(System::FLOAT64, 1, false));
    auto* pair = static_cast<Signal<double>*>(pool->CreateSignal(System::FLOAT64, 2, true));
    single->SetValue(3.5);
    EXPECT_EQ(pool->CreateSignal(System::FLOAT64, 1, true), single);
    EXPECT_EQ(single->data.index(), 0U);
    EXPECT_EQ(single->GetValue(false), 3.5);
    EXPECT_EQ(single->GetSystemQuality(), 0x42);
    EXPECT_EQ(pair->data.index(), 1U);
    EXPECT_EQ(std::get<1>(pair->data).activeIndex, 0);
}

// Both codes store int but in separate maps, so id 5 exists twice; the look-up by id reports
// ENUMERATED, the earlier of the two in declaration order.
TEST(SignalPool, EnumeratedAndCodedEnumAreSeparateIntSignals) {
    auto pool = CreateSignalPool();
    void* enumerated = pool->CreateSignal(System::ENUMERATED, 5, false);
    void* coded = pool->CreateSignal(System::CODED_ENUM, 5, false);
    EXPECT_NE(enumerated, coded);
    static_cast<Signal<int>*>(enumerated)->SetValue(3);
    EXPECT_EQ(static_cast<Signal<int>*>(coded)->GetValue(false), 0);
    SignalType type = System::BOOLEAN;
    EXPECT_EQ(pool->GetSignal(5, type), enumerated);
    EXPECT_EQ(type, System::ENUMERATED);
}

// Rows add types for id 5 from late to early in declaration order, so each addition becomes the
// earliest present and is found. Adding INT8 again leaves FLOAT32, which precedes it.
TEST(SignalPool, LookupByIdSearchesTypesInDeclarationOrder) {
    // Each row adds one more type for id 5; the look-up must report the expected one.
    struct Case {
        SignalType added;
        SignalType found;
    } cases[] = {
        {System::TIMESTAMP, System::TIMESTAMP},
        {System::CODED_ENUM, System::CODED_ENUM},
        {System::ENUMERATED, System::ENUMERATED},
        {System::BITFIELD_2, System::BITFIELD_2},
        {System::INT64U, System::INT64U},
        {System::INT32, System::INT32},
        {System::INT16U, System::INT16U},
        {System::INT8U, System::INT8U},
        {System::INT8, System::INT8},
        {System::FLOAT64, System::FLOAT64},
        {System::FLOAT32, System::FLOAT32},
        {System::INT8, System::FLOAT32},
        {System::BOOLEAN, System::BOOLEAN},
    };
    auto pool = CreateSignalPool();
    for (const auto& c : cases) {
        pool->CreateSignal(c.added, 5, false);
        SignalType type = System::UNKNOWN;
        void* signal = pool->GetSignal(5, type);
        EXPECT_EQ(type, c.found) << "after adding " << c.added;
        // The pointer returned by id must be the one stored under the reported type.
        EXPECT_EQ(signal, pool->GetSignal(c.found, 5));
    }
}

// On a miss the type argument is overwritten with UNKNOWN, also when other ids exist.
TEST(SignalPool, LookupByIdOfAnAbsentIdGivesNullAndUnknown) {
    auto pool = CreateSignalPool();
    SignalType type = System::INT32;
    EXPECT_EQ(pool->GetSignal(3, type), nullptr);
    EXPECT_EQ(type, System::UNKNOWN);
    pool->CreateSignal(System::INT32, 4, false);
    type = System::INT32;
    EXPECT_EQ(pool->GetSignal(3, type), nullptr);
    EXPECT_EQ(type, System::UNKNOWN);
}

// Order follows code, not creation; within BOOLEAN, id -1 precedes 2, so ids compare as signed.
TEST(SignalPool, WalkGoesByAscendingCodeThenId) {
    auto pool = CreateSignalPool();
    void* f1 = pool->CreateSignal(System::FLOAT32, 1, false);
    void* b2 = pool->CreateSignal(System::BOOLEAN, 2, false);
    void* i3 = pool->CreateSignal(System::INT8, 3, false);
    void* bm1 = pool->CreateSignal(System::BOOLEAN, -1, false);
    void* e0 = pool->CreateSignal(System::ENUMERATED, 0, false);
    void* t9 = pool->CreateSignal(System::TIMESTAMP, 9, false);
    const std::vector<Visit> expected = {
        {-1, System::BOOLEAN, bm1}, {2, System::BOOLEAN, b2},    {3, System::INT8, i3},
        {1, System::FLOAT32, f1},   {0, System::ENUMERATED, e0}, {9, System::TIMESTAMP, t9},
    };
    EXPECT_EQ(Walk(*pool), expected);
}

// An empty callback is invoked only when there is something to visit. A binding to a missing
// signal does not count, but once signal 1 exists both walks throw bad_function_call.
TEST(SignalPool, WalkWithAnEmptyCallbackThrowsOnlyWhenThereIsASignal) {
    auto pool = CreateSignalPool();
    EXPECT_NO_THROW(pool->ForEachSignal(nullptr));
    pool->BindSignalToOwner(1, 1);
    EXPECT_NO_THROW(pool->ForEachSignalByOwner(nullptr, 1));
    pool->CreateSignal(System::INT32, 1, false);
    EXPECT_THROW(pool->ForEachSignal(nullptr), std::bad_function_call);
    EXPECT_THROW(pool->ForEachSignalByOwner(nullptr, 1), std::bad_function_call);
}

// Deleting the INT32 signal leaves the FLOAT32 one of id 5, yet drops every owner's binding of id
// 5. Only the DELETED subscriber gets an event. Owner 2 keeps its binding of 6, which is visited
// once signal 6 exists.
TEST(SignalPool, DeleteTellsSubscribersAndDropsBindingsOfTheIdForEveryType) {
    auto pool = CreateSignalPool();
    void* intSignal = pool->CreateSignal(System::INT32, 5, false);
    void* floatSignal = pool->CreateSignal(System::FLOAT32, 5, false);
    RecordingSubscriber deleted;
    RecordingSubscriber values;
    Head(System::INT32, intSignal).Subscribe(&deleted, SignalEvent::DELETED);
    Head(System::INT32, intSignal).Subscribe(&values, SignalEvent::VALUE_CHANGED);
    pool->BindSignalToOwner(5, 1);
    pool->BindSignalToOwner(5, 2);
    pool->BindSignalToOwner(6, 2);

    pool->DeleteSignal(System::INT32, 5);
    EXPECT_EQ(deleted.events, (std::vector<unsigned>{0x10}));
    EXPECT_TRUE(values.events.empty());
    EXPECT_EQ(pool->GetSignal(System::INT32, 5), nullptr);
    EXPECT_EQ(pool->GetSignal(System::FLOAT32, 5), floatSignal);
    EXPECT_EQ(pool->GetOwnerForSignal(5), -1);
    EXPECT_TRUE(WalkOwner(*pool, 1).empty());
    EXPECT_TRUE(WalkOwner(*pool, 2).empty());  // owner 2 keeps signal 6, which does not exist
    pool->CreateSignal(System::INT16, 6, false);
    EXPECT_EQ(WalkOwner(*pool, 2).size(), 1U);
}

// Deleting an id that has no signal still removes its bindings; repeating the delete changes
// nothing, and other ids keep theirs.
TEST(SignalPool, DeleteOfANeverCreatedIdOnlyDropsItsBindings) {
    auto pool = CreateSignalPool();
    void* other = pool->CreateSignal(System::BOOLEAN, 4, false);
    pool->BindSignalToOwner(9, 1);
    pool->BindSignalToOwner(4, 1);
    pool->DeleteSignal(System::INT32, 9);
    pool->DeleteSignal(System::INT32, 9);
    EXPECT_EQ(pool->GetOwnerForSignal(9), -1);
    EXPECT_EQ(pool->GetOwnerForSignal(4), 1);
    EXPECT_EQ(WalkOwner(*pool, 1), (std::vector<Visit>{{4, System::BOOLEAN, other}}));
}

// The owner record of an id keeps the first owner bound; later owners only add bindings. When that
// first owner unbinds, the record is dropped rather than passed on, though owner 2's binding still
// walks.
TEST(SignalPool, FirstRecordedOwnerStaysUntilThatOwnerUnbinds) {
    auto pool = CreateSignalPool();
    void* s7 = pool->CreateSignal(System::INT32, 7, false);
    void* s8 = pool->CreateSignal(System::INT32, 8, false);
    pool->BindSignalToOwner(7, 1);
    pool->BindSignalToOwner(8, 2);
    pool->BindSignalToOwner(7, 2);
    EXPECT_EQ(pool->GetOwnerForSignal(7), 1);
    EXPECT_EQ(pool->GetOwnerForSignal(8), 2);
    EXPECT_EQ(pool->GetOwnerForSignal(9), -1);
    EXPECT_EQ(WalkOwner(*pool, 2),
              (std::vector<Visit>{{8, System::INT32, s8}, {7, System::INT32, s7}}));

    // Unbinding from another owner leaves owner 1's binding and record.
    pool->UnbindSignalFromOwner(7, 2);
    EXPECT_EQ(pool->GetOwnerForSignal(7), 1);
    EXPECT_EQ(WalkOwner(*pool, 1), (std::vector<Visit>{{7, System::INT32, s7}}));
    EXPECT_EQ(WalkOwner(*pool, 2), (std::vector<Visit>{{8, System::INT32, s8}}));

    pool->BindSignalToOwner(7, 2);
    pool->UnbindSignalFromOwner(7, 1);
    EXPECT_EQ(pool->GetOwnerForSignal(7), -1);  // no record moves to owner 2
    EXPECT_TRUE(WalkOwner(*pool, 1).empty());
    EXPECT_EQ(WalkOwner(*pool, 2),
              (std::vector<Visit>{{8, System::INT32, s8}, {7, System::INT32, s7}}));
}

// Each binding reports every type existing for its id, in code order, and a repeated binding is
// visited again; a binding to a missing id yields nothing.
TEST(SignalPool, OwnerWalkReportsEveryTypeOfAnIdAndRepeatsRepeatedBindings) {
    auto pool = CreateSignalPool();
    void* f3 = pool->CreateSignal(System::FLOAT32, 3, false);
    void* b3 = pool->CreateSignal(System::BOOLEAN, 3, false);
    void* c3 = pool->CreateSignal(System::CODED_ENUM, 3, false);
    void* i1 = pool->CreateSignal(System::INT8, 1, false);
    pool->BindSignalToOwner(3, 4);
    pool->BindSignalToOwner(2, 4);  // no such signal
    pool->BindSignalToOwner(1, 4);
    pool->BindSignalToOwner(3, 4);
    const std::vector<Visit> byCode = {
        {3, System::BOOLEAN, b3}, {3, System::FLOAT32, f3}, {3, System::CODED_ENUM, c3}};
    std::vector<Visit> expected = byCode;
    expected.emplace_back(1, System::INT8, i1);
    expected.insert(expected.end(), byCode.begin(), byCode.end());
    EXPECT_EQ(WalkOwner(*pool, 4), expected);

    // One unbind removes both bindings of id 3 to owner 4.
    pool->UnbindSignalFromOwner(3, 4);  // both bindings go
    EXPECT_EQ(WalkOwner(*pool, 4), (std::vector<Visit>{{1, System::INT8, i1}}));
}

// Clear(type) destroys that type's signals, notifying DELETED subscribers, but keeps bindings and
// owner records. A full Clear empties every map, and a new signal under the bound id is visited by
// its owner again.
TEST(SignalPool, ClearDestroysSignalsButKeepsBindings) {
    auto pool = CreateSignalPool();
    void* old = pool->CreateSignal(System::INT32, 7, false);
    void* keep = pool->CreateSignal(System::FLOAT32, 7, false);
    RecordingSubscriber deleted;
    Head(System::INT32, old).Subscribe(&deleted, SignalEvent::DELETED);
    pool->BindSignalToOwner(7, 1);

    pool->Clear(System::INT32);
    EXPECT_EQ(deleted.events, (std::vector<unsigned>{0x10}));
    EXPECT_EQ(pool->GetOwnerForSignal(7), 1);
    EXPECT_EQ(WalkOwner(*pool, 1), (std::vector<Visit>{{7, System::FLOAT32, keep}}));

    pool->Clear();
    EXPECT_TRUE(Walk(*pool).empty());
    EXPECT_TRUE(WalkOwner(*pool, 1).empty());
    void* again = pool->CreateSignal(System::INT32, 7, false);
    EXPECT_EQ(WalkOwner(*pool, 1), (std::vector<Visit>{{7, System::INT32, again}}));
}

// Records the type of each signal whose deletion it is told of.
struct DeletionOrder : SignalSubscriber {
    // Appends the type stored at subscription; the event itself is ignored.
    void Notify(SignalEvent) override { types->push_back(type); }
    std::vector<SignalType>* types;
    SignalType type;
};

std::vector<DeletionOrder> SubscribeToOneSignalPerType(SignalPool& pool,
                                                       std::vector<SignalType>& order) {
    std::vector<DeletionOrder> subscribers;
    // Reserving all 25 slots keeps push_back from reallocating, so the addresses passed to
    // Subscribe stay valid. The returned vector is moved or elided, so its buffer and those
    // addresses survive.
    subscribers.reserve(25);
    for (std::int32_t code = System::BOOLEAN; code <= System::TIMESTAMP; ++code) {
        const auto type = SignalType(code);
        void* signal = pool.CreateSignal(type, 1, false);
        // INT128 lies inside the range but makes no signal, so it is skipped, leaving 25
        // subscribers.
        if (!signal) continue;
        subscribers.push_back(DeletionOrder{});
        subscribers.back().types = &order;
        subscribers.back().type = type;
        Head(type, signal).Subscribe(&subscribers.back(), SignalEvent::DELETED);
    }
    return subscribers;
}

// Expected order of DELETED notifications for a full Clear; destruction expects the reverse.
const std::vector<SignalType> kDeclarationOrder = {
    System::BOOLEAN,
    System::FLOAT32,
    System::FLOAT64,
    System::INT8,
    System::INT8U,
    System::INT16,
    System::INT16U,
    System::INT32,
    System::INT32U,
    System::INT64,
    System::INT64U,
    System::BITFIELD_2,
    System::BITFIELD_13,
    System::BITFIELD_32,
    System::ENUMERATED,
    System::CODED_ENUM,
    System::OCTET_STRING_6,
    System::OCTET_STRING_8,
    System::OCTET_STRING_64,
    System::VISIBLE_STRING_32,
    System::VISIBLE_STRING_64,
    System::VISIBLE_STRING_65,
    System::VISIBLE_STRING_255,
    System::UNICODE_STRING_255,
    System::TIMESTAMP,
};

TEST(SignalPool, ClearAllEmptiesTheMapsInDeclarationOrder) {
    std::vector<SignalType> order;
    auto pool = CreateSignalPool();
    auto subscribers = SubscribeToOneSignalPerType(*pool, order);
    pool->Clear();
    EXPECT_EQ(order, kDeclarationOrder);
}

TEST(SignalPool, DestructionReleasesTheMapsInReverseDeclarationOrder) {
    std::vector<SignalType> order;
    auto pool = CreateSignalPool();
    auto subscribers = SubscribeToOneSignalPerType(*pool, order);
    // Destroying the pool notifies in the exact reverse of the order Clear() uses.
    pool.reset();
    EXPECT_EQ(order, std::vector<SignalType>(kDeclarationOrder.rbegin(), kDeclarationOrder.rend()));
}

// Four threads, one type each, create, look up and delete every third id concurrently. Afterwards
// each type must be missing exactly the ids divisible by 3.
TEST(SignalPool, LockedOperationsMayRunFromSeveralThreads) {
    auto pool = CreateSignalPool();
    constexpr int kIds = 300;
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    const SignalType types[] = {System::INT32, System::FLOAT64, System::ENUMERATED,
                                System::VISIBLE_STRING_255};
    for (SignalType type : types) {
        threads.emplace_back([&, type] {
            for (int id = 0; id < kIds; ++id) {
                void* made = pool->CreateSignal(type, id, false);
                if (pool->GetSignal(type, id) != made) ++mismatches;
                SignalType found = System::UNKNOWN;
                // The look-up by id may report another thread's type for the same id, so only
                // non-null is checked.
                if (pool->GetSignal(id, found) == nullptr) ++mismatches;
                if (id % 3 == 0) pool->DeleteSignal(type, id);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    for (SignalType type : types) {
        for (int id = 0; id < kIds; ++id) {
            EXPECT_EQ(pool->GetSignal(type, id) == nullptr, id % 3 == 0);
        }
    }
}

}  // namespace
}  // namespace Korvel::CS
