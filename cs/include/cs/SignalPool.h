// The pool that owns every signal of one channel: one id space per signal type, look-up by type
// and id or by id alone, owner bindings and walks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "system/SignalType.h"

namespace Korvel::CS {

// Signals travel as untyped pointers beside their code; the receiver casts to the Signal<T> of
// that code. A pointer stays valid until its signal is deleted or cleared, or the pool goes.
//
// Thread safety: CreateSignal, both GetSignal, DeleteSignal and both Clear take the pool's lock
// and may be called from any thread. Bindings, GetOwnerForSignal, the walks and the destructor
// take none: the caller keeps every other thread away from the pool while they run.
// Deleting and clearing notify DELETED under the pool's lock: such a subscriber must not call a
// locked pool operation.
class SignalPool {
public:
    // Called with the id, the type code and the signal.
    using Callback = std::function<void(std::int32_t, System::SignalType, void*)>;

    virtual ~SignalPool() = default;

    // The signal of this code and id, made if absent (a pair when redundant); an existing one
    // is returned untouched. Null for a code without a value type.
    virtual void* CreateSignal(System::SignalType type, std::int32_t id, bool redundant) = 0;
    // Bindings go by id alone, whatever the type; the first owner of an id is its recorded one.
    virtual void BindSignalToOwner(std::int32_t signalId, std::int32_t ownerId) = 0;
    virtual void UnbindSignalFromOwner(std::int32_t signalId, std::int32_t ownerId) = 0;
    // Drops every binding of the id, then destroys the signal of this code, if any.
    virtual void DeleteSignal(System::SignalType type, std::int32_t id) = 0;
    virtual void* GetSignal(System::SignalType type, std::int32_t id) const = 0;
    // The first signal with this id in the pool's declaration order of types (BOOLEAN, FLOAT32,
    // FLOAT64, INT8, ...); null and UNKNOWN when there is none.
    virtual void* GetSignal(std::int32_t id, System::SignalType& type) const = 0;
    // Destroy signals; the bindings stay.
    virtual void Clear(System::SignalType type) = 0;
    virtual void Clear() = 0;
    // Walk by ascending type code, then ascending id. The callback must not delete or clear.
    virtual void ForEachSignal(Callback callback) = 0;
    // The owner's bindings in the order they were made, each id reported once per type holding
    // it. The callback must not bind, unbind, delete or clear.
    virtual void ForEachSignalByOwner(Callback callback, std::int32_t ownerId) = 0;
    // The first recorded owner, or -1.
    virtual std::int32_t GetOwnerForSignal(std::int32_t signalId) const = 0;
};

std::unique_ptr<SignalPool> CreateSignalPool();

}  // namespace Korvel::CS
