// Element handler for the default redundancy activity ("type": "ACTIVE" or "PASSIVE").
#pragma once

#include <functional>

#include "service_config/ServiceRecords.h"
#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

class ActivityVaxtractor : public Common::XmlNodeHandler {
public:
    // An empty callback makes the handler check only.
    explicit ActivityVaxtractor(std::function<void(ActivityState)> callback);
    ~ActivityVaxtractor() override = default;

    // Never hands on UNDEFINED: that is only the default when no activity was read.
    void Apply(tinyxml2::XMLNode* node) override;

private:
    std::function<void(ActivityState)> callback_;
};

}  // namespace Korvel::Config
