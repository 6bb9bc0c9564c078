// Makes the library's writers.
#include "log/HandlerFactory.h"

#include <fstream>

#include "log/ConsoleWriter.h"
#include "log/FileWriter.h"
#include "log/RotateFileWriter.h"
#include "log/SysLogWriter.h"

namespace Korvel::Log {

std::unique_ptr<MessageHandler> HandlerFactory::CreateFileHandler(const std::string& path) {
    std::ofstream file;
    // Unbuffered: each line goes out in one write, and a line that fails is not kept for later.
    file.rdbuf()->pubsetbuf(nullptr, 0);
    file.open(path, std::ios::out | std::ios::app);
    if (!file.is_open()) {
        return nullptr;
    }
    return std::make_unique<FileWriter>(std::move(file));
}

std::unique_ptr<MessageHandler> HandlerFactory::CreateRotateFileHandler(
    const std::string& path, unsigned long maxFileSize, long maxAgeSeconds,
    unsigned long totalSizeLimit) {
    return std::make_unique<RotateFileWriter>(path, maxFileSize, maxAgeSeconds, totalSizeLimit);
}

std::unique_ptr<MessageHandler> HandlerFactory::CreateSyslogHandler(const char* ident,
                                                                    Facility facility) {
    return std::make_unique<SysLogWriter>(ident, facility);
}

std::unique_ptr<MessageHandler> HandlerFactory::CreateConsoleHandler() {
    return std::make_unique<ConsoleWriter>();
}

}  // namespace Korvel::Log
