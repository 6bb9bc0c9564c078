// Test helper: chanprobe as a child process.
#include "ChanprobeProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace {

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + " failed");
}

}  // namespace

ChanprobeProcess::ChanprobeProcess(const std::vector<std::string>& args,
                                   const std::filesystem::path& workDir,
                                   const std::map<std::string, std::string>& environment) {
    int inPipe[2];
    int outPipe[2];
    int errPipe[2];
    // O_CLOEXEC keeps these descriptors out of the executed binary. The child keeps only its dup2
    // copies on 0, 1 and 2, because dup2 clears the close-on-exec flag on the new descriptor. If
    // the child held the write end of its own input pipe, CloseInput would never give it end of
    // file.
    Check(pipe2(inPipe, O_CLOEXEC) == 0 && pipe2(outPipe, O_CLOEXEC) == 0 &&
              pipe2(errPipe, O_CLOEXEC) == 0,
          "pipe");
    // The argv pointers point into `words`, so `words` must stay unchanged until execv. Its first
    // word is both the program path for execv and argv[0].
    std::vector<std::string> words{CHANPROBE_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // The fixed test directories are set first and the caller's `environment` overrides them by
    // name. For example, passing CHANPROBE_PLUGIN_DIR replaces the default plug-in directory.
    std::map<std::string, std::string> variables{
        {"CHANPROBE_PLUGIN_DIR", CHANPROBE_PLUGIN_DIR},
        {"CHANPROBE_TEST_DATA", CHANPROBE_TEST_DATA},
        {"CHANPROBE_TEST_LIB_DIR", CHANPROBE_TEST_LIB_DIR},
    };
    for (const auto& [name, value] : environment) variables[name] = value;

    // The child only redirects its streams, sets the variables, changes directory and executes. It
    // ends with _exit, which skips the parent's exit handlers and buffered output that the forked
    // copy shares. The codes 126 (directory) and 127 (exec) appear later through ExitCode.
    pid = fork();
    Check(pid >= 0, "fork");
    if (pid == 0) {
        dup2(inPipe[0], STDIN_FILENO);
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        for (const auto& [name, value] : variables) setenv(name.c_str(), value.c_str(), 1);
        if (chdir(workDir.c_str()) != 0) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent closes the pipe ends it does not use. While the parent held a write end of `out`
    // or `err`, Pump would never see end of file on that stream.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    input = inPipe[1];
    out = outPipe[0];
    err = errPipe[0];
    // A child that exits before reading all its input must not kill the test with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
}

// The child is killed and reaped first, then each descriptor still open is closed. A value of -1
// marks a descriptor that is already closed.
ChanprobeProcess::~ChanprobeProcess() {
    Kill();
    for (int fd : {input, out, err}) {
        if (fd >= 0) close(fd);
    }
}

// write may accept only part of the text, so the loop continues from `written`. EINTR retries the
// write, and any other failure stops silently.
void ChanprobeProcess::Write(const std::string& text) {
    std::size_t written = 0;
    while (written < text.size() && input >= 0) {
        const ssize_t n = write(input, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the child has gone; its output tells the rest
        written += static_cast<std::size_t>(n);
    }
}

// Closing gives the child end of file on standard input. Setting -1 makes later calls to Write and
// the destructor skip this descriptor.
void ChanprobeProcess::CloseInput() {
    if (input >= 0) close(input);
    input = -1;
}

// Does one poll round. poll ignores entries with a negative fd, so a stream that has ended can
// stay in the array. The time left is clamped at 0 because a negative poll timeout would block
// without limit. A timeout or poll error returns true: the streams may still be open.
bool ChanprobeProcess::Pump(std::chrono::steady_clock::time_point deadline) {
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    if (out < 0 && err < 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    const int ready = poll(fds, 2, static_cast<int>(std::max<long>(0, left.count())));
    if (ready <= 0) return true;
    // Each ready stream gives at most 4096 bytes per round. A hang-up also sets revents, so the
    // read returns 0 and the stream is closed and marked -1.
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        char buffer[4096];
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
            (i == 0 ? output : errors).append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            close(fds[i].fd);
            (i == 0 ? out : err) = -1;
        }
    }
    return out >= 0 || err >= 0;
}

// Searching from `from` lets a caller pass the earlier output size to wait for a new occurrence.
// When time runs out or both streams end, the search runs once more because the last Pump may have
// appended the text.
bool ChanprobeProcess::WaitForOutput(const std::string& text, Seconds limit, std::size_t from) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (output.find(text, from) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline || !Pump(deadline)) {
            return output.find(text, from) != std::string::npos;
        }
    }
    return true;
}

// End of file on both pipes is taken to mean the child has finished. If either pipe is still open
// at the deadline, the child is killed and `exitCode` keeps -1. Otherwise waitpid blocks to reap
// the child, and a death by signal gives -1.
bool ChanprobeProcess::WaitForExit(Seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline && Pump(deadline)) {
    }
    if (out >= 0 || err >= 0) {
        Kill();
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return WIFEXITED(status);
}

// The pid > 0 guard also keeps kill away from 0 and -1, which would signal the process group or
// every process. Reaping the child prevents a zombie.
void ChanprobeProcess::Kill() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
}

// All input is written before any output is read. The 60 second limit failing only records an
// expectation failure, and the result is returned with exit code -1.
RunResult RunChanprobe(const std::vector<std::string>& args, const std::string& input,
                       const std::filesystem::path& workDir,
                       const std::map<std::string, std::string>& environment) {
    ChanprobeProcess process(args, workDir, environment);
    process.Write(input);
    process.CloseInput();
    const bool exited = process.WaitForExit(std::chrono::seconds(60));
    EXPECT_TRUE(exited) << "chanprobe did not end in time; output so far:\n" << process.Output();
    return {process.ExitCode(), process.Output(), process.Errors()};
}

// The console pattern matches the weekday, month, day, time and year before "    level: ". The
// negative lookahead leaves the zero epoch stamp unmasked, so tests can still see a signal stamp
// that was never set.
std::string MaskTimes(const std::string& text) {
    static const std::regex kConsoleTime(
        "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}    level: ");
    static const std::regex kSignalTime(
        "time stemp = (?!1970-01-01 00:00:00\\.000)[0-9]{4}-[0-9]{2}-[0-9]{2} "
        "[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}");
    const std::string console = std::regex_replace(text, kConsoleTime, "<time>    level: ");
    return std::regex_replace(console, kSignalTime, "time stemp = <stamp>");
}

// Lines are masked one at a time because std::regex's ^ anchors only at the start of the string.
// Every line gets a "\n", including a last line that had none.
std::string ReadLogFile(const std::filesystem::path& path) {
    static const std::regex kFileTime(
        "^[0-9]{2}\\.[0-9]{2}\\.[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} ");
    std::ifstream file(path);
    std::string masked;
    for (std::string line; std::getline(file, line);) {
        masked += std::regex_replace(line, kFileTime, "<time> ") + "\n";
    }
    return MaskTimes(masked);
}

// Update mode writes the file and returns without comparing, so the test passes. Binary mode
// compares line endings byte for byte. ASSERT_TRUE returns early when the golden file is missing.
void ExpectGolden(const std::string& name, const std::string& actual) {
    const std::filesystem::path path = std::filesystem::path(CHANPROBE_GOLDEN_DIR) / name;
    const char* update = std::getenv("CHANPROBE_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << "missing golden file " << path;
    std::stringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(actual, expected.str()) << "golden file " << path;
}
