// Notices of failing log writers.
#include "chanprobe/LogFailureReporter.h"

namespace Korvel::Log {

LogFailureReporter::LogFailureReporter(std::ostream& out) : out(out) {}

// A failure is printed only if neither this message nor the one before it has failed yet, so a run
// of failing messages prints once.
void LogFailureReporter::WriterFailed(const std::string& error) {
    if (!failedBefore && !failedNow) out << "Log writer failed: " << error << std::endl;
    failedNow = true;
}

// Called after each message: its failure state becomes the previous one.
void LogFailureReporter::MessageDone() {
    failedBefore = failedNow;
    failedNow = false;
}

}  // namespace Korvel::Log
