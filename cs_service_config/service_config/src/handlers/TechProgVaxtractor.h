// Element handler for the head of a technological program ("AlgoBlockChain": name, cycle time).
#pragma once

#include <functional>

#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

class TechProgVaxtractor : public Common::XmlNodeHandler {
public:
    // An empty callback makes the handler check only.
    explicit TechProgVaxtractor(std::function<void(const char* name, unsigned int cycleTime)> callback);
    ~TechProgVaxtractor() override = default;

    // "cycle_time" is required and must be a decimal number from 1 to 2^32-1: 0 is refused like a
    // missing one, a larger number raises std::out_of_range ("stoul") rather than being cut down.
    // An absent "name" is handed on as the empty text.
    void Apply(tinyxml2::XMLNode* node) override;

private:
    std::function<void(const char* name, unsigned int cycleTime)> callback_;
};

}  // namespace Korvel::Config
