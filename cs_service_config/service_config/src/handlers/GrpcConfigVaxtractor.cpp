/*
 * Parses an RPC endpoint from an element's text: it splits the text at the first ':', checks the
 * part before it as an IP address and reads the part after it as a decimal port. The finished
 * GrpcConfig then goes to the callback if one is set, and each check throws before that happens.
 */
#include "handlers/GrpcConfigVaxtractor.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "system/Exception.h"
#include "xml_parser/IpAddrValidator.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

GrpcConfigVaxtractor::GrpcConfigVaxtractor(std::function<void(const GrpcConfig&)> callback)
    : callback_(std::move(callback)) {}

void GrpcConfigVaxtractor::Apply(tinyxml2::XMLNode* node) {
    const char* text = Common::GetNodeText(node);
    if (text == nullptr) {
        KORVEL_THROW("Missing connection requisites in RpcServer");
    }
    const std::string requisites(text);
    const auto colon = requisites.find(':');
    if (colon == std::string::npos) {
        KORVEL_THROW("Incorrect TCP/IP connection format in RpcServer");
    }
    GrpcConfig config;
    config.ip = requisites.substr(0, colon);
    if (config.ip.empty() || !Common::Detail::CheckIpCorrectness(config.ip.c_str())) {
        KORVEL_THROW("Incorrect ip address");
    }
    const std::string port = requisites.substr(colon + 1);
    if (port.empty()) {
        KORVEL_THROW("Port value is missing");
    }
    // No error for text that is no number: it gives port 0.
    config.port = static_cast<std::uint32_t>(std::strtol(port.c_str(), nullptr, 10));
    if (callback_) {
        callback_(config);
    }
}

}  // namespace Korvel::Config
