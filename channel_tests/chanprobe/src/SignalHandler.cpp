#include "chanprobe/SignalHandler.h"

#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "SignalHandler.h"
#include "cs/Signal.h"
#include "cs/SignalSubscriber.h"

namespace Korvel::CS {

namespace Detail {

std::string FloatText(double value) {
    const int length = std::snprintf(nullptr, 0, "%f", value);
    if (length <= 0) return {};
    std::string text(std::size_t(length), '\0');
    std::snprintf(text.data(), text.size() + 1, "%f", value);
    return text;
}

namespace {

// UTC "YYYY-MM-DD hh:mm:ss" and the milliseconds field, at least three digits.
std::string TimeText(System::TimeStamp time) {
    const std::time_t seconds = std::time_t(time.seconds);
    std::tm utc{};
    if (gmtime_r(&seconds, &utc) == nullptr) return {};
    char buffer[64];
    const std::size_t length = std::strftime(buffer, sizeof buffer, "%F %H:%M:%S", &utc);
    std::string millis = std::to_string(std::uint64_t(time.milliseconds));
    if (millis.size() < 3) millis.insert(0, 3 - millis.size(), '0');
    return std::string(buffer, length) + "." + millis;
}

// A text as a value of T. INT64 uses the 64-bit conversion so that its whole range is reachable.
template <typename T>
T FromText(const std::string& text) {
    if constexpr (std::is_same_v<T, bool>) {
        return text == "true" || text == "1";
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T> && sizeof(T) == 8) {
        return T(std::stoll(text));
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        return T(std::stoi(text));  // narrower types keep the low bits
    } else if constexpr (std::is_integral_v<T>) {
        return T(std::stoul(text));
    } else if constexpr (std::is_same_v<T, float>) {
        const double number = std::strtod(text.c_str(), nullptr);
        // A finite double beyond the float range has no float value: it becomes an infinity.
        if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max()) {
            const float infinity = std::numeric_limits<float>::infinity();
            return number > 0 ? infinity : -infinity;
        }
        return float(number);
    } else if constexpr (std::is_same_v<T, double>) {
        return std::strtod(text.c_str(), nullptr);
    } else if constexpr (std::is_same_v<T, System::BitField<2>>) {
        return System::BitField<2>(static_cast<unsigned long long>(std::stoi(text)));
    } else {
        static_assert(std::is_same_v<T, std::array<char, 255>>);
        std::array<char, 255> value{};
        text.copy(value.data(), value.size());
        return value;
    }
}

// Equality as WaitValue compares: floating point within 0.001 (a NaN never matches).
template <typename T>
bool ValuesMatch(const T& cached, const T& expected) {
    if constexpr (std::is_same_v<T, float>) {
        const float difference = cached - expected;
        return std::fabs(difference) < 0.001;
    } else if constexpr (std::is_same_v<T, double>) {
        return std::fabs(cached - expected) < 0.001;
    } else {
        return cached == expected;
    }
}

// Value, quality and time changes and the deletion; not the extension alone, not UPDATED alone.
constexpr SignalEvent kSubscriptionMask = SignalEvent::VALUE_CHANGED |
                                          SignalEvent::QUALITY_CHANGED | SignalEvent::TIME_CHANGED |
                                          SignalEvent::DELETED;
static_assert(std::uint8_t(kSubscriptionMask) == 0x1B);

}  // namespace

}  // namespace Detail

namespace {

// Lock order: the signal's subscriber lock before valueMutex (inside Notify). valueMutex and the
// signal's data lock are never held together, and nothing calls into the signal under valueMutex.
template <typename T>
class SignalHandler final : public SignalHandlerInterface, public SignalSubscriber {
public:
    SignalHandler(Config::Signal record, Signal<T>* adapted, const T& initial)
        : config(std::move(record)), signal(adapted), value(initial) {}

    SignalHandler(const SignalHandler&) = delete;
    SignalHandler& operator=(const SignalHandler&) = delete;

    // Waits for a notification running on another thread, through the signal's subscriber lock.
    ~SignalHandler() override {
        if (Signal<T>* adapted = signal.load()) adapted->Unsubscribe(this);
    }

    void AssignSubscriber() override {
        if (Signal<T>* adapted = signal.load()) adapted->Subscribe(this, Detail::kSubscriptionMask);
    }

    void AssignDefaultValue() override { Write(CachedValue()); }

    void SetValueFromConsole() override {
        T entry = CachedValue();
        Detail::ReadValue(std::cin, entry);
        {
            std::lock_guard lock(valueMutex);
            value = entry;
        }
        Write(entry);
    }

    void SetQualityFromConsole() override {
        unsigned short entry = 0;
        std::cin >> entry;
        if (Signal<T>* adapted = signal.load()) adapted->SetQuality(System::Quality(entry));
    }

    void SetQuality(int newQuality) override {
        if (Signal<T>* adapted = signal.load()) {
            adapted->SetQuality(System::Quality(std::uint16_t(newQuality)));
        }
    }

    // Passes the signal's stored 16-bit quality along, so that the write gives only the
    // extension: the read hooks' view of it would be stored. A change by another thread between
    // the read and the write is overwritten.
    void SetRawQuality(QualityExtension rawQuality) override {
        if (Signal<T>* adapted = signal.load()) {
            Quality full;
            {
                std::lock_guard<Thread::SpinLock> guard(adapted->dataLock);
                full.quality = adapted->GetSignalObjectRef(std::nullopt).quality;
            }
            full.extension = rawQuality;
            adapted->SetQuality(full);
        }
    }

    void SetNotifyCallback(NotifyCallback callback) override {
        notifyCallback.Set(std::move(callback));
    }

    void SetValue(const std::string& text) override { Write(Detail::FromText<T>(text)); }

    std::string GetValue() const override {
        const Signal<T>* adapted = signal.load();
        return adapted ? Detail::ValueText(adapted->GetValue(true)) : std::string();
    }

    std::string GetQuality() const override {
        const Signal<T>* adapted = signal.load();
        return adapted ? std::to_string(unsigned(adapted->GetSystemQuality())) : std::string();
    }

    std::string GetRawQuality(int& sourceId) const override {
        const Signal<T>* adapted = signal.load();
        const QualityExtension extension =
            adapted ? adapted->GetQualityExtension() : QualityExtension{};
        sourceId = int(extension.sourceId);
        return adapted ? std::to_string(std::uint32_t(extension.rawQuality)) : std::string();
    }

    std::string GetTimeStamp() const override {
        const Signal<T>* adapted = signal.load();
        return adapted ? Detail::TimeText(adapted->GetTime()) : std::string();
    }

    const Config::Signal& GetConfig() const override { return config; }

    std::uint32_t GetNotifyCount() const override {
        return notifyCount.load(std::memory_order_relaxed);
    }

    bool WaitValue(const std::string& text, int expectedQuality, bool raw,
                   std::chrono::milliseconds timeout) override {
        const T expected = Detail::FromText<T>(text);
        const auto deadline = Deadline(timeout);
        std::unique_lock lock(valueMutex);
        const auto matches = [&] {
            return Detail::ValuesMatch(value, expected) &&
                   (raw ? IsRawQualityEqual(expectedQuality) : IsQualityEqual(expectedQuality));
        };
        while (!matches()) {
            if (valueCondition.wait_until(lock, deadline) == std::cv_status::timeout) {
                return matches();
            }
        }
        return true;
    }

    // Runs with the signal's subscriber lock held; the signal's destructor sends DELETED alone.
    void Notify(SignalEvent event) override {
        if (event == SignalEvent::DELETED) {
            signal.store(nullptr);
            return;
        }
        notifyCount.fetch_add(1, std::memory_order_relaxed);
        if (Signal<T>* adapted = signal.load()) {
            const T newValue = adapted->GetValue(true);
            const Quality newQuality = adapted->GetQuality();
            {
                std::lock_guard lock(valueMutex);
                value = newValue;
                quality = newQuality;
            }
            // Every waiter re-checks: each may expect a different value.
            valueCondition.notify_all();
        }
        notifyCallback.Call(this);
    }

    // Cached quality tests; the caller holds valueMutex.
    bool IsQualityEqual(int expected) const {
        return expected >= 0 && expected <= 0xFFFF && int(quality.quality) == expected;
    }
    bool IsRawQualityEqual(int expected) const {
        return std::uint32_t(quality.extension.rawQuality) == std::uint32_t(expected);
    }

private:
    using Clock = std::chrono::steady_clock;

    // A time-out of zero or below has passed already; a huge one ends at the clock's limit.
    static Clock::time_point Deadline(std::chrono::milliseconds timeout) {
        const Clock::time_point now = Clock::now();
        if (timeout <= std::chrono::milliseconds::zero()) return now;
        const auto room =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now);
        return timeout >= room ? Clock::time_point::max() : now + timeout;
    }

    T CachedValue() const {
        std::lock_guard lock(valueMutex);
        return value;
    }

    // Never called with valueMutex held: the set notifies this handler on the same thread.
    void Write(const T& newValue) {
        if (Signal<T>* adapted = signal.load()) adapted->SetValue(newValue, false, std::nullopt);
    }

    Config::Signal config;
    // Null without a signal and from the moment the signal announces its deletion.
    std::atomic<Signal<T>*> signal;
    T value;
    Quality quality{};
    std::atomic<std::uint32_t> notifyCount{0};
    Detail::NotifyCallbackSlot<SignalHandlerInterface> notifyCallback;
    mutable std::mutex valueMutex;  // guards value and quality
    std::condition_variable valueCondition;
};

}  // namespace

void AddSignalHandler(std::map<int, std::unique_ptr<SignalHandlerInterface>>& handlers,
                      Config::Signal config, void* signal) {
    if (handlers.contains(config.id)) return;
    const int id = config.id;
    System::DispatchSignalType(config.type, [&](auto code) {
        constexpr System::SignalType kCode = decltype(code)::value;
        if constexpr (Detail::HasSignalHandler(kCode)) {
            using T = System::ValueType<kCode>;
            handlers.emplace(id, std::make_unique<SignalHandler<T>>(std::move(config),
                                                                    static_cast<Signal<T>*>(signal),
                                                                    Detail::InitialValue<kCode>()));
        }
    });
}

std::string to_string(const std::array<char, 255>& text) {
    std::size_t length = 0;
    while (length < text.size() && text[length] != '\0') ++length;
    return std::string(text.data(), length);
}

std::string to_string(System::BitField<2> bits) {
    return std::string{bits.Test(1) ? '1' : '0', bits.Test(0) ? '1' : '0'};
}

}  // namespace Korvel::CS
