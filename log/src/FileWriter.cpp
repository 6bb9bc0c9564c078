// One log line per message, appended and flushed at once.
#include "log/FileWriter.h"

#include <exception>
#include <utility>

#include "log/LineFormatter.h"

namespace Korvel::Log {

// Takes over the already opened stream; Apply fails with lastError set once it is no longer open.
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
        lastError = output.Write(file, line);
        return lastError.empty();
    } catch (const std::exception& e) {
        // Resets the stream's error flags after a thrown formatting or write failure, so the next
        // message is tried on the same file rather than refused.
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
