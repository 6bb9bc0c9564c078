// Messages to the system logger.
#include "log/SysLogWriter.h"

#include <syslog.h>

#include <utility>

namespace Korvel::Log {

namespace {

// Maps Facility values in order to LOG_LOCAL0 through LOG_LOCAL7, then LOG_USER; any other value
// gives 0.
int FacilityOf(Facility facility) {
    static constexpr int facility_map[] = {LOG_LOCAL0, LOG_LOCAL1, LOG_LOCAL2,
                                           LOG_LOCAL3, LOG_LOCAL4, LOG_LOCAL5,
                                           LOG_LOCAL6, LOG_LOCAL7, LOG_USER};
    const auto index = static_cast<uint32_t>(facility);
    return index < std::size(facility_map) ? facility_map[index] : 0;
}

int PriorityOf(Level level) {
    static constexpr int priority_map[] = {LOG_EMERG,   LOG_ALERT,  LOG_CRIT, LOG_ERR,
                                           LOG_WARNING, LOG_NOTICE, LOG_INFO, LOG_DEBUG};
    // Level is one-based here: 1 gives LOG_EMERG and 8 gives LOG_DEBUG. Level 0 wraps to a huge
    // unsigned index and, like 9, falls back to LOG_EMERG.
    const auto index = static_cast<uint32_t>(level) - 1;
    return index < std::size(priority_map) ? priority_map[index] : LOG_EMERG;
}

}  // namespace

const SysLogCalls& PlatformSysLogCalls() {
    // Built once on first use; every writer made without injected calls uses these.
    static const SysLogCalls calls{
        [](const char* ident, int option, int facility) { ::openlog(ident, option, facility); },
        // The text is data, never a format.
        [](int priority, const char* text) { ::syslog(priority, "%s", text); },
        [] { ::closelog(); },
    };
    return calls;
}

SysLogWriter::SysLogWriter(const char* ident, Facility facility)
    : SysLogWriter(ident, facility, PlatformSysLogCalls()) {}

SysLogWriter::SysLogWriter(const char* ident, Facility facility, SysLogCalls calls)
    : calls(std::move(calls)), ident(ident != nullptr ? ident : ""), hasIdent(ident != nullptr) {
    // this-> is needed because the moved-from parameter calls shadows the member. LOG_ODELAY
    // defers the connection until the first message.
    this->calls.open(hasIdent ? this->ident.c_str() : nullptr, LOG_PID | LOG_ODELAY,
                     FacilityOf(facility));
}

SysLogWriter::~SysLogWriter() { calls.close(); }

bool SysLogWriter::Apply(const Message& message) {
    const std::string text = message.GetString();
    calls.write(PriorityOf(message.GetLevel()), text.c_str());
    // No error is ever reported, and GetLastError always returns an empty string.
    return true;
}

std::string SysLogWriter::GetLastError() const { return std::string(); }

}  // namespace Korvel::Log
