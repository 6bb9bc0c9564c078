// Element handler for one global command definition ("Cmd" of "Commands").
#pragma once

#include <functional>
#include <string>

#include "service_config/ConfigRecords.h"
#include "system/SignalType.h"
#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

class CommandVaxtractor : public Common::XmlNodeHandler {
public:
    // Argument order differs from the record's field order: guid comes before name.
    using Callback =
        std::function<void(unsigned int id, System::SignalType type, Config::CommandService service,
                           const std::string& guid, const std::string& name)>;

    // An empty callback makes the handler check only.
    explicit CommandVaxtractor(Callback callback);
    ~CommandVaxtractor() override = default;

    void Apply(tinyxml2::XMLNode* node) override;

private:
    Callback callback_;
};

}  // namespace Korvel::Config
