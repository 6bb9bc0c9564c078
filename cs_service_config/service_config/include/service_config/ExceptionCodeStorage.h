// Process-wide number of the last error the configuration service detected itself, and the
// table of those numbers.
#pragma once

#include <atomic>

namespace Korvel::Config {

// Codes stored right before the service throws; errors of the element handlers, the XML
// framework and the standard library store none and leave the previous code in place.
enum ExceptionCode : int {
    NO_ERROR_CODE = 0,
    ARCHIVE_TIME_LIMIT_EMPTY = 14,
    ARCHIVE_SIZE_LIMIT_EMPTY = 15,
    SERVER_CHANNEL_WITHOUT_OBJECTS = 16,
    MAX_SKIPPED_PINGS_EMPTY = 17,
    DUPLICATE_ALGOBLOCK_LIBRARY = 18,
    DUPLICATE_SIGNAL_ID = 19,
    DUPLICATE_COMMAND_ID = 20,
    DUPLICATE_PROTOCOL_LIBRARY = 21,
    DUPLICATE_CHANNEL = 22,
    UNKNOWN_PROTOCOL_TYPE = 23,
    DUPLICATE_SERVICE_PATH = 24,
    SIGNAL_SOURCE_EMPTY = 25,
    SIGNAL_DESTINATION_EMPTY = 26,
    INCORRECT_XML_FORMAT = 28,
    FILE_UNAVAILABLE = 29,
};

// Thread safety: `code` is shared by every service object of the process; each write and read
// is atomic and the last write wins. Nothing ever resets it.
class ExceptionCodeStorage {
public:
    static ExceptionCodeStorage& Instance();

    std::atomic<int> code{NO_ERROR_CODE};

private:
    ExceptionCodeStorage() = default;
};

}  // namespace Korvel::Config
