// Command pool and the factories that map a value type code to a command class.
#include "CommandPoolImpl.h"

#include <memory>
#include <utility>

#include "system/SignalType.h"

namespace Korvel::CS {

namespace {

// Calls f(std::type_identity<T>{}) for a code that has a command and returns true; false for
// every other code.
template <typename F>
bool DispatchCommandType(System::SignalType type, F&& f) {
    bool supported = false;
    System::DispatchSignalType(type, [&](auto code) {
        if constexpr (System::IsCommandType(decltype(code)::value)) {
            f(std::type_identity<System::ValueType<decltype(code)::value>>{});
            supported = true;
        }
    });
    return supported;
}

}  // namespace

CommandImplBase* CreateCommandImpl(System::SignalType type, std::uint8_t extensionType,
                                   std::int32_t performerId,
                                   const CommandExtensionManager* manager) {
    CommandImplBase* impl = nullptr;
    DispatchCommandType(type, [&](auto tag) {
        using T = typename decltype(tag)::type;
        static_assert(Detail::SourceStartsWithData<T>(), "a record must begin with the data");
        impl = new CommandImpl<T>(extensionType, performerId, manager);
    });
    return impl;
}

CommandInterface* CreateCommand(System::SignalType type, CommandImplBase* impl,
                                std::int32_t actorId) {
    CommandInterface* command = nullptr;
    DispatchCommandType(type, [&](auto tag) {
        using T = typename decltype(tag)::type;
        // A handle over an implementation of another value type would read and write it as T.
        if (auto* typed = dynamic_cast<CommandImpl<T>*>(impl)) {
            command = new Command<T>(typed, actorId);
        }
    });
    return command;
}

std::unique_ptr<CommandPool> CreateCommandPool() {
    return std::make_unique<Detail::CommandPoolImpl>();
}

namespace Detail {

CommandPoolImpl::~CommandPoolImpl() {
    for (auto& entry : rxCommands) delete entry.second;
    for (auto& entry : txCommands) {
        delete entry.first;
        delete entry.second;
    }
}

CommandInterface* CommandPoolImpl::CreateTxCommand(System::SignalType type,
                                                   std::uint8_t extensionType, std::int32_t actorId,
                                                   const CommandExtensionManager* manager) {
    std::unique_ptr<CommandImplBase> impl(CreateCommandImpl(type, extensionType, actorId, manager));
    if (!impl) return nullptr;
    // The handle goes before its implementation if the map insert fails.
    std::unique_ptr<CommandInterface> tx(CreateCommand(type, impl.get(), actorId));
    if (!tx) return nullptr;
    txCommands.emplace(tx.get(), impl.get());
    impl.release();
    return tx.release();
}

CommandInterface* CommandPoolImpl::CreateRxCommand(System::SignalType type, CommandInterface* tx,
                                                   std::int32_t actorId) {
    auto found = txCommands.find(tx);
    if (found == txCommands.end()) return nullptr;
    std::unique_ptr<CommandInterface> rx(CreateCommand(type, found->second, actorId));
    if (!rx) return nullptr;
    // A multimap inserts after the entries of equal key, keeping the order made.
    rxCommands.emplace(tx, rx.get());
    return rx.release();
}

void CommandPoolImpl::DeleteTxCommand(CommandInterface* tx) {
    auto found = txCommands.find(tx);
    if (found == txCommands.end()) return;
    // Earliest made first; destroying the holder's handle frees the command.
    for (auto rx = rxCommands.lower_bound(tx); rx != rxCommands.end() && rx->first == tx;
         rx = rxCommands.erase(rx)) {
        delete rx->second;
    }
    CommandImplBase* impl = found->second;
    txCommands.erase(found);
    delete tx;
    delete impl;
}

void CommandPoolImpl::ForEachCommandByOwner(std::function<void(CommandInterface*)> fn,
                                            std::int32_t actorId) {
    for (auto& entry : rxCommands) {
        if (entry.second->GetActorId() == actorId) fn(entry.second);
    }
    for (auto& entry : txCommands) {
        if (entry.first->GetActorId() == actorId) fn(entry.first);
    }
}

std::int32_t CommandPoolImpl::GetCommandPerformer(CommandInterface* command) const {
    for (const auto& entry : rxCommands) {
        if (entry.second == command) return entry.first->GetActorId();
    }
    return -1;
}

}  // namespace Detail

}  // namespace Korvel::CS
