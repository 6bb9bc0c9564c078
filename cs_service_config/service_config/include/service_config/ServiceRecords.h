// Records that only the service mode of the configuration service hands out: endpoints, loggers,
// strategy, redundancy, registry, monitored services, technological programs, archives, entity
// descriptions and the outcome of an update.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "log/Facility.h"
#include "log/Level.h"

namespace Korvel::Service {

enum class MessageHandlerType : std::uint8_t {
    SYSLOG = 0,
    FILE = 1,
    ROTATE = 2,
    CONSOLE = 3,
};

// One logger a service wants; the fields its type does not use stay empty or 0.
struct LoggingParameters {
    MessageHandlerType type = MessageHandlerType::SYSLOG;
    Log::Facility facility = Log::LOCAL0;
    std::string path;
    std::uint32_t SizeLimit = 0;
    std::uint32_t TimeLimit = 0;
    std::uint32_t TotalSizeLimit = 0;
    Log::Level severity = Log::DEBUG;
};

}  // namespace Korvel::Service

namespace Korvel::Config {

// One RPC endpoint. The second address and number are carried along but set by nothing here.
struct GrpcConfig {
    std::string ip;
    std::uint32_t port = 0;
    std::string secondIp;
    std::uint32_t secondPort = 0;
};

enum class StrategyType : std::int32_t {
    Cyclic = 0,
    Multithread = 1,
};

struct CsStrategy {
    StrategyType type = StrategyType::Cyclic;
    std::uint32_t cycle_time = 0;
};

enum class ActivityState : std::int32_t {
    PASSIVE = 0,
    ACTIVE = 1,
    UNDEFINED = 2,
};

struct CsRedundancyConfig {
    // True once a default activity was read.
    bool configured = false;
    ActivityState defaultActivity = ActivityState::UNDEFINED;
};

// The misspelt name is the setting's own key in the static file.
struct RegistrySettings {
    bool UseEnchancedLogging = false;
    std::uint32_t MaxSkippedPings = 6;
};

// One service the monitor supervises.
struct ServiceParameters {
    std::string path;
    std::string parameters;
    std::string name;
    std::uint32_t reg_delay = 0;
    std::uint32_t reg_attempts = 0;
};

struct AlgoBlockInfo {
    std::string className;
    // Position of the block's library in AlgoBlockLibraries::paths.
    std::uint64_t libraryIndex = 0;
};

struct AlgoBlockLibraries {
    std::vector<std::string> paths;
    // Block alias to block.
    std::map<std::string, AlgoBlockInfo> algoBlocks;
};

// One item of a chain, named after the alias of the block it runs.
struct ChainItemInfo {
    std::string alias;
    std::vector<std::uint32_t> sig_src;
    // The inputs whose update flag is set, in document order.
    std::vector<std::uint32_t> upd;
    std::vector<std::uint32_t> sig_dst;
};

// One technological program: a chain of algorithm blocks run every cycle_time (never 0).
struct TechProg {
    std::string name;
    std::uint32_t cycle_time = 0;
    std::vector<ChainItemInfo> items;
};

// A signal set shared by technological programs. The two last numbers are carried along but
// always 0 as read from a file.
struct SharedResource {
    std::string name;
    // 1 for a consumer, 0 for any other role.
    std::int32_t role = 1;
    std::int32_t reserved1 = 0;
    std::int32_t reserved2 = 0;
};

struct CsArchiveConfig {
    bool Enabled = false;
    std::string Path;
    std::uint32_t TimeLimit = 0;
    std::uint32_t SizeLimit = 0;
};

// Holds a database password: never log or print it. PrintTo below masks it for test output.
struct CsExternalArchiveConfig {
    bool Enabled = false;
    std::string DatabaseType;
    std::string IpAddr;
    std::int32_t Port = 0;
    std::string DatabaseName;
    std::string Login;
    std::string Password;
};

// Prints every field but the password, which shows as "***" whatever it holds.
void PrintTo(const CsExternalArchiveConfig& config, std::ostream* out);

// What GetAllInfos tells of one signal, command or channel.
struct EntityInfo {
    std::string name;
    // 0 none (channels), 1 received, 2 transmitted, 3 transmitted and also listed before by
    // another channel signal entry.
    std::int32_t direction = 0;
    std::uint32_t id = 0;
    // 0 signal, 1 command, 2 channel.
    std::int32_t kind = 0;
    std::string description;
};

// Outcome of an update operation: status 0 success, 1 the file could not be opened or replaced,
// 2 the configuration was rejected; code 0 on success, otherwise an error code.
struct UpdateResult {
    std::int32_t status = 0;
    std::string message;
    std::int32_t code = 0;
};

}  // namespace Korvel::Config
