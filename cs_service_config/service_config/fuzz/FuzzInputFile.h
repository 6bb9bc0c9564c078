// The file a fuzz target writes each input to, named after the target and the process so that
// targets and runs side by side never share one; removed when the fuzzer exits.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Korvel::Config::Fuzzing {

class InputFile {
public:
    explicit InputFile(const std::string& target) {
        const char* dir = std::getenv("TMPDIR");
        path_ = std::string(dir ? dir : "/tmp") + "/" + target + "." + std::to_string(getpid()) +
                ".xml";
    }
    ~InputFile() { std::remove(path_.c_str()); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace Korvel::Config::Fuzzing
