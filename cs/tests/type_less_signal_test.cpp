/*
 * Tests the untyped signal base on its own: the subscriber list with its masks, call order,
 * duplicate and unknown entries, destruction notice and lock release after a throw, ownership of
 * the hook lists, and the quality-extension helpers. A subscriber gets the whole event whenever
 * its mask shares at least one bit with it. SetQualityExtension takes the event by reference and
 * ORs in 0x04 only when the stored extension actually changes; the tests start it at UPDATED
 * (0x20), so 0x24 marks a change.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "cs/TypeLessSignal.h"
#include "signal_test_support.h"

namespace Korvel::CS {
namespace {

using namespace SignalTesting;

static_assert(sizeof(SignalEvent) == 1);

// 0x1B and 0x24 share no bit, so nothing is called, while 0x01 and 0x23 share 0x01 and the
// subscriber receives all of 0x23; mask 0x00 never matches.
TEST(TypeLessSignal, SubscriberIsCalledWithTheWholeEventWhenItMeetsTheMask) {
    struct Case {
        unsigned mask;
        unsigned event;
        bool called;
    } cases[] = {
        {0x01, 0x23, true}, {0x20, 0x20, true}, {0x1B, 0x20, false}, {0x1B, 0x24, false},
        {0x1B, 0x21, true}, {0x10, 0x10, true}, {0x2F, 0x10, false}, {0x00, 0x3F, false},
        {0x04, 0x24, true}, {0x08, 0x28, true},
    };
    for (const auto& c : cases) {
        TypeLessSignal signal;
        RecordingSubscriber subscriber;
        signal.Subscribe(&subscriber, SignalEvent(c.mask));
        signal.Notify(SignalEvent(c.event));
        const std::vector<unsigned> expected =
            c.called ? std::vector<unsigned>{c.event} : std::vector<unsigned>{};
        EXPECT_EQ(subscriber.events, expected) << "mask " << c.mask << " event " << c.event;
        signal.Unsubscribe(&subscriber);
    }
}

// A second Subscribe of a known subscriber is ignored: the mask stays 0x1B, which misses every bit
// of 0x24 but shares VALUE_CHANGED with 0x21.
TEST(TypeLessSignal, RepeatedSubscribeKeepsTheFirstMask) {
    TypeLessSignal signal;
    RecordingSubscriber subscriber;
    signal.Subscribe(&subscriber, SignalEvent(0x1B));
    signal.Subscribe(&subscriber, SignalEvent::QUALITY_EXTENSION_CHANGED);
    signal.Notify(SignalEvent::QUALITY_EXTENSION_CHANGED | SignalEvent::UPDATED);
    signal.Notify(SignalEvent::VALUE_CHANGED | SignalEvent::UPDATED);
    EXPECT_EQ(subscriber.events, (std::vector<unsigned>{0x21}));
    signal.Unsubscribe(&subscriber);
}

// Subscribed in reverse, yet both[0], at the lower address, is called first, so call order follows
// addresses and not subscription order.
TEST(TypeLessSignal, SubscribersAreCalledInAscendingAddressOrder) {
    std::vector<const SignalSubscriber*> order;
    RecordingSubscriber both[2] = {RecordingSubscriber(&order), RecordingSubscriber(&order)};
    TypeLessSignal signal;
    signal.Subscribe(&both[1], kAll);
    signal.Subscribe(&both[0], kAll);
    signal.Notify(SignalEvent::UPDATED);
    EXPECT_EQ(order, (std::vector<const SignalSubscriber*>{&both[0], &both[1]}));
    signal.Unsubscribe(&both[0]);
    signal.Unsubscribe(&both[1]);
}

// Removing a subscriber never added, or one already removed, leaves the list as it was; kept hears
// only the first UPDATED.
TEST(TypeLessSignal, UnsubscribeOfAnUnknownOrRemovedSubscriberChangesNothing) {
    TypeLessSignal signal;
    RecordingSubscriber kept;
    RecordingSubscriber stranger;
    signal.Subscribe(&kept, kAll);
    signal.Unsubscribe(&stranger);
    signal.Notify(SignalEvent::UPDATED);
    signal.Unsubscribe(&kept);
    signal.Unsubscribe(&kept);
    signal.Notify(SignalEvent::UPDATED);
    EXPECT_EQ(kept.events, (std::vector<unsigned>{0x20}));
    EXPECT_TRUE(stranger.events.empty());
}

// Mask 0x1B includes DELETED (0x10) and VALUE_CHANGED alone does not, so only the first subscriber
// hears of the destruction.
TEST(TypeLessSignal, DestructionTellsOnlySubscribersWithTheDeletedBit) {
    RecordingSubscriber withDeleted;
    RecordingSubscriber withoutDeleted;
    {
        TypeLessSignal signal;
        signal.Subscribe(&withDeleted, SignalEvent(0x1B));
        signal.Subscribe(&withoutDeleted, SignalEvent::VALUE_CHANGED);
    }
    EXPECT_EQ(withDeleted.events, (std::vector<unsigned>{0x10}));
    EXPECT_TRUE(withoutDeleted.events.empty());
}

// A use count of 3 is the local pointer plus the two hooks; after destruction only the local one
// remains, so the owned hooks were freed, and a null entry in a list does not stop that.
TEST(TypeLessSignal, DestructionDeletesTheHooksItOwns) {
    auto alive = std::make_shared<int>(0);
    struct Watch : QualityHandler {
        explicit Watch(std::shared_ptr<int> p) : p(std::move(p)) {}
        void Handle(System::Quality&) override {}
        std::shared_ptr<int> p;
    };
    {
        TypeLessSignal signal;
        signal.readQualityHandlers.push_back(std::make_unique<Watch>(alive));
        signal.valueQualityHandlers.push_back(std::make_unique<Watch>(alive));
        signal.writeQualityHandlers.push_back(nullptr);
        EXPECT_EQ(alive.use_count(), 3);
    }
    EXPECT_EQ(alive.use_count(), 1);
}

// Call order follows addresses: if the thrower runs first, later misses the throwing round and
// ends with one event, otherwise it gets both.
TEST(TypeLessSignal, ThrowingSubscriberReleasesTheSubscriberLock) {
    struct Thrower : SignalSubscriber {
        void Notify(SignalEvent event) override {
            if (event != SignalEvent::DELETED) throw std::runtime_error("refused");
        }
    } thrower;
    std::vector<const SignalSubscriber*> order;
    RecordingSubscriber later(&order);
    TypeLessSignal signal;
    signal.Subscribe(&thrower, kAll);
    signal.Subscribe(&later, kAll);
    const bool throwerFirst = static_cast<SignalSubscriber*>(&thrower) < &later;
    EXPECT_THROW(signal.Notify(SignalEvent::UPDATED), std::runtime_error);
    // The lock is free again: these would spin for ever otherwise.
    signal.Unsubscribe(&thrower);
    signal.Notify(SignalEvent::UPDATED);
    EXPECT_EQ(later.events.size(), throwerFirst ? 1U : 2U);
    signal.Unsubscribe(&later);
}

TEST(TypeLessSignal, NewSignalHasNoConverterAndAZeroExtension) {
    TypeLessSignal signal;
    EXPECT_EQ(signal.qualityConverter.load(), nullptr);
    EXPECT_EQ(signal.GetQualityExtension(), Extension(0, 0));
}

// Offset 100 derives raw 0x42 + 100. Without a converter the stored (9, 9) stays; a derived
// extension differing in source or raw replaces it and adds 0x04, an equal one leaves extension
// and event alone.
TEST(TypeLessSignal, DerivedExtensionIsStoredOnlyWhenItDiffers) {
    struct Case {
        const char* name;
        bool withConverter;
        QualityExtension stored;
        std::uint8_t converterSource;
        QualityExtension expected;
        unsigned expectedEvent;
    } cases[] = {
        {"no converter", false, Extension(9, 9), 1, Extension(9, 9), 0x20},
        {"converter gives the stored extension", true, Extension(0x42 + 100, 1), 1,
         Extension(0x42 + 100, 1), 0x20},
        {"converter gives another source only", true, Extension(0x42 + 100, 1), 2,
         Extension(0x42 + 100, 2), 0x24},
        {"converter gives another raw quality", true, Extension(7, 1), 1, Extension(0x42 + 100, 1),
         0x24},
    };
    for (const auto& c : cases) {
        OffsetConverter converter(100, c.converterSource);
        TypeLessSignal signal;
        if (c.withConverter) signal.qualityConverter = &converter;
        signal.qualityExtension = c.stored;
        SignalEvent event = SignalEvent::UPDATED;
        signal.SetQualityExtension(System::Quality(0x42), event);
        EXPECT_EQ(signal.qualityExtension, c.expected) << c.name;
        EXPECT_EQ(Bits(event), c.expectedEvent) << c.name;
    }
}

// The stored extension is (1, 5) and the converter would give kCurrent + 100 from source 9. With a
// converter the given extension is kept only when its quality equals the current one and its
// source is 5; otherwise the derived one is stored. Without a converter the given extension is
// taken as is, and the event gains 0x04 only when the stored value differs afterwards.
TEST(TypeLessSignal, GivenExtensionIsKeptOnlyFromTheSameSourceForAnUnchangedQuality) {
    constexpr System::Quality kCurrent = 0x02;
    struct Case {
        const char* name;
        bool withConverter;
        Quality given;
        QualityExtension expected;
        unsigned expectedEvent;
    } cases[] = {
        {"converter, same quality and source, new raw", true, FullQuality(kCurrent, 77, 5),
         Extension(77, 5), 0x24},
        {"converter, same quality and source, same raw", true, FullQuality(kCurrent, 1, 5),
         Extension(1, 5), 0x20},
        {"converter, other source", true, FullQuality(kCurrent, 77, 6),
         Extension(kCurrent + 100, 9), 0x24},
        {"converter, quality changed by hooks", true, FullQuality(0x03, 77, 5),
         Extension(kCurrent + 100, 9), 0x24},
        {"no converter, any qualities", false, FullQuality(0x03, 77, 6), Extension(77, 6), 0x24},
        {"no converter, equal extension", false, FullQuality(0x03, 1, 5), Extension(1, 5), 0x20},
    };
    for (const auto& c : cases) {
        OffsetConverter converter(100, 9);
        TypeLessSignal signal;
        if (c.withConverter) signal.qualityConverter = &converter;
        signal.qualityExtension = Extension(1, 5);
        SignalEvent event = SignalEvent::UPDATED;
        signal.SetQualityExtension(c.given, kCurrent, event);
        EXPECT_EQ(signal.qualityExtension, c.expected) << c.name;
        EXPECT_EQ(Bits(event), c.expectedEvent) << c.name;
    }
}

// ToQualityExtension returns the stored (3, 4) without a converter and the converted (0x42 + 1, 2)
// with one, and does not write that result back.
TEST(TypeLessSignal, ToQualityExtensionWithoutConverterReturnsTheStoredOne) {
    TypeLessSignal signal;
    signal.qualityExtension = Extension(3, 4);
    EXPECT_EQ(signal.ToQualityExtension(0x42), Extension(3, 4));
    OffsetConverter converter(1, 2);
    signal.qualityConverter = &converter;
    EXPECT_EQ(signal.ToQualityExtension(0x42), Extension(0x43, 2));
    EXPECT_EQ(signal.qualityExtension, Extension(3, 4));
}

}  // namespace
}  // namespace Korvel::CS
