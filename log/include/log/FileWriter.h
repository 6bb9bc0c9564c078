// Appends one log line per message to an already opened file, flushed at once.
#pragma once

#include <fstream>
#include <string>

#include "log/LineFormatter.h"
#include "log/LineOutput.h"
#include "log/MessageHandler.h"

namespace Korvel::Log {

class FileWriter : public MessageHandler {
public:
    explicit FileWriter(std::ofstream file);

    // False with the reason in GetLastError() when the file is closed or the write or flush
    // fails (full disk, I/O error); the stream is then usable again for the next line. On the
    // unbuffered stream that HandlerFactory opens, a failed line is neither kept for later nor
    // left in part in the file.
    bool Apply(const Message& message) override;
    std::string GetLastError() const override;

private:
    std::ofstream file;
    std::string lastError;
    Detail::LineFormatter formatter;
    Detail::LineOutput output;
    std::string line;  // reused: no allocation per message once it has grown
};

}  // namespace Korvel::Log
