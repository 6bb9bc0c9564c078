// Cost of one command update as the holder, with the one subscriber it notifies and with many
// viewers.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "cs/Command.h"
#include "cs/CommandPool.h"

namespace {

using namespace Korvel;

struct CountingSubscriber : CS::CommandSubscriber {
    std::uint64_t count = 0;
    void Notify(CS::CommandEvent) override { ++count; }
};

struct CountingViewer : CS::CommandViewer {
    std::uint64_t count = 0;
    void Notify(const void* view) override {
        count += static_cast<const CS::CommandViewData<int>*>(view)->data.value != 0;
    }
};

// A command held by requester 0 of performer 1, with a request subscriber and `viewers` viewers.
struct HeldCommand {
    explicit HeldCommand(int viewerCount) : viewers(viewerCount) {
        tx = pool->CreateTxCommand(System::INT32, 0, 1, nullptr);
        rx = static_cast<CS::Command<int>*>(pool->CreateRxCommand(System::INT32, tx, 0));
        tx->SubscribeToRequest(&request);
        rx->SubscribeToResponse(nullptr, 0);
        for (auto& viewer : viewers) rx->SubscribeToView(&viewer);
    }
    ~HeldCommand() {
        for (auto& viewer : viewers) rx->UnsubscribeFromView(&viewer);
        tx->UnsubscribeFromRequest();
    }

    CountingSubscriber request;
    std::vector<CountingViewer> viewers;
    std::unique_ptr<CS::CommandPool> pool = CS::CreateCommandPool();
    CS::CommandInterface* tx = nullptr;
    CS::Command<int>* rx = nullptr;
};

// Every iteration writes a new value, so every update notifies.
void UpdateAsHolder(benchmark::State& state, HeldCommand& command) {
    const CS::CommandState request = CS::CommandState::REQUEST;
    int value = 0;
    for (auto _ : state) {
        ++value;
        command.rx->impl->Update(command.rx->actorId, nullptr, &request, &value, nullptr, nullptr);
    }
    benchmark::DoNotOptimize(command.request.count);
}

void BM_CommandUpdateWithOneNotification(benchmark::State& state) {
    HeldCommand command(0);
    UpdateAsHolder(state, command);
}
BENCHMARK(BM_CommandUpdateWithOneNotification);

void BM_CommandUpdateWithViewers(benchmark::State& state) {
    HeldCommand command(static_cast<int>(state.range(0)));
    UpdateAsHolder(state, command);
}
BENCHMARK(BM_CommandUpdateWithViewers)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
