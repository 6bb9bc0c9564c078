/*
 * Validates that an element's text is a whole dotted IPv4 address, and reports a missing text
 * apart from a malformed one.
 */
#include "xml_parser/IpAddrValidator.h"

#include <regex>
#include <string>

#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Common {
namespace Detail {

bool CheckIpCorrectness(const char* text) {
    if (text == nullptr) {
        return false;
    }
    // Compiled once, on first use; only read afterwards.
    static const std::regex ip_addr_regex(
        R"(((25[0-5]|2[0-4]\d|[01]?\d\d?)\.){3}(25[0-5]|2[0-4]\d|[1]?\d\d?))",
        std::regex::ECMAScript);
    // regex_match needs the whole text to match, so surrounding spaces fail. The last octet takes
    // three digits only when they start with 1 or 2, so "010" passes in the first three places but
    // not in the last.
    return std::regex_match(text, ip_addr_regex);
}

}  // namespace Detail

void IpAddrValidator::Apply(tinyxml2::XMLNode* node) {
    const char* text = GetNodeText(node);
    if (text == nullptr) {
        KORVEL_THROW("Empty IP address");
    }
    if (!Detail::CheckIpCorrectness(text)) {
        KORVEL_THROW(std::string("Incorrect IP address: ") + text);
    }
}

}  // namespace Korvel::Common
