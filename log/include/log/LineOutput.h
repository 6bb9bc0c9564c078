// Writes log lines to a file so that every line in it stays whole. Internal to the logging
// library.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

namespace Korvel::Log::Detail {

// One per writer and file, used by one thread at a time. Meant for unbuffered streams: what a
// buffered stream keeps after a failed flush is beyond its reach.
class LineOutput {
public:
    // Writes `line` (ending in '\n') and flushes. Empty on success; otherwise the writers' text
    // for the failure. The bytes of a failed line that reached the file are cut off again; where
    // the file cannot be cut back, the next line is started on a line of its own.
    std::string Write(std::ofstream& file, std::string_view line);
    // The file was replaced by a new one: nothing of a failed line is left in it.
    void Reset() { fragmentLeft = false; }

private:
    bool fragmentLeft = false;
};

}  // namespace Korvel::Log::Detail
