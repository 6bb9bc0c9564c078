// Test helpers: a scripted standard input with captured standard output, the log texts of the
// console writer, and a channel that records what the application asks of it.
#pragma once

#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cs/Channel.h"

// Replaces std::cin with the given text and captures std::cout until destroyed.
class ScriptedConsole {
public:
    explicit ScriptedConsole(const std::string& input);
    ~ScriptedConsole();
    ScriptedConsole(const ScriptedConsole&) = delete;
    ScriptedConsole& operator=(const ScriptedConsole&) = delete;

    std::string Output() const { return out.str(); }
    // What is left unread of the input.
    std::string Rest();

private:
    std::istringstream in;
    std::ostringstream out;
    std::streambuf* savedIn;
    std::streambuf* savedOut;
};

// One line the console writer printed: "<time>    level: <level>    <text>".
struct LogLine {
    int level;
    std::string text;
    bool operator==(const LogLine&) const = default;
};
std::ostream& operator<<(std::ostream& stream, const LogLine& line);

// The log lines found in captured console output, in order; everything else is skipped.
std::vector<LogLine> LogLines(const std::string& output);

// Records every call; results come from `results` by operation name (SUCCESS otherwise).
class RecordingChannel : public Korvel::CS::Channel {
public:
    struct InvokeCall {
        std::string name;
        int slave;
        int function;
        int subFunction;
        std::vector<unsigned char> data;
    };

    Result Connect() override { return Answer("Connect"); }
    Result Disconnect() override { return Answer("Disconnect"); }
    Result AddRxSignal(const Korvel::CS::Config::Signal&, void*) override {
        return Answer("AddRxSignal");
    }
    Result AddTxSignal(const Korvel::CS::Config::Signal&, void*) override {
        return Answer("AddTxSignal");
    }
    Result DeleteSignal(int id) override {
        deleted.push_back(id);
        return Answer("DeleteSignal");
    }
    Result GeneralInterrogation() override { return Answer("GeneralInterrogation"); }
    Result RequestSignal(int) override { return Answer("RequestSignal"); }
    Result SendSignals(const Korvel::CS::IdSetHandler&) override { return Answer("SendSignals"); }
    void AssignConsumer(Korvel::CS::ChannelConsumer*) override {}
    Result Invoke(const char* name, void* request) override;
    Result AddRxReport(int, std::map<std::string, std::string>&) override {
        return Answer("AddRxReport");
    }
    Result AddTxReport(int, std::map<std::string, std::string>&) override {
        return Answer("AddTxReport");
    }
    Result DeleteReport(int) override { return Answer("DeleteReport"); }
    Result AddSignalToReport(int, const Korvel::CS::Config::Signal&, void*) override {
        return Answer("AddSignalToReport");
    }
    Result AddRxCommand(const Korvel::CS::Config::Command&,
                        Korvel::CS::CommandInterface*) override {
        return Answer("AddRxCommand");
    }
    Result AddTxCommand(const Korvel::CS::Config::Command&,
                        Korvel::CS::CommandInterface*) override {
        return Answer("AddTxCommand");
    }
    Result SendCommands(const Korvel::CS::IdSetHandler&) override { return Answer("SendCommands"); }
    const Korvel::CS::CommonQualityConverter* GetQualityConverter() override { return nullptr; }

    std::map<std::string, Result> results;
    std::vector<InvokeCall> invokes;
    std::vector<int> deleted;

private:
    Result Answer(const std::string& operation) const;
};
