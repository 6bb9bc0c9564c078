// Test helper for the end-to-end suites: a working directory per test and channels files built
// for the loopback plug-in.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// The parts of a channels file for one loopback channel; each holds inner XML.
struct LoopbackConfig {
    std::string protocol = "LOOPBACK";
    std::string settings;
    std::string signals =
        "<Sig id=\"1\" type=\"INT32\">In</Sig><Sig id=\"2\" type=\"INT32\">Out</Sig>";
    std::string commands = "<Cmd id=\"1\" type=\"INT32\" service=\"OPERATE\">Set</Cmd>";
    std::string rx = "<Sig ref_id=\"1\"/><Cmd ref_id=\"1\"/>";
    std::string tx = "<Sig ref_id=\"2\" echo=\"1\"/><Cmd ref_id=\"1\"/>";
    std::string reports;
    std::string library = "%CHANPROBE_PLUGIN_DIR%/libloopback_plugin.so";
    int channels = 1;

    std::string ToXml() const;
};

// Gives each test an empty working directory, removed afterwards.
class ChanprobeTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file into the working directory and returns its name.
    std::string WriteFile(const std::string& name, const std::string& content) const;
    // Copies an example channels file into the working directory and returns its name.
    std::string CopyExample(const std::string& name) const;

    std::filesystem::path workDir;
};
