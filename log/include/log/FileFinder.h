// Searches the file system for the paths that match a glob pattern.
#pragma once

#include <memory>
#include <string>

namespace Korvel::Crossplatform {

// Usage: FindFile, then GetFileName and FindNextFile in turn until FindNextFile returns false.
// Matches come sorted by name.
class FileFinder {
public:
    virtual ~FileFinder() = default;

    // True when at least one path matches; a leading '~' is expanded.
    virtual bool FindFile(const std::string& pattern) = 0;
    virtual bool FindNextFile() = 0;
    // The current match; empty when there is none.
    virtual std::string GetFileName() = 0;

    static std::unique_ptr<FileFinder> Create();
};

// `text` as a pattern that matches exactly that text: glob metacharacters and a leading '~'
// are escaped.
std::string EscapeGlobPattern(const std::string& text);

}  // namespace Korvel::Crossplatform
