// Element handler that registers an algorithm block offered by a technological-program library.
#pragma once

#include "service_config/ServiceRecords.h"
#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

// Extends the service's AlgoBlockLibraries directly; the libraries must outlive the handler.
class AlgoBlockVaxtractor : public Common::XmlNodeHandler {
public:
    explicit AlgoBlockVaxtractor(AlgoBlockLibraries& libraries);
    ~AlgoBlockVaxtractor() override = default;

    // The element's text is the alias, "class" the class name; the block belongs to the library
    // declared last before it. An element without text is skipped.
    void Apply(tinyxml2::XMLNode* node) override;

private:
    AlgoBlockLibraries& libraries_;
};

}  // namespace Korvel::Config
