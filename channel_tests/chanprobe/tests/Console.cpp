// Test helpers for console dialogues and log lines.
#include "Console.h"

#include <regex>

#include "cs/ModbusInvoke.h"

// The members are declared in the order in, out, savedIn, savedOut, so both string streams exist
// before their buffers are installed. clear drops eof or fail flags left on std::cin by earlier
// use.
ScriptedConsole::ScriptedConsole(const std::string& input)
    : in(input), savedIn(std::cin.rdbuf(in.rdbuf())), savedOut(std::cout.rdbuf(out.rdbuf())) {
    std::cin.clear();
}

// The original buffers are restored in the destructor body, before the member streams they pointed
// to are destroyed.
ScriptedConsole::~ScriptedConsole() {
    std::cin.rdbuf(savedIn);
    std::cout.rdbuf(savedOut);
    std::cin.clear();
}

// clear lets getline run after an earlier failed read. Reading up to '\0' takes the whole
// remainder when the input holds no NUL character.
std::string ScriptedConsole::Rest() {
    std::cin.clear();
    std::string rest;
    std::getline(std::cin, rest, '\0');
    return rest;
}

std::ostream& operator<<(std::ostream& stream, const LogLine& line) {
    return stream << "{" << line.level << ", \"" << line.text << "\"}";
}

// Group 1 is the level and group 2 is the text up to the newline. A log line without a trailing
// newline is not matched.
std::vector<LogLine> LogLines(const std::string& output) {
    static const std::regex kLine(
        "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}"
        "    level: ([0-9]+)    ([^\n]*)\n");
    std::vector<LogLine> lines;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), kLine);
         it != std::sregex_iterator(); ++it) {
        lines.push_back({std::stoi((*it)[1]), (*it)[2]});
    }
    return lines;
}

// The request is taken to be a ModbusInvokeRequest, and dataSize bytes are copied from `data`. The
// answer comes from the "Invoke" key whatever `name` is.
Korvel::CS::Channel::Result RecordingChannel::Invoke(const char* name, void* request) {
    const auto& asked = *static_cast<const Korvel::CS::Invoke::ModbusInvokeRequest*>(request);
    invokes.push_back({name, asked.slave, asked.function, asked.subFunction,
                       std::vector<unsigned char>(asked.data, asked.data + asked.dataSize)});
    return Answer("Invoke");
}

Korvel::CS::Channel::Result RecordingChannel::Answer(const std::string& operation) const {
    const auto found = results.find(operation);
    return found != results.end() ? found->second : SUCCESS;
}
