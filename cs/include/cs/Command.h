// The typed command handle: one actor's access to a shared CommandImpl<T>.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>

#include "cs/CommandImpl.h"
#include "cs/CommandInterface.h"

namespace Korvel::CS {

// `impl` and `actorId` are public and fixed at creation: the console command dialogue updates the
// implementation through them directly. Member order is shared with channel plug-ins.
// The pool destroys a handle before its implementation.
template <typename T>
class Command : public CommandInterface {
public:
    CommandImpl<T>* impl;
    std::int32_t actorId;

    Command(CommandImpl<T>* implementation, std::int32_t actor)
        : impl(implementation), actorId(actor) {}

    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    // Frees the command if this actor holds it. It relies on impl still being alive, which holds
    // because the pool destroys a handle before its implementation.
    ~Command() override {
        std::lock_guard lock(impl->mutex);
        if (impl->currentSourceId == actorId) impl->currentSourceId = -1;
    }

    CommandService GetService() const noexcept override {
        // A null extension pointer reads the record without copying the holder's extension block.
        // For the performer, the record read is the holder's.
        return impl->GetCommand(actorId, nullptr).service;
    }

    CommandState GetState() const noexcept override {
        return impl->GetCommand(actorId, nullptr).state;
    }

    System::TimeStamp GetTime() const noexcept override {
        return impl->GetCommand(actorId, nullptr).time;
    }

    void Release() noexcept override {
        std::lock_guard lock(impl->mutex);
        if (impl->currentSourceId == actorId) impl->currentSourceId = -1;
    }

    void SetState(CommandState state) noexcept override {
        // A state-only update goes through Update's rules. A free command is captured by this
        // actor when it has a record. A non-holder with a record gets NEGATIVE_RESPONSE on its own
        // record.
        impl->Update(actorId, nullptr, &state, nullptr, nullptr, nullptr);
    }

    void SubscribeToRequest(CommandSubscriber* subscriber) override {
        // performerId is const, so this check needs no lock.
        if (actorId != impl->performerId) return;
        std::lock_guard lock(impl->mutex);
        impl->requestSubscriber = subscriber;
    }

    void SubscribeToResponse(CommandSubscriber* subscriber, std::uint8_t extensionType) override {
        std::lock_guard lock(impl->mutex);
        // try_emplace keeps an existing record's data, or makes a default one. Without a record
        // this actor cannot capture the command or be answered.
        CommandSource<T>& record = impl->sources.try_emplace(actorId).first->second;
        record.extensionType = extensionType;
        record.responseSubscriber = subscriber;
    }

    void SubscribeToView(CommandViewer* viewer) override {
        if (viewer == nullptr) return;
        std::lock_guard lock(impl->mutex);
        // A second insert of the same viewer leaves the set unchanged.
        impl->viewers.insert(viewer);
    }

    void UnsubscribeFromRequest() override {
        if (actorId != impl->performerId) return;
        std::lock_guard lock(impl->mutex);
        impl->requestSubscriber = nullptr;
    }

    void UnsubscribeFromResponse() override {
        std::lock_guard lock(impl->mutex);
        auto record = impl->sources.find(actorId);
        if (record == impl->sources.end()) return;
        // The record itself stays, so a holder always keeps the record Update looks up.
        record->second.extensionType = 0;
        record->second.responseSubscriber = nullptr;
    }

    void UnsubscribeFromView(CommandViewer* viewer) override {
        std::lock_guard lock(impl->mutex);
        impl->viewers.erase(viewer);
    }

    // actorId never changes after construction, so reading it needs no lock.
    std::int32_t GetActorId() override { return actorId; }

    void InvokeWithSync(std::function<void()> fn) override { impl->InvokeWithSync(std::move(fn)); }
};

}  // namespace Korvel::CS
