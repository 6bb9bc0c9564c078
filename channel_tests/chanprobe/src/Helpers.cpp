// Result texts and console input helpers.
#include "chanprobe/Helpers.h"

#include <chrono>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>

// Maps each Result enumerator to its own name; a value that matches none of the listed cases
// leaves the switch and gets the fallback text below.
std::string ToString(Korvel::CS::Channel::Result result) {
    using Result = Korvel::CS::Channel::Result;
    switch (result) {
        case Result::SUCCESS:
            return "SUCCESS";
        case Result::UNKNOWN_TYPE:
            return "UNKNOWN_TYPE";
        case Result::DUPLICATE_SIGNAL:
            return "DUPLICATE_SIGNAL";
        case Result::INCORRECT_SIGNAL:
            return "INCORRECT_SIGNAL";
        case Result::UNSUPPORTED:
            return "UNSUPPORTED";
        case Result::CALL_IMPOSSIBLE:
            return "CALL_IMPOSSIBLE";
    }
    return "Unknown error code.";
}

// Each byte becomes two uppercase hex digits and a space, so the text is 3 * size characters and
// keeps a trailing space: {0x0A, 0xFF} gives "0A FF ". A null pointer gives an empty text whatever
// size says.
std::string ToHexText(const std::uint8_t* bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    if (bytes == nullptr) return text;
    text.reserve(3 * size);
    for (std::size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
        text += ' ';
    }
    return text;
}

namespace {

void CancelCommand() { std::cout << "Wrong input, the command is cancelled" << std::endl; }

}  // namespace

// Called right after a read from std::cin. End of input or a bad stream gives ENDED and leaves the
// stream failed. A format failure clears the state and drops the rest of the line, so the next
// read starts on fresh input. It then prints the cancel notice and gives REJECTED.
ConsoleInput CheckConsole() {
    if (!std::cin.fail()) return ConsoleInput::OK;
    if (std::cin.eof() || std::cin.bad()) return ConsoleInput::ENDED;
    std::cin.clear();
    std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    CancelCommand();
    return ConsoleInput::REJECTED;
}

ConsoleInput ReadWord(std::string& word) {
    word.clear();
    std::cin >> word;
    return CheckConsole();
}

// std::stoi throws invalid_argument or out_of_range, and both derive from logic_error. It stops at
// the first non-digit, so "12abc" gives 12 and true. On failure value keeps what it held.
bool ConvertId(const std::string& word, int& value) {
    try {
        value = std::stoi(word);
        return true;
    } catch (const std::logic_error&) {
        CancelCommand();
        return false;
    }
}

void PauseAfterCommand() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }
