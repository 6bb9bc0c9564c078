/*
 * Turns the "type" attribute of a redundancy activity element into an ActivityState and hands it
 * to the callback; a missing attribute, or one that is neither keyword of the table, throws.
 */
#include "handlers/ActivityVaxtractor.h"

#include <utility>

#include "handlers/Helpers.h"
#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

namespace {

struct ActivityKeyword {
    const char* keyword;
    ActivityState state;
};

constexpr ActivityKeyword activityKeywords[] = {
    {"ACTIVE", ActivityState::ACTIVE},
    {"PASSIVE", ActivityState::PASSIVE},
};

}  // namespace

ActivityVaxtractor::ActivityVaxtractor(std::function<void(ActivityState)> callback)
    : callback_(std::move(callback)) {}

void ActivityVaxtractor::Apply(tinyxml2::XMLNode* node) {
    const char* type = Common::GetNodeAttr(node, "type");
    if (type == nullptr) {
        KORVEL_THROW("Activity for REDUNDANCY is missed");
    }
    const ActivityKeyword* row = FindKeyword(activityKeywords, type);
    if (row == nullptr) {
        KORVEL_THROW("Unknown ActivityState for Redundancy");
    }
    // Without a callback the element is only checked.
    if (callback_) {
        callback_(row->state);
    }
}

}  // namespace Korvel::Config
