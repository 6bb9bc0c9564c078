// Element handler that applies any function of a node.
#pragma once

#include <functional>

#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Common {

class LambdaHandler : public XmlNodeHandler {
public:
    explicit LambdaHandler(std::function<void(tinyxml2::XMLNode*)> fn);
    ~LambdaHandler() override = default;

    // An empty function raises std::bad_function_call.
    void Apply(tinyxml2::XMLNode* node) override;

private:
    std::function<void(tinyxml2::XMLNode*)> fn_;
};

}  // namespace Korvel::Common
