/*
 * Exercises the configuration service's update cycle: UpdateConfig reads a new file and holds it
 * pending, UndoUpdate re-reads the user file, and ConfirmUpdate copies the pending candidate over
 * the user file by way of backup.xml in the working directory. The ServiceUpdate fixture writes
 * every input file into a fresh temporary directory, moves into a private work directory, and
 * creates the service last. The tests compare the returned status, message and code, the lines
 * taken from a recording logger, any text printed to standard output, and the files left on disk.
 * Later tests cover names by GUID, archive settings, links, non-regular candidates, a file-size
 * limit set in a forked child, and queries racing repeated updates.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ServiceTestSupport.h"
#include "service_config/ServiceInterface.h"

namespace Korvel::Config {
namespace {

namespace fs = std::filesystem;
using Testing::Edit;
using Testing::EndsWith;
using Testing::ExampleStatic;
using Testing::ExampleUser;
using Testing::LogLine;
using Testing::ReadFile;
using Testing::RecordingLogger;
using Testing::ScopedWorkingDirectory;
using Testing::TempDir;

// Expected result of every successful call: status 0, an empty message and code 0.
const UpdateResult succeeded{0, "", 0};
// Expected result of a confirm that replaces nothing, whatever the reason. Code 11 sets it apart
// from code 10, which means a file could not be opened, and from status 2, which means a
// configuration error.
const UpdateResult confirmFailed{1, "Replace configuration file failed.", 11};

// The example user file with another version, severity, chain cycle and channel 3 receiving 3.
std::string Candidate() {
    // Each edit changes one thing that a query can see, so the tests can tell the candidate from
    // the user file by version, cs_id, archive severity, cycle time or channel content.
    std::string text = Edit(ExampleUser(), R"(version="3.1")", R"(version="4.0")");
    text = Edit(text, R"(cs_id="0007")", R"(cs_id="0008")");
    // The capture group keeps the Source and Severity opening tags in place, so only the archive
    // source's INFO becomes WARNING.
    text = Edit(text, R"((<Source name="archive"><Severity>)INFO)", "$1WARNING");
    text = Edit(text, R"(cycle_time="100")", R"(cycle_time="300")");
    return Edit(text, R"(<Rx><Sig ref_id="1" addr="1"/></Rx>)",
                R"(<Rx><Sig ref_id="3" addr="3"/></Rx>)");
}

// Reads as far as the second global signal, which repeats the id of the first.
std::string Rejected() { return Edit(ExampleUser(), R"(<Sig id="2")", R"(<Sig id="1")"); }

// The order of steps matters. The files are written first, the working directory changes next, and
// the service is created last, so each test starts with version 3.1 loaded and nothing pending.
class ServiceUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        staticPath = dir.Write("static.xml", ExampleStatic());
        userPath = dir.Write("user.xml", ExampleUser());
        candidatePath = dir.Write("candidate.xml", Candidate());
        rejectedPath = dir.Write("rejected.xml", Rejected());
        // "backup.xml" goes to the working directory: a private one per test.
        fs::create_directory(dir.Path("work"));
        // The emplace delays the directory change until the work directory exists. Because this
        // member is declared after dir, it is destroyed before the temporary directory.
        workingDirectory.emplace(dir.Path("work"));
        logger = std::make_shared<RecordingLogger>();
        service = CreateServiceConfig(staticPath, userPath, logger);
    }

    // This is an absolute path inside the per-test work directory, which is the current directory
    // while the test runs.
    std::string Backup() const { return dir.Path("work/backup.xml"); }
    std::string Version() const { return service->GetConfigVersion().version; }
    // Whether the directory holds only the files the test made (no leftover temporary file).
    std::vector<std::string> Listing() const {
        // Collects top-level names only, so nothing inside work is listed. Sorting makes the
        // comparison with madeFiles independent of directory order.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.Path(""))) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Declared first so it outlives every member that may refer to paths inside it.
    const TempDir dir;
    std::string staticPath;
    std::string userPath;
    std::string candidatePath;
    std::string rejectedPath;
    std::optional<ScopedWorkingDirectory> workingDirectory;
    std::shared_ptr<RecordingLogger> logger;
    // The logger passed alongside the service is shared with it, so Take returns what the service
    // logged since the previous Take.
    std::unique_ptr<ServiceInterface> service;
};

// The sorted top-level names that the fixture creates. Any extra name after a test is a file left
// behind, such as a temporary copy.
const std::vector<std::string> madeFiles{"candidate.xml", "rejected.xml", "static.xml", "user.xml",
                                         "work"};

enum class Op { Update, Undo, Confirm };

// One row of the state table: the call to make, what it must return and log, and the state it
// leaves. An empty version means the version is not checked after that row.
struct Step {
    const char* description;
    Op op;
    std::string path;
    int status;
    // The whole message, or for status 2 its ending after "Configuration error: ".
    std::string message;
    int code;
    std::vector<LogLine> log;
    // Version held afterwards, and whether the user file then holds the candidate's bytes.
    std::string version;
    bool userIsCandidate;
};

// The rows run in order against one service, so each depends on the pending state the rows before
// it leave. A rejected update can still be undone. A rejected update made while the candidate is
// pending does not drop the candidate, so the confirm still copies it. An update from the user
// file itself leaves nothing to confirm.
TEST_F(ServiceUpdate, UpdateUndoAndConfirmFollowTheirStateTable) {
    const std::string missing = dir.Path("missing.xml");
    const std::string userText = ReadFile(userPath);
    const auto tryLine = [](const std::string& path) {
        return LogLine{Log::INFO, "Try to parse configuration file " + path};
    };
    const LogLine parsed{Log::INFO, "Configuration parsed successfully"};
    const LogLine replaced{Log::INFO, "Configuration file successfully replaced"};
    const std::vector<Step> steps{
        {"confirm with nothing pending",
         Op::Confirm,
         "",
         1,
         confirmFailed.message,
         11,
         {},
         "3.1",
         false},
        {"update from a missing file",
         Op::Update,
         missing,
         1,
         "Can not open the file '" + missing + "'",
         10,
         {tryLine(missing), {Log::ERROR, "Can not open the file '" + missing + "'"}},
         "3.1",
         false},
        {"update rejected by the service",
         Op::Update,
         rejectedPath,
         2,
         "Duplicate signal id",
         19,
         {tryLine(rejectedPath)},
         "",
         false},
        {"undo after the rejected update",
         Op::Undo,
         "",
         0,
         "",
         0,
         {{Log::INFO, "Undo configuration update"}, tryLine(userPath), parsed},
         "3.1",
         false},
        {"update to the candidate",
         Op::Update,
         candidatePath,
         0,
         "",
         0,
         {tryLine(candidatePath), parsed},
         "4.0",
         false},
        {"rejected update while the candidate is pending",
         Op::Update,
         rejectedPath,
         2,
         "Duplicate signal id",
         19,
         {tryLine(rejectedPath)},
         "",
         false},
        {"confirm copies the pending candidate as it is on disk",
         Op::Confirm,
         "",
         0,
         "",
         0,
         {replaced},
         "",
         true},
        {"confirm once more", Op::Confirm, "", 1, confirmFailed.message, 11, {}, "", true},
        {"update from the user file now holding the candidate",
         Op::Update,
         userPath,
         0,
         "",
         0,
         {tryLine(userPath), parsed},
         "4.0",
         true},
        {"confirm after re-reading the user file",
         Op::Confirm,
         "",
         1,
         confirmFailed.message,
         11,
         {},
         "4.0",
         true},
    };
    // Discards whatever the fixture's service creation logged, so each row compares only its own
    // lines.
    logger->Take();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.description);
        // Reset before each call, so a row's expected code cannot come from a value stored by an
        // earlier row.
        ExceptionCodeStorage::Instance().code = Testing::untouchedCode;
        // Standard output is captured around the call alone. Only configuration errors are
        // expected to print.
        testing::internal::CaptureStdout();
        const UpdateResult result = step.op == Op::Update ? service->UpdateConfig(step.path)
                                    : step.op == Op::Undo ? service->UndoUpdate()
                                                          : service->ConfirmUpdate();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result.status, step.status);
        EXPECT_EQ(result.code, step.code);
        auto log = logger->Take();
        // Status 2 is a configuration error, and the row holds only the end of the printed text.
        // For example, if "X: Duplicate signal id\n" is printed, the result message must be
        // "Configuration error: X: Duplicate signal id". An ERROR line carrying that same message
        // must follow the row's lines.
        if (step.status == 2) {
            // The exception's text goes to standard output alone, and after the prefix into the
            // result and the ERROR line.
            ASSERT_TRUE(EndsWith(printed, ": " + step.message + "\n")) << printed;
            // Drops the newline that ends the printed text.
            const std::string text = printed.substr(0, printed.size() - 1);
            EXPECT_EQ(result.message, "Configuration error: " + text);
            ASSERT_EQ(log.size(), step.log.size() + 1);
            // The ERROR line is removed after this check, so the remaining lines compare directly
            // with the row's list.
            EXPECT_EQ(log.back(), (LogLine{Log::ERROR, result.message}));
            log.pop_back();
        } else {
            EXPECT_EQ(result.message, step.message);
            EXPECT_EQ(printed, "");
        }
        EXPECT_EQ(log, step.log);
        if (!step.version.empty()) {
            EXPECT_EQ(Version(), step.version);
        }
        // Only the successful confirm changes the user file. Every other row, whether it failed or
        // was rejected, leaves the user file's starting bytes.
        EXPECT_EQ(ReadFile(userPath), step.userIsCandidate ? Candidate() : userText);
        // No row leaves a backup behind, whether its confirm succeeded or failed.
        EXPECT_FALSE(fs::exists(Backup()));
    }
    // Nor is a temporary file left beside the user file once all the rows have run.
    EXPECT_EQ(Listing(), madeFiles);
}

// A handler error puts its own text in the message but stores no code, so the test plants 23
// before the call and expects 23 back.
TEST_F(ServiceUpdate, ARejectedUpdateReportsTheLastStoredCodeForHandlerErrors) {
    // A handler error stores no code: the result carries whatever was stored before.
    const std::string path =
        dir.Write("bad.xml", Edit(ExampleUser(), R"(cycle_time="100")", R"(cycle_time="0")"));
    ExceptionCodeStorage::Instance().code = 23;
    testing::internal::CaptureStdout();
    const UpdateResult result = service->UpdateConfig(path);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.code, 23);
    // A cycle_time of 0 is reported as a missing cycle time.
    EXPECT_TRUE(EndsWith(result.message, "TechProg cycle time is missing")) << result.message;
}

// The non-numeric sig_src makes std::invalid_argument propagate out of UpdateConfig instead of
// becoming a status 2 result. The test then checks that the service still answers from another
// thread and that undo restores every query.
TEST_F(ServiceUpdate, AStandardErrorLeavesUpdateConfigAndUndoRestoresTheOriginal) {
    const auto programs = service->GetTechProgs();
    const auto infos = service->GetAllInfos();
    const auto sets = service->GetSignalSet("Feeder");
    const std::string path =
        dir.Write("nan.xml", Edit(ExampleUser(), R"(<In sig_src="2"/>)", R"(<In sig_src="two"/>)"));
    EXPECT_THROW(service->UpdateConfig(path), std::invalid_argument);
    // The mutex is free: a query from another thread returns.
    auto query = std::async(std::launch::async, [this] { return service->GetPingInterval(); });
    // A timeout here means the query never obtained what the failed update left held.
    ASSERT_EQ(query.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(query.get(), 5U);

    // Undo succeeds after the exception, so the failed update still counted as pending. The
    // confirm at the end fails because undo ended it.
    EXPECT_EQ(service->UndoUpdate(), succeeded);
    EXPECT_EQ(service->GetTechProgs(), programs);
    EXPECT_EQ(service->GetAllInfos(), infos);
    EXPECT_EQ(service->GetSignalSet("Feeder").rx, sets.rx);
    EXPECT_EQ(service->GetConfigVersion(), (ConfigVersion{"3.1", "1.44.0", "0007"}));
    EXPECT_EQ(service->GetChannelInfo(1).name, "Feeder B");
    EXPECT_EQ(service->ConfirmUpdate(), confirmFailed);
}

// The format is stored before it is rejected, so a failed update shows in GetConfigVersion until
// undo re-reads the user file.
TEST_F(ServiceUpdate, AFormatRejectedAfterItWasStoredShowsInTheVersion) {
    const std::string path =
        dir.Write("newer.xml", Edit(ExampleUser(), R"(format="1.44.0")", R"(format="1.45.2")"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(service->UpdateConfig(path).status, 2);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(service->GetConfigVersion(), (ConfigVersion{"3.1", "1.45.2", "0007"}));
    EXPECT_EQ(service->UndoUpdate(), succeeded);
    EXPECT_EQ(service->GetConfigVersion().format, "1.44.0");
}

TEST_F(ServiceUpdate, ReReadingStartsFromAnEmptyUserConfiguration) {
    // Re-reading the file already loaded must rebuild rather than add. Each count equals the
    // example's own, and a second copy would double it.
    EXPECT_EQ(service->UpdateConfig(userPath), succeeded);
    EXPECT_EQ(service->GetTechProgs().size(), 2U);
    EXPECT_EQ(service->GetTechProgSharedResources().size(), 2U);
    EXPECT_EQ(service->GetCsChannels().size(), 3U);
    EXPECT_EQ(service->GetLoggingConfig("Logger").size(), 1U);
    EXPECT_EQ(service->GetLoggingConfig("Config").size(), 2U);
    EXPECT_TRUE(service->GetSignalSet("DefaultSet").rx.empty());
    // A set of a name already present is extended: left over, it would hold its ids twice.
    EXPECT_EQ(service->GetSignalSet("Feeder").rx, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(service->GetSignalSet("Feeder").tx, (std::vector<std::uint32_t>{3}));

    // The candidate moves signal 1 off channel 3: its index entry goes with it.
    EXPECT_EQ(service->UpdateConfig(candidatePath), succeeded);
    // Looked up by signal id: once signal 1 leaves Feeder B, signal 1 resolves to Feeder A and the
    // moved entry answers for signal 3.
    EXPECT_EQ(service->GetChannelInfo(1).name, "Feeder A");
    EXPECT_EQ(service->GetChannelInfo(3).name, "Feeder B");
    // The candidate's WARNING replaces INFO for the archive source.
    EXPECT_EQ(service->GetLoggerSettings().at("archive"), Log::WARNING);
}

// Renaming Voltage and moving Adjust to a new GUID shows that names are rebuilt from the new file.
// A GUID the edits do not touch, Static feeder, still resolves.
TEST_F(ServiceUpdate, NamesByGuidComeFromTheNewFileOnly) {
    const std::string voltage = "11111111-0000-0000-0000-000000000003";
    const std::string adjust = "22222222-0000-0000-0000-000000000002";
    const std::string moved = "22222222-0000-0000-0000-0000000000aa";
    std::string renamed = Edit(ExampleUser(), ">Voltage<", ">Busbar<");
    renamed = Edit(renamed, adjust, moved);
    ASSERT_EQ(service->GetName(voltage), "Voltage");
    ASSERT_EQ(service->GetName(adjust), "Adjust");

    // A name left over from the earlier file would keep its GUID: the first record wins.
    EXPECT_EQ(service->UpdateConfig(dir.Write("renamed.xml", renamed)), succeeded);
    EXPECT_EQ(service->GetName(voltage), "Busbar");
    // Adjust's old GUID no longer names anything, and an unknown GUID yields an empty string.
    EXPECT_EQ(service->GetName(adjust), "");
    EXPECT_EQ(service->GetName(moved), "Adjust");
    EXPECT_EQ(service->GetName("44444444-0000-0000-0000-000000000100"), "Static feeder");

    // Undo rebuilds the names from the user file, so the moved GUID disappears and Voltage
    // returns.
    EXPECT_EQ(service->UndoUpdate(), succeeded);
    EXPECT_EQ(service->GetName(voltage), "Voltage");
    EXPECT_EQ(service->GetName(moved), "");
}

// Archive values that the new file leaves out keep what they held before. With only Enabled set to
// 0, archiving turns off while the path, 30 and 2048 stay as they were.
TEST_F(ServiceUpdate, ArchiveSettingsTheNewFileOmitsKeepTheirValues) {
    const std::string onlyEnabled =
        dir.Write("enabled.xml", Edit(ExampleUser(), R"(<DataBase>[\s\S]*</DataBase>)",
                                      "<DataBase><Enabled>0</Enabled></DataBase>"));
    EXPECT_EQ(service->UpdateConfig(onlyEnabled), succeeded);
    EXPECT_EQ(service->GetCsArchiveConfig(),
              (CsArchiveConfig{false, "/var/lib/archive", 30, 2048}));
    // With the whole Archive element removed, nothing changes, not even Enabled, which keeps false
    // from the previous update.
    const std::string noArchive =
        dir.Write("none.xml", Edit(ExampleUser(), R"(<Archive>[\s\S]*</Archive>)", ""));
    EXPECT_EQ(service->UpdateConfig(noArchive), succeeded);
    EXPECT_EQ(service->GetCsArchiveConfig(),
              (CsArchiveConfig{false, "/var/lib/archive", 30, 2048}));
    EXPECT_EQ(service->GetCsExternalArchiveConfig().Login, "reader");
}

// When undo cannot open the user file, it returns code 10 and keeps the candidate loaded at 4.0,
// yet the pending update ends. The following confirm fails and recreates no file.
TEST_F(ServiceUpdate, UndoAfterTheUserFileWasDeletedEndsThePendingUpdate) {
    EXPECT_EQ(service->UpdateConfig(candidatePath), succeeded);
    fs::remove(userPath);
    EXPECT_EQ(service->UndoUpdate(),
              (UpdateResult{1, "Can not open the file '" + userPath + "'", 10}));
    EXPECT_EQ(Version(), "4.0");
    EXPECT_EQ(service->ConfirmUpdate(), confirmFailed);
    EXPECT_FALSE(fs::exists(userPath));
    EXPECT_FALSE(fs::exists(Backup()));
}

// Confirm backs up the user file before replacing it. When the user file cannot be read, the
// confirm fails and creates neither a backup nor a user file.
TEST_F(ServiceUpdate, ConfirmFailsWithoutBackupWhenTheUserFileCannotBeRead) {
    EXPECT_EQ(service->UpdateConfig(candidatePath), succeeded);
    fs::remove(userPath);
    EXPECT_EQ(service->ConfirmUpdate(), confirmFailed);
    EXPECT_FALSE(fs::exists(Backup()));
    EXPECT_FALSE(fs::exists(userPath));
    // Nor is a directory read for a backup.
    fs::create_directory(userPath);
    // A directory at the user path is refused in the same way and left in place.
    EXPECT_EQ(service->ConfirmUpdate(), confirmFailed);
    EXPECT_FALSE(fs::exists(Backup()));
}

// A service created with a null logger must still confirm, and the mode bits set on the user file
// must survive the replacement.
TEST_F(ServiceUpdate, ConfirmKeepsTheUserFilesModeAndWorksWithoutLogger) {
    ASSERT_EQ(::chmod(userPath.c_str(), 0640), 0);
    // Created after the chmod. The fixture's service stays idle for the rest of the test.
    const auto quiet = CreateServiceConfig(staticPath, userPath, nullptr);
    EXPECT_EQ(quiet->UpdateConfig(candidatePath), succeeded);
    EXPECT_EQ(quiet->ConfirmUpdate(), succeeded);
    EXPECT_EQ(ReadFile(userPath), Candidate());
    struct stat info {};
    ASSERT_EQ(::stat(userPath.c_str(), &info), 0);
    // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type.
    EXPECT_EQ(info.st_mode & 07777, 0640U);
    // The quiet service has no logger, so nothing it does reaches the fixture's logger.
    EXPECT_TRUE(logger->Take().size() == 0U);
    EXPECT_EQ(Listing(), madeFiles);
}

// A hard link and a symbolic link both reach the user file itself. Confirm logs success, copies
// nothing and makes no backup, and the second confirm shows the pending update has ended.
TEST_F(ServiceUpdate, ACandidateThatIsTheUserFileNeedsNoCopy) {
    const std::string hardLink = dir.Path("alias.xml");
    fs::create_hard_link(userPath, hardLink);
    const std::string symLink = dir.Path("link.xml");
    fs::create_symlink(userPath, symLink);
    const std::string before = ReadFile(userPath);
    // Both aliases run against the same service. Each confirm ends the pending update, so the next
    // alias starts with nothing pending.
    for (const auto& alias : {hardLink, symLink}) {
        SCOPED_TRACE(alias);
        EXPECT_EQ(service->UpdateConfig(alias), succeeded);
        logger->Take();
        EXPECT_EQ(service->ConfirmUpdate(), succeeded);
        EXPECT_EQ(logger->Take(),
                  (std::vector<LogLine>{{Log::INFO, "Configuration file successfully replaced"}}));
        EXPECT_EQ(ReadFile(userPath), before);
        EXPECT_FALSE(fs::exists(Backup()));
        EXPECT_EQ(service->ConfirmUpdate(), confirmFailed);
    }
}

// One way of placing something at the backup path, and the text that must follow the path in the
// ERROR line.
struct BackupCase {
    const char* description;
    // Makes "backup.xml" in the working directory from the user and candidate paths.
    std::function<void(const std::string& backup, const std::string& user,
                       const std::string& candidate)>
        make;
    std::string reason;
};

// Each case puts something at backup.xml while the candidate is pending. Confirm must fail and
// leave the user file, the candidate and the backup path untouched, and it must not create a
// link's target. The pending update survives each refusal, so the final confirm succeeds.
TEST_F(ServiceUpdate, AnExistingBackupIsNeverWrittenOverOrFollowed) {
    const std::string userText = ReadFile(userPath);
    const std::string candidateText = ReadFile(candidatePath);
    const std::vector<BackupCase> cases{
        {"kept by an earlier confirm",
         [](const std::string& b, const std::string&, const std::string&) {
             std::ofstream(b) << "only copy";
         },
         " already exists"},
        {"hard link to the user file",
         [](const std::string& b, const std::string& u, const std::string&) {
             fs::create_hard_link(u, b);
         },
         " is the configuration file " + userPath + " itself"},
        {"link to the user file",
         [](const std::string& b, const std::string& u, const std::string&) {
             fs::create_symlink(u, b);
         },
         " is the configuration file " + userPath + " itself"},
        {"link to the candidate",
         [](const std::string& b, const std::string&, const std::string& c) {
             fs::create_symlink(c, b);
         },
         " is the new configuration file " + candidatePath + " itself"},
        {"dangling link",
         [this](const std::string& b, const std::string&, const std::string&) {
             fs::create_symlink(dir.Path("elsewhere.xml"), b);
         },
         " already exists"},
    };
    EXPECT_EQ(service->UpdateConfig(candidatePath), succeeded);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        c.make(Backup(), userPath, candidatePath);
        // A link is not read for comparison: a dangling link has no target, and the other links
        // point at files that are checked directly.
        const std::string backupBefore = fs::is_symlink(Backup()) ? "" : ReadFile(Backup());
        logger->Take();
        EXPECT_EQ(service->ConfirmUpdate(), confirmFailed);
        const auto log = logger->Take();
        ASSERT_EQ(log.size(), 1U);
        EXPECT_EQ(log[0].level, Log::ERROR);
        EXPECT_EQ(log[0].text,
                  "Backup file " + Backup() + c.reason + "; configuration file not replaced");
        EXPECT_EQ(ReadFile(userPath), userText);
        EXPECT_EQ(ReadFile(candidatePath), candidateText);
        // symlink_status inspects the link itself, so a dangling link still counts as existing.
        ASSERT_TRUE(fs::exists(fs::symlink_status(Backup())));
        if (!backupBefore.empty()) {
            EXPECT_EQ(ReadFile(Backup()), backupBefore);
        }
        // Writing through the dangling link would have created this file.
        EXPECT_FALSE(fs::exists(dir.Path("elsewhere.xml")));
        // Clears the backup path before the next case.
        fs::remove(Backup());
    }
    // Still pending: with the way clear the confirm goes through.
    EXPECT_EQ(service->ConfirmUpdate(), succeeded);
    EXPECT_EQ(ReadFile(userPath), candidateText);
}

// The candidate grown past a file-size limit that the user file and its backup stay under.
TEST_F(ServiceUpdate, AReplacementCutShortLeavesTheUserFileWhole) {
    // Lowering the file-size limit in a forked child leaves the test process unaffected. The
    // parent then inspects what the child's confirm left in the shared directory.
    const std::string userText = ReadFile(userPath);
    // The padding sits inside an XML comment, so the candidate parses to the same configuration
    // but grows by more than 64 KiB.
    const std::string padded = Candidate() + "<!--" + std::string(64 * 1024, 'x') + "-->\n";
    const std::string bigPath = dir.Write("big.xml", padded);
    // This leaves 4096 bytes above the user file's size, enough for the user file's backup but not
    // for the padded candidate, as the next assertion checks.
    const rlim_t limit = userText.size() + 4096;
    ASSERT_LT(limit, padded.size());

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only plain checks here: the child reports through its exit status.
        std::signal(SIGXFSZ, SIG_IGN);
        // Both the soft and the hard limit are set. With SIGXFSZ ignored, an oversize write fails
        // with an error instead of killing the child.
        const rlimit cap{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &cap) != 0) {
            ::_exit(10);
        }
        // Each failed check exits with its own code, so the exit status names the failing step.
        // _exit skips the exit handlers and static destructors the child shares with the parent.
        if (!(service->UpdateConfig(bigPath) == succeeded)) {
            ::_exit(11);
        }
        logger->Take();
        if (!(service->ConfirmUpdate() == confirmFailed)) {
            ::_exit(12);
        }
        const auto log = logger->Take();
        if (log.size() != 1 ||
            !(log[0] == LogLine{Log::ERROR, "Configuration file replacing error"})) {
            ::_exit(13);
        }
        // Still pending, and the backup was dropped once the file was found whole.
        ::_exit(fs::exists("backup.xml") ? 14 : 0);
    }
    // Exit status 0 means every check in the child passed. The parent still sees the original text
    // in the user file.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(userPath), userText);
    EXPECT_FALSE(fs::exists(Backup()));
    std::vector<std::string> expected = madeFiles;
    // big.xml sorts first and is the only addition, so no partial copy remains.
    expected.insert(expected.begin(), "big.xml");
    EXPECT_EQ(Listing(), expected);
}

// The candidate made into something else after a successful update: the confirm refuses it
// before it writes anything, instead of blocking on a FIFO with the service held or copying a
// device until the disk is full.
TEST_F(ServiceUpdate, ConfirmRefusesACandidateThatIsNoLongerARegularFile) {
    // Each case replaces the candidate after a successful update with something that is not a
    // regular file. The confirm runs in a child, and the lambda's string returns as the outcome.
    const std::string userText = ReadFile(userPath);
    const std::string fifo = dir.Path("fifo");
    // A FIFO beside the candidate for the link case to point at. It stays for the whole test,
    // which is why it appears in the listing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* description;
        std::function<void(const std::string& candidate)> make;
    } cases[] = {
        {"FIFO", [](const std::string& c) { ASSERT_EQ(::mkfifo(c.c_str(), 0600), 0); }},
        {"link to a FIFO", [&](const std::string& c) { fs::create_symlink(fifo, c); }},
        {"link to a device", [](const std::string& c) { fs::create_symlink("/dev/zero", c); }},
        // Refused as before: the check only moved ahead of the backup.
        {"removed", [](const std::string&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // Rewritten because the previous case replaced or removed the candidate.
        dir.Write("candidate.xml", Candidate());
        ASSERT_EQ(service->UpdateConfig(candidatePath), succeeded);
        // The swap happens only after the update succeeded, so the service still holds this path
        // as pending.
        fs::remove(candidatePath);
        c.make(candidatePath);
        logger->Take();
        // If the limits cannot be set, the outcome is "no limits", which fails the comparison
        // below.
        const std::string outcome = Testing::InChild([this] {
            if (!Testing::StopRunawayWrites()) {
                return std::string("no limits");
            }
            const UpdateResult result = service->ConfirmUpdate();
            std::string text = std::to_string(result.status) + " " + std::to_string(result.code) +
                               " " + result.message;
            for (const LogLine& line : logger->Take()) {
                text += "; " + std::to_string(line.level) + " " + line.text;
            }
            return text;
        });
        // Every case gives the same failed result and a single ERROR line, whatever kind of file
        // was refused.
        EXPECT_EQ(outcome, "1 11 Replace configuration file failed.; " +
                               std::to_string(Log::ERROR) + " Configuration file replacing error");
        EXPECT_EQ(ReadFile(userPath), userText);
        EXPECT_FALSE(fs::exists(fs::symlink_status(Backup())));
        // No temporary file is left beside the user file.
        fs::remove(candidatePath);
        // With the candidate removed, the listing is the fixture's files minus candidate.xml, plus
        // the fifo.
        EXPECT_EQ(Listing(), (std::vector<std::string>{"fifo", "rejected.xml", "static.xml",
                                                       "user.xml", "work"}));
        // Each case stands alone, whatever an earlier one left.
        fs::remove(Backup());
    }
}

// Of two records with one GUID the one read first names it, whatever their ids; after an update
// the names come from the new file only.
TEST_F(ServiceUpdate, NamesByGuidComeFromTheFirstRecordReadOfTheFileHeld) {
    // A record named Zero with id 0 and Voltage's GUID is inserted after signal 4. The earlier
    // record, renamed Tension, still names that GUID despite the lower id of the later one.
    const std::string breaker = "11111111-0000-0000-0000-000000000001";
    const std::string current = "11111111-0000-0000-0000-000000000002";
    const std::string voltage = "11111111-0000-0000-0000-000000000003";
    EXPECT_EQ(service->GetName(voltage), "Voltage");
    EXPECT_EQ(service->GetName(current), "Current");

    std::string text = Edit(ExampleUser(), R"((<Sig id="4"[^\n]*\n))",
                            "$1<Sig id=\"0\" type=\"INT32\" guid=\"" + voltage + "\">Zero</Sig>\n");
    text = Edit(text, ">Voltage<", ">Tension<");
    // Current moves to a new GUID, so its old GUID resolves to an empty name.
    text = Edit(text, "guid=\"" + current + "\"", R"(guid="11111111-0000-0000-0000-000000000099")");
    // A record of the 22222222 group takes Breaker's GUID, and Breaker, read earlier, keeps it.
    text = Edit(text, R"(guid="22222222-0000-0000-0000-000000000001")", "guid=\"" + breaker + "\"");
    ASSERT_EQ(service->UpdateConfig(dir.Write("guids.xml", text)), succeeded);
    EXPECT_EQ(service->GetName(voltage), "Tension");
    EXPECT_EQ(service->GetName(breaker), "Breaker");
    EXPECT_EQ(service->GetName(current), "");
    EXPECT_EQ(service->GetName("11111111-0000-0000-0000-000000000099"), "Current");

    // Undo restores both names from the user file.
    ASSERT_EQ(service->UndoUpdate(), succeeded);
    EXPECT_EQ(service->GetName(voltage), "Voltage");
    EXPECT_EQ(service->GetName(current), "Current");
}

// Queries from another thread while the configuration is re-read again and again.
TEST_F(ServiceUpdate, QueriesSeeAWholeOldOrAWholeNewConfiguration) {
    // Snapshots of every query for each file, taken before the race. The asserts below make sure
    // programs and logger sources differ, so a mixed answer could be detected.
    const auto oldVersion = service->GetConfigVersion();
    const auto oldPrograms = service->GetTechProgs();
    const auto oldInfos = service->GetAllInfos();
    const auto oldSources = service->GetLoggerSettings();
    ASSERT_EQ(service->UpdateConfig(candidatePath), succeeded);
    const auto newVersion = service->GetConfigVersion();
    const auto newPrograms = service->GetTechProgs();
    const auto newInfos = service->GetAllInfos();
    const auto newSources = service->GetLoggerSettings();
    ASSERT_FALSE(oldPrograms == newPrograms);
    ASSERT_FALSE(oldSources == newSources);

    std::atomic<bool> done{false};
    std::atomic<int> mismatches{0};
    std::atomic<int> rounds{0};
    // Each query is a separate call, so each result is checked on its own against the old or the
    // new snapshot. Two calls in one round may see different files.
    std::thread reader([&] {
        while (!done.load()) {
            const auto version = service->GetConfigVersion();
            const auto programs = service->GetTechProgs();
            const auto infos = service->GetAllInfos();
            const auto sources = service->GetLoggerSettings();
            const auto set = service->GetSignalSet("Feeder");
            const auto channel = service->GetChannelInfo(1);
            // A rebuild caught midway would also show as a Feeder set without two ids, a channel
            // without a name, or a channel count other than 3.
            const bool whole = (version == oldVersion || version == newVersion) &&
                               (programs == oldPrograms || programs == newPrograms) &&
                               (infos == oldInfos || infos == newInfos) &&
                               (sources == oldSources || sources == newSources) &&
                               set.rx.size() == 2U && !channel.name.empty() &&
                               service->GetCsChannels().size() == 3U;
            if (!whole) {
                mismatches.fetch_add(1);
            }
            rounds.fetch_add(1);
        }
    });
    // Forty alternating updates, each a full re-read of the user file or of the candidate.
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(service->UpdateConfig(i % 2 == 0 ? userPath : candidatePath), succeeded);
    }
    // Undo leaves the user file loaded, so the final version equals the first snapshot.
    ASSERT_EQ(service->UndoUpdate(), succeeded);
    done.store(true);
    reader.join();
    EXPECT_EQ(mismatches.load(), 0);
    // At least one round must have run, or zero mismatches would prove nothing.
    EXPECT_GT(rounds.load(), 0);
    EXPECT_EQ(service->GetConfigVersion(), oldVersion);
}

}  // namespace
}  // namespace Korvel::Config
