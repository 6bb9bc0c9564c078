/*
 * Reads one log source: its name from GetNodeName and its level from the required Severity child.
 * The pair goes to the callback if one is set, and a missing name or Severity throws before any
 * callback.
 */
#include "handlers/LoggerSourceVaxtractor.h"

#include "handlers/Helpers.h"
#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

LoggerSourceVaxtractor::LoggerSourceVaxtractor(
    std::function<void(const std::pair<std::string, Log::Level>&)> callback)
    : callback_(std::move(callback)) {}

void LoggerSourceVaxtractor::Apply(tinyxml2::XMLNode* node) {
    const char* name = Common::GetNodeName(node);
    if (name == nullptr) {
        KORVEL_THROW("Source name is missing");
    }
    const Log::Level level = GetLevel(FindRequiredNode(node, "Severity"));
    if (callback_) {
        callback_({name, level});
    }
}

}  // namespace Korvel::Config
