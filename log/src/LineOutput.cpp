// Whole log lines: a failed write is cut back out of the file.
#include "log/LineOutput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace Korvel::Log::Detail {

namespace {

#if defined(__GLIBCXX__)
// libstdc++ keeps a file buffer's descriptor in a protected member, which a derived class may
// name.
struct DescriptorAccess : std::filebuf {
    static int Of(std::filebuf& buffer) { return (buffer.*&DescriptorAccess::_M_file).fd(); }
};
#endif

int DescriptorOf(std::ofstream& file) {
#if defined(__GLIBCXX__)
    return DescriptorAccess::Of(*file.rdbuf());
#else
    (void)file;
    return -1;
#endif
}

// Removes the last `written` bytes, which must end at the current offset and at the end of a
// regular file; false where that cannot be done.
bool CutBack(int descriptor, std::streamsize written) {
    if (descriptor < 0) {
        return false;
    }
    const off_t end = ::lseek(descriptor, 0, SEEK_CUR);
    struct stat status;
    if (end < written || ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size != end) {
        return false;
    }
    const off_t before = end - written;
    return ::ftruncate(descriptor, before) == 0 && ::lseek(descriptor, before, SEEK_SET) == before;
}

}  // namespace

std::string LineOutput::Write(std::ofstream& file, std::string_view line) {
    // Straight to the file buffer, which counts the bytes that went out.
    std::filebuf& buffer = *file.rdbuf();
    errno = 0;
    std::streamsize written = 0;
    bool whole = !fragmentLeft || (written = buffer.sputn("\n", 1)) == 1;
    if (whole) {
        const auto size = static_cast<std::streamsize>(line.size());
        const std::streamsize put = buffer.sputn(line.data(), size);
        written += put;
        whole = put == size;
    }
    const bool synced = buffer.pubsync() == 0;
    if (whole && synced) {
        fragmentLeft = false;
        return std::string();
    }
    const int error = errno;
    // A short count is what the unbuffered stream wrote; after a failed flush of a buffered one
    // nothing tells how much reached the file.
    if (written > 0 && !(synced && CutBack(DescriptorOf(file), written))) {
        fragmentLeft = true;
    }
    std::string text = "Write file operation failed. ";
    text += error != 0 ? std::system_category().message(error) : "I/O error";
    return text;
}

}  // namespace Korvel::Log::Detail
