/*
 * Reads a channel's client mode from the element text and passes it on as a flag.
 */
#include <utility>

#include "handlers/ClientVaxtractor.h"
#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

ClientVaxtractor::ClientVaxtractor(std::function<void(bool isClient)> callback)
    : callback_(std::move(callback)) {}

void ClientVaxtractor::Apply(tinyxml2::XMLNode* node) {
    const char* text = Common::GetNodeText(node);
    if (text == nullptr) {
        KORVEL_THROW("Empty CLIENT mode ");
    }
    // Text[1] is read only after text[0] is '0' or '1', so an empty text fails without reading
    // past its end. "10" and " 1" fail as well.
    const bool digit = (text[0] == '0' || text[0] == '1') && text[1] == '\0';
    if (!digit) {
        KORVEL_THROW(std::string("Incorrect CLIENT mode: ") + text);
    }
    if (callback_) {
        callback_(text[0] == '1');
    }
}

}  // namespace Korvel::Config
