// Element handler for one logger description ("Type", "Severity" and the settings its type uses).
#pragma once

#include <functional>

#include "service_config/ServiceRecords.h"
#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

class LoggingVaxtractor : public Common::XmlNodeHandler {
public:
    // An empty callback makes the handler check only.
    explicit LoggingVaxtractor(std::function<void(const Service::LoggingParameters&)> callback);
    ~LoggingVaxtractor() override = default;

    // Reads only the elements the logger's type uses; an absent or unknown severity is DEBUG.
    void Apply(tinyxml2::XMLNode* node) override;

private:
    std::function<void(const Service::LoggingParameters&)> callback_;
};

}  // namespace Korvel::Config
