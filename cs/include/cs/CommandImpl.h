// Shared state of one command and the rules by which its actors read and update it.
// Member order is shared with channel plug-ins.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "cs/CommandData.h"
#include "cs/CommandExtensionManager.h"
#include "cs/CommandSubscriber.h"
#include "cs/CommandViewer.h"
#include "cs/CsTypes.h"
#include "system/TimeStamp.h"

namespace Korvel::CS {

// Value-type independent part of a command. The pool destroys commands through this type.
//
// Thread safety: every member is guarded by `mutex`, which every read, update and handle
// operation (but GetActorId) holds for its whole run. Viewers and subscribers are told with it
// held; a notified party takes its own locks after it. Destruction takes no lock: only the owner
// destroys a command, after all its handles, when no other thread can reach it.
class CommandImplBase {
public:
    // The performer's subscriber, told of the holder's updates. Not owned.
    CommandSubscriber* requestSubscriber = nullptr;
    const std::int32_t performerId;
    const std::uint8_t extensionType;
    // The actor that holds the command; -1 while it is free.
    std::int32_t currentSourceId = -1;
    mutable std::recursive_mutex mutex;
    // Not owned; may be null, then no extension block exists.
    const CommandExtensionManager* const extensionManager;
    // Owned through extensionManager.
    void* extension = nullptr;

    CommandImplBase(std::uint8_t commandExtensionType, std::int32_t performer,
                    const CommandExtensionManager* manager)
        : performerId(performer), extensionType(commandExtensionType), extensionManager(manager) {
        if (extensionManager != nullptr) extension = extensionManager->CreateExtension();
    }

    CommandImplBase(const CommandImplBase&) = delete;
    CommandImplBase& operator=(const CommandImplBase&) = delete;

    // Runs after the typed part has told the response subscribers and dropped the records.
    virtual ~CommandImplBase() {
        if (requestSubscriber != nullptr) requestSubscriber->Notify(CommandEvent::DELETED);
        if (extensionManager != nullptr && extension != nullptr) {
            extensionManager->DestroyExtension(extension);
        }
    }

    // Copies one block into another through the manager, only when one exists and the given
    // type is the command's own.
    void CopyCommandExtension(const void* source, void* destination, std::uint8_t type) const {
        if (extensionManager != nullptr && type == extensionType) {
            extensionManager->CopyExtension(source, destination);
        }
    }

    // Runs fn once on the caller's thread as one step: no other thread reaches the command
    // meanwhile, and fn may call the command itself. Whatever fn throws passes on, the mutex
    // released (an empty fn raises std::bad_function_call).
    void InvokeWithSync(std::function<void()> fn) {
        std::lock_guard lock(mutex);
        fn();
    }
};

template <typename T>
class CommandImpl : public CommandImplBase {
public:
    using ValueType = T;

    // One record per actor that subscribed to responses; records live until destruction.
    std::map<std::int32_t, CommandSource<T>> sources;
    // Ordered by pointer value. Not owned.
    std::set<CommandViewer*> viewers;

    using CommandImplBase::CommandImplBase;

    // Tells the response subscribers, in ascending actor id, before the records go; viewers are
    // dropped silently. The base then tells the request subscriber and destroys the extension.
    ~CommandImpl() override {
        for (auto& entry : sources) {
            if (entry.second.responseSubscriber != nullptr) {
                entry.second.responseSubscriber->Notify(CommandEvent::DELETED);
            }
        }
    }

    // One actor's update; each pointer may be null to keep that member. A free command is
    // captured by an actor with a record; the holder's and the performer's updates go to the
    // holder's record; any other actor with a record is answered with NEGATIVE_RESPONSE on its
    // own record; an actor without a record changes nothing. Never frees the command.
    // If a notified party throws, the update ends there and the exception passes on.
    void Update(std::int32_t actorId, const CommandService* service, const CommandState* state,
                const T* value, const System::TimeStamp* time, const void* actorExtension) {
        std::lock_guard lock(mutex);
        if (currentSourceId == -1) {
            auto own = sources.find(actorId);
            if (own == sources.end()) return;
            currentSourceId = actorId;
            Accept(own->second, actorId, service, state, value, time, actorExtension);
        } else if (actorId == currentSourceId || actorId == performerId) {
            // The holder always has a record: records are never removed.
            auto held = sources.find(currentSourceId);
            if (held == sources.end()) return;
            Accept(held->second, actorId, service, state, value, time, actorExtension);
        } else {
            auto own = sources.find(actorId);
            if (own == sources.end()) return;
            Reject(own->second, actorId, service, value, time);
        }
    }

    // What actorId reads: the performer reads the holder's record (nothing while the command is
    // free), any other actor its own record; a missing record reads as the defaults. The holder's
    // extension block is copied out into actorExtension when both blocks exist.
    CommandData<T> GetCommand(std::int32_t actorId, void* actorExtension) const {
        std::lock_guard lock(mutex);
        const std::int32_t readId = actorId == performerId ? currentSourceId : actorId;
        if (actorId == performerId && readId == -1) return CommandData<T>{};
        auto record = sources.find(readId);
        if (record == sources.end()) return CommandData<T>{};
        if (readId == currentSourceId && extension != nullptr && actorExtension != nullptr) {
            CopyCommandExtension(extension, actorExtension, record->second.extensionType);
        }
        return record->second.Data();
    }

private:
    void Accept(CommandSource<T>& record, std::int32_t actorId, const CommandService* service,
                const CommandState* state, const T* value, const System::TimeStamp* time,
                const void* actorExtension) {
        if (actorExtension != nullptr && extension != nullptr) {
            CopyCommandExtension(actorExtension, extension, record.extensionType);
        }
        if (!record.Update(service, state, value, time)) return;
        NotifyViewers(record, actorId);
        CommandSubscriber* subscriber =
            actorId == performerId ? record.responseSubscriber : requestSubscriber;
        if (subscriber != nullptr) subscriber->Notify(CommandEvent::CHANGED);
    }

    // The busy answer: every rejected update is answered, changed or not.
    void Reject(CommandSource<T>& record, std::int32_t actorId, const CommandService* service,
                const T* value, const System::TimeStamp* time) {
        const CommandState busy = CommandState::NEGATIVE_RESPONSE;
        record.Update(service, &busy, value, time);
        NotifyViewers(record, actorId);
        if (record.responseSubscriber != nullptr) {
            record.responseSubscriber->Notify(CommandEvent::CHANGED);
        }
    }

    void NotifyViewers(const CommandSource<T>& record, std::int32_t actorId) {
        const CommandViewData<T> view{record.Data(), actorId};
        for (CommandViewer* viewer : viewers) viewer->Notify(&view);
    }
};

}  // namespace Korvel::CS
