// Sends each message to the system logger with the priority of its level.
#pragma once

#include <functional>
#include <string>

#include "log/Facility.h"
#include "log/MessageHandler.h"

namespace Korvel::Log {

// The platform's syslog calls, replaceable so that tests can watch them without a daemon.
// `write` receives the text alone; the platform form passes it through "%s".
struct SysLogCalls {
    std::function<void(const char* ident, int option, int facility)> open;
    std::function<void(int priority, const char* text)> write;
    std::function<void()> close;
};

// openlog, syslog and closelog.
const SysLogCalls& PlatformSysLogCalls();

// The syslog connection is process-wide: the most recent writer decides ident and facility for
// all, and destroying any writer closes the connection for all.
class SysLogWriter : public MessageHandler {
public:
    SysLogWriter(const char* ident, Facility facility);
    SysLogWriter(const char* ident, Facility facility, SysLogCalls calls);
    SysLogWriter(const SysLogWriter&) = delete;
    SysLogWriter& operator=(const SysLogWriter&) = delete;
    ~SysLogWriter() override;

    bool Apply(const Message& message) override;
    std::string GetLastError() const override;

private:
    SysLogCalls calls;
    // The platform keeps the ident pointer, not a copy: the writer owns the text it hands over.
    std::string ident;
    bool hasIdent;
};

}  // namespace Korvel::Log
