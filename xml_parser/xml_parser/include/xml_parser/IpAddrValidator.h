// Element handler that checks an element's text is a dotted IPv4 address.
#pragma once

#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Common {

class IpAddrValidator : public XmlNodeHandler {
public:
    IpAddrValidator() = default;
    ~IpAddrValidator() override = default;

    void Apply(tinyxml2::XMLNode* node) override;
};

namespace Detail {

// Whether the whole text is four dot-separated decimal fields of 0-255. In the last field a
// three-digit form must begin with 1 or 2. A null text is no address. Thread-safe.
bool CheckIpCorrectness(const char* text);

}  // namespace Detail
}  // namespace Korvel::Common
