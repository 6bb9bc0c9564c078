// Element handler that checks a chain item names a registered algorithm block.
#pragma once

#include "service_config/ServiceRecords.h"
#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

// Only reads the libraries, which must outlive the handler.
class ChainItemValidator : public Common::XmlNodeHandler {
public:
    explicit ChainItemValidator(AlgoBlockLibraries& libraries);
    ~ChainItemValidator() override = default;

    // The element's name must be a block alias, compared exactly.
    void Apply(tinyxml2::XMLNode* node) override;

private:
    const AlgoBlockLibraries& libraries_;
};

}  // namespace Korvel::Config
