// Tells the operator that a log writer fails, since its lines are otherwise lost without a word.
#pragma once

#include <ostream>
#include <string>

namespace Korvel::Log {

// One notice with the writer's error text when a run of messages whose writing failed begins,
// not one per lost line; a message written without failure ends the run.
// No lock: the logger facade calls it under its log mutex.
class LogFailureReporter {
public:
    explicit LogFailureReporter(std::ostream& out);

    // A writer failed on the message being written.
    void WriterFailed(const std::string& error);
    // The message has been offered to every writer.
    void MessageDone();

private:
    std::ostream& out;
    bool failedBefore = false;  // on the previous message
    bool failedNow = false;     // on the message being written
};

}  // namespace Korvel::Log
