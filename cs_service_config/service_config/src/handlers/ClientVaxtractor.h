// Element handler for the client mode of a channel ("Client" under its "Settings").
#pragma once

#include <functional>

#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

class ClientVaxtractor : public Common::XmlNodeHandler {
public:
    // An empty callback makes the handler check only.
    explicit ClientVaxtractor(std::function<void(bool isClient)> callback);
    ~ClientVaxtractor() override = default;

    // The text must be exactly "0" (server) or "1" (client).
    void Apply(tinyxml2::XMLNode* node) override;

private:
    std::function<void(bool isClient)> callback_;
};

}  // namespace Korvel::Config
