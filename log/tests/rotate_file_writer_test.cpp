/*
 * Exercises RotateFileWriter: rotation by size, numbered names for rotated files, deletion by
 * total size and by age, adoption of existing rotated files, limit checks and failure paths. Each
 * test builds a writer in a fresh temporary directory with the zone set to UTC. It writes
 * fixed-width lines stamped at a chosen second through Apply, then checks which files exist and
 * what they hold. Rotated names come from the base name, the message time and an optional
 * collision number, so every expected name depends on the fixture's zone and the seconds passed to
 * Write. GetLastError is read after calls to check the text the writer reports.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LogTestSupport.h"
#include "log/RotateFileWriter.h"
#include "log/TimedMessage.h"

namespace Korvel::Log {
namespace {

using Testing::At;
using Testing::ReadFile;
using Testing::ReadLines;
using Testing::ScopedTimeZone;
using Testing::TempDir;

// Text the writer reports once its file is closed, whether the file never opened or a failed
// rotation step closed it.
constexpr char kClosed[] = "Write file operation failed. File has been closed.";
// Stamp part of rotated names for a message at second 0 in UTC, so rotated files here are cs, then
// this stamp, then an optional collision suffix, then the extension.
constexpr char kEpochStamp[] = "_Thu_Jan__1_00_00_00_1970";
// Age limit, the third constructor argument, large enough that the age rule deletes nothing in the
// tests that pass it.
constexpr long kLongAgo = 1000000000000L;

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Creates or overwrites a small file with known content, so a later read can show that the writer
// left it untouched.
void Touch(const std::string& path) { std::ofstream(path) << "old\n"; }

// Lines of exactly 40 characters (accounted as 42): 23 for the time, 3 for the level, 14 text.
class RotateFileWriterTest : public ::testing::Test {
protected:
    // The number is printed as nine zero-padded digits, so every line has the same length, e.g. 3
    // gives "line-000000003". The 14 characters and the terminator fill the 15-byte buffer, and
    // seconds becomes the message time through At.
    bool Write(RotateFileWriter& writer, int number, long long seconds = 0) {
        char text[15];
        std::snprintf(text, sizeof(text), "line-%09d", number);
        return writer.Apply(TimedMessage(text, INFO, At(seconds)));
    }
    // Full path of a rotated file for second 0, e.g. suffix "_2" gives
    // cs_Thu_Jan__1_00_00_00_1970_2.log in the temporary directory.
    std::string Rotated(const std::string& suffix = "") const {
        return dir / (std::string("cs") + kEpochStamp + suffix + ".log");
    }

    // Sets UTC for the fixture's lifetime, so rotated names and line times do not depend on the
    // machine's zone.
    ScopedTimeZone zone{"UTC0"};
    TempDir dir;
    std::string path = dir / "cs.log";
};

// With 100 bytes per file and 42 per line, two lines fit (84 bytes) but a third would reach 126.
// The third call therefore renames the current file first and then writes its line to a new file.
TEST_F(RotateFileWriterTest, RotatesBeforeTheLineThatWouldPassTheSizeLimit) {
    RotateFileWriter writer(path, 100, kLongAgo, 1000);
    EXPECT_TRUE(Write(writer, 1));
    EXPECT_TRUE(Write(writer, 2));
    EXPECT_FALSE(Exists(Rotated()));
    EXPECT_TRUE(Write(writer, 3));
    EXPECT_EQ(ReadLines(Rotated()),
              (std::vector<std::string>{"01.01.1970 00:00:00.000 I line-000000001",
                                        "01.01.1970 00:00:00.000 I line-000000002"}));
    EXPECT_EQ(ReadFile(path), "01.01.1970 00:00:00.000 I line-000000003\n");
    EXPECT_EQ(writer.GetLastError(), "");
}

TEST_F(RotateFileWriterTest, RotationsWithinOneSecondGetNumberedNames) {
    RotateFileWriter writer(path, 100, kLongAgo, 1000);
    for (int i = 1; i <= 7; ++i) {
        ASSERT_TRUE(Write(writer, i)) << writer.GetLastError();
    }
    EXPECT_EQ(ReadLines(Rotated()).size(), 2u);
    EXPECT_EQ(ReadLines(Rotated("_1")).size(), 2u);
    EXPECT_EQ(ReadLines(Rotated("_2")).size(), 2u);
    EXPECT_FALSE(Exists(Rotated("_3")));
    EXPECT_EQ(ReadLines(path).size(), 1u);
}

TEST_F(RotateFileWriterTest, TotalSizeRuleDeletesTheFirstRotatedFile) {
    RotateFileWriter writer(path, 100, kLongAgo, 300);
    for (int i = 1; i <= 6; ++i) {
        ASSERT_TRUE(Write(writer, i));
    }
    // Six writes have made two rotations so far, and the first rotated file is still there.
    EXPECT_TRUE(Exists(Rotated()));
    // The third rotation makes 3 x 100 + 42 >= 300: the first rotated file goes.
    ASSERT_TRUE(Write(writer, 7));
    EXPECT_FALSE(Exists(Rotated()));
    EXPECT_TRUE(Exists(Rotated("_1")));
    EXPECT_TRUE(Exists(Rotated("_2")));
    // Next call: two entries, 2 x 100 + 84 < 300.
    ASSERT_TRUE(Write(writer, 8));
    EXPECT_TRUE(Exists(Rotated("_1")));
    EXPECT_TRUE(Exists(Rotated("_2")));
}

TEST_F(RotateFileWriterTest, ZeroAgeDeletesEachRotatedFileAtOnce) {
    RotateFileWriter writer(path, 100, 0, 1000);
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(Write(writer, i));
    }
    EXPECT_FALSE(Exists(Rotated()));
    EXPECT_EQ(ReadLines(path).size(), 1u);
}

TEST_F(RotateFileWriterTest, AdoptsOnlyFilesItWouldHaveNamedAndNeverForeignOnes) {
    // Each of these would be deleted at once by the age rule if it were adopted.
    const std::vector<std::string> foreign = {
        dir / "cs_server.log",
        dir / "cs_server_Thu_Jan__1_00_00_00_1970.log",
        dir / "cs_notes.log",
        dir / "cs_Mon_Sep_14_08_30_05_2020_x.log",
        dir / "cs_Mon_Sep_14_08_30_05_2020.txt",
        dir / "cs_Mon_Sep_14_8_30_05_2020.log",
        dir / "cs_Mon_Sep__14_08_30_05_2020.log",
        dir / "cs_Fri_Sep_04_08_30_05_2020.log",      // one-digit day padded with a zero
        dir / "cs_Mon_Sep_14_08_30_05_2020_0.log",    // collision numbers start at 1
        dir / "cs_Mon_Sep_14_08_30_05_2020_01.log",   // leading zero
        dir / "cs_Mon_Sep_14_08_30_05_2020_.log",     // number missing
        dir / "cs_Tue_Sep_14_08_30_05_2020.log",      // wrong weekday
        dir / "cs_Mon_Feb_30_08_30_05_2020.log",      // no such date
        dir / "cs_Thu_Sep_31_08_30_05_2020.log",      // no such date, weekday of 1 October
        dir / "cs_Mon_Sep_14_08_30_60_2020.log",      // second 60
        dir / "cs_Mon_Sep_14_08_30_05_02020.log",     // padded year
        dir / "cs_Mon_Sep_14_08_30_05_2020_1_1.log",  // two numbers
    };
    // These names follow the writer's naming rule exactly: a space-padded day, and collision
    // numbers of one and two digits. All of them are expected to be deleted on the first write.
    const std::vector<std::string> adopted = {
        dir / "cs_Mon_Sep_14_08_30_05_2020.log",
        dir / "cs_Fri_Sep__4_08_30_05_2020.log",
        dir / "cs_Mon_Sep_14_08_30_05_2020_1.log",
        dir / "cs_Mon_Sep_14_08_30_05_2020_12.log",
    };
    const std::string young = dir / "cs_Thu_Jan__1_00_00_10_1970_1.log";
    for (const auto& name : foreign) {
        Touch(name);
    }
    for (const auto& name : adopted) {
        Touch(name);
    }
    Touch(young);
    // Well-formed names that are no regular files: neither the directory nor the link, nor what
    // the link points to, may go.
    const std::string directory = dir / "cs_Sat_Sep__5_08_30_05_2020.log";
    std::filesystem::create_directory(directory);
    const std::string target = dir / "target.txt";
    Touch(target);
    const std::string link = dir / "cs_Sun_Sep__6_08_30_05_2020.log";
    std::filesystem::create_symlink(target, link);

    // The age limit is 100 seconds and the message time is 50. The file size is large enough that
    // no rotation happens, so any deletion here comes from adopted files.
    RotateFileWriter writer(path, 1000, 100, 100000);
    ASSERT_TRUE(Write(writer, 1, 50)) << writer.GetLastError();
    for (const auto& name : adopted) {
        EXPECT_FALSE(Exists(name)) << name;
    }
    // Its collision suffix is not read as the year: 40 s old, younger than the limit.
    EXPECT_TRUE(Exists(young));
    for (const auto& name : foreign) {
        EXPECT_TRUE(Exists(name)) << name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(directory));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(target), "old\n");
}

TEST_F(RotateFileWriterTest, AdoptedFilesOfOneSecondAreDeletedInTheirNumbersOrder) {
    // Oldest first: by time, then by collision number as a number (_2 before _10).
    std::vector<std::string> expected = {dir / "cs_Wed_Dec_31_00_00_00_1969.log", Rotated()};
    for (int i = 1; i <= 12; ++i) {
        expected.push_back(Rotated("_" + std::to_string(i)));
    }
    for (const auto& name : expected) {
        Touch(name);
    }
    // Every call is over the total size while a rotated file is left: one deletion per call.
    RotateFileWriter writer(path, 1000, kLongAgo, 1000);
    // Each write must delete exactly the next file in order and leave the file after it.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_TRUE(Write(writer, static_cast<int>(i)));
        EXPECT_FALSE(Exists(expected[i])) << expected[i];
        if (i + 1 < expected.size()) {
            EXPECT_TRUE(Exists(expected[i + 1])) << "deleted before its turn: " << expected[i + 1];
        }
    }
}

// There are two adopted files under a 200-byte total. The first write deletes only the one with
// the earlier stamp, even though it was created second.
TEST_F(RotateFileWriterTest, AdoptedFilesAreDeletedOldestFirst) {
    const std::string newer = dir / "cs_Tue_Jan__1_00_00_00_2030.log";
    const std::string older = dir / "cs_Wed_Jan__1_00_00_00_2020.log";
    Touch(newer);
    Touch(older);
    RotateFileWriter writer(path, 100, kLongAgo, 200);
    ASSERT_TRUE(Write(writer, 1));
    EXPECT_FALSE(Exists(older));
    EXPECT_TRUE(Exists(newer));
}

// The directory name holds glob characters. Read as a pattern, "we[ir]d*" would also match "wid",
// and the neighbour's file would be deleted too. Age 0 makes the writer's own rotated file go at
// once.
TEST_F(RotateFileWriterTest, ConfiguredPathIsNotAGlobPattern) {
    std::filesystem::create_directory(dir / "we[ir]d*");
    std::filesystem::create_directory(dir / "wid");
    const std::string own = dir / ("we[ir]d*/cs" + std::string(kEpochStamp) + ".log");
    const std::string neighbour = dir / ("wid/cs" + std::string(kEpochStamp) + ".log");
    Touch(own);
    Touch(neighbour);
    RotateFileWriter writer(dir / "we[ir]d*/cs.log", 1000, 0, 100000);
    ASSERT_TRUE(Write(writer, 1));
    EXPECT_FALSE(Exists(own));
    EXPECT_TRUE(Exists(neighbour));
}

// For a base name with no extension inside a dotted directory, the stamp is appended to cs. It is
// not inserted before the dot of logs.d.
TEST_F(RotateFileWriterTest, DotInADirectoryNameKeepsRotatedFilesBeside) {
    std::filesystem::create_directory(dir / "logs.d");
    RotateFileWriter writer(dir / "logs.d/cs", 100, kLongAgo, 1000);
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(Write(writer, i)) << writer.GetLastError();
    }
    EXPECT_TRUE(Exists(dir / ("logs.d/cs" + std::string(kEpochStamp))));
}

// A total limit below the file size, or a file size of zero, makes the first write fail with the
// listed text and write no line.
TEST_F(RotateFileWriterTest, LimitChecksFailWithTheirTextsAndWriteNothing) {
    struct Case {
        unsigned long maxFileSize;
        unsigned long totalSizeLimit;
        const char* error;
    } cases[] = {
        {100, 50, "Total size limit can't be less than file size"},
        {0, 10, "File sizes can't be zero."},
        {0, 0, "File sizes can't be zero."},
    };
    for (const auto& c : cases) {
        RotateFileWriter writer(path, c.maxFileSize, kLongAgo, c.totalSizeLimit);
        EXPECT_FALSE(Write(writer, 1));
        EXPECT_EQ(writer.GetLastError(), c.error);
        EXPECT_EQ(ReadFile(path), "");
    }
}

// The directory does not exist, so the file never opens and every write reports the closed-file
// text.
TEST_F(RotateFileWriterTest, UnopenedFileFailsEveryTime) {
    RotateFileWriter writer(dir / "missing/cs.log", 100, kLongAgo, 1000);
    EXPECT_FALSE(Write(writer, 1));
    EXPECT_EQ(writer.GetLastError(), kClosed);
    EXPECT_FALSE(Write(writer, 2));
}

// Deleting the current file before the third write makes the rename at rotation fail. That call
// reports the rename error, and the writer stays closed for later calls.
TEST_F(RotateFileWriterTest, FailedRenameClosesTheWriter) {
    RotateFileWriter writer(path, 100, kLongAgo, 1000);
    ASSERT_TRUE(Write(writer, 1));
    ASSERT_TRUE(Write(writer, 2));
    std::filesystem::remove(path);
    EXPECT_FALSE(Write(writer, 3));
    EXPECT_EQ(writer.GetLastError(), "Rename file operation failed.");
    EXPECT_FALSE(Write(writer, 4));
    EXPECT_EQ(writer.GetLastError(), kClosed);
}

// No new file descriptor can be had while this lives.
class ScopedNoFileDescriptors {
public:
    // Only the soft limit drops to zero, so any later open fails. The hard limit is kept, so the
    // destructor can raise the soft limit back.
    ScopedNoFileDescriptors() {
        getrlimit(RLIMIT_NOFILE, &previous);
        rlimit none = previous;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_NOFILE, &none);
    }
    ~ScopedNoFileDescriptors() { setrlimit(RLIMIT_NOFILE, &previous); }

private:
    rlimit previous{};
};

TEST_F(RotateFileWriterTest, FailedReopenAfterRotationIsReportedNotLost) {
    RotateFileWriter writer(path, 100, kLongAgo, 1000);
    ASSERT_TRUE(Write(writer, 1));
    ASSERT_TRUE(Write(writer, 2));
    bool written = true;
    {
        ScopedNoFileDescriptors noFiles;
        written = Write(writer, 3);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(writer.GetLastError(), kClosed);
    EXPECT_EQ(ReadLines(Rotated()).size(), 2u);
    EXPECT_FALSE(Write(writer, 4));
    EXPECT_EQ(writer.GetLastError(), kClosed);
}

TEST_F(RotateFileWriterTest, UndeletableRotatedFileIsReportedAndForgotten) {
    // Adopted, then gone before the writer deletes it: the deletion fails, even for root.
    const std::string stuck = Rotated();
    Touch(stuck);
    RotateFileWriter writer(path, 1000, 0, 100000);
    // Removed after construction, so the writer still holds the file as adopted and its deletion
    // fails.
    std::filesystem::remove(stuck);
    EXPECT_FALSE(Write(writer, 1));
    EXPECT_EQ(writer.GetLastError(), "Remove file \"" + stuck + "\" operation failed.\n");
    // The failed entry is dropped. The next write succeeds, clears the error and appends to the
    // current file, which then holds both lines.
    EXPECT_TRUE(Write(writer, 2));
    EXPECT_EQ(writer.GetLastError(), "");
    EXPECT_EQ(ReadLines(path).size(), 2u);
}

}  // namespace
}  // namespace Korvel::Log
