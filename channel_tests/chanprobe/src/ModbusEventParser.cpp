// Log lines for a Modbus channel's error events and invoke responses.
#include "chanprobe/ModbusEventParser.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "chanprobe/Helpers.h"
#include "cs/ModbusInvoke.h"

namespace {

// Names the Modbus exception codes 1 to 6, 8, 10 and 11; any other code, such as 7 or 9, gets the
// generic text.
const char* ExceptionName(std::uint8_t code) {
    switch (code) {
        case 1:
            return "ILLEGAL FUNCTION";
        case 2:
            return "ILLEGAL DATA ADDRESS";
        case 3:
            return "ILLEGAL DATA VALUE";
        case 4:
            return "SERVER DEVICE FAILURE";
        case 5:
            return "ACKNOWLEDGE";
        case 6:
            return "SERVER DEVICE BUSY";
        case 8:
            return "MEMORY PARITY ERROR";
        case 10:
            return "GATEWAY PATH UNAVAILABLE";
        case 11:
            return "GATEWAY TARGET DEVICE FAILED TO RESPOND";
        default:
            return "Unknown MODBUS Exception code";
    }
}

// A non-zero exception code gives only the invoke name and the exception name, with no slave,
// function or data. Otherwise the text lists slave, function and the data in hex.
std::string ResponseText(const std::string& invoke,
                         const Korvel::CS::Invoke::ModbusInvokeResponse& response) {
    std::string text = "Invoke: \"" + invoke + "\"";
    if (response.exceptionCode != 0) {
        return text + ". ERROR code: " + ExceptionName(response.exceptionCode);
    }
    text += "  slave = " + std::to_string(response.slave);
    text += " func = " + std::to_string(response.function);
    // Never read past the response's own bytes, whatever the plug-in put in dataSize.
    const std::uint8_t* data = response.data;
    std::size_t size = data != nullptr ? response.dataSize : 0;
    // For Diagnostics the first two data bytes are the sub-function, read big-endian. {0x00, 0x01,
    // 0xAB, 0xCD} gives "sub-func = 1" and then "Data (hex): AB CD ".
    if (invoke == "Diagnostics") {
        if (size >= 2) {
            // The int16 cast makes high values negative: 0xFF 0xFE prints as -2.
            const auto subFunction = static_cast<std::int16_t>((data[0] << 8) | data[1]);
            text += " sub-func = " + std::to_string(subFunction);
            data += 2;
            size -= 2;
        } else {
            text += " sub-func = n/a";
        }
    }
    return text + "  Data (hex): " + ToHexText(data, size);
}

}  // namespace

ModbusEventParserImpl::ModbusEventParserImpl(const Korvel::Log::ChannelTestLogger& logger)
    : logger(logger) {}

// OnError data is read as a C string, and null data logs just "OnError: ". Any other event name is
// taken as the invoke name, with its data read as a ModbusInvokeResponse. A non-error event with
// null data logs nothing.
void ModbusEventParserImpl::Parse(const char* event, void* data) const {
    if (event == nullptr) return;
    std::string text;
    if (std::strcmp(event, "OnError") == 0) {
        text = "OnError: ";
        if (data != nullptr) text += static_cast<const char*>(data);
    } else if (data != nullptr) {
        text = ResponseText(event,
                            *static_cast<const Korvel::CS::Invoke::ModbusInvokeResponse*>(data));
    } else {
        return;
    }
    logger.PutToLog(text, Korvel::Log::DEBUG);
}
