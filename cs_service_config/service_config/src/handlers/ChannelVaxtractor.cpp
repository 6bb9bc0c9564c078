/*
 * Checks a channel element's id, type, guid and name attributes and passes them to the callback,
 * with the id converted to a number.
 */
#include "handlers/ChannelVaxtractor.h"

#include <utility>

#include "handlers/GuidValidation.h"
#include "handlers/Helpers.h"
#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

ChannelVaxtractor::ChannelVaxtractor(Callback callback) : callback_(std::move(callback)) {}

void ChannelVaxtractor::Apply(tinyxml2::XMLNode* node) {
    const char* id = Common::GetNodeAttr(node, "id");
    if (id == nullptr) {
        KORVEL_THROW("Channel id attribute is missing");
    }
    // Only id must be non-empty; an empty type passes here.
    if (*id == '\0') {
        KORVEL_THROW(std::string("Channel signal has '") + "id" + "' attribute empty");
    }
    const char* type = Common::GetNodeAttr(node, "type");
    if (type == nullptr) {
        KORVEL_THROW("Channel type attribute is missing");
    }
    const char* guid = Common::GetNodeAttr(node, "guid");
    if (guid != nullptr && !GuidValidation(guid)) {
        KORVEL_THROW("Channel has wrong guid format");
    }
    const char* name = Common::GetNodeAttr(node, "name");
    if (callback_) {
        // An absent guid or name reaches the callback as an empty string, while a present guid has
        // already passed validation.
        callback_(ToUint32(id), type, guid ? guid : "", name ? name : "");
    }
}

}  // namespace Korvel::Config
