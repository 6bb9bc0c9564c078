// Log lines on standard output.
#include "log/ConsoleWriter.h"

#include <ctime>
#include <iostream>
#include <string>

#include "log/FileWriterHelper.h"

namespace Korvel::Log {

bool ConsoleWriter::Apply(const Message& message) {
    try {
        std::string line = MakeTimeString(message);
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
        }
        line += "    level: ";
        line += std::to_string(static_cast<int32_t>(message.GetLevel()));
        line += "    ";
        line += message.GetString();
        line += '\n';
        std::cout.write(line.data(), static_cast<std::streamsize>(line.size()));
        std::cout.flush();
    } catch (...) {
        // The console writer reports no failure; a line that could not be built is skipped.
    }
    return true;
}

std::string ConsoleWriter::GetLastError() const { return std::string(); }

}  // namespace Korvel::Log
