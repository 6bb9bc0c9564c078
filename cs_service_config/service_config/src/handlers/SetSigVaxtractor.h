// Element handler for one member of a signal set ("Sig" under "Rx" or "Tx" of a "Set").
#pragma once

#include <functional>
#include <map>

#include "service_config/ConfigRecords.h"
#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

class SetSigVaxtractor : public Common::XmlNodeHandler {
public:
    // `signals` (the global definitions) is not owned and must outlive the handler.
    SetSigVaxtractor(const std::map<unsigned int, Config::Signal>& signals,
                     std::function<void(unsigned int)> callback);
    ~SetSigVaxtractor() override = default;

    void Apply(tinyxml2::XMLNode* node) override;

private:
    std::function<void(unsigned int)> callback_;
    const std::map<unsigned int, Config::Signal>& signals_;
};

}  // namespace Korvel::Config
