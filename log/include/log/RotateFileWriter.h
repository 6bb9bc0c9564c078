// Appends log lines to one file and keeps it and its rotated predecessors within size, age and
// total-size limits.
#pragma once

#include <cstddef>
#include <ctime>
#include <fstream>
#include <list>
#include <string>

#include "log/LineFormatter.h"
#include "log/LineOutput.h"
#include "log/MessageHandler.h"

namespace Korvel::Log {

// When the file would grow past maxFileSize it is renamed to stem + time stamp (+ "_N") +
// extension and a new file is started; rotated files older than maxAge seconds are deleted;
// when the rotated files and the current file reach totalSizeLimit, the oldest is deleted.
// Files left by an earlier run are adopted at construction, oldest first (by time, then by N),
// when they are regular files named exactly as this writer would have named them for the time
// they carry; directories, links and other near-misses are left alone.
class RotateFileWriter : public MessageHandler {
public:
    RotateFileWriter(const std::string& path, unsigned long maxFileSize, long maxAgeSeconds,
                     unsigned long totalSizeLimit);

    bool Apply(const Message& message) override;
    std::string GetLastError() const override;

private:
    struct RotatedFile {
        time_t time;
        std::string name;
    };

    void Open(std::ios::openmode mode);
    void AdoptRotatedFiles();
    // Renames the file away and starts a new one; false with lastError set on failure.
    bool Rotate(const Message& message, time_t now);
    // Each returns the removal lines of the files it could not delete.
    std::string ApplyAgeRule(time_t now);
    std::string ApplyTotalSizeRule();

    std::ofstream file;
    std::string path;
    unsigned long maxFileSize;
    long maxAge;
    unsigned long totalSizeLimit;
    unsigned long currentSize = 0;
    std::string lastError;
    std::list<RotatedFile> rotatedFiles;
    std::size_t lastCount = 0;
    Detail::LineFormatter formatter;
    Detail::LineOutput output;
    std::string line;  // reused: no allocation per message once it has grown
};

}  // namespace Korvel::Log
