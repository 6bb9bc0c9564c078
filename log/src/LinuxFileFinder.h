// The file finder over the platform's glob.
#pragma once

#include <glob.h>

#include <cstdint>
#include <string>

#include "log/FileFinder.h"

namespace Korvel::Crossplatform {

class LinuxFileFinder : public FileFinder {
public:
    LinuxFileFinder() = default;
    // Copying is deleted because a copied glob_t would share the path array that glob allocated.
    LinuxFileFinder(const LinuxFileFinder&) = delete;
    LinuxFileFinder& operator=(const LinuxFileFinder&) = delete;
    ~LinuxFileFinder() override;

    bool FindFile(const std::string& pattern) override;
    bool FindNextFile() override;
    std::string GetFileName() override;

private:
    void Release();

    // Zero-initialized, so the struct holds no path array before the first FindFile.
    glob_t globResult{};
    bool valid = false;
    int32_t index = 0;
};

}  // namespace Korvel::Crossplatform
