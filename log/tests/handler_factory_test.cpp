/*
 * Checks that each HandlerFactory call returns a writer of the matching concrete class. It also
 * checks that the rotating writer is returned even when its directory does not exist.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "LogTestSupport.h"
#include "log/ConsoleWriter.h"
#include "log/FileWriter.h"
#include "log/HandlerFactory.h"
#include "log/RotateFileWriter.h"
#include "log/SysLogWriter.h"

namespace Korvel::Log {
namespace {

using Testing::TempDir;

template <typename T>
bool Is(const std::unique_ptr<MessageHandler>& writer) {
    // typeid on the dereferenced object gives its dynamic type, so only the exact class passes,
    // not a subclass, and a null pointer fails.
    return writer != nullptr && typeid(*writer) == typeid(T);
}

TEST(HandlerFactory, MakesEachWriterKind) {
    TempDir dir;
    EXPECT_TRUE(Is<ConsoleWriter>(HandlerFactory::CreateConsoleHandler()));
    EXPECT_TRUE(Is<FileWriter>(HandlerFactory::CreateFileHandler(dir / "a.log")));
    EXPECT_TRUE(
        Is<RotateFileWriter>(HandlerFactory::CreateRotateFileHandler(dir / "r.log", 10, 10, 100)));
    EXPECT_TRUE(Is<SysLogWriter>(HandlerFactory::CreateSyslogHandler("korvel_log_test", USER)));
}

TEST(HandlerFactory, RotatingWriterIsMadeEvenWhenItsFileCannotBeOpened) {
    TempDir dir;
    auto writer = HandlerFactory::CreateRotateFileHandler(dir / "missing/r.log", 10, 10, 100);
    ASSERT_NE(writer, nullptr);
}

}  // namespace
}  // namespace Korvel::Log
