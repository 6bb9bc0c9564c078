/*
 * Tests the environment expansion, the existence check and the handler that joins them. The
 * fixture makes a per-process temporary directory holding lib/proto.so. It sets test variables to
 * that directory, to /opt and to an empty value, and keeps one unset. The expansion cases cover
 * texts without a leading %, a missing closing %, empty and unset names, and the added slash. The
 * handler cases check that the callback sees the expanded path only when that path exists.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "XmlTestSupport.h"
#include "xml_parser/PathVaxtractor.h"

namespace Korvel::Common {
namespace {

using Testing::Load;
using Testing::ThrownMessage;

class PathVaxtractorTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("path_vaxtractor_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "lib");
        // The file gives the handler tests an existing target that is not a directory.
        std::ofstream(dir_ / "lib" / "proto.so") << "x";
        ::setenv("KORVEL_TEST_ROOT", dir_.c_str(), 1);
        ::setenv("KORVEL_TEST_OPT", "/opt", 1);
        ::setenv("KORVEL_TEST_EMPTY", "", 1);
        ::unsetenv("KORVEL_TEST_UNSET");
    }
    void TearDown() override {
        ::unsetenv("KORVEL_TEST_ROOT");
        ::unsetenv("KORVEL_TEST_OPT");
        ::unsetenv("KORVEL_TEST_EMPTY");
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;
};

// In "%KORVEL_TEST_OPT%lib%KORVEL_TEST_OPT%" the split is at the second %, so only the first name
// is looked up, and "lib%KORVEL_TEST_OPT%" follows the added slash unchanged.
TEST_F(PathVaxtractorTest, ExpandsOnlyALeadingVariableAndAddsOneSlash) {
    struct Case {
        const char* text;
        const char* expected;  // null: throws `message`
        const char* message;
    } cases[] = {
        {nullptr, "", nullptr},
        {"", "", nullptr},
        {"plain/path", "plain/path", nullptr},
        {"lib/%KORVEL_TEST_OPT%/x", "lib/%KORVEL_TEST_OPT%/x", nullptr},
        {"%KORVEL_TEST_OPT%/lib", "/opt//lib", nullptr},
        {"%KORVEL_TEST_OPT%", "/opt/", nullptr},
        {"%KORVEL_TEST_OPT%lib%KORVEL_TEST_OPT%", "/opt/lib%KORVEL_TEST_OPT%", nullptr},
        {"%KORVEL_TEST_EMPTY%lib", "/lib", nullptr},
        {"%", nullptr, "Path format incorrect"},
        {"%KORVEL_TEST_OPT", nullptr, "Path format incorrect"},
        {"%%/lib", nullptr, "Environment variable  not found"},
        {"%KORVEL_TEST_UNSET%/lib", nullptr, "Environment variable KORVEL_TEST_UNSET not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "<null>");
        if (c.expected != nullptr) {
            EXPECT_EQ(Detail::ConvertToValidPath(c.text), c.expected);
        } else {
            EXPECT_EQ(ThrownMessage([&] { Detail::ConvertToValidPath(c.text); }), c.message);
        }
    }
}

// stat succeeds for a directory and a file alike; an empty path fails.
TEST_F(PathVaxtractorTest, PathExistsForAnyFileSystemObject) {
    EXPECT_TRUE(Detail::CheckPathExist(dir_.string()));
    EXPECT_TRUE(Detail::CheckPathExist((dir_ / "lib" / "proto.so").string()));
    EXPECT_FALSE(Detail::CheckPathExist((dir_ / "missing").string()));
    EXPECT_FALSE(Detail::CheckPathExist(""));
}

TEST_F(PathVaxtractorTest, HandsTheExpandedPathOnOnlyWhenItExists) {
    // The XML's own slash follows the one the expansion adds, hence "//lib".
    const std::string lib = dir_.string() + "//lib";
    struct Case {
        const char* xml;
        const char* passed;   // null: the callback is not called
        std::string message;  // empty: no error
    } cases[] = {
        {"<Path>%KORVEL_TEST_ROOT%/lib</Path>", "", ""},
        {"<Path>%KORVEL_TEST_ROOT%/nothing</Path>", nullptr,
         "Path " + dir_.string() + "//nothing not found"},
        {"<Path/>", nullptr, "Path  not found"},
        {"<Path>%KORVEL_TEST_UNSET%</Path>", nullptr,
         "Environment variable KORVEL_TEST_UNSET not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
        Load(doc, c.xml);
        std::vector<std::string> passed;
        PathVaxtractor handler([&](const std::string& path) { passed.push_back(path); });
        const std::string message = ThrownMessage([&] { handler.Apply(doc.RootElement()); });
        // On an error the callback must stay uncalled, since existence is checked before it runs.
        if (c.message.empty()) {
            EXPECT_EQ(message, "<no exception>");
            EXPECT_EQ(passed, std::vector<std::string>{lib});
        } else {
            EXPECT_EQ(message, c.message);
            EXPECT_TRUE(passed.empty());
        }
    }
}

// Without a callback the handler still checks the path and would throw if it were missing; here
// the file exists, so nothing is thrown.
TEST_F(PathVaxtractorTest, EmptyCallbackOnlyValidates) {
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    Load(doc, "<Path>%KORVEL_TEST_ROOT%/lib/proto.so</Path>");
    PathVaxtractor handler{std::function<void(const std::string&)>()};
    EXPECT_NO_THROW(handler.Apply(doc.RootElement()));
}

}  // namespace
}  // namespace Korvel::Common
