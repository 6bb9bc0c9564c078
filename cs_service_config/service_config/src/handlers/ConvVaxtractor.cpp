/*
 * Reads a quality conversion element's "arg" and "res" attributes and passes both texts to the
 * callback.
 */
#include "handlers/ConvVaxtractor.h"

#include <utility>

#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

// The attribute is required but may be empty, and its text is copied into the returned string.
std::string GetQualityType(tinyxml2::XMLNode* node, const char* attribute) {
    const char* text = Common::GetNodeAttr(node, attribute);
    if (text == nullptr) {
        KORVEL_THROW(std::string("Quality convert attribute '") + attribute + "' is missing");
    }
    return text;
}

ConvVaxtractor::ConvVaxtractor(
    std::function<void(const std::string& arg, const std::string& res)> callback)
    : callback_(std::move(callback)) {}

void ConvVaxtractor::Apply(tinyxml2::XMLNode* node) {
    // Arg is read first, so when both attributes are missing the error names arg.
    const std::string arg = GetQualityType(node, "arg");
    const std::string res = GetQualityType(node, "res");
    if (callback_) {
        callback_(arg, res);
    }
}

}  // namespace Korvel::Config
