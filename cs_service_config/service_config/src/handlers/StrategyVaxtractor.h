// Element handler for the communication server's execution strategy ("type" and "cycle_time").
#pragma once

#include <functional>

#include "service_config/ServiceRecords.h"
#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

// The node's attribute "type": "Cyclic" or "Multithread", compared exactly. Throws when it is
// absent or another word.
StrategyType GetStrategyType(tinyxml2::XMLNode* node);

class StrategyVaxtractor : public Common::XmlNodeHandler {
public:
    // An empty callback makes the handler check only.
    explicit StrategyVaxtractor(std::function<void(const CsStrategy&)> callback);
    ~StrategyVaxtractor() override = default;

    // "cycle_time" is required for both types, decimal, narrowed to 32 bits; the standard
    // conversion errors pass through.
    void Apply(tinyxml2::XMLNode* node) override;

private:
    std::function<void(const CsStrategy&)> callback_;
};

}  // namespace Korvel::Config
