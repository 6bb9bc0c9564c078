// The application's one logging facade: a synchronous logger with optional console and file
// writers, and the log lines of a signal's or a command's current state.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "chanprobe/LogFailureReporter.h"
#include "log/Level.h"
#include "log/Logger.h"
#include "system/Quality.h"

namespace Korvel::CS {
class SignalHandlerInterface;
class CommandHandlerInterface;
}  // namespace Korvel::CS

namespace Korvel::Log {

// Thread safety: PutToLog and the line builders may be called from any thread (the plug-in's
// threads log through them); every message reaches the writers under one mutex. The Enable
// operations run during start-up, before any other thread can log.
// A writer that fails is reported on standard error, once per run of lost lines.
class ChannelTestLogger {
public:
    ChannelTestLogger();
    ~ChannelTestLogger();
    ChannelTestLogger(const ChannelTestLogger&) = delete;
    ChannelTestLogger& operator=(const ChannelTestLogger&) = delete;

    void EnableOutputToConsole(Level level);
    // False, with nothing added, when the file cannot be opened for appending.
    bool EnableOutputToFile(const std::string& path, Level level);

    void PutToLog(const std::string& text, Level level) const;
    // The names of the quality bits set in a decimal quality text ("VALIDITY_GOOD" for 0).
    std::string QualityNaming(const std::string& quality) const;
    // The handler's signal at INFO, its command at DEBUG; the handler is read before the lock.
    void PutSignalToLog(const CS::SignalHandlerInterface* handler, const char* prefix) const;
    void PutCommandToLog(const CS::CommandHandlerInterface* handler, const char* prefix) const;

private:
    std::unique_ptr<Logger> logger;
    mutable std::mutex logMutex;
    std::map<System::Quality, std::string> qualityNames;
    mutable LogFailureReporter failures;  // guarded by logMutex
};

}  // namespace Korvel::Log
