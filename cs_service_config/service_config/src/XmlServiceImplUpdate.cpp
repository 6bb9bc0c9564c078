#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "CopyFile.h"
#include "ReadOnlyFile.h"
#include "XmlServiceFiles.h"
#include "XmlServiceImpl.h"
#include "log/AutoTimedMessage.h"
#include "service_config/ExceptionCodeStorage.h"
#include "system/Exception.h"

namespace Korvel::Config {

namespace {

// Result codes of the update operations; never stored as error codes.
constexpr int fileCannotBeOpened = 10;
constexpr int replaceFailed = 11;

// Written in the working directory while a confirm replaces the user file.
constexpr const char* backupFile = "backup.xml";

}  // namespace

// --- Update, undo and confirm ------------------------------------------------------------------

void XmlServiceImpl::WriteLog(Log::Level level, const std::string& text) const {
    if (logger_) {
        logger_->AddMessage(Log::AutoTimedMessage(text, level));
    }
}

UpdateResult XmlServiceImpl::UpdateConfig(const std::string& path) {
    // Opened once and parsed from this descriptor: a path swapped for a FIFO, a device or a
    // directory after the check cannot make the parse see another file, and whatever is
    // refused is refused before the configuration is cleared.
    const Detail::ConfigurationFile file =
        Detail::OpenConfigurationFile(path, Detail::FileKinds::REGULAR);
    WriteLog(Log::INFO, "Try to parse configuration file " + path);
    if (!file) {
        const std::string text = "Can not open the file '" + path + "'";
        WriteLog(Log::ERROR, text);
        return UpdateResult{1, text, fileCannotBeOpened};
    }
    // Any exception but the system's own leaves through here with the mutex released.
    std::lock_guard lock(mutex_);
    try {
        ClearUserConfig();
        ParseUserConfiguration(file.get());
        ParseStaticCSChannelsSection(staticPath_);
    } catch (const System::Exception& e) {
        std::cout << e.what() << std::endl;
        const std::string text = std::string("Configuration error: ") + e.what();
        WriteLog(Log::ERROR, text);
        return UpdateResult{2, text, ExceptionCodeStorage::Instance().code};
    }
    currentUserPath_ = path;
    WriteLog(Log::INFO, "Configuration parsed successfully");
    return UpdateResult{0, {}, 0};
}

UpdateResult XmlServiceImpl::UndoUpdate() {
    WriteLog(Log::INFO, "Undo configuration update");
    {
        std::lock_guard lock(mutex_);
        currentUserPath_ = userPath_;
    }
    // Not under the mutex: UpdateConfig takes it, and it is not recursive.
    return UpdateConfig(userPath_);
}

UpdateResult XmlServiceImpl::ConfirmUpdate() {
    std::lock_guard lock(mutex_);
    const UpdateResult failed{1, "Replace configuration file failed.", replaceFailed};
    if (currentUserPath_ == userPath_) {
        return failed;
    }
    if (Detail::SameFile(currentUserPath_, userPath_)) {
        // The candidate is the user file under another name: it holds the candidate already.
        return ConfirmedUpdate();
    }
    if (!BackupIsFree()) {
        return failed;
    }
    // Opened before the backup is written, so that a candidate that is no longer a regular
    // file leaves nothing behind; the copy then reads the very file that was checked.
    const Detail::FileDescriptor candidate =
        Detail::OpenReadOnly(currentUserPath_, Detail::FileKinds::REGULAR);
    if (!candidate.IsOpen()) {
        WriteLog(Log::ERROR, "Configuration file replacing error");
        return failed;
    }
    if (!Detail::CopyToNewFile(backupFile, userPath_)) {
        return failed;
    }
    if (!Detail::ReplaceFile(userPath_, candidate.Get())) {
        WriteLog(Log::ERROR, "Configuration file replacing error");
        SettleBackupAfterFailedReplace();
        return failed;
    }
    const UpdateResult result = ConfirmedUpdate();
    std::remove(backupFile);
    return result;
}

UpdateResult XmlServiceImpl::ConfirmedUpdate() {
    currentUserPath_ = userPath_;
    WriteLog(Log::INFO, "Configuration file successfully replaced");
    return UpdateResult{0, {}, 0};
}

namespace {

std::string BackupLocation() {
    std::error_code error;
    const auto absolute = std::filesystem::absolute(backupFile, error);
    return error ? std::string(backupFile) : absolute.string();
}

}  // namespace

bool XmlServiceImpl::BackupIsFree() const {
    struct stat info {};
    const bool examined = ::lstat(backupFile, &info) == 0;
    if (!examined && errno == ENOENT) {
        return true;
    }
    // Never written over: it may be the only copy kept by an earlier confirm, or a link.
    std::string reason = "Backup file " + BackupLocation();
    if (!examined) {
        reason += " cannot be examined";
    } else if (Detail::SameFile(backupFile, userPath_)) {
        reason += " is the configuration file " + userPath_ + " itself";
    } else if (Detail::SameFile(backupFile, currentUserPath_)) {
        reason += " is the new configuration file " + currentUserPath_ + " itself";
    } else {
        reason += " already exists";
    }
    WriteLog(Log::ERROR, reason + "; configuration file not replaced");
    return false;
}

void XmlServiceImpl::SettleBackupAfterFailedReplace() const {
    // A failed replacement leaves the file whole; restore it from the backup only if something
    // else changed it, and drop the backup only once the file is verified.
    if (Detail::SameContent(userPath_, backupFile) ||
        (Detail::ReplaceFile(userPath_, backupFile) &&
         Detail::SameContent(userPath_, backupFile))) {
        std::remove(backupFile);
        return;
    }
    WriteLog(Log::ERROR, "Configuration file " + userPath_ +
                             " may be damaged; its backup is kept in " + BackupLocation());
}

}  // namespace Korvel::Config
