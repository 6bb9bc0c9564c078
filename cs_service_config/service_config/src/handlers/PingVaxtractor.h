// Element handler for the ping interval of the configuration service ("interval" attribute).
#pragma once

#include <functional>

#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

class PingVaxtractor : public Common::XmlNodeHandler {
public:
    // An empty callback makes the handler check only presence, not the number.
    explicit PingVaxtractor(std::function<void(unsigned int interval)> callback);
    ~PingVaxtractor() override = default;

    // "interval" must be present and not empty; its decimal value is narrowed to 32 bits, and the
    // standard conversion errors pass through.
    void Apply(tinyxml2::XMLNode* node) override;

private:
    std::function<void(unsigned int interval)> callback_;
};

}  // namespace Korvel::Config
