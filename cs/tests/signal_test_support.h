// Subscribers, converters and hooks shared by the signal model's tests.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "cs/CommonQualityConverter.h"
#include "cs/QualityHandler.h"
#include "cs/SignalSubscriber.h"
#include "cs/TimeStampHandler.h"
#include "cs/ValueHandler.h"

namespace Korvel::CS::SignalTesting {

inline constexpr SignalEvent kAll = SignalEvent(0x3F);

inline unsigned Bits(SignalEvent event) { return unsigned(event); }

// Records every event it is told, and optionally the order of calls across subscribers.
struct RecordingSubscriber : SignalSubscriber {
    explicit RecordingSubscriber(std::vector<const SignalSubscriber*>* order = nullptr)
        : order(order) {}
    void Notify(SignalEvent event) override {
        events.push_back(Bits(event));
        if (order) order->push_back(this);
    }
    std::vector<unsigned> events;
    std::vector<const SignalSubscriber*>* order;
};

// Maps a quality to raw = quality + offset from a fixed source; both can be changed between calls.
struct OffsetConverter : CommonQualityConverter {
    OffsetConverter(std::uint32_t offset, std::uint8_t source) : offset(offset), source(source) {}
    QualityExtension Convert(System::Quality quality) const override {
        ++calls;
        QualityExtension x;
        x.rawQuality = quality + offset.load();
        x.sourceId = source.load();
        return x;
    }
    std::atomic<std::uint32_t> offset;
    std::atomic<std::uint8_t> source;
    mutable std::atomic<int> calls{0};
};

inline QualityExtension Extension(std::uint32_t raw, std::uint8_t source) {
    QualityExtension x;
    x.rawQuality = raw;
    x.sourceId = source;
    return x;
}

inline Quality FullQuality(System::Quality quality, std::uint32_t raw, std::uint8_t source) {
    Quality q;
    q.quality = quality;
    q.extension = Extension(raw, source);
    return q;
}

// Hooks that OR bits into what they are given and log the order they ran in.
struct OrQuality : QualityHandler {
    OrQuality(System::Quality bits, std::vector<int>* log = nullptr, int tag = 0)
        : bits(bits), log(log), tag(tag) {}
    void Handle(System::Quality& quality) override {
        quality = System::Quality(quality | bits);
        if (log) log->push_back(tag);
    }
    System::Quality bits;
    std::vector<int>* log;
    int tag;
};

template <typename T>
struct AddToValue : ValueHandler {
    AddToValue(T add, System::Quality qualityBits, std::vector<int>* log = nullptr, int tag = 0)
        : add(add), qualityBits(qualityBits), log(log), tag(tag) {}
    // Not inlined: GCC would otherwise inline it speculatively into other Signal<U> instances
    // of the same test and warn about the (never taken) typed write.
    [[gnu::noinline]] void Handle(void* value, System::Quality& quality) override {
        *static_cast<T*>(value) += add;
        quality = System::Quality(quality | qualityBits);
        if (log) log->push_back(tag);
    }
    T add;
    System::Quality qualityBits;
    std::vector<int>* log;
    int tag;
};

struct AddMilliseconds : TimeStampHandler {
    explicit AddMilliseconds(std::uint64_t ms) : ms(ms) {}
    void Handle(System::TimeStamp& time) override {
        time = time.SetFromMilliseconds(time.GetToMilliseconds(time) + ms);
    }
    std::uint64_t ms;
};

}  // namespace Korvel::CS::SignalTesting
