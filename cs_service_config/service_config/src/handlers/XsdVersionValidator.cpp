#include "handlers/XsdVersionValidator.h"

#include <string>

#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

namespace {

// The number before the first '.', or of the whole text when it holds none.
int GetLeftDigit(const std::string& version) {
    return std::stoi(version.substr(0, version.find('.')), nullptr, 10);
}

// The text after the first '.', or the whole text when it holds none.
std::string TrimLeftDigit(const std::string& version) {
    const auto dot = version.find('.');
    return dot == std::string::npos ? version : version.substr(dot + 1);
}

}  // namespace

void XsdVersionValidator::Apply(tinyxml2::XMLNode* node) {
    const char* format = Common::GetNodeAttr(node, "format");
    if (format == nullptr) {
        return;
    }
    const std::string schema(schemaVersion);
    const std::string file(format);
    if (GetLeftDigit(schema) != GetLeftDigit(file)) {
        KORVEL_THROW("XSD scheme major version != XML config major version");
    }
    if (GetLeftDigit(TrimLeftDigit(schema)) < GetLeftDigit(TrimLeftDigit(file))) {
        KORVEL_THROW("XSD scheme minor version < XML config minor version");
    }
}

}  // namespace Korvel::Config
