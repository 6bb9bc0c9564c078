// Console adapter for one command handle: the operator's value, service and state dialogue, the
// command's value as text, and a count of the notifications the command addresses to it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "cs/ConfigCommand.h"

namespace Korvel::CS {

// Thread safety: the console dialogue runs on one console thread. Notifications arrive on the
// thread that updates the command, with the command's mutex held; GetValue, GetNotifyCount and
// SetNotifyCallback may run concurrently with them. No thread may use the handler while it is
// destroyed, and the command must outlive every handler that subscribed to it.
class CommandHandlerInterface {
public:
    using NotifyCallback = std::function<void(const CommandHandlerInterface*)>;

    // Leaves the command's request and response subscriptions, if this handler made them.
    virtual ~CommandHandlerInterface() = default;

    // Subscribes to requests (on the performer's handle only) and to responses of the handle's
    // actor. Without a command it does nothing.
    virtual void AssignSubscriber() = 0;
    // The three entries of the dialogue; each shows the current entry in brackets and reads a new
    // one from std::cin. They expect to run in this order, as UpdateFromConsole runs them.
    virtual void SetValueFromConsole() = 0;
    virtual void SetServiceFromConsole() = 0;
    virtual void SetStateFromConsole() = 0;
    // Prompts for value, service and state and updates the command once as the handle's actor,
    // with time 0. When a read fails or the input ends, the entries stay as they were and no
    // update is made; the stream's error state is left for the caller to recover.
    virtual void UpdateFromConsole() = 0;
    // Called with the handler after each counted notification, on the updating thread with the
    // command's mutex held; what it throws is dropped. An empty callable removes the callback.
    virtual void SetNotifyCallback(NotifyCallback callback) = 0;
    // The command's value as the handle's actor reads it (empty without a command).
    virtual std::string GetValue() const = 0;
    // The handler's own copy of the record, valid while the handler lives.
    virtual const Config::Command& GetConfig() const = 0;
    virtual std::uint32_t GetNotifyCount() const = 0;
};

// Makes the handler for the record's type bound to `command` (the pool's CommandInterface* of a
// Command<T> of that type, may be null) and adds it under the record's id. Types without a
// handler add nothing; an id already present keeps its handler. The new handler is not
// subscribed.
void AddCommandHandler(std::map<int, std::unique_ptr<CommandHandlerInterface>>& handlers,
                       const Config::Command& config, void* command);

}  // namespace Korvel::CS
