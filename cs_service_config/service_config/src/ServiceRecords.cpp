/*
 * Prints an external archive configuration on one braced line, in the PrintTo form googletest
 * looks up; the password shows only as ***.
 */
#include "service_config/ServiceRecords.h"

#include <ostream>

namespace Korvel::Config {

void PrintTo(const CsExternalArchiveConfig& config, std::ostream* out) {
    *out << "{Enabled: " << config.Enabled << ", DatabaseType: \"" << config.DatabaseType
         << "\", IpAddr: \"" << config.IpAddr << "\", Port: " << config.Port << ", DatabaseName: \""
         << config.DatabaseName << "\", Login: \"" << config.Login << "\", Password: ***}";
}

}  // namespace Korvel::Config
