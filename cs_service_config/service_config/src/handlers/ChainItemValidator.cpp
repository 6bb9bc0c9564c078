/*
 * Refuses a chain item whose node type is not an alias registered in the algoblock libraries; a
 * node without a type is looked up as the empty alias.
 */
#include "handlers/ChainItemValidator.h"

#include <string>

#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

ChainItemValidator::ChainItemValidator(AlgoBlockLibraries& libraries) : libraries_(libraries) {}

void ChainItemValidator::Apply(tinyxml2::XMLNode* node) {
    const char* type = Common::GetNodeType(node);
    const std::string alias = type ? type : "";
    if (libraries_.algoBlocks.count(alias) == 0) {
        KORVEL_THROW("Unknown algoblock " + alias);
    }
}

}  // namespace Korvel::Config
