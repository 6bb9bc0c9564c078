// Base of every element handler: one operation applied to each XML node a parser template matches.
#pragma once

#include <tinyxml2.h>

namespace Korvel::Common {

// A handler keeps no per-element state, so one object may serve every element its template
// matches. It rejects a node by throwing.
class XmlNodeHandler {
public:
    virtual ~XmlNodeHandler() = default;
    virtual void Apply(tinyxml2::XMLNode* node) = 0;
};

}  // namespace Korvel::Common
