// Opening files for reading without blocking, shared by the configuration readers and the
// copies of the update path.
#pragma once

#include <string>

namespace Korvel::Config::Detail {

// Owns one open file descriptor. Close() reports whether the kernel accepted the close, which
// is the last chance to learn of a failed write.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
    FileDescriptor& operator=(FileDescriptor&&) = delete;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Get() const { return fd_; }
    bool Close();
    // Hands the descriptor over; this object no longer closes it.
    int Release();

private:
    int fd_;
};

enum class FileKinds { REGULAR, REGULAR_OR_DIRECTORY };

// `path` opened read-only, or not open when it cannot be opened or (through links) names a
// kind of file `kinds` leaves out: a FIFO would block the reader and a device might never end.
// The kind is checked before the open, so that no device sees an open, and again on the opened
// file in case the path was replaced in between; so what was checked is what is read, whatever
// the path names later. Never blocks and reads nothing.
FileDescriptor OpenReadOnly(const std::string& path, FileKinds kinds);

}  // namespace Korvel::Config::Detail
