// Configuration paths that name no regular file: a FIFO would block the reader in open and a
// device could feed it for ever, so both are refused before anything is read. Each attempt runs
// in a child process with an alarm, so that a reader that blocks cannot hang the suite.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ServiceTestSupport.h"
#include "service_config/ChannelsProvider.h"
#include "service_config/ServiceInterface.h"

namespace Korvel::Config {
namespace {

using Testing::EndsWith;
using Testing::ExampleStatic;
using Testing::ExampleUser;
using Testing::SampleChannelsPath;
using Testing::TempDir;
using Testing::untouchedCode;

// What `attempt` returned in a child process that is killed after a few seconds; a child that
// does not end by itself yields the wait status instead.
std::string InChild(const std::function<std::string()>& attempt) {
    int channel[2];
    if (::pipe(channel) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        ::alarm(5);
        const std::string outcome = attempt();
        for (std::size_t written = 0; written < outcome.size();) {
            const ssize_t step =
                ::write(channel[1], outcome.data() + written, outcome.size() - written);
            if (step <= 0) {
                ::_exit(2);
            }
            written += static_cast<std::size_t>(step);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string outcome;
    char buffer[512];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        outcome.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return "child did not end by itself, wait status " + std::to_string(status);
    }
    return outcome;
}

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

TEST_F(SpecialFiles, ADirectoryReadsAsMalformedXml) {
    const std::vector<std::string> expected{
        "code 28: ",
        // The static file's reader stores no code for malformed XML.
        "code " + std::to_string(untouchedCode) + ": ",
        "code 28: ",
        // As for any file that is no XML: the user configuration was cleared before the read.
        "cleared, status 2 code 28: Configuration error: ",
    };
    const auto readers = Readers();
    for (std::size_t i = 0; i < readers.size(); ++i) {
        SCOPED_TRACE(readers[i].name);
        const std::string outcome = InChild([&] { return readers[i].read(directory); });
        EXPECT_EQ(outcome.rfind(expected[i], 0), 0U) << outcome;
        EXPECT_TRUE(EndsWith(outcome, ": Incorrect XML format")) << outcome;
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
