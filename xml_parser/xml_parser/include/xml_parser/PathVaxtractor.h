// Element handler for a file-system path held in an element's text: expands a leading %VAR%,
// checks that the path exists and hands it on.
#pragma once

#include <functional>
#include <string>

#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Common {

class PathVaxtractor : public XmlNodeHandler {
public:
    // An empty callback makes the handler validate only.
    explicit PathVaxtractor(std::function<void(const std::string&)> callback);
    ~PathVaxtractor() override = default;

    // Throws when the path is malformed, names an unset variable or does not exist; the callback
    // is called only after every check passed.
    void Apply(tinyxml2::XMLNode* node) override;

private:
    std::function<void(const std::string&)> callback_;
};

namespace Detail {

// A text beginning with %NAME% becomes the variable's value, "/" and the rest verbatim; any other
// text is returned unchanged, a null or empty one as "". Throws for a missing closing percent sign
// and for an unset (or empty-named) variable.
std::string ConvertToValidPath(const char* text);

// Whether stat() succeeds on `path` (any kind of object, links followed).
bool CheckPathExist(const std::string& path);

}  // namespace Detail
}  // namespace Korvel::Common
