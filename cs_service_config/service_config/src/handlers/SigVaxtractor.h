// Element handler for one global signal definition ("Sig" of "Signals").
#pragma once

#include <functional>
#include <string>

#include "system/SignalType.h"
#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

class SigVaxtractor : public Common::XmlNodeHandler {
public:
    // Argument order differs from the record's field order: guid comes before name.
    // The texts are the callback's own to keep.
    using Callback = std::function<void(unsigned int id, System::SignalType type, std::string guid,
                                        std::string name, std::string desc)>;

    // An empty callback makes the handler check only.
    explicit SigVaxtractor(Callback callback);
    ~SigVaxtractor() override = default;

    void Apply(tinyxml2::XMLNode* node) override;

private:
    Callback callback_;
};

}  // namespace Korvel::Config
