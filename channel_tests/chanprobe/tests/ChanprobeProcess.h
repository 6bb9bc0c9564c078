// Test helper: runs the chanprobe binary as a child process with piped standard streams, in a
// working directory of its own, and bounds every wait so that a hang fails the test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

class ChanprobeProcess {
public:
    using Seconds = std::chrono::seconds;

    // Starts the binary with the arguments in `workDir`, with the loopback plug-in's directory
    // and the test data directories in the environment.
    ChanprobeProcess(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                     const std::map<std::string, std::string>& environment = {});
    // Kills the child if it still runs.
    ~ChanprobeProcess();
    ChanprobeProcess(const ChanprobeProcess&) = delete;
    ChanprobeProcess& operator=(const ChanprobeProcess&) = delete;

    void Write(const std::string& text);
    void CloseInput();
    // Reads standard output until it contains `text` (searching from `from`) or the limit passes.
    bool WaitForOutput(const std::string& text, Seconds limit, std::size_t from = 0);
    // Reads everything until the child exits; false (after killing it) when the limit passes.
    bool WaitForExit(Seconds limit);
    void Kill();

    const std::string& Output() const { return output; }
    const std::string& Errors() const { return errors; }
    // The exit code as the shell shows it (255 for -1); -1 while running or when killed.
    int ExitCode() const { return exitCode; }

private:
    // Reads what is available until the deadline; false once both outputs have ended.
    bool Pump(std::chrono::steady_clock::time_point deadline);

    pid_t pid = -1;
    int input = -1;
    int out = -1;
    int err = -1;
    std::string output;
    std::string errors;
    int exitCode = -1;
};

struct RunResult {
    int exitCode;
    std::string output;
    std::string errors;
};

// Runs chanprobe with the whole input written at once and standard input closed after it.
RunResult RunChanprobe(const std::vector<std::string>& args, const std::string& input,
                       const std::filesystem::path& workDir,
                       const std::map<std::string, std::string>& environment = {});

// Stable text of captured output: console log time stamps become "<time>", and signal time
// stamps other than the zero time become "<stamp>".
std::string MaskTimes(const std::string& text);

// Log file lines with their leading time stamp replaced by "<time>".
std::string ReadLogFile(const std::filesystem::path& path);

// Compares with the golden file tests/golden/<name>; CHANPROBE_UPDATE_GOLDEN=1 rewrites it.
void ExpectGolden(const std::string& name, const std::string& actual);
