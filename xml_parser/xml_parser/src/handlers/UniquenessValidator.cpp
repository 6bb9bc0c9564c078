/*
 * Fails when the keys of a node's non-comment children are not all present and distinct, and lists
 * every offender as type[key] in document order.
 */
#include "xml_parser/UniquenessValidator.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Common {

UniquenessValidator::UniquenessValidator(std::function<const char*(tinyxml2::XMLNode*)> keyOf)
    : keyOf_(std::move(keyOf)) {}

void UniquenessValidator::Apply(tinyxml2::XMLNode* node) {
    struct Offender {
        std::string type;
        std::string key;
    };
    std::vector<Offender> offenders;
    std::set<std::string> seen;
    std::size_t count = 0;

    DoForAllChild(node, [&](tinyxml2::XMLNode* child) {
        ++count;
        const char* key = keyOf_(child);
        const char* type = GetNodeType(child);
        std::string typeText = type != nullptr ? type : "BadNodeType";
        if (key == nullptr) {
            offenders.push_back({std::move(typeText), {}});
        } else if (!seen.insert(key).second) {
            offenders.push_back({std::move(typeText), key});
        }
    });
    // A null key never enters `seen`, and a repeated key is not added again, so any offender
    // leaves count above seen.size(); keys b, a, null, b, a give count 5 and seen 2.
    if (count == seen.size()) {
        return;
    }
    std::string message = "The following child nodes of parent ";
    if (const char* parent = GetNodeType(node); parent != nullptr) {
        message += parent;
    }
    message += " are not unique: ";
    for (const auto& offender : offenders) {
        // A null key is listed with empty brackets.
        message += offender.type + "[" + offender.key + "] ";
    }
    KORVEL_THROW(message);
}

}  // namespace Korvel::Common
