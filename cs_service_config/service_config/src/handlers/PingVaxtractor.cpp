/*
 * Reads the ping interval attribute, throwing with separate messages when it is absent or empty.
 * The decimal number is converted only when a callback is set, so without one a non-numeric
 * interval goes unchecked.
 */
#include "handlers/PingVaxtractor.h"

#include <string>
#include <utility>

#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

PingVaxtractor::PingVaxtractor(std::function<void(unsigned int interval)> callback)
    : callback_(std::move(callback)) {}

void PingVaxtractor::Apply(tinyxml2::XMLNode* node) {
    const char* interval = Common::GetNodeAttr(node, "interval");
    if (interval == nullptr) {
        KORVEL_THROW("Ping interval is missing");
    }
    if (*interval == '\0') {
        KORVEL_THROW("Ping interval attribute is empty");
    }
    if (callback_) {
        callback_(static_cast<unsigned int>(std::stoul(interval, nullptr, 10)));
    }
}

}  // namespace Korvel::Config
