/*
 * Builds the value generators of an AllSignals or AllCommands element. For each attribute name in
 * the common list, then in the list for the element's direction, a present attribute gets a
 * generator and a missing required one throws. A direction other than "Rx" or "Tx" gets the common
 * attributes only.
 */
#include "handlers/AllNotation.h"

#include <utility>

#include "handlers/Helpers.h"
#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

namespace {

// Its name appears in the texts it throws: keep it.
void MakeAttrGenerators(std::map<std::string, AttributeGenerator>& generators,
                        const std::vector<std::string>& names, tinyxml2::XMLNode* node,
                        const char* notation) {
    for (const auto& entry : names) {
        // ParseAttributeName gives the plain name and whether the attribute is required.
        const auto attribute = ParseAttributeName(entry);
        const char* text = Common::GetNodeAttr(node, attribute.name);
        if (text != nullptr) {
            // Built even when the name is taken, so that its value is still checked.
            AttributeGenerator generator(text);
            // emplace keeps the generator stored first, so a name in both lists takes the common
            // list's value.
            generators.emplace(attribute.name, std::move(generator));
        } else if (attribute.required) {
            KORVEL_THROW(std::string(notation) + " attribute '" + attribute.name + "' is missing");
        }
    }
}

}  // namespace

std::map<std::string, AttributeGenerator> MakeAllNotationGenerators(
    tinyxml2::XMLNode* node, const std::string& direction, const std::vector<std::string>& common,
    const std::vector<std::string>& rx, const std::vector<std::string>& tx, const char* notation) {
    std::map<std::string, AttributeGenerator> generators;
    MakeAttrGenerators(generators, common, node, notation);
    if (direction == "Rx") {
        MakeAttrGenerators(generators, rx, node, notation);
    } else if (direction == "Tx") {
        MakeAttrGenerators(generators, tx, node, notation);
    }
    return generators;
}

}  // namespace Korvel::Config
