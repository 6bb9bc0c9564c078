// Records of a Modbus invoke: the request the application hands to Channel::Invoke and the
// response the plug-in sends back as an event named after the invoke.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Korvel::CS::Invoke {

// Lent to the channel for the duration of one Invoke call; the caller owns the data bytes.
struct ModbusInvokeRequest {
    std::uint8_t slave = 0;
    std::uint8_t function = 0;
    std::uint16_t subFunction = 0;
    std::size_t dataSize = 0;
    std::uint8_t* data = nullptr;
};

// Owned by the plug-in and valid only during the OnEvent call that carries it.
struct ModbusInvokeResponse {
    std::uint8_t slave = 0;
    std::uint8_t function = 0;
    std::uint8_t exceptionCode = 0;  // 0 for a normal response
    std::size_t dataSize = 0;
    const std::uint8_t* data = nullptr;
};

}  // namespace Korvel::CS::Invoke
