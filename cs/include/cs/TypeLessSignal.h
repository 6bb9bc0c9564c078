// The part of every signal that does not depend on its value type: quality converter and
// extension, hook lists, subscribers and the two locks.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "cs/CommonQualityConverter.h"
#include "cs/QualityExtension.h"
#include "cs/QualityHandler.h"
#include "cs/SignalEvent.h"
#include "cs/SignalSubscriber.h"
#include "cs/TimeStampHandler.h"
#include "cs/ValueHandler.h"
#include "system/SpinLock.h"

namespace Korvel::CS {

// Member order and widths are shared with plug-ins, which run their own copy of these inline
// operations. Lock order: subscribersLock before dataLock, never the reverse. Not destroyed
// through a pointer to this class: a signal is always destroyed as its Signal<T>.
class TypeLessSignal {
public:
    TypeLessSignal() = default;
    TypeLessSignal(const TypeLessSignal&) = delete;
    TypeLessSignal& operator=(const TypeLessSignal&) = delete;

    // Tells the subscribers whose mask holds DELETED; the typed data is already gone by then.
    ~TypeLessSignal() {
        std::lock_guard<Thread::SpinLock> guard(subscribersLock);
        for (const auto& [subscriber, mask] : subscribers) {
            if (HasAny(mask, SignalEvent::DELETED)) subscriber->Notify(SignalEvent::DELETED);
        }
    }

    // A subscriber already present keeps its first mask. The subscriber must stay alive
    // until it unsubscribes or the signal is destroyed.
    void Subscribe(SignalSubscriber* subscriber, SignalEvent mask) {
        std::lock_guard<Thread::SpinLock> guard(subscribersLock);
        subscribers.emplace(subscriber, mask);
    }

    void Unsubscribe(SignalSubscriber* subscriber) {
        std::lock_guard<Thread::SpinLock> guard(subscribersLock);
        subscribers.erase(subscriber);
    }

    // Calls, in ascending address order, every subscriber whose mask meets the event, with the
    // whole event. Callers must not hold dataLock.
    void Notify(SignalEvent event) {
        std::lock_guard<Thread::SpinLock> guard(subscribersLock);
        for (const auto& [subscriber, mask] : subscribers) {
            if (HasAny(mask, event)) subscriber->Notify(event);
        }
    }

    // Derives the extension of a quality through the converter; adds QUALITY_EXTENSION_CHANGED
    // when it differs from the stored one. Without a converter nothing changes.
    // Caller holds dataLock.
    void SetQualityExtension(const System::Quality& quality, SignalEvent& event) {
        DeriveQualityExtension(qualityConverter.load(std::memory_order_acquire), quality, event);
    }

    // Stores the extension that goes with a full quality written into the signal: the given
    // one, unless a converter is set and the given quality was changed by the write hooks or
    // comes from another source; then the converter's extension of the current quality.
    // Caller holds dataLock.
    void SetQualityExtension(const Quality& given, const System::Quality& current,
                             SignalEvent& event) {
        const CommonQualityConverter* converter = qualityConverter.load(std::memory_order_acquire);
        if (converter == nullptr ||
            (given.quality == current && given.extension.sourceId == qualityExtension.sourceId)) {
            KeepQualityExtension(given.extension, event);
        } else {
            KeepQualityExtension(converter->Convert(current), event);
        }
    }

    // The converter's extension of a quality. Meant for signals with a converter; if there is
    // none (a concurrent reset included) the stored extension is returned unchanged.
    // Caller holds dataLock.
    QualityExtension ToQualityExtension(System::Quality quality) const {
        const CommonQualityConverter* converter = qualityConverter.load(std::memory_order_acquire);
        return converter != nullptr ? converter->Convert(quality) : qualityExtension;
    }

    QualityExtension GetQualityExtension() const {
        std::lock_guard<Thread::SpinLock> guard(dataLock);
        return qualityExtension;
    }

    // Each user loads the converter once into a local: a concurrent reset to null must not
    // turn a checked pointer into a null call.
    std::atomic<const CommonQualityConverter*> qualityConverter{nullptr};
    QualityExtension qualityExtension;  // one per signal, shared by both items of a pair
    std::vector<std::unique_ptr<QualityHandler>> readQualityHandlers;
    std::vector<std::unique_ptr<TimeStampHandler>> readTimeHandlers;
    std::vector<std::unique_ptr<ValueHandler>> readValueHandlers;
    std::vector<std::unique_ptr<QualityHandler>> writeQualityHandlers;
    std::vector<std::unique_ptr<TimeStampHandler>> writeTimeHandlers;
    std::vector<std::unique_ptr<ValueHandler>> writeValueHandlers;
    std::vector<std::unique_ptr<QualityHandler>> valueQualityHandlers;

private:
    std::map<SignalSubscriber*, SignalEvent> subscribers;  // ordered by address
    Thread::SpinLock subscribersLock;                      // held through every notification

public:
    // Guards the typed sample data and qualityExtension.
    mutable Thread::SpinLock dataLock;

protected:
    void DeriveQualityExtension(const CommonQualityConverter* converter, System::Quality quality,
                                SignalEvent& event) {
        if (converter != nullptr) KeepQualityExtension(converter->Convert(quality), event);
    }

    void KeepQualityExtension(const QualityExtension& extension, SignalEvent& event) {
        if (!(extension == qualityExtension)) {
            qualityExtension = extension;
            event |= SignalEvent::QUALITY_EXTENSION_CHANGED;
        }
    }

    template <typename Hook, typename... Args>
    static void ApplyHooks(const std::vector<std::unique_ptr<Hook>>& hooks, Args&... args) {
        for (const auto& hook : hooks) {
            if (hook) hook->Handle(args...);
        }
    }
};

}  // namespace Korvel::CS
