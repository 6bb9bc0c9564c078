// The signal pool: one ordered map per supported type code, plus the owner bindings.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "cs/Signal.h"
#include "cs/SignalPool.h"
#include "system/SignalType.h"
#include "system/SpinLock.h"

namespace Korvel::CS {

namespace Detail {

template <System::SignalType Code>
struct TypedSignals {
    std::map<std::int32_t, std::unique_ptr<Signal<System::ValueType<Code>>>> signals;
};

// One base per code, in declaration order: built in that order, destroyed in reverse.
template <System::SignalType... Codes>
struct TypedSignalMaps : TypedSignals<Codes>... {
    template <System::SignalType Code>
    auto& Of() {
        return static_cast<TypedSignals<Code>&>(*this).signals;
    }
    template <System::SignalType Code>
    const auto& Of() const {
        return static_cast<const TypedSignals<Code>&>(*this).signals;
    }

    // Visits the maps in declaration order until f returns true.
    template <typename F>
    bool AnyInDeclarationOrder(F&& f) {
        return (f(System::SignalTypeConstant<Codes>{}, Of<Codes>()) || ...);
    }
    template <typename F>
    bool AnyInDeclarationOrder(F&& f) const {
        return (f(System::SignalTypeConstant<Codes>{}, Of<Codes>()) || ...);
    }
};

// The declaration order decides the search by id alone and the order Clear() empties the maps.
using SignalMaps =
    TypedSignalMaps<System::BOOLEAN, System::FLOAT32, System::FLOAT64, System::INT8, System::INT8U,
                    System::INT16, System::INT16U, System::INT32, System::INT32U, System::INT64,
                    System::INT64U, System::BITFIELD_2, System::BITFIELD_13, System::BITFIELD_32,
                    System::ENUMERATED, System::CODED_ENUM, System::OCTET_STRING_6,
                    System::OCTET_STRING_8, System::OCTET_STRING_64, System::VISIBLE_STRING_32,
                    System::VISIBLE_STRING_64, System::VISIBLE_STRING_65,
                    System::VISIBLE_STRING_255, System::UNICODE_STRING_255, System::TIMESTAMP>;

}  // namespace Detail

class SignalPoolImpl : public SignalPool {
public:
    void* CreateSignal(System::SignalType type, std::int32_t id, bool redundant) override;
    void BindSignalToOwner(std::int32_t signalId, std::int32_t ownerId) override;
    void UnbindSignalFromOwner(std::int32_t signalId, std::int32_t ownerId) override;
    void DeleteSignal(System::SignalType type, std::int32_t id) override;
    void* GetSignal(System::SignalType type, std::int32_t id) const override;
    void* GetSignal(std::int32_t id, System::SignalType& type) const override;
    void Clear(System::SignalType type) override;
    void Clear() override;
    void ForEachSignal(Callback callback) override;
    void ForEachSignalByOwner(Callback callback, std::int32_t ownerId) override;
    std::int32_t GetOwnerForSignal(std::int32_t signalId) const override;

private:
    // Reports every signal with this id, by ascending code.
    void ForEachCodeOf(std::int32_t id, const Callback& callback) const;

    mutable Thread::SpinLock poolLock;  // guards the maps for create, look-up, delete, clear
    Detail::SignalMaps maps;
    std::multimap<std::int32_t, std::int32_t> ownerSignals;  // owner -> signal, in binding order
    std::map<std::int32_t, std::int32_t> signalOwners;       // signal -> first owner
};

}  // namespace Korvel::CS
