// Element handler that checks the children of an element have distinct keys.
#pragma once

#include <functional>

#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Common {

class UniquenessValidator : public XmlNodeHandler {
public:
    // `keyOf` computes a child's key (GetNodeName, GetNodeType, ...); a null key is an offence.
    explicit UniquenessValidator(std::function<const char*(tinyxml2::XMLNode*)> keyOf);
    ~UniquenessValidator() override = default;

    // Comments are not children here. Lists every offender (a child without a key, or a later
    // child repeating an earlier key) in one exception.
    void Apply(tinyxml2::XMLNode* node) override;

private:
    std::function<const char*(tinyxml2::XMLNode*)> keyOf_;
};

}  // namespace Korvel::Common
