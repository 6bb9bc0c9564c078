// What the "AllSignals" and "AllCommands" handlers share: the attribute generators an element
// gives and the records generated from them.
#pragma once

#include <tinyxml2.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "handlers/AttributeGenerator.h"

namespace Korvel::Config {

// Generators for the protocol attributes common to both directions, then for those of
// `direction` ("Rx" or "Tx"). A required attribute that is missing throws
// "<notation> attribute '<name>' is missing".
std::map<std::string, AttributeGenerator> MakeAllNotationGenerators(
    tinyxml2::XMLNode* node, const std::string& direction, const std::vector<std::string>& common,
    const std::vector<std::string>& rx, const std::vector<std::string>& tx, const char* notation);

// One record per entity, in ascending id order, each with the generators' next values. Refuses
// the element before the first record when a counter would run out.
template <typename Record, typename Entities>
void GenerateAllRecords(std::map<std::string, AttributeGenerator>& generators,
                        const Entities& entities, const std::function<void(Record&&)>& callback) {
    for (const auto& [name, generator] : generators) {
        generator.CheckCapacity(entities.size());
    }
    for (const auto& entry : entities) {
        Record record;
        record.id = entry.first;
        for (auto& [name, generator] : generators) {
            record.attributes.emplace_hint(record.attributes.end(), name, generator.GetNextValue());
        }
        callback(std::move(record));
    }
}

}  // namespace Korvel::Config
