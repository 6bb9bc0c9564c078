/*
 * Registers each element as an algorithm block in the shared AlgoBlockLibraries, keyed by its
 * alias; a duplicate alias or a missing class throws.
 */
#include "handlers/AlgoBlockVaxtractor.h"

#include <string>

#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

AlgoBlockVaxtractor::AlgoBlockVaxtractor(AlgoBlockLibraries& libraries) : libraries_(libraries) {}

void AlgoBlockVaxtractor::Apply(tinyxml2::XMLNode* node) {
    const char* alias = Common::GetNodeText(node);
    if (alias == nullptr) {
        return;
    }
    if (libraries_.algoBlocks.count(alias) != 0) {
        KORVEL_THROW("Duplicate algoblock alias");
    }
    const char* className = Common::GetNodeAttr(node, "class");
    if (className == nullptr || *className == '\0') {
        KORVEL_THROW("Algoblock class name is missing");
    }
    // Index of the last library path: with three paths the block gets 2, and with none it also
    // gets 0.
    const std::uint64_t index = libraries_.paths.empty() ? 0 : libraries_.paths.size() - 1;
    libraries_.algoBlocks.emplace(alias, AlgoBlockInfo{className, index});
}

}  // namespace Korvel::Config
