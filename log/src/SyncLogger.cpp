// The synchronous logger.
#include "log/SyncLogger.h"

namespace Korvel::Log {

bool SyncLogger::AddMessage(const Message& message) {
    if (!AuthorizedToWrite(message)) {
        return false;
    }
    return BaseLogger::AddMessage(message);
}

}  // namespace Korvel::Log
