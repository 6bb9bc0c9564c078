// The configuration service in its service mode: one provider interface per kind of question a
// server component asks, gathered in ServiceInterface, read from a static and a user
// configuration file, with update, undo and confirm of the user file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "log/Level.h"
#include "log/Logger.h"
#include "service_config/ChannelsProvider.h"
#include "service_config/ConfigRecords.h"
#include "service_config/ServiceRecords.h"

namespace Korvel::Config {

// Every query is const, may be called from any thread and returns an independent copy made
// while no update is in progress. Unknown keys give an empty or default answer unless the
// operation says otherwise. The slot order of each interface is part of its contract.

class LoggerProvider {
public:
    virtual ~LoggerProvider() = default;
    // Log source name to its severity.
    virtual std::map<std::string, Log::Level> GetLoggerSettings() const = 0;
    // The "LoggerManaging" endpoint; an empty record when there is none.
    virtual GrpcConfig GetLoggerManagingConfig() const = 0;
};

class ChannelInfoProvider {
public:
    virtual ~ChannelInfoProvider() = default;
    // The channel that carries the signal; an empty record for a signal no user channel carries.
    virtual ChannelInfo GetChannelInfo(std::uint32_t signalId) const = 0;
};

class ArchiveConfigProvider {
public:
    virtual ~ArchiveConfigProvider() = default;
    virtual CsArchiveConfig GetCsArchiveConfig() const = 0;
};

class ExternalArchiveConfigProvider {
public:
    virtual ~ExternalArchiveConfigProvider() = default;
    // The result holds a password: callers must not log or print it.
    virtual CsExternalArchiveConfig GetCsExternalArchiveConfig() const = 0;
};

class LoggingProvider {
public:
    virtual ~LoggingProvider() = default;
    // The loggers a service wants, in document order; empty for an unknown key.
    virtual std::vector<Service::LoggingParameters> GetLoggingConfig(
        const std::string& key) const = 0;
};

class ServerProvider {
public:
    virtual ~ServerProvider() = default;
    // A service's RPC endpoint; an empty record for an unknown key.
    virtual GrpcConfig GetServerConfig(const std::string& key) const = 0;
};

class CsStrategyProvider {
public:
    virtual ~CsStrategyProvider() = default;
    virtual CsStrategy GetCsStrategy() const = 0;
};

class CsChannelsProvider {
public:
    virtual ~CsChannelsProvider() = default;
    // The user file's channels, then the static file's, with their controllers.
    virtual std::vector<CsChannelConfig> GetCsChannels() const = 0;
};

class MonitorProvider {
public:
    virtual ~MonitorProvider() = default;
    virtual std::vector<ServiceParameters> GetMonitorConfig() const = 0;
};

// Replaces the user configuration at run time. UpdateConfig reads a candidate user file;
// UndoUpdate goes back to the user file given at construction; ConfirmUpdate makes the
// candidate permanent by replacing that file with it. Each runs its re-read or replacement
// under the service mutex, so queries never see one half done.
class ConfigUpdater {
public:
    virtual ~ConfigUpdater() = default;
    // Catches only Korvel::System::Exception (status 2); standard exceptions pass through.
    virtual UpdateResult UpdateConfig(const std::string& path) = 0;
    virtual UpdateResult UndoUpdate() = 0;
    // Keeps "backup.xml" in the working directory while it replaces the file.
    virtual UpdateResult ConfirmUpdate() = 0;
};

class VersionProvider {
public:
    virtual ~VersionProvider() = default;
    virtual ConfigVersion GetConfigVersion() const = 0;
};

class AlgoBlockLibrariesProvider {
public:
    virtual ~AlgoBlockLibrariesProvider() = default;
    virtual AlgoBlockLibraries GetAlgoBlockLibraries() const = 0;
};

class TechProgProvider {
public:
    virtual ~TechProgProvider() = default;
    virtual std::vector<TechProg> GetTechProgs() const = 0;
    virtual std::vector<SharedResource> GetTechProgSharedResources() const = 0;
};

class SignalSetProvider {
public:
    virtual ~SignalSetProvider() = default;
    // Raises std::out_of_range for a name that is no signal set; "DefaultSet" always exists.
    virtual SignalSet GetSignalSet(const std::string& name) const = 0;
};

class RedundancyConfigProvider {
public:
    virtual ~RedundancyConfigProvider() = default;
    virtual CsRedundancyConfig GetCsRedundancyConfig() const = 0;
};

class RegistryProvider {
public:
    virtual ~RegistryProvider() = default;
    virtual RegistrySettings GetRegistrySettings() const = 0;
};

class InfoProvider {
public:
    virtual ~InfoProvider() = default;
    // The name of the signal, command or channel carrying the GUID (by its hash); empty if none.
    virtual std::string GetName(const std::string& guid) const = 0;
    // GUID to the description of every channel signal, command and channel. Raises
    // std::out_of_range when a channel signal is no global signal.
    virtual std::map<std::string, EntityInfo> GetAllInfos() const = 0;
};

class ServiceInterface : public LoggerProvider,
                         public ChannelInfoProvider,
                         public ArchiveConfigProvider,
                         public ExternalArchiveConfigProvider,
                         public LoggingProvider,
                         public ServerProvider,
                         public ChannelsProvider,
                         public CsStrategyProvider,
                         public CsChannelsProvider,
                         public MonitorProvider,
                         public ConfigUpdater,
                         public VersionProvider,
                         public AlgoBlockLibrariesProvider,
                         public TechProgProvider,
                         public SignalSetProvider,
                         public RedundancyConfigProvider,
                         public RegistryProvider,
                         public InfoProvider {
public:
    ~ServiceInterface() override = default;
    // Follows the operations of LoggerProvider in the primary table.
    virtual std::uint32_t GetPingInterval() const = 0;
};

// Reads the static file, then the user file, then the static file's channels. The logger may be
// empty; the service then logs nothing. Throws Korvel::System::Exception for every configuration
// error (storing the numbered code for the errors the service detects itself) and lets the
// standard exceptions of number conversions through; no object is returned then.
std::unique_ptr<ServiceInterface> CreateServiceConfig(const std::string& staticPath,
                                                      const std::string& userPath,
                                                      std::shared_ptr<Log::Logger> logger);

}  // namespace Korvel::Config
