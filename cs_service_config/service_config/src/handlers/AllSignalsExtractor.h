// Element handler for "AllSignals" of a signal set: every global signal id.
#pragma once

#include <functional>
#include <map>

#include "service_config/ConfigRecords.h"
#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

class AllSignalsExtractor : public Common::XmlNodeHandler {
public:
    // `signals` is not owned and must outlive the handler.
    AllSignalsExtractor(const std::map<unsigned int, Config::Signal>& signals,
                        std::function<void(unsigned int)> callback);
    ~AllSignalsExtractor() override = default;

    // Hands on every global signal id in ascending order; the element itself is not read.
    void Apply(tinyxml2::XMLNode* node) override;

private:
    const std::map<unsigned int, Config::Signal>& signals_;
    std::function<void(unsigned int)> callback_;
};

}  // namespace Korvel::Config
