/*
 * Checks that the error code kept in ExceptionCodeStorage::Instance() is one shared value. A code
 * stored while one object fails is still read through another object that stores none. Concurrent
 * writes from several threads must leave a code that one of them wrote. The code is set to
 * untouchedCode first, so a value left by an earlier test cannot pass for a new one.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ServiceTestSupport.h"
#include "service_config/ChannelsProvider.h"
#include "service_config/ExceptionCodeStorage.h"
#include "service_config/ServiceInterface.h"
#include "system/Exception.h"

namespace Korvel::Config {
namespace {

using Testing::Edit;
using Testing::EditSample;
using Testing::ExampleStaticPath;
using Testing::ExampleUser;
using Testing::ExampleUserPath;
using Testing::TempDir;

TEST(ExceptionCodeStorage, ACodeStoredThroughOneObjectIsReportedByAnother) {
    const TempDir dir;
    const auto service = CreateServiceConfig(ExampleStaticPath(), ExampleUserPath(), nullptr);
    // Reset here so that DUPLICATE_SIGNAL_ID can only come from the channels file read below.
    ExceptionCodeStorage::Instance().code = Testing::untouchedCode;
    // A channels file read by an object of its own stores the code of its duplicate signal...
    const std::string channels = dir.Write(
        "channels.xml", EditSample(R"(<Sig id="4" type="INT8U">)", R"(<Sig id="1" type="INT8U">)"));
    EXPECT_THROW(CreateChannelsProvider(channels), System::Exception);
    // ...which the service reports for its own rejected update, whose handler error stores none.
    const std::string user =
        dir.Write("user.xml", Edit(ExampleUser(), R"(cycle_time="100")", R"(cycle_time="0")"));
    // The update's console output is captured and thrown away, which keeps it out of the test log.
    testing::internal::CaptureStdout();
    const UpdateResult result = service->UpdateConfig(user);
    testing::internal::GetCapturedStdout();
    // The update is rejected with status 2, but its code is the one the channels provider left,
    // because the handler's error writes no code of its own.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.code, DUPLICATE_SIGNAL_ID);
}

TEST(ExceptionCodeStorage, WritesFromSeveralThreadsLeaveOneOfTheWrittenCodes) {
    std::vector<std::thread> writers;
    // Each of three threads writes its own code 1000 times and reads it straight back. Another
    // thread may write in between, so a read is only checked to be one of the three codes.
    for (int code : {DUPLICATE_SIGNAL_ID, DUPLICATE_COMMAND_ID, FILE_UNAVAILABLE}) {
        writers.emplace_back([code] {
            for (int i = 0; i < 1000; ++i) {
                ExceptionCodeStorage::Instance().code = code;
                const int seen = ExceptionCodeStorage::Instance().code;
                EXPECT_TRUE(seen == DUPLICATE_SIGNAL_ID || seen == DUPLICATE_COMMAND_ID ||
                            seen == FILE_UNAVAILABLE);
            }
        });
    }
    // Every thread is joined before the test ends, so none outlives the vector or the checks it
    // makes.
    for (auto& writer : writers) {
        writer.join();
    }
}

}  // namespace
}  // namespace Korvel::Config
