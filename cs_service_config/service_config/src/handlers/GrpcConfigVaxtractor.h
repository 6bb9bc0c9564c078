// Element handler for an RPC endpoint written as an IPv4 address, a colon and a port.
#pragma once

#include <functional>

#include "service_config/ServiceRecords.h"
#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

class GrpcConfigVaxtractor : public Common::XmlNodeHandler {
public:
    // An empty callback makes the handler check only.
    explicit GrpcConfigVaxtractor(std::function<void(const GrpcConfig&)> callback);
    ~GrpcConfigVaxtractor() override = default;

    // The port is the leading decimal number of the text after the first ':' (0 when there is
    // none); the address must be a dotted IPv4 address.
    void Apply(tinyxml2::XMLNode* node) override;

private:
    std::function<void(const GrpcConfig&)> callback_;
};

}  // namespace Korvel::Config
