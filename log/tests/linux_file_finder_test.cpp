/*
 * Walks glob matches with FileFinder and checks EscapeGlobPattern. A search starts with FindFile,
 * which takes the first match, and goes on with FindNextFile. GetFileName gives the current full
 * path, or an empty string when there is none.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "LogTestSupport.h"
#include "log/FileFinder.h"

namespace Korvel::Crossplatform {
namespace {

using Log::Testing::TempDir;

// Collects every match in order. The do-while reads the first name before FindNextFile moves on,
// and no match gives an empty list.
std::vector<std::string> FindAll(FileFinder& finder, const std::string& pattern) {
    std::vector<std::string> found;
    if (finder.FindFile(pattern)) {
        do {
            found.push_back(finder.GetFileName());
        } while (finder.FindNextFile());
    }
    return found;
}

TEST(LinuxFileFinder, WalksTheMatchesSortedByName) {
    TempDir dir;
    // c.txt exists so that the *.log pattern has a name to leave out.
    for (const char* name : {"b.log", "a.log", "c.txt"}) {
        std::ofstream(dir / name) << "x";
    }
    auto finder = FileFinder::Create();
    EXPECT_EQ(FindAll(*finder, dir / "*.log"),
              (std::vector<std::string>{dir / "a.log", dir / "b.log"}));
    // After the last match the result is released.
    EXPECT_FALSE(finder->FindNextFile());
    EXPECT_EQ(finder->GetFileName(), "");
}

TEST(LinuxFileFinder, NoMatchGivesFalseAndNoName) {
    TempDir dir;
    auto finder = FileFinder::Create();
    EXPECT_FALSE(finder->FindFile(dir / "*.none"));
    EXPECT_EQ(finder->GetFileName(), "");
    EXPECT_FALSE(finder->FindNextFile());
}

TEST(LinuxFileFinder, EscapedTextMatchesOnlyItself) {
    TempDir dir;
    for (const char* name : {"a[1]*?.log", "a1x.log", "a1.log", "a\\.log"}) {
        std::ofstream(dir / name) << "x";
    }
    auto finder = FileFinder::Create();
    // a1x.log would match this pattern unescaped. Escaped, the brackets, star and question mark
    // match only themselves.
    EXPECT_EQ(FindAll(*finder, EscapeGlobPattern(dir / "a[1]*?") + ".log"),
              std::vector<std::string>{dir / "a[1]*?.log"});
    // The backslash is escaped as well; left bare it would quote the following dot, and a\.log
    // would not match.
    EXPECT_EQ(FindAll(*finder, EscapeGlobPattern(dir / "a\\") + ".log"),
              std::vector<std::string>{dir / "a\\.log"});
    // Only a leading tilde is escaped; a later one and the slash stay as they are.
    EXPECT_EQ(EscapeGlobPattern("~/x~"), "\\~/x~");
}

}  // namespace
}  // namespace Korvel::Crossplatform
