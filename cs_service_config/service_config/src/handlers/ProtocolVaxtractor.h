// Element handler for one protocol served by a protocol library ("Protocol" of a "Lib").
#pragma once

#include <functional>

#include "service_config/ConfigRecords.h"
#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

class ProtocolVaxtractor : public Common::XmlNodeHandler {
public:
    // An empty callback makes the handler check only.
    explicit ProtocolVaxtractor(std::function<void(const Protocol&)> callback);
    ~ProtocolVaxtractor() override = default;

    void Apply(tinyxml2::XMLNode* node) override;

private:
    std::function<void(const Protocol&)> callback_;
};

}  // namespace Korvel::Config
