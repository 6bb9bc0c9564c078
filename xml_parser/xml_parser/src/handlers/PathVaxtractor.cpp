/*
 * Expands an element's text into a path, checks with stat that something exists there, and only
 * then passes the path to an optional callback. A leading %NAME% is replaced by that environment
 * variable's value, followed by a slash.
 */
#include "xml_parser/PathVaxtractor.h"

#include <sys/stat.h>

#include <cstdlib>
#include <utility>

#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Common {
namespace Detail {

std::string ConvertToValidPath(const char* text) {
    if (text == nullptr || text[0] == '\0') {
        return {};
    }
    const std::string path(text);
    if (path[0] != '%') {
        return path;
    }
    const auto closing = path.find('%', 1);
    if (closing == std::string::npos) {
        KORVEL_THROW("Path format incorrect");
    }
    const std::string name = path.substr(1, closing - 1);
    // An empty name, as in "%%/lib", is reported as a variable that was not found.
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    if (value == nullptr) {
        KORVEL_THROW("Environment variable " + name + " not found");
    }
    // The slash is always added: "%OPT%/lib" with OPT=/opt gives "/opt//lib", and an empty value
    // gives "/lib".
    return std::string(value) + "/" + path.substr(closing + 1);
}

bool CheckPathExist(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace Detail

PathVaxtractor::PathVaxtractor(std::function<void(const std::string&)> callback)
    : callback_(std::move(callback)) {}

void PathVaxtractor::Apply(tinyxml2::XMLNode* node) {
    const std::string path = Detail::ConvertToValidPath(GetNodeText(node));
    if (!Detail::CheckPathExist(path)) {
        KORVEL_THROW("Path " + path + " not found");
    }
    if (callback_) {
        callback_(path);
    }
}

}  // namespace Korvel::Common
