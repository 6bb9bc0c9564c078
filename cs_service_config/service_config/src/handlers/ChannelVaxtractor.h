// Element handler for the attributes of a "Channel".
#pragma once

#include <functional>
#include <string>

#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

class ChannelVaxtractor : public Common::XmlNodeHandler {
public:
    // Argument order differs from the record's field order: type comes before guid.
    using Callback = std::function<void(unsigned int id, const std::string& type,
                                        const std::string& guid, const std::string& name)>;

    // An empty callback makes the handler check only.
    explicit ChannelVaxtractor(Callback callback);
    ~ChannelVaxtractor() override = default;

    // Whether the type names a known protocol is the callback owner's check.
    void Apply(tinyxml2::XMLNode* node) override;

private:
    Callback callback_;
};

}  // namespace Korvel::Config
