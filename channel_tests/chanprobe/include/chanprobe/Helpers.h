// Small helpers of the application: result texts and console input that never loops on a failed
// or ended standard input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>

#include "cs/Channel.h"

// The name of a channel result, "Unknown error code." for a value without one.
std::string ToString(Korvel::CS::Channel::Result result);

// Each byte as two upper-case hexadecimal digits followed by one blank; nothing for no bytes.
std::string ToHexText(const std::uint8_t* bytes, std::size_t size);

// How the last console read went.
enum class ConsoleInput {
    OK,        // the entry was read
    REJECTED,  // the entry did not fit; the rest of its line has been dropped and a notice shown
    ENDED,     // standard input has ended: the dialogue ends and the application shuts down
};

// Judges standard input after a read made by anyone (the console handlers read on their own).
// A rejected entry is recovered: the error state is cleared, the rest of the line dropped and
// the operator told that the command is cancelled.
ConsoleInput CheckConsole();

// Reads one white-space-delimited word.
ConsoleInput ReadWord(std::string& word);

// Reads a number with the stream's own extraction; value is 0 unless the read succeeds.
template <typename Number>
ConsoleInput ReadNumber(Number& value) {
    value = 0;
    std::cin >> value;
    const ConsoleInput result = CheckConsole();
    if (result != ConsoleInput::OK) value = 0;
    return result;
}

// Converts a typed word as the standard decimal conversion does (leading blanks skipped, text
// after the number ignored); false, with a notice to the operator, when it holds no number that
// fits a signed 32-bit integer.
bool ConvertId(const std::string& word, int& value);

// The pause after every menu command; a sleep cut short by a signal goes on for the rest.
void PauseAfterCommand();
