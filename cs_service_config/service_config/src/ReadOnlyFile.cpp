/*
 * Owns and closes file descriptors, and opens paths read-only once their kind passes Accepted
 * twice: by stat on the path, then by fstat on the opened descriptor.
 */
#include "ReadOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Korvel::Config::Detail {

namespace {

bool Accepted(const struct stat& info, FileKinds kinds) {
    return S_ISREG(info.st_mode) ||
           (kinds == FileKinds::REGULAR_OR_DIRECTORY && S_ISDIR(info.st_mode));
}

}  // namespace

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// Release runs first, so this object gives up the descriptor whatever close reports; an unopened
// object yields close(-1), which fails.
bool FileDescriptor::Close() { return ::close(Release()) == 0; }

int FileDescriptor::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

FileDescriptor OpenReadOnly(const std::string& path, FileKinds kinds) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !Accepted(info, kinds)) {
        return FileDescriptor(-1);
    }
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.IsOpen() && (::fstat(file.Get(), &info) != 0 || !Accepted(info, kinds))) {
        return FileDescriptor(-1);
    }
    return file;
}

}  // namespace Korvel::Config::Detail
