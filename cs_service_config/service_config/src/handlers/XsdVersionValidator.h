// Element handler that checks a user configuration file's "format" against the format version
// this system is built for.
#pragma once

#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

class XsdVersionValidator : public Common::XmlNodeHandler {
public:
    // Only the major and minor numbers take part in the check.
    static constexpr const char* schemaVersion = "1.44.0";

    XsdVersionValidator() = default;
    ~XsdVersionValidator() override = default;

    // Passes without "format", and for the same major number with a minor number not above the
    // built-in one. A number part that is not numeric lets std::invalid_argument through.
    void Apply(tinyxml2::XMLNode* node) override;
};

}  // namespace Korvel::Config
