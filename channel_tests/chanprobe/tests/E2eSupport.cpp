// Test helper for the end-to-end suites.
#include "E2eSupport.h"

#include <unistd.h>

#include <fstream>

// The fields are inserted as raw XML fragments. Every channel, with ids 1 to `channels`, gets the
// same Settings, Rx, Tx and Reports. Settings and Reports are left out when empty, and a count of
// 0 or less gives an empty Channels element.
std::string LoopbackConfig::ToXml() const {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration>\n";
    xml += "<Signals>" + signals + "</Signals>\n";
    xml += "<Commands>" + commands + "</Commands>\n<SignalSets/>\n";
    xml += "<Libraries><Lib><Path>" + library + "</Path><Protocol type=\"" + protocol +
           "\" sig_attributes=\"!addr\" sig_attr_tx=\"!echo\" cmd_attributes=\"!addr\"/>"
           "</Lib></Libraries>\n<Channels>\n";
    for (int id = 1; id <= channels; ++id) {
        xml += "<Channel id=\"" + std::to_string(id) + "\" type=\"" + protocol + "\">";
        if (!settings.empty()) xml += "<Settings>" + settings + "</Settings>";
        xml += "<Rx>" + rx + "</Rx><Tx>" + tx + "</Tx>";
        if (!reports.empty()) xml += "<Reports>" + reports + "</Reports>";
        xml += "</Channel>\n";
    }
    return xml + "</Channels>\n</Configuration>\n";
}

// '/' from parameterised test names is replaced so the name forms a single directory. The pid
// separates concurrent runs of the test binary. remove_all first clears anything left by an
// earlier run.
void ChanprobeTest::SetUp() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    workDir = std::filesystem::temp_directory_path() /
              ("chanprobe_e2e_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(workDir);
    std::filesystem::create_directories(workDir);
}

void ChanprobeTest::TearDown() { std::filesystem::remove_all(workDir); }

// Returns the bare name, which works as a relative path because the child runs in workDir.
std::string ChanprobeTest::WriteFile(const std::string& name, const std::string& content) const {
    std::ofstream(workDir / name, std::ios::binary) << content;
    return name;
}

// With default options copy_file throws when the target already exists, so each example can be
// copied once per test.
std::string ChanprobeTest::CopyExample(const std::string& name) const {
    std::filesystem::copy_file(std::filesystem::path(CHANPROBE_EXAMPLES_DIR) / name,
                               workDir / name);
    return name;
}
