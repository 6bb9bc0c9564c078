/*
 * Turns a strategy element into a CsStrategy. GetStrategyType maps the exact word in "type" to the
 * enum. Apply then requires a non-empty "cycle_time", converts it with std::stoul and hands the
 * record to the callback if one was given. Every failure throws before the callback runs.
 */
#include "handlers/StrategyVaxtractor.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

StrategyType GetStrategyType(tinyxml2::XMLNode* node) {
    const char* type = Common::GetNodeAttr(node, "type");
    if (type == nullptr) {
        KORVEL_THROW("Strategy type is missing");
    }
    const std::string_view word(type);
    if (word == "Cyclic") {
        return StrategyType::Cyclic;
    }
    if (word == "Multithread") {
        return StrategyType::Multithread;
    }
    KORVEL_THROW("Strategy type is unknown");
}

StrategyVaxtractor::StrategyVaxtractor(std::function<void(const CsStrategy&)> callback)
    : callback_(std::move(callback)) {}

void StrategyVaxtractor::Apply(tinyxml2::XMLNode* node) {
    const StrategyType type = GetStrategyType(node);
    const char* cycleTime = Common::GetNodeAttr(node, "cycle_time");
    if (cycleTime == nullptr) {
        KORVEL_THROW("Strategy cyclic time is missing");
    }
    // This check makes empty text a configuration error instead of the std::invalid_argument that
    // std::stoul would raise.
    if (*cycleTime == '\0') {
        KORVEL_THROW("Strategy cyclic time is empty");
    }
    const CsStrategy strategy{type,
                              static_cast<std::uint32_t>(std::stoul(cycleTime, nullptr, 10))};
    if (callback_) {
        callback_(strategy);
    }
}

}  // namespace Korvel::Config
