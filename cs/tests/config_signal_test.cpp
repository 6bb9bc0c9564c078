/*
 * Checks the signal configuration record: a default record has id 0, unknown type, an empty guid
 * and no parameters, whether counted or walked. A copy shares neither parameters nor guid with its
 * source, and changes made on either side after the copy stay on that side.
 */
#include <gtest/gtest.h>

#include <string>

#include "cs/ConfigSignal.h"

namespace Korvel::CS::Config {
namespace {

using namespace std::string_literals;

TEST(ConfigSignal, NewRecordIsIdZeroOfUnknownTypeWithNothingElse) {
    const Signal record;
    EXPECT_EQ(record.id, 0);
    EXPECT_EQ(record.type, System::UNKNOWN);
    EXPECT_TRUE(record.guid.empty());
    EXPECT_EQ(record.params.Count(""), 0U);
    int calls = 0;
    record.params.ForEachParam([&](const ParamsMap::Param&) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(ConfigSignal, CopySharesNothingWithItsSource) {
    Signal original;
    original.id = 12;
    original.type = System::FLOAT32;
    original.guid = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    original.params["address"] = "100"s;

    Signal copy = original;
    copy.params["address"] = "200"s;
    copy.params["extra"] = "1"s;
    copy.guid.clear();
    EXPECT_EQ(original.params.GetParamValue("address"), "100");
    EXPECT_EQ(original.params.Count("extra"), 0U);
    EXPECT_EQ(original.guid, "6F9619FF-8B86-D011-B42D-00C04FC964FF");

    // Changing the original after the copy checks independence in the other direction.
    original.params["address"] = "300"s;
    EXPECT_EQ(copy.params.GetParamValue("address"), "200");
    EXPECT_EQ(copy.id, 12);
    EXPECT_EQ(copy.type, System::FLOAT32);
}

}  // namespace
}  // namespace Korvel::CS::Config
