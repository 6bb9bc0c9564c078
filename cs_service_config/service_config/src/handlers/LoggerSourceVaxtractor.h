// Element handler for one log source of the logger service: its "name" and "Severity".
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "log/Level.h"
#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

class LoggerSourceVaxtractor : public Common::XmlNodeHandler {
public:
    // An empty callback makes the handler check only.
    explicit LoggerSourceVaxtractor(
        std::function<void(const std::pair<std::string, Log::Level>&)> callback);
    ~LoggerSourceVaxtractor() override = default;

    // "Severity" must exist; an unknown level word in it means DEBUG.
    void Apply(tinyxml2::XMLNode* node) override;

private:
    std::function<void(const std::pair<std::string, Log::Level>&)> callback_;
};

}  // namespace Korvel::Config
