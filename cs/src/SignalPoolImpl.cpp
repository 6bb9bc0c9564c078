/*
 * Keeps signals in one ordered map per type code, keyed by signal id, plus two owner maps linking
 * owner ids and signal ids. Creation, typed and untyped look-up, deletion and clearing take
 * poolLock and reach the right map through DispatchSignalType or AnyInDeclarationOrder. An id may
 * appear once in each map, so one id can name signals of several types. Binding never looks at the
 * maps, and DeleteSignal is the only map operation that also drops bindings.
 */
#include "SignalPoolImpl.h"

#include <mutex>

namespace Korvel::CS {

namespace {
using Guard = std::lock_guard<Thread::SpinLock>;
}  // namespace

// The caller owns the returned pool, which starts with every map empty and no bindings.
std::unique_ptr<SignalPool> CreateSignalPool() { return std::make_unique<SignalPoolImpl>(); }

// Get-or-create: an id already in this type's map is returned as it is, so its redundancy stays
// what the first call chose. For example, CreateSignal(FLOAT32, 5, true) after
// CreateSignal(FLOAT32, 5, false) gives back the SINGLE signal. The void* points at a Signal of
// the type's value type.
void* SignalPoolImpl::CreateSignal(System::SignalType type, std::int32_t id, bool redundant) {
    Guard guard(poolLock);
    void* result = nullptr;
    System::DispatchSignalType(type, [&](auto code) {
        auto& signals = maps.Of<code()>();
        if (auto found = signals.find(id); found != signals.end()) {
            result = found->second.get();
            return;
        }
        // Built before insertion so a failed allocation leaves the map unchanged.
        auto signal = std::make_unique<Signal<System::ValueType<code()>>>(
            redundant ? SignalRedundancyType::DUAL : SignalRedundancyType::SINGLE);
        result = signal.get();
        signals.emplace(id, std::move(signal));
    });
    return result;
}

void SignalPoolImpl::BindSignalToOwner(std::int32_t signalId, std::int32_t ownerId) {
    // Emplace on the multimap adds a pair on every call, so binding twice lists the signal twice
    // for that owner. Emplace on signalOwners leaves an existing entry, so a signal keeps its
    // first owner.
    ownerSignals.emplace(ownerId, signalId);
    signalOwners.emplace(signalId, ownerId);
}

void SignalPoolImpl::UnbindSignalFromOwner(std::int32_t signalId, std::int32_t ownerId) {
    // Drops every pair of this owner that names the signal, duplicates included. Erase returns the
    // next iterator, which keeps the loop valid.
    auto [it, end] = ownerSignals.equal_range(ownerId);
    while (it != end) {
        it = it->second == signalId ? ownerSignals.erase(it) : std::next(it);
    }
    // The signal-to-owner entry goes only when it names this owner. With bindings to owners 1 then
    // 2, unbinding owner 2 keeps owner 1 as the signal's owner.
    if (auto owner = signalOwners.find(signalId);
        owner != signalOwners.end() && owner->second == ownerId) {
        signalOwners.erase(owner);
    }
}

void SignalPoolImpl::DeleteSignal(System::SignalType type, std::int32_t id) {
    Guard guard(poolLock);
    // Bindings are removed by id alone, for every owner and whatever the type, before this type's
    // signal is erased. An id absent from the map changes nothing there.
    std::erase_if(ownerSignals, [id](const auto& binding) { return binding.second == id; });
    signalOwners.erase(id);
    System::DispatchSignalType(type, [&](auto code) { maps.Of<code()>().erase(id); });
}

// Null when this type's map lacks the id, even if the same id exists under another type.
void* SignalPoolImpl::GetSignal(System::SignalType type, std::int32_t id) const {
    Guard guard(poolLock);
    void* result = nullptr;
    System::DispatchSignalType(type, [&](auto code) {
        const auto& signals = maps.Of<code()>();
        if (auto found = signals.find(id); found != signals.end()) result = found->second.get();
    });
    return result;
}

// Searches in SignalMaps declaration order and stops at the first hit. With id 9 under both INT8
// and FLOAT32, the FLOAT32 signal and code come back, because FLOAT32 is declared first. type
// stays UNKNOWN when nothing matches.
void* SignalPoolImpl::GetSignal(std::int32_t id, System::SignalType& type) const {
    Guard guard(poolLock);
    type = System::UNKNOWN;
    void* result = nullptr;
    maps.AnyInDeclarationOrder([&](auto code, const auto& signals) {
        auto found = signals.find(id);
        if (found == signals.end()) return false;
        type = code();
        result = found->second.get();
        return true;
    });
    return result;
}

// Destroys one type's signals and leaves owner bindings in place.
void SignalPoolImpl::Clear(System::SignalType type) {
    Guard guard(poolLock);
    System::DispatchSignalType(type, [&](auto code) { maps.Of<code()>().clear(); });
}

void SignalPoolImpl::Clear() {
    Guard guard(poolLock);
    // Returning false keeps the fold going, so every map is emptied in declaration order.
    maps.AnyInDeclarationOrder([](auto, auto& signals) {
        signals.clear();
        return false;
    });
}

void SignalPoolImpl::ForEachSignal(Callback callback) {
    // Walks the codes as consecutive integers from BOOLEAN to TIMESTAMP. Callbacks therefore come
    // grouped by code and, within a code, by ascending id.
    for (std::int32_t code = System::BOOLEAN; code <= System::TIMESTAMP; ++code) {
        System::DispatchSignalType(code, [&](auto c) {
            for (const auto& [id, signal] : maps.Of<c()>()) callback(id, c(), signal.get());
        });
    }
}

void SignalPoolImpl::ForEachCodeOf(std::int32_t id, const Callback& callback) const {
    for (std::int32_t code = System::BOOLEAN; code <= System::TIMESTAMP; ++code) {
        System::DispatchSignalType(code, [&](auto c) {
            const auto& signals = maps.Of<c()>();
            if (auto found = signals.find(id); found != signals.end()) {
                callback(id, c(), found->second.get());
            }
        });
    }
}

void SignalPoolImpl::ForEachSignalByOwner(Callback callback, std::int32_t ownerId) {
    // Signals come in the owner's binding order. A signal bound twice is reported twice, and each
    // bound id reports every type that holds it.
    auto [it, end] = ownerSignals.equal_range(ownerId);
    for (; it != end; ++it) ForEachCodeOf(it->second, callback);
}

std::int32_t SignalPoolImpl::GetOwnerForSignal(std::int32_t signalId) const {
    // Gives -1 when the signal has no owner entry.
    auto owner = signalOwners.find(signalId);
    return owner != signalOwners.end() ? owner->second : -1;
}

}  // namespace Korvel::CS
