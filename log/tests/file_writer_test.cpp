#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "LogTestSupport.h"
#include "log/FileWriter.h"
#include "log/HandlerFactory.h"
#include "log/SyncLogger.h"
#include "log/TimedMessage.h"

namespace Korvel::Log {
namespace {

using Testing::At;
using Testing::ReadFile;
using Testing::ScopedTimeZone;
using Testing::TempDir;

constexpr char kClosed[] = "Write file operation failed. File has been closed";

TEST(FileWriter, AppendsExactLinesAfterTheOldContent) {
    ScopedTimeZone zone("UTC0");
    TempDir dir;
    const std::string path = dir / "app.log";
    std::ofstream(path) << "old line\n";

    auto writer = HandlerFactory::CreateFileHandler(path);
    ASSERT_NE(writer, nullptr);
    EXPECT_TRUE(writer->Apply(TimedMessage("first", ERROR, At(1614675903, 7000000))));
    EXPECT_TRUE(writer->Apply(TimedMessage("same ms", INFO, At(1614675903, 7999999))));
    EXPECT_TRUE(writer->Apply(TimedMessage("odd level", static_cast<Level>(9), At(1614675904))));
    EXPECT_EQ(writer->GetLastError(), "");
    // Flushed at once: visible before the writer goes away.
    EXPECT_EQ(ReadFile(path),
              "old line\n"
              "02.03.2021 09:05:03.007 E first\n"
              "02.03.2021 09:05:03.007 I same ms\n"
              "02.03.2021 09:05:04.000 ? odd level\n");
}

TEST(FileWriter, FactoryGivesNothingForAFileThatCannotBeOpened) {
    TempDir dir;
    EXPECT_EQ(HandlerFactory::CreateFileHandler(dir / "missing/app.log"), nullptr);
}

TEST(FileWriter, ClosedStreamFailsWithItsText) {
    FileWriter writer{std::ofstream()};
    EXPECT_FALSE(writer.Apply(TimedMessage("m", INFO, At(0))));
    EXPECT_EQ(writer.GetLastError(), kClosed);
}

TEST(FileWriter, FullDeviceIsAFailureEveryTimeAndReachesTheCallbacks) {
    auto writer = HandlerFactory::CreateFileHandler("/dev/full");
    ASSERT_NE(writer, nullptr);
    SyncLogger logger;
    logger.AddHandler(std::move(writer), DEBUG);
    std::vector<std::string> errors;
    logger.AddErrorHandler([&](const std::string& text) { errors.push_back(text); });
    EXPECT_TRUE(logger.AddMessage(TimedMessage("one", INFO, At(0))));
    EXPECT_TRUE(logger.AddMessage(TimedMessage("two", INFO, At(0))));
    const std::string expected = "Write file operation failed. No space left on device";
    EXPECT_EQ(errors, (std::vector<std::string>{expected, expected}));
}

// Holds the file-size limit of this process at `bytes`, with SIGXFSZ ignored so that a write
// past it fails (taking what still fits) instead of ending the process.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};

// Both file writers: a line that fails, wholly or after part of it went out, leaves nothing
// behind, is not written later, and the next line starts on a line of its own.
TEST(FileWriter, FailedLineLeavesNoFragmentInEitherFileWriter) {
    ScopedTimeZone zone("UTC0");
    struct Case {
        const char* writer;
        std::size_t room;  // bytes the failing line may still put into the file
    } cases[] = {{"file", 0}, {"file", 10}, {"rotating", 0}, {"rotating", 10}};
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir / "app.log";
        auto writer = std::string(c.writer) == "file"
                          ? HandlerFactory::CreateFileHandler(path)
                          : HandlerFactory::CreateRotateFileHandler(path, 100000, 100000, 100000);
        ASSERT_NE(writer, nullptr);
        ASSERT_TRUE(writer->Apply(TimedMessage("kept", INFO, At(0))));
        {
            ScopedFileSizeLimit limit(ReadFile(path).size() + c.room);
            EXPECT_FALSE(writer->Apply(TimedMessage("refused", INFO, At(0))));
            EXPECT_EQ(writer->GetLastError(), "Write file operation failed. File too large");
        }
        EXPECT_TRUE(writer->Apply(TimedMessage("after", INFO, At(0))));
        EXPECT_EQ(writer->GetLastError(), "");
        EXPECT_EQ(ReadFile(path),
                  "01.01.1970 00:00:00.000 I kept\n"
                  "01.01.1970 00:00:00.000 I after\n")
            << c.writer << " writer, room " << c.room;
    }
}

}  // namespace
}  // namespace Korvel::Log
