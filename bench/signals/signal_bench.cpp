// Uncontended set+get of a Signal<int> with one subscriber, against the same store guarded by
// std::mutex, and signal pool look-ups at 10^5 signals.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <vector>

#include "cs/Signal.h"
#include "cs/SignalPool.h"
#include "system/SignalWithQualityAndTime.h"
#include "system/SpinLock.h"

namespace {

using namespace Korvel;

struct CountingSubscriber : CS::SignalSubscriber {
    std::uint64_t count = 0;
    void Notify(CS::SignalEvent) override { ++count; }
};

void SignalSetGet(benchmark::State& state) {
    CS::Signal<int> signal(CS::SignalRedundancyType::SINGLE);
    CountingSubscriber subscriber;
    signal.Subscribe(&subscriber, CS::SignalEvent::UPDATED);
    int value = 0;
    for (auto _ : state) {
        signal.SetValue(++value);
        benchmark::DoNotOptimize(signal.GetValue(true));
    }
    signal.Unsubscribe(&subscriber);
    benchmark::DoNotOptimize(subscriber.count);
}
BENCHMARK(SignalSetGet);

// The same sample, subscriber table and event rules, with a std::mutex in place of each spin lock.
class MutexSignal {
public:
    void Subscribe(CS::SignalSubscriber* subscriber, CS::SignalEvent mask) {
        std::lock_guard<std::mutex> guard(subscribersMutex);
        subscribers.emplace(subscriber, mask);
    }
    void Unsubscribe(CS::SignalSubscriber* subscriber) {
        std::lock_guard<std::mutex> guard(subscribersMutex);
        subscribers.erase(subscriber);
    }
    void SetValue(int value) {
        CS::SignalEvent event = CS::SignalEvent::UPDATED;
        {
            std::lock_guard<std::mutex> guard(dataMutex);
            if (value != sample.value) {
                sample.value = value;
                event |= CS::SignalEvent::VALUE_CHANGED;
            }
        }
        std::lock_guard<std::mutex> guard(subscribersMutex);
        for (const auto& [subscriber, mask] : subscribers) {
            if (CS::HasAny(mask, event)) subscriber->Notify(event);
        }
    }
    int GetValue() const {
        std::lock_guard<std::mutex> guard(dataMutex);
        return sample.value;
    }

private:
    System::SignalWithQualityAndTime<int> sample;
    mutable std::mutex dataMutex;
    std::map<CS::SignalSubscriber*, CS::SignalEvent> subscribers;
    std::mutex subscribersMutex;
};

void MutexSetGet(benchmark::State& state) {
    MutexSignal signal;
    CountingSubscriber subscriber;
    signal.Subscribe(&subscriber, CS::SignalEvent::UPDATED);
    int value = 0;
    for (auto _ : state) {
        signal.SetValue(++value);
        benchmark::DoNotOptimize(signal.GetValue());
    }
    signal.Unsubscribe(&subscriber);
    benchmark::DoNotOptimize(subscriber.count);
}
BENCHMARK(MutexSetGet);

// The bare cost of one uncontended lock and unlock of each kind, to read the figures above.
template <typename Lock>
void LockUnlock(benchmark::State& state) {
    Lock lock;
    for (auto _ : state) {
        lock.lock();
        benchmark::ClobberMemory();
        lock.unlock();
    }
}
BENCHMARK(LockUnlock<Thread::SpinLock>);
BENCHMARK(LockUnlock<std::mutex>);

constexpr std::int32_t kSignals = 100'000;

// Half the ids in the first map searched by id alone (BOOLEAN), half in the last (TIMESTAMP).
struct FilledPool {
    FilledPool() : pool(CS::CreateSignalPool()) {
        for (std::int32_t id = 0; id < kSignals; ++id) {
            pool->CreateSignal(id < kSignals / 2 ? System::BOOLEAN : System::TIMESTAMP, id, false);
        }
        std::mt19937 random(42);
        std::uniform_int_distribution<std::int32_t> half(0, kSignals / 2 - 1);
        for (auto& id : ids) id = half(random);
    }
    std::unique_ptr<CS::SignalPool> pool;
    std::array<std::int32_t, 4096> ids{};
};

FilledPool& Pool() {
    static FilledPool filled;
    return filled;
}

void PoolGetByTypeAndId(benchmark::State& state) {
    auto& filled = Pool();
    std::size_t i = 0;
    for (auto _ : state) {
        const std::int32_t id = filled.ids[i++ % filled.ids.size()];
        benchmark::DoNotOptimize(filled.pool->GetSignal(System::BOOLEAN, id));
    }
}
BENCHMARK(PoolGetByTypeAndId);

// Arg 0: ids found in the first map searched; arg 1: in the last one (24 misses before it).
void PoolGetById(benchmark::State& state) {
    auto& filled = Pool();
    const std::int32_t offset = state.range(0) == 0 ? 0 : kSignals / 2;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::int32_t id = filled.ids[i++ % filled.ids.size()] + offset;
        System::SignalType type;
        benchmark::DoNotOptimize(filled.pool->GetSignal(id, type));
        benchmark::DoNotOptimize(type);
    }
}
BENCHMARK(PoolGetById)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
