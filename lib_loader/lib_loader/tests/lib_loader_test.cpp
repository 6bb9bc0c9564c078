/*
 * Exercises the loader against a test plugin whose path comes from the build. IsLoaded asks the
 * dynamic linker whether a library is still mapped without loading it, so each test can check that
 * the library is closed once no loader holds it. CapturingLogger records every message it is given
 * and can be made to throw. ThrownMessage strips the exception's location prefix so the tests can
 * compare the loader's own message text.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "lib_loader/LibLoader.h"
#include "system/Exception.h"

namespace Korvel::Crossplatform {
namespace {

const std::string kPlugin = LIB_LOADER_TEST_PLUGIN;

// Keeps every message it is given as "<level> <text>".
class CapturingLogger : public Log::Logger {
public:
    bool AddMessage(const Log::Message& message) override {
        // INFO is 7, so a load logs "7 Library <path> loaded".
        lines.push_back(std::to_string(message.GetLevel()) + " " + message.GetString());
        // The line is recorded before the throw, so a failing message still counts in `lines`.
        if (throwOn && message.GetString().find(throwOn) != std::string::npos) {
            throw std::runtime_error("logger broke");
        }
        return true;
    }
    unsigned long AddHandler(std::unique_ptr<Log::MessageHandler>, Log::Level) override {
        return 0;
    }
    void RemoveHandler(unsigned long) override {}
    bool AddErrorHandler(std::function<void(const std::string&)>) override { return true; }
    bool Start() override { return true; }
    bool Stop() override { return true; }
    bool HaveMessageHandler() const override { return true; }

    std::vector<std::string> lines;
    const char* throwOn = nullptr;  // throws after recording a text that contains it
};

// The message part of the Korvel::System::Exception `fn` throws, or "<no exception>".
template <typename Fn>
std::string ThrownMessage(Fn&& fn) {
    try {
        fn();
    } catch (const System::Exception& e) {
        const std::string text = e.what();
        // The message starts after the first ": " that follows "():". The first is taken, not the
        // last, because the platform reason may itself contain ": ", as in the missing-library
        // case.
        const auto message = text.find(": ", text.find("():") + 3);
        return text.substr(message + 2);
    }
    return "<no exception>";
}

bool IsLoaded(const std::string& path) {
    // RTLD_NOLOAD returns a handle only for a library already resident. The dlclose gives back the
    // reference this query took, so the check itself never keeps the library mapped.
    void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    ::dlclose(handle);
    return true;
}

TEST(LibLoader, ResolvesAnExportedFunctionAndClosesTheLibraryOnDestruction) {
    auto loader = LibLoader::Create(kPlugin, nullptr);
    ASSERT_TRUE(IsLoaded(kPlugin));
    auto answer = reinterpret_cast<int (*)()>(loader->LoadInterface("KorvelTestAnswer"));
    EXPECT_EQ(answer(), 42);

    loader.reset();
    // The loader held the only reference, so closing it unmaps the plugin.
    EXPECT_FALSE(IsLoaded(kPlugin));
}

TEST(LibLoader, LogsLoadAndUnloadOnlyWithALogger) {
    auto logger = std::make_shared<CapturingLogger>();
    {
        auto withLogger = LibLoader::Create(kPlugin, logger);
        // Both loaders hold references to the same library, and it stays mapped until both are
        // gone. Only the loader with a logger writes lines, and the failed symbol lookup adds
        // none.
        auto withoutLogger = LibLoader::Create(kPlugin, nullptr);
        withLogger->LoadInterface("KorvelTestAnswer");
        EXPECT_THROW(withLogger->LoadInterface("NoSuchSymbol"), System::Exception);
    }
    EXPECT_EQ(logger->lines, (std::vector<std::string>{"7 Library " + kPlugin + " loaded",
                                                       "7 Library " + kPlugin + " unloaded"}));
    EXPECT_FALSE(IsLoaded(kPlugin));
}

TEST(LibLoader, HandsThePathToTheDynamicLinkerUnchanged) {
    const std::filesystem::path plugin(kPlugin);
    const auto previous = std::filesystem::current_path();
    // Moving into the plugin's directory makes "./" + file name the plugin; the old directory is
    // restored after the loop.
    std::filesystem::current_path(plugin.parent_path());
    const std::string file = plugin.filename().string();
    struct Case {
        std::string path;
        bool loads;
    } cases[] = {
        {kPlugin, true},
        // A slash makes it relative to the current directory ...
        {"./" + file, true},
        // ... without one the linker's own search applies, which does not look there.
        {file, false},
        {"libm.so.6", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string message = ThrownMessage([&] { LibLoader::Create(c.path, nullptr); });
        if (c.loads) {
            EXPECT_EQ(message, "<no exception>");
        } else {
            // rfind at position 0 is a prefix test; the linker's reason begins with the file name
            // it could not find.
            EXPECT_EQ(message.rfind("Library " + c.path + " was not loaded: " + file, 0), 0u)
                << message;
        }
    }
    std::filesystem::current_path(previous);
}

TEST(LibLoader, MissingLibraryThrowsThePlatformReasonAndLogsNothing) {
    const std::string path = "/nonexistent/libKorvelMissing.so";
    auto logger = std::make_shared<CapturingLogger>();
    EXPECT_EQ(ThrownMessage([&] { LibLoader::Create(path, logger); }),
              "Library " + path + " was not loaded: " + path +
                  ": cannot open shared object file: No such file or directory");
    EXPECT_TRUE(logger->lines.empty());
}

TEST(LibLoader, MissingSymbolThrowsAndTheLoaderStaysUsable) {
    auto loader = LibLoader::Create(kPlugin, nullptr);
    const std::string message = ThrownMessage([&] { loader->LoadInterface("NoSuchSymbol"); });
    EXPECT_EQ(message.rfind("Interface NoSuchSymbol was not loaded: ", 0), 0u) << message;
    EXPECT_NE(message.find("undefined symbol: NoSuchSymbol"), std::string::npos) << message;

    auto answer = reinterpret_cast<int (*)()>(loader->LoadInterface("KorvelTestAnswer"));
    EXPECT_EQ(answer(), 42);
}

TEST(LibLoader, NullSymbolIsNotLoadedAndNoStaleErrorIsBlamed) {
    auto loader = LibLoader::Create(kPlugin, nullptr);
    // Leaves an unread error behind, as other code in the process may.
    ASSERT_EQ(::dlsym(RTLD_DEFAULT, "KorvelNoSuchGlobalSymbol"), nullptr);

    EXPECT_EQ(ThrownMessage([&] { loader->LoadInterface("KorvelTestNullSymbol"); }),
              "Interface KorvelTestNullSymbol was not loaded: Unknown error");
}

TEST(LibLoader, FailingLoggerNeitherLeaksTheLibraryNorEscapesTheDestructor) {
    auto onUnload = std::make_shared<CapturingLogger>();
    onUnload->throwOn = "unloaded";
    LibLoader::Create(kPlugin, onUnload).reset();
    // Two lines: "loaded", then "unloaded", which threw inside the destructor and was swallowed
    // there.
    EXPECT_EQ(onUnload->lines.size(), 2u);
    EXPECT_FALSE(IsLoaded(kPlugin));

    auto onLoad = std::make_shared<CapturingLogger>();
    onLoad->throwOn = "loaded";
    // The constructor closes its handle before rethrowing, so the plugin is not left mapped.
    EXPECT_THROW(LibLoader::Create(kPlugin, onLoad), std::runtime_error);
    EXPECT_FALSE(IsLoaded(kPlugin));
}

}  // namespace
}  // namespace Korvel::Crossplatform
