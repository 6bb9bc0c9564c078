// Element handler for one quality conversion ("Conv" under a channel's "Settings"/"Quality").
#pragma once

#include <functional>
#include <string>

#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

// The attribute's text, possibly empty; throws when it is absent.
std::string GetQualityType(tinyxml2::XMLNode* node, const char* attribute);

class ConvVaxtractor : public Common::XmlNodeHandler {
public:
    // An empty callback makes the handler check only.
    explicit ConvVaxtractor(
        std::function<void(const std::string& arg, const std::string& res)> callback);
    ~ConvVaxtractor() override = default;

    void Apply(tinyxml2::XMLNode* node) override;

private:
    std::function<void(const std::string& arg, const std::string& res)> callback_;
};

}  // namespace Korvel::Config
