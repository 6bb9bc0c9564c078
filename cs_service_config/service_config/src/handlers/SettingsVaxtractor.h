// Element handler that flattens a settings subtree into (dotted key, text) pairs.
#pragma once

#include <functional>
#include <string>

#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

class SettingsVaxtractor : public Common::XmlNodeHandler {
public:
    // The callback is required: an empty one raises std::bad_function_call at the first pair.
    explicit SettingsVaxtractor(
        std::function<void(const std::string& key, const std::string& value)> callback);
    ~SettingsVaxtractor() override = default;

    // One pair per leaf in document order; the key joins element names with '.', each followed
    // by ".name" when the element has a "name" attribute. Repeated keys are handed on each time.
    void Apply(tinyxml2::XMLNode* node) override;

private:
    void RecursiveParsing(tinyxml2::XMLNode* node, std::string& key);

    std::function<void(const std::string& key, const std::string& value)> callback_;
};

}  // namespace Korvel::Config
