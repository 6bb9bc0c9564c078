/*
 * Reads the configuration version from a root element. "version" must be present, while "format"
 * and "cs_id" default to empty text, and all three go to the callback in that order.
 */
#include "handlers/VersionVaxtractor.h"

#include <utility>

#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

VersionVaxtractor::VersionVaxtractor(std::function<void(const std::string& version,
                                                        const std::string& format,
                                                        const std::string& csId)>
                                         callback)
    : callback_(std::move(callback)) {}

void VersionVaxtractor::Apply(tinyxml2::XMLNode* node) {
    const char* version = Common::GetNodeAttr(node, "version");
    if (version == nullptr) {
        KORVEL_THROW("Configuration version is missing");
    }
    const char* format = Common::GetNodeAttr(node, "format");
    const char* csId = Common::GetNodeAttr(node, "cs_id");
    // The callback gets std::string temporaries built from the attribute texts; they end with the
    // call, so anything kept must be copied.
    callback_(version, format ? format : "", csId ? csId : "");
}

}  // namespace Korvel::Config
