/*
 * Tests the typed signal by building a Signal<T> with SINGLE or DUAL redundancy and attaching the
 * support header's subscribers, converters and hooks. Each test drives the signal through
 * SetValue, SetQuality, SetQualityConverter and the getters, then checks the stored value,
 * quality, extension and time and the event bits subscribers received. In these events 0x20 is
 * UPDATED, 0x01 VALUE_CHANGED, 0x04 QUALITY_EXTENSION_CHANGED and 0x10 DELETED, while 0x02 comes
 * with a changed stored quality and 0x08 with a new time stamp. A fresh signal holds quality 0x42,
 * so with OffsetConverter(1000, 3) attached the extension is raw 1000 + 0x42 from source 3.
 * Subscribers are unsubscribed, or the signal destroyed, before they go out of scope.
 */
#include "cs/Signal.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>
#include <thread>
#include <vector>

#include "signal_test_support.h"
#include "system/BitField.h"

namespace Korvel::CS {
namespace {

using namespace SignalTesting;
using System::Quality;

// Pins the pair's layout: the active index is the first member and the items start at byte 8, and
// SignalRedundancyType stays one byte; reordering members fails here at compile time.
static_assert(offsetof(RedundantSignal<int>, activeIndex) == 0);
static_assert(offsetof(RedundantSignal<int>, items) == 8);
static_assert(sizeof(SignalRedundancyType) == 1);

// Checks a fresh signal of type T for both redundancies: the variant holds the single sample at
// index 0 and the pair at index 1, the value equals T{} even with read hooks requested, and
// quality, extension and time are 0x42, zero and zero.
template <typename T>
void ExpectNewSignalIsZeroWithQuality0x42() {
    for (auto redundancy : {SignalRedundancyType::SINGLE, SignalRedundancyType::DUAL}) {
        Signal<T> signal(redundancy);
        EXPECT_EQ(signal.data.index(), redundancy == SignalRedundancyType::SINGLE ? 0U : 1U);
        EXPECT_TRUE(signal.GetValue(true) == T{});
        EXPECT_EQ(signal.GetSystemQuality(), 0x42);
        EXPECT_EQ(signal.GetQuality(), FullQuality(0x42, 0, 0));
        EXPECT_EQ(signal.GetTime().Word(), 0U);
        EXPECT_EQ(signal.GetQualityExtension(), Extension(0, 0));
    }
}

// Covers scalars, a bit field, a 255-element wide-character array and a time stamp, so the zero
// start holds for aggregate and class payloads too.
TEST(Signal, NewSingleOrPairReadsZeroValueQuality0x42AndTimeZero) {
    ExpectNewSignalIsZeroWithQuality0x42<bool>();
    ExpectNewSignalIsZeroWithQuality0x42<long>();
    ExpectNewSignalIsZeroWithQuality0x42<double>();
    ExpectNewSignalIsZeroWithQuality0x42<System::BitField<13>>();
    ExpectNewSignalIsZeroWithQuality0x42<std::array<wchar_t, 255>>();
    ExpectNewSignalIsZeroWithQuality0x42<System::TimeStamp>();
}

// Item 0 starts as the active one, and both items, not only the active one, start with quality
// 0x42.
TEST(Signal, PairStartsWithItemZeroActiveAndBothItemsInitialised) {
    Signal<int> signal(SignalRedundancyType::DUAL);
    const auto& pair = std::get<1>(signal.data);
    EXPECT_EQ(pair.activeIndex, 0);
    for (const auto& item : pair.items) EXPECT_EQ(item.quality, 0x42);
}

// A redundancy value outside SINGLE and DUAL falls back to the single sample, but with quality
// System::VALIDITY_INVALID instead of 0x42.
TEST(Signal, UnknownRedundancyGivesOneDefaultSampleWithQuality2) {
    Signal<int> signal(SignalRedundancyType(7));
    EXPECT_EQ(signal.data.index(), 0U);
    EXPECT_EQ(signal.GetSystemQuality(), System::VALIDITY_INVALID);
}

// Each row traces one SetValue on a fresh single signal holding value 0 and quality 0x42. Value 5
// gives 0x21; a hook ORing 0x01 makes the quality 0x43 and adds 0x02 (0x23); with the converter
// already holding 1000 + 0x42, quality 0x43 derives 1000 + 0x43 and adds 0x04 (0x27). ORing 0x40
// into 0x42 changes nothing, so only 0x20 is sent.
TEST(Signal, SetValueEventTellsWhatChanged) {
    struct Case {
        const char* name;
        int value;
        Quality valueQualityBits;  // valueQualityHandlers
        Quality writeValueBits;    // writeValueHandlers
        bool converter;
        unsigned event;
        int storedValue;
        Quality storedQuality;
    } cases[] = {
        {"same value", 0, 0, 0, false, 0x20, 0, 0x42},
        {"new value", 5, 0, 0, false, 0x21, 5, 0x42},
        {"new value, hooks change quality", 5, 0x01, 0, false, 0x23, 5, 0x43},
        {"new value, write hook changes quality", 5, 0, 0x400, false, 0x23, 5, 0x442},
        {"same value, hook changes quality", 0, 0x01, 0, false, 0x22, 0, 0x43},
        {"new value and quality, converter", 5, 0x01, 0, true, 0x27, 5, 0x43},
        {"same value, quality already has the bits, converter", 0, 0x40, 0, true, 0x20, 0, 0x42},
    };
    for (const auto& c : cases) {
        OffsetConverter converter(1000, 3);
        Signal<int> signal(SignalRedundancyType::SINGLE);
        if (c.converter) signal.SetQualityConverter(&converter);
        if (c.valueQualityBits) {
            signal.valueQualityHandlers.push_back(std::make_unique<OrQuality>(c.valueQualityBits));
        }
        // AddToValue with 0 leaves the value alone and only ORs 0x400, so 0x42 becomes 0x442
        // through the write-value list.
        if (c.writeValueBits) {
            signal.writeValueHandlers.push_back(
                std::make_unique<AddToValue<int>>(0, c.writeValueBits));
        }
        RecordingSubscriber all;
        signal.Subscribe(&all, kAll);
        signal.SetValue(c.value);
        EXPECT_EQ(all.events, (std::vector<unsigned>{c.event})) << c.name;
        EXPECT_EQ(signal.GetValue(false), c.storedValue) << c.name;
        EXPECT_EQ(signal.GetSystemQuality(), c.storedQuality) << c.name;
        // With the converter the stored extension tracks the stored quality, e.g. 0x43 gives raw
        // 1000 + 0x43 from source 3.
        const auto expectedExtension =
            c.converter ? Extension(c.storedQuality + 1000, 3) : Extension(0, 0);
        EXPECT_EQ(signal.GetQualityExtension(), expectedExtension) << c.name;
        signal.Unsubscribe(&all);
    }
}

// Mask 0x1B holds neither UPDATED nor the extension bit, so a set that changes nothing (event
// 0x20) reaches only the subscriber that asked for UPDATED.
TEST(Signal, SetOfTheHeldValueReachesOnlyMasksWithUpdated) {
    Signal<int> signal(SignalRedundancyType::SINGLE);
    RecordingSubscriber changes;
    RecordingSubscriber updates;
    signal.Subscribe(&changes, SignalEvent(0x1B));
    signal.Subscribe(&updates, SignalEvent::UPDATED);
    signal.SetValue(0);
    EXPECT_TRUE(changes.events.empty());
    EXPECT_EQ(updates.events, (std::vector<unsigned>{0x20}));
    signal.Unsubscribe(&changes);
    signal.Unsubscribe(&updates);
}

// SetValue runs valueQualityHandlers (tags 1, 2) before writeValueHandlers (tags 3, 4), each list
// in insertion order, and never runs writeQualityHandlers (tag 99); the value becomes 1 + 10 + 100
// = 111.
TEST(Signal, ValueHooksRunQualityListFirstThenValueListInOrder) {
    std::vector<int> log;
    Signal<int> signal(SignalRedundancyType::SINGLE);
    signal.writeValueHandlers.push_back(std::make_unique<AddToValue<int>>(10, 0, &log, 3));
    signal.writeValueHandlers.push_back(std::make_unique<AddToValue<int>>(100, 0, &log, 4));
    signal.valueQualityHandlers.push_back(std::make_unique<OrQuality>(0, &log, 1));
    signal.valueQualityHandlers.push_back(std::make_unique<OrQuality>(0, &log, 2));
    signal.writeQualityHandlers.push_back(std::make_unique<OrQuality>(0, &log, 99));
    signal.SetValue(1);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(signal.GetValue(false), 111);
}

// Values are compared with ==: NaN never equals itself, so both NaN sets and the move to 0.0 each
// report 0x21, while -0.0 equals 0.0, reports 0x20 and leaves the stored +0.0 in place.
TEST(Signal, FloatingPointChangesFollowFloatingPointEquality) {
    Signal<double> signal(SignalRedundancyType::SINGLE);
    RecordingSubscriber all;
    signal.Subscribe(&all, kAll);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    signal.SetValue(nan);
    signal.SetValue(nan);
    EXPECT_TRUE(std::isnan(signal.GetValue(false)));
    signal.SetValue(0.0);
    signal.SetValue(-0.0);
    EXPECT_FALSE(std::signbit(signal.GetValue(false)));
    EXPECT_EQ(all.events, (std::vector<unsigned>{0x21, 0x21, 0x21, 0x20}));
    signal.Unsubscribe(&all);
}

// Equality covers all 255 elements, not text up to the first zero: a byte at index 200 counts as a
// change, its repeat does not, and an array with no terminator is stored whole.
TEST(Signal, ArraysCompareOverTheirWholeLength) {
    Signal<std::array<char, 255>> signal(SignalRedundancyType::SINGLE);
    RecordingSubscriber all;
    signal.Subscribe(&all, kAll);
    std::array<char, 255> text{};
    text[0] = 'A';
    signal.SetValue(text);
    text[200] = 'z';  // after the terminating zero
    signal.SetValue(text);
    signal.SetValue(text);
    std::array<char, 255> full;
    full.fill('x');  // fills the array, no terminator
    signal.SetValue(full);
    EXPECT_EQ(all.events, (std::vector<unsigned>{0x21, 0x21, 0x20, 0x21}));
    EXPECT_EQ(signal.GetValue(false), full);
    signal.Unsubscribe(&all);
}

// Passing true stamps the current clock; the first stamp differs from the zero start time and the
// second comes after the clock moved, so both report 0x28, while false keeps the time and reports
// only 0x20.
TEST(Signal, SetTimeStampsTheClockWhenItMoved) {
    Signal<int> signal(SignalRedundancyType::SINGLE);
    RecordingSubscriber all;
    signal.Subscribe(&all, kAll);
    signal.SetValue(0, false);
    const System::TimeStamp before = System::TimeStamp::Now();
    signal.SetValue(0, true);
    const System::TimeStamp stamped = signal.GetTime();
    EXPECT_GE(stamped.GetToMilliseconds(stamped), before.GetToMilliseconds(before));
    // Wait until the millisecond clock has moved past the stamp (hang guard: a few seconds).
    for (int i = 0; i < 5'000'000 && System::TimeStamp::Now() == stamped; ++i) {
        std::this_thread::yield();
    }
    signal.SetValue(0, true);
    EXPECT_EQ(all.events, (std::vector<unsigned>{0x20, 0x28, 0x28}));
    EXPECT_FALSE(signal.GetTime() == stamped);
    signal.Unsubscribe(&all);
}

// SetQualityConverter already stored 1000 + 0x42, so the first set reports 0x20; after the offset
// moves to 2000 the same quality derives 2000 + 0x42 (0x24), and quality 0x00 changes quality and
// extension (0x26), leaving raw 2000 + 0 from source 3.
TEST(Signal, SetQualityFirstFormRederivesTheExtensionEvenForTheHeldQuality) {
    OffsetConverter converter(1000, 3);
    Signal<int> signal(SignalRedundancyType::SINGLE);
    signal.SetQualityConverter(&converter);
    RecordingSubscriber all;
    signal.Subscribe(&all, kAll);
    signal.SetQuality(Quality(0x42));
    converter.offset = 2000;  // the channel now maps the same quality differently
    signal.SetQuality(Quality(0x42));
    signal.SetQuality(Quality(0x00));
    EXPECT_EQ(all.events, (std::vector<unsigned>{0x20, 0x24, 0x26}));
    EXPECT_EQ(signal.GetQualityExtension(), Extension(2000, 3));
    signal.Unsubscribe(&all);
}

// The write-quality hook ORs 0x800, so 0x01 is stored as 0x801 (0x22) and the repeat finds it
// unchanged (0x20); with no converter the extension stays zero.
TEST(Signal, SetQualityWithoutConverterNeverChangesTheExtension) {
    Signal<int> signal(SignalRedundancyType::SINGLE);
    RecordingSubscriber all;
    signal.Subscribe(&all, kAll);
    signal.writeQualityHandlers.push_back(std::make_unique<OrQuality>(0x800));
    signal.SetQuality(Quality(0x01));
    signal.SetQuality(Quality(0x01));
    EXPECT_EQ(all.events, (std::vector<unsigned>{0x22, 0x20}));
    EXPECT_EQ(signal.GetSystemQuality(), 0x801);
    EXPECT_EQ(signal.GetQualityExtension(), Extension(0, 0));
    signal.Unsubscribe(&all);
}

// Rows set a full quality with raw 77 on a signal holding 0x42 and, with the converter, extension
// 1000 + 0x42 from source 3. The given extension is kept without a converter, or when its source
// is 3 and hooks left the quality as given; otherwise it is derived, e.g. source 8 gives 1000 + 0
// and a 0x400 hook gives 1000 + 0x400. The last row changes only the extension to 77, hence 0x24.
TEST(Signal, SetFullQualityKeepsTheGivenOrTheConvertedExtension) {
    struct Case {
        const char* name;
        bool converter;
        Quality hookBits;
        Quality given;
        std::uint8_t givenSource;
        unsigned event;
        Quality storedQuality;
        QualityExtension storedExtension;
    } cases[] = {
        {"no converter: given extension", false, 0, 0x00, 8, 0x26, 0x00, Extension(77, 8)},
        {"converter, same source, quality as given", true, 0, 0x00, 3, 0x26, 0x00,
         Extension(77, 3)},
        {"converter, other source", true, 0, 0x00, 8, 0x26, 0x00, Extension(1000, 3)},
        {"converter, hooks changed the quality", true, 0x400, 0x00, 3, 0x26, 0x400,
         Extension(1000 + 0x400, 3)},
        {"converter, held quality and extension", true, 0, 0x42, 3, 0x24, 0x42, Extension(77, 3)},
    };
    for (const auto& c : cases) {
        OffsetConverter converter(1000, 3);
        Signal<int> signal(SignalRedundancyType::SINGLE);
        if (c.converter) signal.SetQualityConverter(&converter);
        if (c.hookBits)
            signal.writeQualityHandlers.push_back(std::make_unique<OrQuality>(c.hookBits));
        RecordingSubscriber all;
        signal.Subscribe(&all, kAll);
        signal.SetQuality(FullQuality(c.given, 77, c.givenSource));
        EXPECT_EQ(all.events, (std::vector<unsigned>{c.event})) << c.name;
        EXPECT_EQ(signal.GetSystemQuality(), c.storedQuality) << c.name;
        EXPECT_EQ(signal.GetQualityExtension(), c.storedExtension) << c.name;
        signal.Unsubscribe(&all);
    }
}

// On a pair, no index, 0 or the out-of-range 7 write active item 0 and tell subscribers, while
// index 1 writes inactive item 1 silently; a single sample ignores the index. Told rows get one
// event from each of the three writes, and ActiveSignalChanged agrees.
TEST(Signal, ItemIndexChoosesTheItemAndWhetherSubscribersAreTold) {
    struct Case {
        SignalRedundancyType redundancy;
        std::optional<unsigned char> index;
        std::size_t writtenItem;
        bool told;
    } cases[] = {
        {SignalRedundancyType::DUAL, std::nullopt, 0, true},
        {SignalRedundancyType::DUAL, 0, 0, true},
        {SignalRedundancyType::DUAL, 1, 1, false},
        {SignalRedundancyType::DUAL, 7, 0, true},
        {SignalRedundancyType::SINGLE, 1, 0, true},
        {SignalRedundancyType::SINGLE, 200, 0, true},
    };
    for (const auto& c : cases) {
        const int index = c.index ? int(*c.index) : -1;
        Signal<int> signal(c.redundancy);
        RecordingSubscriber all;
        signal.Subscribe(&all, kAll);
        signal.SetValue(9, false, c.index);
        signal.SetQuality(Quality(0x01), c.index);
        signal.SetQuality(FullQuality(0x03, 5, 5), c.index);
        EXPECT_EQ(all.events.size(), c.told ? 3U : 0U) << index;
        EXPECT_EQ(signal.ActiveSignalChanged(c.index), c.told) << index;
        const auto& written = signal.GetSignalObjectRef(c.writtenItem == 0 ? 0 : 1);
        EXPECT_EQ(written.value, 9) << index;
        EXPECT_EQ(written.quality, 0x03) << index;
        // Reads always return the active item, item 0.
        EXPECT_EQ(signal.GetValue(false), c.writtenItem == 0 ? 9 : 0) << index;
        EXPECT_EQ(signal.GetSystemQuality(), c.writtenItem == 0 ? 0x03 : 0x42) << index;
        signal.Unsubscribe(&all);
    }
}

// Writing inactive item 1 tells no one, yet its quality 0x01 still drives the shared extension to
// 1000 + 0x01; the next GetQuality reads active item 0 (0x42) and silently rewrites it to 1000 +
// 0x42.
TEST(Signal, InactiveItemQualityDrivesTheSharedExtensionUntilTheNextRead) {
    OffsetConverter converter(1000, 3);
    Signal<int> signal(SignalRedundancyType::DUAL);
    signal.SetQualityConverter(&converter);
    RecordingSubscriber all;
    signal.Subscribe(&all, kAll);
    signal.SetValue(4, false, 1);
    signal.SetQuality(Quality(0x01), 1);
    EXPECT_TRUE(all.events.empty());
    EXPECT_EQ(signal.GetQualityExtension(), Extension(1001, 3));
    EXPECT_EQ(signal.GetQuality(), FullQuality(0x42, 1000 + 0x42, 3));
    EXPECT_EQ(signal.GetQualityExtension(), Extension(1000 + 0x42, 3));
    EXPECT_TRUE(all.events.empty());
    signal.Unsubscribe(&all);
}

// Read hooks work on a copy: the stored 5 stays 5, so two hooked reads both give 15 rather than
// 25, and the hook's 0x800 never reaches the stored quality.
TEST(Signal, GetValueAppliesReadHooksOnlyWhenAskedAndNeverToTheStoredValue) {
    Signal<int> signal(SignalRedundancyType::SINGLE);
    signal.SetValue(5);
    EXPECT_EQ(signal.GetValue(true), 5);  // empty lists
    signal.readValueHandlers.push_back(std::make_unique<AddToValue<int>>(10, 0x800));
    EXPECT_EQ(signal.GetValue(false), 5);
    EXPECT_EQ(signal.GetValue(true), 15);
    EXPECT_EQ(signal.GetValue(true), 15);
    EXPECT_EQ(signal.GetSystemQuality(), 0x42);
}

// The read-quality hook turns 0x42 into 0x842 for the caller only, and the read-time hook adds
// 1500 ms to the returned zero time while the stored time word stays 0.
TEST(Signal, QualityAndTimeReadsApplyTheirHooksToCopies) {
    OffsetConverter converter(1000, 3);
    Signal<int> signal(SignalRedundancyType::SINGLE);
    signal.SetQualityConverter(&converter);
    signal.readQualityHandlers.push_back(std::make_unique<OrQuality>(0x800));
    signal.readTimeHandlers.push_back(std::make_unique<AddMilliseconds>(1500));
    EXPECT_EQ(signal.GetSystemQuality(), 0x842);
    // The returned extension is the converter's for the hooked quality; the stored one follows
    // the stored quality.
    EXPECT_EQ(signal.GetQuality(), FullQuality(0x842, 1000 + 0x842, 3));
    EXPECT_EQ(signal.GetQualityExtension(), Extension(1000 + 0x42, 3));
    const System::TimeStamp time = signal.GetTime();
    EXPECT_EQ(time.GetToMilliseconds(time), 1500U);
    EXPECT_EQ(signal.GetSignalObjectRef(std::nullopt).time.Word(), 0U);
}

// The converter's new source 4 is picked up by the next GetQuality, which stores the new extension
// but sends no event.
TEST(Signal, GetQualityRefreshesTheStoredExtensionWithoutTellingAnyone) {
    OffsetConverter converter(1000, 3);
    Signal<int> signal(SignalRedundancyType::SINGLE);
    signal.SetQualityConverter(&converter);
    RecordingSubscriber all;
    signal.Subscribe(&all, kAll);
    converter.source = 4;
    EXPECT_EQ(signal.GetQuality(), FullQuality(0x42, 1000 + 0x42, 4));
    EXPECT_EQ(signal.GetQualityExtension(), Extension(1000 + 0x42, 4));
    EXPECT_TRUE(all.events.empty());
    signal.Unsubscribe(&all);
}

TEST(Signal, GetQualityKeepsUsingTheConverterItLoadedWhenItIsResetMeanwhile) {
    // Stands for a channel thread clearing the pointer while the read runs its hooks.
    struct ResetConverter : QualityHandler {
        explicit ResetConverter(TypeLessSignal& signal) : signal(signal) {}
        void Handle(Quality& quality) override {
            quality = Quality(quality | 0x800);
            signal.qualityConverter.store(nullptr);
        }
        TypeLessSignal& signal;
    };
    OffsetConverter converter(1000, 3);
    Signal<int> signal(SignalRedundancyType::SINGLE);
    signal.SetQualityConverter(&converter);
    // The hook ORs 0x800 and clears the pointer mid-read; the read still converts 0x842 with the
    // converter it loaded, and the stored extension is derived from the stored 0x42.
    signal.readQualityHandlers.push_back(std::make_unique<ResetConverter>(signal));
    EXPECT_EQ(signal.GetQuality(), FullQuality(0x842, 1000 + 0x842, 3));
    EXPECT_EQ(signal.GetQualityExtension(), Extension(1000 + 0x42, 3));
    // With no converter left, GetQuality returns the stored extension beside the hooked quality.
    EXPECT_EQ(signal.GetQuality(), FullQuality(0x842, 1000 + 0x42, 3));  // now without converter
}

// SetQualityConverter calls Convert once even though the preset extension already equals its
// result, and sends no event; setting null keeps the last extension, which GetQuality then
// returns.
TEST(Signal, SetQualityConverterDerivesAtOnceAndNullKeepsTheExtension) {
    OffsetConverter converter(1000, 3);
    Signal<int> signal(SignalRedundancyType::SINGLE);
    RecordingSubscriber all;
    signal.Subscribe(&all, kAll);
    signal.qualityExtension = Extension(1000 + 0x42, 3);
    signal.SetQualityConverter(&converter);
    EXPECT_EQ(converter.calls.load(), 1);  // derived even though equal
    EXPECT_EQ(signal.qualityConverter.load(), &converter);
    signal.SetQualityConverter(nullptr);
    EXPECT_EQ(signal.qualityConverter.load(), nullptr);
    EXPECT_EQ(signal.GetQualityExtension(), Extension(1000 + 0x42, 3));
    EXPECT_EQ(signal.GetQuality(), FullQuality(0x42, 1000 + 0x42, 3));
    EXPECT_TRUE(all.events.empty());
    signal.Unsubscribe(&all);
}

// The set reports 0x21; destruction then sends DELETED (0x10) alone, without UPDATED.
TEST(Signal, DestructionTellsDeletedAlone) {
    RecordingSubscriber all;
    {
        Signal<float> signal(SignalRedundancyType::DUAL);
        signal.Subscribe(&all, kAll);
        signal.SetValue(1.5F);
    }
    EXPECT_EQ(all.events, (std::vector<unsigned>{0x21, 0x10}));
}

// A subscriber that reads the signal inside its notification, as the console handler does.
struct ReadingSubscriber : SignalSubscriber {
    explicit ReadingSubscriber(Signal<long>& signal) : signal(signal) {}
    // Reads back inside Notify, so a read that waited on the notifying write would hang the test;
    // every value set concurrently is non-negative and every set quality is below 0x40, so a
    // negative value or bits in 0xFF00 count as inconsistent.
    void Notify(SignalEvent event) override {
        if (event == SignalEvent::DELETED) return;
        const long value = signal.GetValue(true);
        const Quality quality = signal.GetQuality().quality;
        if (value < 0 || (quality & 0xFF00) != 0) ++inconsistent;
        ++calls;
    }
    Signal<long>& signal;
    long calls = 0;  // only ever touched under the signal's subscriber lock
    long inconsistent = 0;
};

// Three setters each make 2000 SetValue and 2000 SetQuality calls; each call sends UPDATED even
// when nothing changed, so the reader runs 3 × 2000 × 2 = 12000 times.
TEST(Signal, ConcurrentSetsAndReadsWithAReadingSubscriberStayConsistent) {
    Signal<long> signal(SignalRedundancyType::SINGLE);
    ReadingSubscriber reader(signal);
    signal.Subscribe(&reader, SignalEvent::UPDATED);
    constexpr int kSetsPerThread = 2000;
    std::atomic<bool> stop{false};
    std::vector<std::thread> setters;
    for (int t = 0; t < 3; ++t) {
        setters.emplace_back([&, t] {
            for (int i = 0; i < kSetsPerThread; ++i) {
                // Every other set stamps the time, mixing time changes with plain sets.
                signal.SetValue(long(t) * kSetsPerThread + i, i % 2 == 0);
                signal.SetQuality(Quality(i & 0x3F));
            }
        });
    }
    // Reads without subscribing, racing the setters until they have all joined.
    std::thread plainReader([&] {
        while (!stop) {
            (void)signal.GetValue(true);
            (void)signal.GetTime();
            (void)signal.GetQuality();
        }
    });
    for (auto& setter : setters) setter.join();
    stop = true;
    plainReader.join();
    signal.Unsubscribe(&reader);
    EXPECT_EQ(reader.calls, 3L * kSetsPerThread * 2);
    EXPECT_EQ(reader.inconsistent, 0);
}

// One thread flips the converter between set and null while another writes both items and a third
// reads; a read quality is either a set value below 0x40 or the initial 0x42, and the run must
// finish without a crash.
TEST(Signal, ConverterResetDuringSetsAndReadsNeverCallsThroughNull) {
    OffsetConverter converter(1000, 3);
    Signal<long> signal(SignalRedundancyType::DUAL);
    signal.SetQualityConverter(&converter);
    constexpr int kRounds = 5000;
    std::atomic<bool> stop{false};
    std::thread channel([&] {
        for (int i = 0; !stop; ++i) signal.SetQualityConverter(i % 2 == 0 ? &converter : nullptr);
    });
    std::vector<std::thread> users;
    users.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i) {
            signal.SetValue(i);
            // i % 2 alternates the write between item 0 and item 1.
            signal.SetQuality(Quality(i & 0x3F), i % 2);
            // Sources 0 to 3 match the converter's source 3 only every fourth round, so both the
            // keep and the derive paths run while the converter comes and goes.
            signal.SetQuality(FullQuality(Quality(i & 0x3F), i, i % 4));
        }
    });
    users.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i) {
            const Quality quality = signal.GetQuality().quality;
            EXPECT_TRUE(quality < 0x40 || quality == 0x42) << quality;
        }
    });
    for (auto& user : users) user.join();
    stop = true;
    channel.join();
}

}  // namespace
}  // namespace Korvel::CS
