// Log line and rotated file-name formats shared by the file writers.
#pragma once

#include <ctime>
#include <string>
#include <utility>

#include "log/Message.h"

namespace Korvel::Log {

// All of them are safe to call from several threads at once.

// The message time in whole seconds (truncated toward zero).
time_t ConvertTime(const Message& message);
// ctime's text, newline included; "Thu Jan 1 00:00:00 0000\n" when it cannot convert.
std::string MakeTimeString(const Message& message);
// Stem and extension; the extension is taken from the last path component only, dot included.
std::pair<std::string, std::string> SplitFileName(const std::string& path);
// The time a rotated file's name carries, read from its end (local standard time).
time_t ExtractTimeStamp(const std::string& fileName);
// Local time as DD.MM.YYYY hh:mm:ss.mmm; "01.01.0000 00:00:00.000" when it cannot convert.
std::string MakeMessTimestamp(const Message& message);
// Time stamp, blank, level letter, blank, text; no line end.
std::string MakeLogMessage(const Message& message);
// The time part of a rotated file's name, e.g. _Thu_Jan__1_00_00_00_1970.
std::string MakeFileTimestamp(const Message& message);
// stem + MakeFileTimestamp + extension.
std::string MakeNewFileName(const std::string& path, const Message& message);

}  // namespace Korvel::Log
