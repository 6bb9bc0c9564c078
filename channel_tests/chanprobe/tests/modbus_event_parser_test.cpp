/*
 * Tests the Modbus event parser and the factories that select it. Each Parsed call runs
 * ModbusEventParserImpl against a fresh logger and console and returns the single line it logged.
 * Responses are rendered in one of two forms: as slave, function and hex data, or, for a nonzero
 * exception code, as the invoke name followed by the exception's name.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Console.h"
#include "chanprobe/EventParserFactory.h"
#include "chanprobe/InvokeTesterFactory.h"
#include "chanprobe/ModbusEventParser.h"
#include "cs/ModbusInvoke.h"

namespace {

using Korvel::CS::Invoke::ModbusInvokeResponse;
using Korvel::Log::ChannelTestLogger;

// A protocol gets a parser and an invoke tester exactly when its name contains the upper-case
// substring MODBUS. Lower or mixed case and a split word do not match.
TEST(ModbusEventParser, FactoriesServeExactlyTheProtocolsNamingModbus) {
    const ChannelTestLogger logger;
    struct Case {
        const char* protocol;
        bool modbus;
    } cases[] = {
        {"MODBUS", true},   {"RTU_MODBUS_TCP", true}, {"XMODBUSX", true},
        {"modbus", false},  {"Modbus", false},        {"", false},
        {"MOD BUS", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CreateEventParser(c.protocol, logger) != nullptr, c.modbus) << c.protocol;
        EXPECT_EQ(CreateInvokeTester(c.protocol, logger) != nullptr, c.modbus) << c.protocol;
    }
}

// The one line the parser logs for an event.
std::string Parsed(const char* event, void* data) {
    ScriptedConsole console("");
    ChannelTestLogger logger;
    logger.EnableOutputToConsole(Korvel::Log::DEBUG);
    ModbusEventParserImpl(logger).Parse(event, data);
    const std::vector<LogLine> lines = LogLines(console.Output());
    // Any other line count returns a marker string, so the failing comparison shows how many lines
    // appeared.
    if (lines.size() != 1) return "<" + std::to_string(lines.size()) + " lines>";
    EXPECT_EQ(lines[0].level, 8);
    return lines[0].text;
}

TEST(ModbusEventParser, ErrorEventsShowTheirTextUnchanged) {
    char text[] = " Port 502: no answer ";
    EXPECT_EQ(Parsed("OnError", text), "OnError:  Port 502: no answer ");
}

// Function 8 reads its first two data bytes as a signed big-endian sub-function and prints only
// the bytes after them. For example, 00 00 12 34 gives sub-func = 0 and "12 34 ", while FF 00
// gives -256 with no data left. With fewer than two bytes the sub-function is "n/a" and the bytes
// present are printed. Function 17 prints all of its data.
TEST(ModbusEventParser, ResponsesShowSlaveFunctionAndData) {
    struct Case {
        const char* event;
        std::uint8_t slave;
        std::uint8_t function;
        std::uint8_t exceptionCode;
        std::vector<std::uint8_t> data;
        const char* text;
    } cases[] = {
        {"Report Server ID",
         1,
         17,
         0,
         {0x01, 0xFF},
         "Invoke: \"Report Server ID\"  slave = 1 func = 17  Data (hex): 01 FF "},
        {"Diagnostics",
         1,
         8,
         0,
         {0x00, 0x00, 0x12, 0x34},
         "Invoke: \"Diagnostics\"  slave = 1 func = 8 sub-func = 0  Data (hex): 12 34 "},
        {"Diagnostics",
         255,
         8,
         0,
         {0xFF, 0x00},
         "Invoke: \"Diagnostics\"  slave = 255 func = 8 sub-func = -256  Data (hex): "},
        {"Report Server ID",
         3,
         17,
         0,
         {},
         "Invoke: \"Report Server ID\"  slave = 3 func = 17  Data (hex): "},
        {"Diagnostics",
         2,
         8,
         0,
         {0xAB},
         "Invoke: \"Diagnostics\"  slave = 2 func = 8 sub-func = n/a  Data (hex): AB "},
        {"Diagnostics",
         2,
         8,
         0,
         {},
         "Invoke: \"Diagnostics\"  slave = 2 func = 8 sub-func = n/a  Data (hex): "},
        {"Diagnostics",
         9,
         0x88,
         2,
         {0x00, 0x01},
         "Invoke: \"Diagnostics\". ERROR code: ILLEGAL DATA ADDRESS"},
        {"Report Server ID",
         9,
         0x91,
         7,
         {},
         "Invoke: \"Report Server ID\". ERROR code: Unknown MODBUS Exception code"},
        {"Report Server ID",
         9,
         0x91,
         9,
         {},
         "Invoke: \"Report Server ID\". ERROR code: Unknown MODBUS Exception code"},
        {"Other",
         9,
         0x91,
         11,
         {},
         "Invoke: \"Other\". ERROR code: GATEWAY TARGET DEVICE FAILED TO RESPOND"},
    };
    for (const Case& c : cases) {
        ModbusInvokeResponse response;
        response.slave = c.slave;
        response.function = c.function;
        response.exceptionCode = c.exceptionCode;
        response.dataSize = c.data.size();
        // An empty case passes a null pointer, taking the same path as the null-data test.
        response.data = c.data.empty() ? nullptr : c.data.data();
        EXPECT_EQ(Parsed(c.event, &response), c.text);
    }
}

// names is indexed by the exception code, so entry 0 is never used. Codes 7, 9 and 12 have no name
// and get the fallback text.
TEST(ModbusEventParser, ExceptionNamesFollowTheModbusCodes) {
    const char* names[] = {"Unknown MODBUS Exception code",
                           "ILLEGAL FUNCTION",
                           "ILLEGAL DATA ADDRESS",
                           "ILLEGAL DATA VALUE",
                           "SERVER DEVICE FAILURE",
                           "ACKNOWLEDGE",
                           "SERVER DEVICE BUSY",
                           "Unknown MODBUS Exception code",
                           "MEMORY PARITY ERROR",
                           "Unknown MODBUS Exception code",
                           "GATEWAY PATH UNAVAILABLE",
                           "GATEWAY TARGET DEVICE FAILED TO RESPOND",
                           "Unknown MODBUS Exception code"};
    // Only the exception code is set, and the expected line shows the name alone, without slave or
    // data.
    for (int code = 1; code <= 12; ++code) {
        ModbusInvokeResponse response;
        response.exceptionCode = static_cast<std::uint8_t>(code);
        EXPECT_EQ(Parsed("X", &response), std::string("Invoke: \"X\". ERROR code: ") + names[code]);
    }
}

// data is not set while dataSize claims 1000 bytes, and the expected line ends with an empty hex
// field.
TEST(ModbusEventParser, ANullDataPointerIsNeverRead) {
    ModbusInvokeResponse response;
    response.slave = 4;
    response.function = 17;
    response.dataSize = 1000;
    EXPECT_EQ(Parsed("Report Server ID", &response),
              "Invoke: \"Report Server ID\"  slave = 4 func = 17  Data (hex): ");
}

}  // namespace
