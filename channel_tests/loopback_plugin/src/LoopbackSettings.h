// The channel settings the loopback plug-in understands, read from the configuration's channel
// settings map (keys are the dotted element paths of the channel's settings).
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Korvel::Loopback {

enum class ConnectMode {
    INLINE,   // "OnConnect" is sent inside Connect (the default)
    DELAYED,  // sent from the plug-in's thread after ConnectDelayMs
    NEVER,    // withheld: the host waits for ever
};

// Setting keys:
//   Connect           "inline" | "delayed" | "never"
//   ConnectDelayMs    delay of a delayed connect, default 100
//   DropAfterMs       the connection is dropped ("OnDisconnect") this long after it was made
//   Threaded          "1": every event and every write into a signal or command comes from the
//                     plug-in's own thread instead of the calling one
//   QualityConverter  "none": the channel offers no quality converter
//   CreateError       a number: CreateChannel makes no channel and reports this error code
//   Throw             CreateChannel, DeleteChannel or the name of any channel operation chanprobe
//                     calls (those of Result, AssignConsumer, GetQualityConverter): it throws an
//                     int, no standard exception, instead of doing anything; DeleteChannel throws
//                     once the channel is deleted
//   ReportDeletion    "1": DeleteChannel writes "Loopback channel deleted" to standard error once
//                     the channel is deleted (before a Throw); "0", the default, does not
//   ExceptionSlave    a Modbus slave address whose requests get an exception response
//   ExceptionCode     the exception code of that response, default 2
//   Result.<Op>       a number that <Op> returns without doing anything (Connect, Disconnect,
//                     AddRxSignal, AddTxSignal, DeleteSignal, GeneralInterrogation,
//                     RequestSignal, SendSignals, Invoke, AddRxReport, AddTxReport,
//                     DeleteReport, AddSignalToReport, AddRxCommand, AddTxCommand, SendCommands)
struct LoopbackSettings {
    ConnectMode connect = ConnectMode::INLINE;
    std::chrono::milliseconds connectDelay{100};
    std::optional<std::chrono::milliseconds> dropAfter;
    bool threaded = false;
    bool qualityConverter = true;
    std::optional<int> createError;
    std::string throwIn;  // the name the Throw setting gives, empty for none
    bool reportDeletion = false;
    std::optional<int> exceptionSlave;
    std::uint8_t exceptionCode = 2;
    std::map<std::string, int> forcedResults;  // by operation name
};

// Error codes CreateChannel reports besides a configured CreateError.
inline constexpr int kErrorBadSettings = 1;

// Throws an int when `operation` is the one the Throw setting names.
void ThrowIfAsked(const LoopbackSettings& settings, const std::string& operation);

// Reads the settings; nullopt when a value is not what its key needs (a number, a known word).
std::optional<LoopbackSettings> ReadSettings(const std::map<std::string, std::string>& settings);

}  // namespace Korvel::Loopback
