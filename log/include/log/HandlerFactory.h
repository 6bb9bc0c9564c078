// Makes the library's writers.
#pragma once

#include <memory>
#include <string>

#include "log/Facility.h"
#include "log/MessageHandler.h"

namespace Korvel::Log {

class HandlerFactory {
public:
    HandlerFactory() = delete;

    // Appends to `path` (created when missing); an empty pointer when it cannot be opened.
    static std::unique_ptr<MessageHandler> CreateFileHandler(const std::string& path);
    // Failures to open and limits that cannot work show at the writer's Apply.
    static std::unique_ptr<MessageHandler> CreateRotateFileHandler(const std::string& path,
                                                                   unsigned long maxFileSize,
                                                                   long maxAgeSeconds,
                                                                   unsigned long totalSizeLimit);
    static std::unique_ptr<MessageHandler> CreateSyslogHandler(const char* ident,
                                                               Facility facility);
    static std::unique_ptr<MessageHandler> CreateConsoleHandler();
};

}  // namespace Korvel::Log
