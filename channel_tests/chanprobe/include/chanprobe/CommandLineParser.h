// The command line of chanprobe: "chanprobe config_path [-c] [-f log_path]".
#pragma once

#include <string>

#include "log/Level.h"

class CommandLineParser {
public:
    // False when no configuration path is given; the usage text has then been printed.
    bool Parse(int argc, char** argv);

    const std::string& GetConfigPath() const { return configPath; }
    bool UseOutputToConsole() const { return toConsole; }
    // Always copies the log path into path; true when file logging was asked for.
    bool UseOutputToFile(std::string& path) const;
    // Accepted on the command line and kept, but nothing acts on them.
    Korvel::Log::Level GetLogLevel() const { return logLevel; }
    bool IsNeedReconnect() const { return needReconnect; }

private:
    std::string configPath;
    std::string logPath = "./cs_test.log";
    bool toConsole = false;
    bool toFile = false;
    Korvel::Log::Level logLevel = Korvel::Log::DEBUG;
    bool needReconnect = false;
};
