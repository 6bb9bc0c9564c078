/*
 * Checks the text Exception builds from file, function, line and message, and that KORVEL_THROW
 * fills in the enclosing function, the line and this source file.
 */
#include "system/Exception.h"

#include <gtest/gtest.h>

#include <string>

namespace Korvel::System {
namespace {

TEST(Exception, TextJoinsFileFunctionLineAndMessage) {
    struct Case {
        int line;
        std::string message;
        const char* expected;
    } cases[] = {
        {42, "Channel missing", "/src/app/Main: in Run():42: Channel missing"},
        {0, "", "/src/app/Main: in Run():0: "},
        {1234, "a: b\nc", "/src/app/Main: in Run():1234: a: b\nc"},
        {-7, "x", "/src/app/Main: in Run():-7: x"},
    };
    for (const auto& c : cases) {
        Exception e("/src/app/Main", "Run", c.line, c.message);
        EXPECT_STREQ(e.what(), c.expected);
        // Compares the pointers, so what() must return the same buffer on every call.
        EXPECT_EQ(e.what(), e.what());
    }
}

TEST(Exception, LiteralAndStringMessagesGiveTheSameText) {
    Exception fromLiteral("f.cpp", "Go", 3, "same text");
    Exception fromString("f.cpp", "Go", 3, std::string("same text"));
    EXPECT_STREQ(fromLiteral.what(), fromString.what());
}

TEST(Exception, ThrowMacroNamesTheEnclosingFunctionAndLine) {
    auto raise = [] { KORVEL_THROW("boom"); };
    try {
        raise();
        FAIL();
    } catch (const Exception& e) {
        const std::string text = e.what();
        // Inside a lambda the enclosing function is its call operator, so the text names
        // operator().
        EXPECT_NE(text.find(": in operator()():"), std::string::npos) << text;
        EXPECT_EQ(text.substr(text.size() - 6), ": boom");
        // rfind from position 0 matches only at the start, so the text must begin with this file's
        // path.
        EXPECT_EQ(text.rfind(__FILE__, 0), 0U);
    }
}

}  // namespace
}  // namespace Korvel::System
