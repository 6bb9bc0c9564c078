/*
 * Gives the one process-wide ExceptionCodeStorage, made on first call.
 */
#include "service_config/ExceptionCodeStorage.h"

namespace Korvel::Config {

ExceptionCodeStorage& ExceptionCodeStorage::Instance() {
    static ExceptionCodeStorage object;
    return object;
}

}  // namespace Korvel::Config
