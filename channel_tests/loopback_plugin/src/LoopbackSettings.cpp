// Reads the loopback plug-in's channel settings.
#include "LoopbackSettings.h"

#include <stdexcept>

namespace Korvel::Loopback {

namespace {

// Used as a starts-with test via rfind(..., 0) and stripped with sizeof - 1: "Result.Connect"
// becomes "Connect".
constexpr char kResultPrefix[] = "Result.";

// The whole text must be a decimal number.
std::optional<int> ToNumber(const std::string& text) {
    try {
        std::size_t used = 0;
        // stoi accepts a sign and leading whitespace; "100ms" is rejected because 3 of 5
        // characters were used, and "" throws invalid_argument.
        const int value = std::stoi(text, &used);
        if (used != text.size()) return std::nullopt;
        return value;
    } catch (const std::logic_error&) {
        return std::nullopt;
    }
}

}  // namespace

// The names are compared exactly, so a differently cased name never throws.
void ThrowIfAsked(const LoopbackSettings& settings, const std::string& operation) {
    // Deliberately no std::exception: the host must cope with whatever a plug-in throws.
    if (settings.throwIn == operation) throw 42;
}

// Keys come in map order; the first bad value rejects the whole map, and unknown keys are ignored.
std::optional<LoopbackSettings> ReadSettings(const std::map<std::string, std::string>& settings) {
    LoopbackSettings result;
    for (const auto& [key, value] : settings) {
        if (key == "Connect") {
            if (value == "inline") {
                result.connect = ConnectMode::INLINE;
            } else if (value == "delayed") {
                result.connect = ConnectMode::DELAYED;
            } else if (value == "never") {
                result.connect = ConnectMode::NEVER;
            } else {
                return std::nullopt;
            }
            continue;
        }
        if (key == "Threaded") {
            // Anything but "1" means not threaded, unlike ReportDeletion, which rejects values
            // other than "0" and "1".
            result.threaded = value == "1";
            continue;
        }
        if (key == "ReportDeletion") {
            if (value != "0" && value != "1") return std::nullopt;
            result.reportDeletion = value == "1";
            continue;
        }
        if (key == "Throw") {
            result.throwIn = value;
            continue;
        }
        if (key == "QualityConverter") {
            // Any value but "none" keeps the converter.
            result.qualityConverter = value != "none";
            continue;
        }
        const bool numeric = key == "ConnectDelayMs" || key == "DropAfterMs" ||
                             key == "CreateError" || key == "ExceptionSlave" ||
                             key == "ExceptionCode" || key.rfind(kResultPrefix, 0) == 0;
        // The key is checked before the value is parsed, so words under other keys never fail the
        // read.
        if (!numeric) continue;  // settings of other parts of the configuration
        const std::optional<int> number = ToNumber(value);
        if (!number) return std::nullopt;
        if (key == "ConnectDelayMs") {
            if (*number < 0) return std::nullopt;
            result.connectDelay = std::chrono::milliseconds(*number);
        } else if (key == "DropAfterMs") {
            if (*number < 0) return std::nullopt;
            result.dropAfter = std::chrono::milliseconds(*number);
        } else if (key == "CreateError") {
            result.createError = *number;
        } else if (key == "ExceptionSlave") {
            result.exceptionSlave = *number;
        } else if (key == "ExceptionCode") {
            // 1 to 255 keeps the code within std::uint8_t and nonzero.
            if (*number < 1 || *number > 255) return std::nullopt;
            result.exceptionCode = static_cast<std::uint8_t>(*number);
        } else {
            // The operation name is stored unchecked, and negative numbers are kept as they are.
            result.forcedResults[key.substr(sizeof kResultPrefix - 1)] = *number;
        }
    }
    return result;
}

}  // namespace Korvel::Loopback
