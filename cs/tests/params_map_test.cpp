/*
 * Tests ParamsMap. Names are walked in byte order, and ForEachParam skips an empty function.
 * GetParamValue and Count read without inserting, giving "" and 0 for an absent name. operator[]
 * inserts an absent name with an empty value and returns a writable reference.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cs/ParamsMap.h"

namespace Korvel::CS::Config {
namespace {

using namespace std::string_literals;

using Map = std::map<std::string, std::string>;

std::vector<std::string> Names(const ParamsMap& params) {
    std::vector<std::string> names;
    params.ForEachParam([&](const ParamsMap::Param& param) { names.push_back(param.first); });
    return names;
}

TEST(ParamsMap, WalksNamesInByteOrder) {
    ParamsMap params(Map{{"b", "1"}, {"B", "2"}, {"a", "3"}, {"ab", "4"}});
    // Byte order puts upper case before lower case and a prefix before its extensions, giving B,
    // a, ab, b; the values follow their names.
    EXPECT_EQ(Names(params), (std::vector<std::string>{"B", "a", "ab", "b"}));
    std::vector<std::string> values;
    params.ForEachParam([&](const ParamsMap::Param& param) { values.push_back(param.second); });
    EXPECT_EQ(values, (std::vector<std::string>{"2", "3", "4", "1"}));
}

TEST(ParamsMap, WalkHandsOutCopiesThatDoNotTouchTheMap) {
    ParamsMap params(Map{{"port", "502"}});
    const std::string* seen = nullptr;
    params.ForEachParam([&](const ParamsMap::Param& param) { seen = &param.second; });
    EXPECT_NE(seen, nullptr);
    params["port"] = "503"s;
    EXPECT_EQ(params.GetParamValue("port"), "503");
}

// Unlike the signal and command pool walks, an empty function here is skipped even when entries
// exist.
TEST(ParamsMap, EmptyFunctionIsIgnoredEvenWithParameters) {
    ParamsMap empty;
    empty.ForEachParam(nullptr);
    ParamsMap filled(Map{{"a", "1"}});
    filled.ForEachParam(std::function<void(const ParamsMap::Param&)>());
    EXPECT_EQ(filled.GetParamValue("a"), "1");
}

TEST(ParamsMap, LookupsTellAbsentFromEmptyWithoutInserting) {
    ParamsMap params(Map{{"empty", ""}, {"name", "value"}});
    struct Case {
        const char* name;
        const char* value;
        std::uint64_t count;
    } cases[] = {
        {"name", "value", 1}, {"empty", "", 1}, {"absent", "", 0}, {"Name", "", 0}, {"nam", "", 0},
    };
    // Matching is exact and case-sensitive: "Name" and the prefix "nam" count as absent, and a
    // present empty value differs from absence only in Count.
    for (const auto& c : cases) {
        EXPECT_EQ(params.GetParamValue(c.name), c.value) << c.name;
        EXPECT_EQ(params.Count(c.name), c.count) << c.name;
    }
    // Only the two original names remain, so no look-up inserted anything.
    EXPECT_EQ(Names(params), (std::vector<std::string>{"empty", "name"}));
}

TEST(ParamsMap, IndexingInsertsAnAbsentNameWithAnEmptyValue) {
    ParamsMap params;
    (void)params["touched"];
    EXPECT_EQ(params.Count("touched"), 1U);
    EXPECT_EQ(params.GetParamValue("touched"), "");
    params["set"] = "x"s;
    params["set"] += "y"s;
    EXPECT_EQ(params.GetParamValue("set"), "xy");
    EXPECT_EQ(Names(params), (std::vector<std::string>{"set", "touched"}));
}

}  // namespace
}  // namespace Korvel::CS::Config
