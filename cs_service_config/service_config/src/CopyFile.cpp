#include "CopyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ReadOnlyFile.h"

namespace Korvel::Config::Detail {

namespace {

// Removes the file at `path` on destruction unless released.
class RemoveOnFailure {
public:
    explicit RemoveOnFailure(std::string path) : path_(std::move(path)) {}
    ~RemoveOnFailure() {
        if (!path_.empty()) {
            ::unlink(path_.c_str());
        }
    }
    RemoveOnFailure(const RemoveOnFailure&) = delete;
    RemoveOnFailure& operator=(const RemoveOnFailure&) = delete;
    void Release() { path_.clear(); }

private:
    std::string path_;
};

// Every file the copies read is a regular one: a FIFO would block the copy for ever, holding
// the service, and a device could fill the disk.
FileDescriptor OpenForReading(const std::string& path) {
    return OpenReadOnly(path, FileKinds::REGULAR);
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Reads `fd` to its end and hands every chunk to `take`; false when a read or `take` fails.
template <typename Take>
bool ReadChunks(int fd, Take take) {
    std::array<char, 64 * 1024> buffer{};
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        if (!take(buffer.data(), static_cast<size_t>(got))) {
            return false;
        }
    }
}

// Reads `from` to its end and writes every byte to `to`.
bool CopyContent(int from, int to) {
    return ReadChunks(from,
                      [to](const char* data, size_t size) { return WriteAll(to, data, size); });
}

bool ReadWhole(const std::string& path, std::vector<char>& content) {
    FileDescriptor in = OpenForReading(path);
    return in.IsOpen() && ReadChunks(in.Get(), [&content](const char* data, size_t size) {
               content.insert(content.end(), data, data + size);
               return true;
           });
}

void SyncDirectory(const std::string& directory) {
    FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Only makes the rename durable sooner; the rename itself is already whole.
    if (dir.IsOpen()) {
        ::fsync(dir.Get());
    }
}

}  // namespace

bool CopyFile(const std::string& to, const std::string& from) {
    FileDescriptor in = OpenForReading(from);
    if (!in.IsOpen()) {
        return false;
    }
    if (SameFile(to, from)) {
        // Opening it for writing would truncate the only copy.
        return true;
    }
    FileDescriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!out.IsOpen()) {
        return false;
    }
    const bool copied = CopyContent(in.Get(), out.Get());
    return out.Close() && copied;
}

bool CopyToNewFile(const std::string& to, const std::string& from) {
    FileDescriptor in = OpenForReading(from);
    if (!in.IsOpen()) {
        return false;
    }
    // O_EXCL refuses any existing name and never follows a link.
    FileDescriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              S_IRUSR | S_IWUSR));
    if (!out.IsOpen()) {
        return false;
    }
    RemoveOnFailure cleanup(to);
    const bool copied = CopyContent(in.Get(), out.Get()) && ::fsync(out.Get()) == 0;
    if (!out.Close() || !copied) {
        return false;
    }
    cleanup.Release();
    return true;
}

bool ReplaceFile(const std::string& target, const std::string& from) {
    const FileDescriptor in = OpenForReading(from);
    return in.IsOpen() && ReplaceFile(target, in.Get());
}

bool ReplaceFile(const std::string& target, int from) {
    // Renaming over a link would replace the link, not the file it names.
    char resolved[PATH_MAX];
    if (::realpath(target.c_str(), resolved) == nullptr) {
        return false;
    }
    struct stat original {};
    if (::stat(resolved, &original) != 0 || !S_ISREG(original.st_mode)) {
        return false;
    }
    const std::filesystem::path targetPath(resolved);
    const std::string directory = targetPath.parent_path().string();
    std::string name = ".";
    name += targetPath.filename().string();
    name += ".XXXXXX";
    std::string temporary = (targetPath.parent_path() / name).string();
    FileDescriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!out.IsOpen()) {
        return false;
    }
    RemoveOnFailure cleanup(temporary);
    if (!CopyContent(from, out.Get()) || ::fchmod(out.Get(), original.st_mode & 07777) != 0) {
        return false;
    }
    if (original.st_uid != ::geteuid() || original.st_gid != ::getegid()) {
        if (::fchown(out.Get(), original.st_uid, original.st_gid) != 0) {
            // Not allowed to give the file away: it stays the process's own, as a rewrite would.
        }
    }
    if (::fsync(out.Get()) != 0 || !out.Close()) {
        return false;
    }
    if (::rename(temporary.c_str(), resolved) != 0) {
        return false;
    }
    cleanup.Release();
    SyncDirectory(directory);
    return true;
}

bool SameFile(const std::string& first, const std::string& second) {
    struct stat a {};
    struct stat b {};
    return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool SameContent(const std::string& first, const std::string& second) {
    std::vector<char> a;
    std::vector<char> b;
    return ReadWhole(first, a) && ReadWhole(second, b) && a == b;
}

}  // namespace Korvel::Config::Detail
