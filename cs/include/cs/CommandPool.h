// The pool that owns the commands of one channel, and the factories that pick a command's class
// from its value type code.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "cs/Command.h"
#include "cs/CommandExtensionManager.h"
#include "cs/CommandImpl.h"
#include "cs/CommandInterface.h"
#include "system/SignalType.h"

namespace Korvel::CS {

// Owns every handle and implementation it makes and hands out plain pointers to them. A command
// is made as a Tx command (its implementation and the performer's handle); Rx handles for other
// actors are bound to it and end with it.
//
// Thread safety: the pool has no lock. Its operations must not run concurrently with one another,
// nor while another thread uses a command that DeleteTxCommand or the pool's destruction is about
// to destroy. The handles themselves may be used from any thread.
class CommandPool {
public:
    // Destroys every Rx handle, then each Tx handle followed by its implementation (the
    // implementation's subscribers receive DELETED).
    virtual ~CommandPool() = default;
    // The command's implementation with actorId as its performer, and the performer's handle;
    // null for a type code that has no command.
    virtual CommandInterface* CreateTxCommand(System::SignalType type, std::uint8_t extensionType,
                                              std::int32_t actorId,
                                              const CommandExtensionManager* manager) = 0;
    // A further handle over tx's implementation acting for actorId. Null when tx is not a live Tx
    // handle of this pool or when type is not the command's own type code.
    virtual CommandInterface* CreateRxCommand(System::SignalType type, CommandInterface* tx,
                                              std::int32_t actorId) = 0;
    // Destroys tx's Rx handles in the order made, then tx, then the implementation. Every pointer
    // to these handles is invalid afterwards; subscribers learn of it only through DELETED.
    // Unknown handles are ignored.
    virtual void DeleteTxCommand(CommandInterface* tx) = 0;
    // Calls fn with every Rx handle of actorId, then every Tx handle of actorId, each group
    // ordered by Tx handle address. fn must not create or delete commands of this pool.
    virtual void ForEachCommandByOwner(std::function<void(CommandInterface*)> fn,
                                       std::int32_t actorId) = 0;
    // The performer's actor id for an Rx handle of this pool; -1 for anything else.
    virtual std::int32_t GetCommandPerformer(CommandInterface* command) const = 0;
};

std::unique_ptr<CommandPool> CreateCommandPool();

// A new CommandImpl<T> for the type code, owned by the caller; null for a code without commands.
// Whatever the manager's CreateExtension throws passes on, nothing allocated.
CommandImplBase* CreateCommandImpl(System::SignalType type, std::uint8_t extensionType,
                                   std::int32_t performerId,
                                   const CommandExtensionManager* manager);

// A new Command<T> over impl acting for actorId, owned by the caller. Null for a code without
// commands, and for a null impl or one made for another type code.
CommandInterface* CreateCommand(System::SignalType type, CommandImplBase* impl,
                                std::int32_t actorId);

}  // namespace Korvel::CS
