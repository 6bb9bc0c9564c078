/*
 * Tests AttributeGenerator. A value ending in "++" right after a digit counts its trailing number
 * up by one per GetNextValue. Any other value is a literal repeated unchanged. Counts that would
 * pass 2147483647 are refused, either at construction or by CheckCapacity.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestFiles.h"
#include "handlers/AttributeGenerator.h"
#include "system/Exception.h"

namespace Korvel::Config {
namespace {

// Takes the first `count` values of a fresh generator, so each case starts at the tag's own
// number.
std::vector<std::string> FirstValues(const std::string& value, int count) {
    AttributeGenerator generator(value);
    std::vector<std::string> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(generator.GetNextValue());
    }
    return values;
}

// Leading zeros of the counted number are dropped ("007++" gives 7, 8, 9). Everything before the
// final digits stays as a prefix, so "-5++" gives -5, -6, -7 and "x.1.9++" moves on to "x.1.10".
TEST(AttributeGenerator, CountsTheTrailingNumberOfATaggedValue) {
    struct Case {
        const char* value;
        std::vector<std::string> values;
    } cases[] = {
        {"addr10++", {"addr10", "addr11", "addr12"}},
        {"io5++", {"io5", "io6", "io7"}},
        {"7++", {"7", "8", "9"}},
        {"007++", {"7", "8", "9"}},
        {"a007++", {"a7", "a8", "a9"}},
        {"-5++", {"-5", "-6", "-7"}},
        {"x.1.9++", {"x.1.9", "x.1.10", "x.1.11"}},
        {"2147483646++", {"2147483646", "2147483647"}},
        // Literals: no tag, the tag alone, or the tag not at the end.
        {"++", {"++", "++"}},
        {"a++b", {"a++b", "a++b"}},
        {"plain", {"plain", "plain"}},
        {"", {"", ""}},
        {"5+", {"5+", "5+"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirstValues(c.value, static_cast<int>(c.values.size())), c.values) << c.value;
    }
}

// A "++" not preceded by a digit fails in the constructor, and the message names that constructor.
TEST(AttributeGenerator, RefusesATagAfterANonDigit) {
    for (const char* value : {"a++", "+++", "x.++", "a1b++"}) {
        try {
            AttributeGenerator generator(value);
            ADD_FAILURE() << value;
        } catch (const System::Exception& e) {
            const std::string what = e.what();
            EXPECT_TRUE(Testing::EndsWith(what, ": Increment tag cannot use with literal value"))
                << what;
            EXPECT_NE(what.find(": in AttributeGenerator():"), std::string::npos) << what;
        }
    }
}

TEST(AttributeGenerator, NeverTurnsA32BitOverflowIntoALiteralOrWrapsAround) {
    // 4294967295 would read as -1, the "no counter" value; larger starts would wrap.
    for (const char* value :
         {"2147483648++", "4294967295++", "a4294967296++", "99999999999999999999999++"}) {
        EXPECT_THROW(AttributeGenerator generator(value), System::Exception) << value;
    }
    // The largest start yields exactly one value: capacity 1 passes, 2 fails, and a second
    // GetNextValue throws.
    AttributeGenerator last("2147483647++");
    EXPECT_NO_THROW(last.CheckCapacity(1));
    EXPECT_THROW(last.CheckCapacity(2), System::Exception);
    EXPECT_EQ(last.GetNextValue(), "2147483647");
    EXPECT_THROW(last.GetNextValue(), System::Exception);

    // A literal has no counter, so any capacity passes.
    AttributeGenerator literal("fixed");
    EXPECT_NO_THROW(literal.CheckCapacity(static_cast<std::size_t>(1) << 40));
    // Counting from 0 up to 2147483647 gives 2147483648 values, the most allowed.
    AttributeGenerator zero("0++");
    EXPECT_NO_THROW(zero.CheckCapacity(2147483648U));
    EXPECT_THROW(zero.CheckCapacity(2147483649U), System::Exception);
}

}  // namespace
}  // namespace Korvel::Config
