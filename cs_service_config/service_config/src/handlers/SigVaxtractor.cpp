/*
 * Reads one global signal definition: the required id and type, the optional guid and desc
 * attributes, and the element text as its name, all attributes taken from one ElementAttributes
 * pass. A malformed guid throws, and absent optional values reach the callback as empty strings.
 */
#include "handlers/SigVaxtractor.h"

#include <utility>

#include "handlers/GuidValidation.h"
#include "handlers/Helpers.h"
#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

SigVaxtractor::SigVaxtractor(Callback callback) : callback_(std::move(callback)) {}

void SigVaxtractor::Apply(tinyxml2::XMLNode* node) {
    const ElementAttributes attributes(node);
    const char* id = attributes.Get("id");
    if (id == nullptr) {
        KORVEL_THROW("Signal id is missing");
    }
    // GetType throws on an absent or unknown type before any other value is checked.
    const System::SignalType type = GetType(attributes.Get("type"));
    const char* name = Common::GetNodeText(node);
    const char* guid = attributes.Get("guid");
    const char* desc = attributes.Get("desc");
    if (guid != nullptr && !GuidValidation(guid)) {
        KORVEL_THROW("Signal has wrong guid format");
    }
    if (callback_) {
        // The id is converted last: a bad GUID is reported before a bad number.
        callback_(ToUint32(id), type, guid ? guid : "", name ? name : "", desc ? desc : "");
    }
}

}  // namespace Korvel::Config
