// Configuration paths that name no regular file: a FIFO would block the reader in open and a
// device could feed it for ever, so both are refused before anything is read. Each attempt that
// could block runs in a child process with an alarm, so that it cannot hang the suite.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ServiceTestSupport.h"
#include "service_config/ChannelsProvider.h"
#include "service_config/ServiceInterface.h"

namespace Korvel::Config {
namespace {

using Testing::EndsWith;
using Testing::ExampleStatic;
using Testing::ExampleUser;
using Testing::InChild;
using Testing::SampleChannelsPath;
using Testing::TempDir;
using Testing::untouchedCode;

// "code <stored code>: <text>" of the error the attempt raised.
std::string Raised(const std::function<void()>& attempt) {
    ExceptionCodeStorage::Instance().code = untouchedCode;
    try {
        attempt();
    } catch (const System::Exception& e) {
        return "code " + std::to_string(ExceptionCodeStorage::Instance().code) + ": " + e.what();
    } catch (const std::exception& e) {
        return std::string("standard exception: ") + e.what();
    }
    return "no error";
}

class SpecialFiles : public ::testing::Test {
protected:
    void SetUp() override {
        staticPath = dir.Write("static.xml", ExampleStatic());
        userPath = dir.Write("user.xml", ExampleUser());
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
        ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0) << std::strerror(errno);
        listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(socket.size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, socket.c_str());
        ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
            << std::strerror(errno);
    }
    void TearDown() override { ::close(listener); }

    // Each way a configuration path reaches the service, with the outcome it gave.
    struct Reader {
        const char* name;
        std::function<std::string(const std::string& path)> read;
    };
    std::vector<Reader> Readers() const {
        return {
            {"channels file",
             [](const std::string& path) { return Raised([&] { CreateChannelsProvider(path); }); }},
            {"static file",
             [this](const std::string& path) {
                 return Raised([&] { CreateServiceConfig(path, userPath, nullptr); });
             }},
            {"user file",
             [this](const std::string& path) {
                 return Raised([&] { CreateServiceConfig(staticPath, path, nullptr); });
             }},
            {"update",
             [this](const std::string& path) {
                 ExceptionCodeStorage::Instance().code = untouchedCode;
                 auto service = CreateServiceConfig(staticPath, userPath, nullptr);
                 const std::string version = service->GetConfigVersion().version;
                 const UpdateResult result = service->UpdateConfig(path);
                 const bool kept = service->GetConfigVersion().version == version;
                 return std::string(kept ? "" : "cleared, ") + "status " +
                        std::to_string(result.status) + " code " + std::to_string(result.code) +
                        ": " + result.message;
             }},
        };
    }

    const TempDir dir;
    std::string staticPath;
    std::string userPath;
    const std::string fifo = dir.Path("fifo.xml");
    const std::string socket = dir.Path("socket.xml");
    const std::string directory = dir.Path("directory.xml");
    int listener = -1;
};

TEST_F(SpecialFiles, AFifoSocketOrDeviceIsRefusedAsAMissingFile) {
    for (const std::string& path :
         {fifo, socket, std::string("/dev/zero"), std::string("/dev/null")}) {
        for (const Reader& reader : Readers()) {
            SCOPED_TRACE(std::string(reader.name) + " " + path);
            const std::string outcome = InChild([&] { return reader.read(path); });
            if (std::string(reader.name) == "update") {
                // Refused by the test open: nothing was cleared.
                EXPECT_EQ(outcome, "status 1 code 10: Can not open the file '" + path + "'");
            } else {
                EXPECT_EQ(outcome.rfind("code 29: ", 0), 0U) << outcome;
                EXPECT_TRUE(EndsWith(outcome, ": File " + path + " is missing or unavailable"))
                    << outcome;
            }
        }
    }
}

TEST_F(SpecialFiles, ADirectoryReadsAsMalformedXmlButIsNoUpdate) {
    const std::vector<std::string> expected{
        "code 28: ",
        // The static file's reader stores no code for malformed XML.
        "code " + std::to_string(untouchedCode) + ": ",
        "code 28: ",
    };
    const auto readers = Readers();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(readers[i].name);
        const std::string outcome = InChild([&] { return readers[i].read(directory); });
        EXPECT_EQ(outcome.rfind(expected[i], 0), 0U) << outcome;
        EXPECT_TRUE(EndsWith(outcome, ": Incorrect XML format")) << outcome;
    }
    // An update is refused by its check, before anything is cleared.
    EXPECT_EQ(InChild([&] { return readers.back().read(directory); }),
              "status 1 code 10: Can not open the file '" + directory + "'");
}

// While updates read a path, another thread swaps it again and again with a FIFO, a link to a
// device or a directory: every update reads the whole file it checked or refuses the path, and
// never leaves the configuration other than the good one.
TEST_F(SpecialFiles, AnUpdateReadsTheFileItCheckedWhileThePathIsSwapped) {
    struct Case {
        const char* kind;
        std::function<void(const std::string& other)> make;
    } cases[] = {
        {"FIFO", [](const std::string& o) { ASSERT_EQ(::mkfifo(o.c_str(), 0600), 0); }},
        {"link to a device",
         [](const std::string& o) { ASSERT_EQ(::symlink("/dev/zero", o.c_str()), 0); }},
        {"directory", [](const std::string& o) { ASSERT_EQ(::mkdir(o.c_str(), 0700), 0); }},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string name = "swapped" + std::to_string(++round);
        const std::string path = dir.Write(name + ".xml", ExampleUser());
        const std::string other = dir.Path(name + ".other");
        c.make(other);
        const auto service = CreateServiceConfig(staticPath, userPath, nullptr);
        const auto version = service->GetConfigVersion();
        const auto programs = service->GetTechProgs();
        const auto infos = service->GetAllInfos();
        const auto sources = service->GetLoggerSettings();

        std::atomic<bool> stop{false};
        std::atomic<int> swapError{0};
        std::thread swapper([&] {
            while (!stop.load()) {
                // One step exchanges the two names, whatever kinds of file they hold.
                const int swapped =
                    ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
                if (swapped != 0) {
                    swapError.store(errno);
                    return;
                }
            }
        });
        int read = 0;
        int refused = 0;
        int spoiled = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < end && spoiled < 10) {
            const UpdateResult result = service->UpdateConfig(path);
            if (result == UpdateResult{0, "", 0}) {
                ++read;
            } else if (result == UpdateResult{1, "Can not open the file '" + path + "'", 10}) {
                ++refused;
            } else {
                ADD_FAILURE() << "status " << result.status << " code " << result.code << ": "
                              << result.message;
            }
            if (!(service->GetConfigVersion() == version && service->GetTechProgs() == programs &&
                  service->GetAllInfos() == infos && service->GetLoggerSettings() == sources)) {
                ++spoiled;
                ASSERT_EQ(service->UndoUpdate().status, 0);
            }
        }
        stop.store(true);
        swapper.join();
        ASSERT_EQ(swapError.load(), 0) << std::strerror(swapError.load());
        EXPECT_EQ(spoiled, 0) << "read " << read << ", refused " << refused;
        // Both sides of the swap were met.
        EXPECT_GT(read, 0);
        EXPECT_GT(refused, 0);
    }
}

// The same paths through a link: what counts is the file reached.
TEST_F(SpecialFiles, ALinkToAFifoIsRefusedLikeTheFifo) {
    const std::string link = dir.Path("link.xml");
    ASSERT_EQ(::symlink(fifo.c_str(), link.c_str()), 0);
    const std::string outcome = InChild([&] { return Readers().front().read(link); });
    EXPECT_TRUE(EndsWith(outcome, ": File " + link + " is missing or unavailable")) << outcome;
    // A regular file through a link still reads.
    const std::string sample = dir.Path("sample.xml");
    ASSERT_EQ(::symlink(SampleChannelsPath().c_str(), sample.c_str()), 0);
    EXPECT_EQ(InChild([&] { return Readers().front().read(sample); }), "no error");
}

}  // namespace
}  // namespace Korvel::Config
