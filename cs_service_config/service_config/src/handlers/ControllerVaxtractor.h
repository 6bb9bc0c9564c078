// Element handler for the buffering "Controller" of a channel.
#pragma once

#include <functional>

#include "service_config/ConfigRecords.h"
#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

class ControllerVaxtractor : public Common::XmlNodeHandler {
public:
    // An empty callback makes the handler check only.
    explicit ControllerVaxtractor(std::function<void(const CsChannelController&)> callback);
    ~ControllerVaxtractor() override = default;

    void Apply(tinyxml2::XMLNode* node) override;

private:
    // The controller word of the attribute "type"; throws for an absent or unknown one.
    static ControllerType GetType(tinyxml2::XMLNode* node);

    std::function<void(const CsChannelController&)> callback_;
};

}  // namespace Korvel::Config
