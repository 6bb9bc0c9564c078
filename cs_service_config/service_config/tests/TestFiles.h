// Test helpers: the sample channels file, edits of it written to a temporary file, and XML
// snippets for handler tests.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace Korvel::Config::Testing {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

inline std::string SampleChannelsPath() {
    return std::string(KORVEL_CHANNELS_EXAMPLES) + "/sample_channels.xml";
}

inline std::string SampleChannels() { return ReadFile(SampleChannelsPath()); }

// The sample with the first match of `pattern` (ECMAScript) replaced; fails the test when the
// pattern does not occur, so that an edit of the sample cannot silently void a case.
inline std::string EditSample(const std::string& pattern, const std::string& replacement) {
    const std::string sample = SampleChannels();
    const std::regex expression(pattern);
    EXPECT_TRUE(std::regex_search(sample, expression)) << "pattern not in the sample: " << pattern;
    return std::regex_replace(sample, expression, replacement,
                              std::regex_constants::format_first_only);
}

// A directory of its own per test, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "cfgtest.XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
        }
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Write(const std::string& name, const std::string& content) const {
        const std::string file = (path_ / name).string();
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

    std::string Path(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// One element parsed from text, for handler tests; the document lives as long as the snippet.
class XmlSnippet {
public:
    explicit XmlSnippet(const std::string& text) : doc_(true, tinyxml2::PRESERVE_WHITESPACE) {
        EXPECT_EQ(doc_.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << text;
    }
    tinyxml2::XMLNode* Root() { return doc_.FirstChildElement(); }

private:
    tinyxml2::XMLDocument doc_;
};

inline bool EndsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace Korvel::Config::Testing
