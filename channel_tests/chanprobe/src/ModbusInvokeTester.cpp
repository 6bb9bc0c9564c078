// The Modbus menu's actions.
#include "chanprobe/ModbusInvokeTester.h"

#include <cstdint>
#include <iostream>
#include <memory>
#include <string>

#include "chanprobe/Helpers.h"
#include "chanprobe/ModbusMenu.h"
#include "cs/ModbusInvoke.h"

using Korvel::CS::Channel;
using Korvel::CS::Invoke::ModbusInvokeRequest;

namespace {

// The sub-function appears only for Diagnostics, and the data only when dataSize is non-zero.
std::string InvokeRequestToString(const std::string& invokeName, ModbusInvokeRequest& request) {
    std::string text = "Invoke: \"" + invokeName + "\"";
    text += "  slave = " + std::to_string(request.slave);
    text += " func = " + std::to_string(request.function);
    if (invokeName == "Diagnostics") text += " sub-func = " + std::to_string(request.subFunction);
    if (request.dataSize != 0) text += "  Data (hex): " + ToHexText(request.data, request.dataSize);
    return text;
}

// Prints the prompt and reads a signed 16-bit number; false ends the action.
bool AskNumber(const char* prompt, std::int16_t& value) {
    std::cout << prompt;
    // Any result other than OK ends the action that asked.
    return ReadNumber(value) == ConsoleInput::OK;
}

}  // namespace

ModbusInvokeTester::ModbusInvokeTester(const Korvel::Log::ChannelTestLogger& logger)
    : logger(logger) {}

// Repeats the Modbus menu until code 0, from "exit" or ended input, and then returns to the main
// loop. Code 3, for an unknown word, runs nothing.
void ModbusInvokeTester::Process(Channel* channel) {
    const ModbusMenu menu;
    for (;;) {
        const int code = menu.GetUserCommand();
        switch (code) {
            case 1:
                SendFunction8(channel);
                break;
            case 2:
                SendFunction17(channel);
                break;
            case 4:
                DeleteSignal(channel);
                break;
            default:
                break;
        }
        PauseAfterCommand();
        if (code == 0) return;
    }
}

// Builds a Diagnostics request: slave, function 0x08, the sub-function, and each register as two
// big-endian bytes. request.data points into a buffer that is freed when this function returns.
void ModbusInvokeTester::SendFunction8(Channel* channel) {
    static const std::string kName = "Diagnostics";
    std::cout << "Prepare invoke data - Diagnostics." << std::endl;
    std::int16_t number = 0;
    ModbusInvokeRequest request;
    if (!AskNumber("Slave: ", number)) return;
    // Only the low 8 bits are kept: 300 becomes 44 and -1 becomes 255.
    request.slave = static_cast<std::uint8_t>(number);
    request.function = 0x08;
    if (!AskNumber("Sub-function: ", number)) return;
    // A negative entry wraps: -1 becomes 0xFFFF.
    request.subFunction = static_cast<std::uint16_t>(number);
    std::int16_t registers = 0;
    if (!AskNumber("Number of registers: ", registers)) return;
    // A count of zero or below becomes 1, so at least one register value is always asked for.
    if (registers < 1) {
        registers = 1;
        std::cout << "Number of registers is forced to: " << registers << std::endl;
    }
    // Two bytes per register: 3 registers give 6 bytes.
    request.dataSize = 2 * static_cast<std::size_t>(registers);
    const auto data = std::make_unique<std::uint8_t[]>(request.dataSize);
    request.data = data.get();
    for (int i = 0; i < registers; ++i) {
        const std::string prompt = "Value of reg. #" + std::to_string(i) + ": ";
        // Cancelling part-way returns before any send; the buffer is released with data.
        if (!AskNumber(prompt.c_str(), number)) return;
        const auto value = static_cast<std::uint16_t>(number);
        // Big-endian order: 0x1234 is stored as 0x12 0x34, and -2 as 0xFF 0xFE.
        data[2 * i] = static_cast<std::uint8_t>(value >> 8);
        data[2 * i + 1] = static_cast<std::uint8_t>(value & 0xFF);
    }
    // Logged before the call, so the Tx line appears even when Invoke fails.
    logger.PutToLog("Tx " + InvokeRequestToString(kName, request), Korvel::Log::DEBUG);
    const Channel::Result result = channel->Invoke(kName.c_str(), &request);
    logger.PutToLog("Send Invoke request \"" + kName + "\"" +
                        (result == Channel::SUCCESS ? " - SUCCESS." : " - FAILED."),
                    Korvel::Log::DEBUG);
}

// Report Server ID takes only the slave; 0x11 is function 17.
void ModbusInvokeTester::SendFunction17(Channel* channel) {
    static const std::string kName = "Report Server ID";
    std::cout << "Prepare invoke data - Report Server ID." << std::endl;
    std::int16_t number = 0;
    if (!AskNumber("Slave: ", number)) return;
    ModbusInvokeRequest request;
    request.slave = static_cast<std::uint8_t>(number);
    request.function = 0x11;
    logger.PutToLog("Tx " + InvokeRequestToString(kName, request), Korvel::Log::DEBUG);
    const Channel::Result result = channel->Invoke(kName.c_str(), &request);
    logger.PutToLog("Send Invoke request \"" + kName + "\"" +
                        (result == Channel::SUCCESS ? " - SUCCESS." : " - FAILED."),
                    Korvel::Log::DEBUG);
}

// Deletes the signal in the channel only. MainLoop's handler maps are out of reach here, so 'get'
// may still list the signal.
void ModbusInvokeTester::DeleteSignal(Channel* channel) {
    std::cout << "Signal id = " << std::endl << std::endl;
    std::string word;
    if (ReadWord(word) != ConsoleInput::OK) return;
    int id = 0;
    if (!ConvertId(word, id)) return;
    const Channel::Result result = channel->DeleteSignal(id);
    logger.PutToLog("Delete signal id = " + word + " " +
                        (result != Channel::SUCCESS ? "Error: " : "") + ToString(result),
                    Korvel::Log::DEBUG);
}
