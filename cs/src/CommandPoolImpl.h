// The command pool's one implementation; private to the library.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "cs/CommandPool.h"

namespace Korvel::CS::Detail {

class CommandPoolImpl final : public CommandPool {
public:
    CommandPoolImpl() = default;
    CommandPoolImpl(const CommandPoolImpl&) = delete;
    CommandPoolImpl& operator=(const CommandPoolImpl&) = delete;
    ~CommandPoolImpl() override;

    CommandInterface* CreateTxCommand(System::SignalType type, std::uint8_t extensionType,
                                      std::int32_t actorId,
                                      const CommandExtensionManager* manager) override;
    CommandInterface* CreateRxCommand(System::SignalType type, CommandInterface* tx,
                                      std::int32_t actorId) override;
    void DeleteTxCommand(CommandInterface* tx) override;
    void ForEachCommandByOwner(std::function<void(CommandInterface*)> fn,
                               std::int32_t actorId) override;
    std::int32_t GetCommandPerformer(CommandInterface* command) const override;

private:
    // Tx handle -> implementation; the pool owns both.
    std::map<CommandInterface*, CommandImplBase*> txCommands;
    // Tx handle -> Rx handle, entries of one Tx handle in the order made; the pool owns the Rx
    // handles.
    std::multimap<CommandInterface*, CommandInterface*> rxCommands;
};

}  // namespace Korvel::CS::Detail
