// Reads the command line of chanprobe.
#include "chanprobe/CommandLineParser.h"

#include <iostream>
#include <string>

namespace {

// Printed only when the configuration path is missing.
void PrintUsage() {
    const std::string rule(73, '=');
    for (const char* line :
         {rule.c_str(), "Incorrect parameters list.",
          "Use the follow command line format:", "chanprobe config_path [-c] [-f log_path]",
          "config_path - Path to the configuration file [required].",
          "-c - Console logging mode [optional].", "-f log_path - File logging mode [optional].",
          "-r - Do reconnect by disconnect",
          "log_path - Path to the log file (may be emplace after -f key) "
          "[optional].",
          rule.c_str()}) {
        std::cout << line << std::endl;
    }
}

}  // namespace

bool CommandLineParser::Parse(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage();
        return false;
    }
    // The first argument is always the configuration path. Unknown words are ignored, and a later
    // level word overrides an earlier one.
    configPath = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "-c") {
            toConsole = true;
        } else if (word == "-f") {
            toFile = true;
            // The next word is taken as the log path unless it starts with '-'. With "-f -c" no
            // path is taken, and -c is still read.
            if (i + 1 < argc && argv[i + 1][0] != '-') logPath = argv[++i];
        } else if (word == "Info") {
            logLevel = Korvel::Log::INFO;
        } else if (word == "Debug") {
            logLevel = Korvel::Log::DEBUG;
        } else if (word == "Error") {
            logLevel = Korvel::Log::ERROR;
        } else if (word == "-r") {
            needReconnect = true;
        }
    }
    return true;
}

bool CommandLineParser::UseOutputToFile(std::string& path) const {
    // The path is written even when file output was not requested.
    path = logPath;
    return toFile;
}
