/*
 * Checks the configuration record for a command: a default record has unknown type, id 0,
 * undefined service, an empty guid and no params, and a copy keeps id and type while changes to
 * its params and service leave the source untouched.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <type_traits>

#include "cs/ConfigCommand.h"

namespace Korvel::CS::Config {
namespace {

using namespace std::string_literals;

// Compile-time check that CommandService occupies exactly one byte.
static_assert(sizeof(CommandService) == 1);

TEST(ConfigCommand, NewRecordHasUnknownTypeAndDefinedFields) {
    const Command record;
    EXPECT_EQ(record.type, System::UNKNOWN);
    EXPECT_EQ(record.id, 0);
    EXPECT_EQ(record.service, CommandService::UNDEFINED);
    EXPECT_TRUE(record.guid.empty());
    EXPECT_EQ(record.params.Count("any"), 0U);
}

TEST(ConfigCommand, CopySharesNothingWithItsSource) {
    Command original;
    original.id = 3;
    original.type = System::BITFIELD_2;
    original.service = CommandService::SELECT_WITH_VAL;
    original.params["ioa"] = "7"s;

    Command copy = original;
    copy.params["ioa"] = "8"s;
    copy.service = CommandService::OPERATE;
    EXPECT_EQ(original.params.GetParamValue("ioa"), "7");
    EXPECT_EQ(original.service, CommandService::SELECT_WITH_VAL);
    EXPECT_EQ(copy.type, System::BITFIELD_2);
    EXPECT_EQ(copy.id, 3);
}

}  // namespace
}  // namespace Korvel::CS::Config
