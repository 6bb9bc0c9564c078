/*
 * Reads the head of a technological program: an optional "name" and a cycle time that must be
 * present, non-empty and non-zero. Both go to the callback if one was given, and every check
 * throws before the callback runs.
 */
#include "handlers/TechProgVaxtractor.h"

#include <cstdint>
#include <utility>

#include "handlers/Helpers.h"
#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

TechProgVaxtractor::TechProgVaxtractor(
    std::function<void(const char* name, unsigned int cycleTime)> callback)
    : callback_(std::move(callback)) {}

void TechProgVaxtractor::Apply(tinyxml2::XMLNode* node) {
    const char* name = Common::GetNodeAttr(node, "name");
    const char* cycleTime = Common::GetNodeAttr(node, "cycle_time");
    if (cycleTime == nullptr) {
        KORVEL_THROW("TechProg cycle time is missing");
    }
    if (*cycleTime == '\0') {
        KORVEL_THROW("TechProg cycle time is empty");
    }
    // Cutting a larger number down to 32 bits could make it 0, which a program never runs with.
    const std::uint32_t cycle = ToUint32(cycleTime);
    // Zero reuses the missing-attribute text, so the message does not tell it apart from an absent
    // attribute.
    if (cycle == 0) {
        KORVEL_THROW("TechProg cycle time is missing");
    }
    if (callback_) {
        callback_(name ? name : "", cycle);
    }
}

}  // namespace Korvel::Config
