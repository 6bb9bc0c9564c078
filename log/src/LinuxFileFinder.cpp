// File-pattern search over glob.
#include "LinuxFileFinder.h"

namespace Korvel::Crossplatform {

std::unique_ptr<FileFinder> FileFinder::Create() { return std::make_unique<LinuxFileFinder>(); }

// Puts a backslash before each glob metacharacter, so "a*b" becomes "a\*b" and matches only
// itself; a leading '~' is escaped because FindFile expands it through GLOB_TILDE.
std::string EscapeGlobPattern(const std::string& text) {
    std::string pattern;
    pattern.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\' || (c == '~' && i == 0)) {
            pattern.push_back('\\');
        }
        pattern.push_back(c);
    }
    return pattern;
}

LinuxFileFinder::~LinuxFileFinder() { Release(); }

void LinuxFileFinder::Release() {
    if (valid) {
        globfree(&globResult);
        valid = false;
    }
}

bool LinuxFileFinder::FindFile(const std::string& pattern) {
    Release();
    // Starts from a zeroed result, so the globfree after a failed search acts on known fields.
    globResult = glob_t{};
    const int result = glob(pattern.c_str(), GLOB_TILDE, nullptr, &globResult);
    valid = result == 0;
    if (!valid) {
        // glob may have allocated even when it found nothing.
        globfree(&globResult);
    }
    index = 0;
    return valid;
}

// Moves to the next match; past the last one it frees the results, after which GetFileName gives
// an empty string.
bool LinuxFileFinder::FindNextFile() {
    if (valid) {
        ++index;
        if (static_cast<std::size_t>(index) < globResult.gl_pathc) {
            return true;
        }
    }
    Release();
    return false;
}

std::string LinuxFileFinder::GetFileName() {
    if (!valid) {
        return std::string();
    }
    // After FindFile succeeds, index 0 is the first match.
    return globResult.gl_pathv[index];
}

}  // namespace Korvel::Crossplatform
