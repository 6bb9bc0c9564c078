// One log line per message, appended and flushed at once.
#include "log/FileWriter.h"

#include <cerrno>
#include <exception>
#include <system_error>
#include <utility>

#include "log/LineFormatter.h"

namespace Korvel::Log {

FileWriter::FileWriter(std::ofstream file) : file(std::move(file)) {}

bool FileWriter::Apply(const Message& message) {
    if (!file.is_open()) {
        lastError = "Write file operation failed. File has been closed";
        return false;
    }
    try {
        line.clear();
        formatter.Append(message, line);
        line.push_back('\n');
        errno = 0;
        file.write(line.data(), static_cast<std::streamsize>(line.size()));
        file.flush();
        file.flush();
        if (!file) {
            const int error = errno;
            // Cleared so that the next line can try again.
            file.clear();
            lastError = "Write file operation failed. ";
            lastError += error != 0 ? std::system_category().message(error) : "I/O error";
            return false;
        }
        lastError.clear();
        return true;
    } catch (const std::exception& e) {
        file.clear();
        lastError = e.what();
    } catch (...) {
        file.clear();
        lastError = "Write file operation failed. Unknown error";
    }
    return false;
}

std::string FileWriter::GetLastError() const { return lastError; }

}  // namespace Korvel::Log
