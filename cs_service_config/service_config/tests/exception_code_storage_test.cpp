#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "service_config/ExceptionCodeStorage.h"

namespace Korvel::Config {
namespace {

TEST(ExceptionCodeStorage, OneCodeForTheWholeProcess) {
    ExceptionCodeStorage& storage = ExceptionCodeStorage::Instance();
    EXPECT_EQ(&storage, &ExceptionCodeStorage::Instance());
    storage.code = DUPLICATE_CHANNEL;
    EXPECT_EQ(ExceptionCodeStorage::Instance().code, 22);
}

TEST(ExceptionCodeStorage, WritesFromSeveralThreadsLeaveOneOfTheWrittenCodes) {
    std::vector<std::thread> writers;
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
    for (auto& writer : writers) {
        writer.join();
    }
}

}  // namespace
}  // namespace Korvel::Config
