// A typed signal: one sample, or a redundant pair of which one item is active, with the set and
// read operations every user (the plug-in included) compiles inline.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

#include "cs/TypeLessSignal.h"
#include "system/Quality.h"
#include "system/SignalWithQualityAndTime.h"
#include "system/TimeStamp.h"

namespace Korvel::CS {

enum class SignalRedundancyType : std::uint8_t {
    SINGLE = 0,  // one sample
    DUAL = 1,    // a redundant pair, item 0 active
};

template <typename T>
struct RedundantSignal {
    std::uint8_t activeIndex = 0;
    std::array<System::SignalWithQualityAndTime<T>, 2> items;
};

// Every set builds one event (always with UPDATED), releases dataLock, then notifies when the
// written item is the active one. Reads copy under dataLock. Hooks and the converter run under
// dataLock. Sets never fail; only a hook, the converter or a subscriber can throw.
template <typename T>
class Signal : public TypeLessSignal {
public:
    using Sample = System::SignalWithQualityAndTime<T>;
    using ItemIndex = std::optional<unsigned char>;

    static constexpr System::Quality kInitialQuality =
        System::VALIDITY_INVALID | System::DETAIL_FAILURE;

    // A redundancy other than SINGLE and DUAL leaves one default sample (quality 2).
    explicit Signal(SignalRedundancyType redundancy) {
        if (redundancy == SignalRedundancyType::SINGLE) {
            std::get<0>(data).quality = kInitialQuality;
        } else if (redundancy == SignalRedundancyType::DUAL) {
            auto& pair = data.template emplace<1>();
            pair.activeIndex = 0;
            for (auto& item : pair.items) item.quality = kInitialQuality;
        }
    }

    // Writes the item chosen by index; with setTime also stamps the current time.
    void SetValue(const T& value, bool setTime = false, ItemIndex index = std::nullopt) {
        const auto [notify, event] = SetValueImpl(value, setTime, index);
        if (notify) Notify(event);
    }

    // The locked part of SetValue: whether subscribers are to be told, and the event.
    std::pair<bool, SignalEvent> SetValueImpl(const T& value, bool setTime, ItemIndex index) {
        SignalEvent event = SignalEvent::UPDATED;
        std::lock_guard<Thread::SpinLock> guard(dataLock);
        Sample& item = GetSignalObjectRef(index);
        if (setTime) {
            const System::TimeStamp now = System::TimeStamp::Now();
            if (!(now == item.time)) {
                item.time = now;
                event |= SignalEvent::TIME_CHANGED;
            }
        }
        T working = value;
        System::Quality quality = item.quality;
        ApplyHooks(valueQualityHandlers, quality);
        void* workingPointer = &working;
        ApplyHooks(writeValueHandlers, workingPointer, quality);
        // The type's own equality: NaN always differs, -0.0 equals 0.0.
        if (!(working == item.value)) {
            item.value = working;
            event |= SignalEvent::VALUE_CHANGED;
        }
        if (quality != item.quality) {
            item.quality = quality;
            event |= SignalEvent::QUALITY_CHANGED;
            SetQualityExtension(quality, event);
        }
        return {ActiveSignalChanged(index), event};
    }

    // Rederives the extension with the converter even when the quality is unchanged.
    void SetQuality(System::Quality quality, ItemIndex index = std::nullopt) {
        SignalEvent event = SignalEvent::UPDATED;
        bool notify;
        {
            std::lock_guard<Thread::SpinLock> guard(dataLock);
            Sample& item = GetSignalObjectRef(index);
            ApplyHooks(writeQualityHandlers, quality);
            if (quality != item.quality) {
                item.quality = quality;
                event |= SignalEvent::QUALITY_CHANGED;
            }
            SetQualityExtension(quality, event);
            notify = ActiveSignalChanged(index);
        }
        if (notify) Notify(event);
    }

    // Writes a full quality; which extension is kept is decided by TypeLessSignal.
    void SetQuality(const Quality& given, ItemIndex index = std::nullopt) {
        SignalEvent event = SignalEvent::UPDATED;
        bool notify;
        {
            std::lock_guard<Thread::SpinLock> guard(dataLock);
            Sample& item = GetSignalObjectRef(index);
            System::Quality quality = given.quality;
            ApplyHooks(writeQualityHandlers, quality);
            if (quality != item.quality) {
                item.quality = quality;
                event |= SignalEvent::QUALITY_CHANGED;
            }
            SetQualityExtension(given, quality, event);
            notify = ActiveSignalChanged(index);
        }
        if (notify) Notify(event);
    }

    // The active value; with applyHandlers through readValueHandlers. The stored data is kept.
    T GetValue(bool applyHandlers) const {
        std::lock_guard<Thread::SpinLock> guard(dataLock);
        const Sample& item = GetSignalObjectRef(std::nullopt);
        T value = item.value;
        if (applyHandlers) {
            System::Quality quality = item.quality;
            void* valuePointer = &value;
            ApplyHooks(readValueHandlers, valuePointer, quality);
        }
        return value;
    }

    System::Quality GetSystemQuality() const {
        std::lock_guard<Thread::SpinLock> guard(dataLock);
        System::Quality quality = GetSignalObjectRef(std::nullopt).quality;
        ApplyHooks(readQualityHandlers, quality);
        return quality;
    }

    // Also refreshes the stored extension from the active quality (no event is sent).
    Quality GetQuality() {
        std::lock_guard<Thread::SpinLock> guard(dataLock);
        const CommonQualityConverter* converter = qualityConverter.load(std::memory_order_acquire);
        const System::Quality stored = GetSignalObjectRef(std::nullopt).quality;
        SignalEvent dropped = SignalEvent::UPDATED;
        DeriveQualityExtension(converter, stored, dropped);
        QualityExtension extension = qualityExtension;
        System::Quality quality = stored;
        ApplyHooks(readQualityHandlers, quality);
        if (quality != stored && converter != nullptr) extension = converter->Convert(quality);
        Quality result;
        result.quality = quality;
        result.extension = extension;
        return result;
    }

    System::TimeStamp GetTime() const {
        std::lock_guard<Thread::SpinLock> guard(dataLock);
        System::TimeStamp time = GetSignalObjectRef(std::nullopt).time;
        ApplyHooks(readTimeHandlers, time);
        return time;
    }

    // With a converter the extension is derived at once from the active quality, with no event;
    // null only clears the pointer and keeps the stored extension.
    void SetQualityConverter(const CommonQualityConverter* converter) {
        qualityConverter.store(converter, std::memory_order_release);
        if (converter != nullptr) {
            std::lock_guard<Thread::SpinLock> guard(dataLock);
            qualityExtension = converter->Convert(GetSignalObjectRef(std::nullopt).quality);
        }
    }

    // The sample an index selects: a single signal ignores it; a pair takes item 0 or 1, any
    // other index item 0, no index the active item. Caller holds dataLock.
    const Sample& GetSignalObjectRef(ItemIndex index) const {
        if (const auto* single = std::get_if<0>(&data)) return *single;
        const auto& pair = std::get<1>(data);
        return pair.items[ItemOf(index ? *index : pair.activeIndex)];
    }
    Sample& GetSignalObjectRef(ItemIndex index) {
        return const_cast<Sample&>(std::as_const(*this).GetSignalObjectRef(index));
    }

    // Whether a set through this index reaches the active item.
    bool ActiveSignalChanged(ItemIndex index) const {
        const auto* pair = std::get_if<1>(&data);
        return pair == nullptr || !index || pair->activeIndex == ItemOf(*index);
    }

    std::variant<Sample, RedundantSignal<T>> data;

private:
    static unsigned ItemOf(unsigned char index) { return index <= 1 ? index : 0; }
};

}  // namespace Korvel::CS
