// The configuration service: reads configuration files at construction, keeps their content in
// records and answers the provider queries; in its service mode it also updates, undoes and
// confirms the user configuration.
#pragma once

#include <tinyxml2.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "log/Logger.h"
#include "service_config/ChannelsProvider.h"
#include "service_config/ConfigRecords.h"
#include "service_config/ServiceInterface.h"
#include "service_config/ServiceRecords.h"
#include "xml_parser/XmlNodeHandler.h"
#include "xml_parser/XmlNodeParser.h"

namespace Korvel::Config {

// Thread safety: the constructors hold `mutex_` for the whole parse, every query for its
// look-up and copy, UpdateConfig for the whole re-read and ConfirmUpdate for its whole run; the
// mutex is not recursive, so nothing calls a query or UpdateConfig while holding it.
// Element handlers hold references into the containers below: the object is neither copied
// nor moved.
class XmlServiceImpl : public ServiceInterface {
public:
    // Channels mode: reads one channels file. Throws on every configuration error.
    explicit XmlServiceImpl(const std::string& path);
    // Service mode: reads the static file, the user file, then the static file's channels.
    XmlServiceImpl(const std::string& staticPath, const std::string& userPath,
                   std::shared_ptr<Log::Logger> logger);
    ~XmlServiceImpl() override;

    XmlServiceImpl(const XmlServiceImpl&) = delete;
    XmlServiceImpl& operator=(const XmlServiceImpl&) = delete;
    XmlServiceImpl(XmlServiceImpl&&) = delete;
    XmlServiceImpl& operator=(XmlServiceImpl&&) = delete;

    Config::Signal GetSignal(std::uint32_t id) const override;
    std::map<std::uint32_t, Config::Signal> GetChannelSignals(
        std::uint32_t channelId) const override;
    Config::Command GetCommand(std::uint32_t id) const override;
    std::vector<ProtoLib> GetCsLibraries() const override;
    std::vector<CsChannel> GetChannels() const override;
    std::vector<CsSignal> GetCsTxSignals(std::uint32_t channelId) const override;
    std::vector<CsSignal> GetCsRxSignals(std::uint32_t channelId) const override;
    std::vector<CsSignal> GetCsCalcSignals(std::uint32_t channelId) const override;
    std::vector<CsCommand> GetCsRxCommands(std::uint32_t channelId) const override;
    std::vector<CsCommand> GetCsTxCommands(std::uint32_t channelId) const override;
    std::vector<CsReport> GetCsReports(std::uint32_t channelId) const override;
    std::vector<CsSignal> GetCsReportSignals(std::uint32_t channelId,
                                             const std::string& reportName) const override;

    std::map<std::string, Log::Level> GetLoggerSettings() const override;
    GrpcConfig GetLoggerManagingConfig() const override;
    std::uint32_t GetPingInterval() const override;
    ChannelInfo GetChannelInfo(std::uint32_t signalId) const override;
    CsArchiveConfig GetCsArchiveConfig() const override;
    CsExternalArchiveConfig GetCsExternalArchiveConfig() const override;
    std::vector<Service::LoggingParameters> GetLoggingConfig(const std::string& key) const override;
    GrpcConfig GetServerConfig(const std::string& key) const override;
    CsStrategy GetCsStrategy() const override;
    std::vector<CsChannelConfig> GetCsChannels() const override;
    std::vector<ServiceParameters> GetMonitorConfig() const override;
    UpdateResult UpdateConfig(const std::string& path) override;
    UpdateResult UndoUpdate() override;
    UpdateResult ConfirmUpdate() override;
    ConfigVersion GetConfigVersion() const override;
    AlgoBlockLibraries GetAlgoBlockLibraries() const override;
    std::vector<TechProg> GetTechProgs() const override;
    std::vector<SharedResource> GetTechProgSharedResources() const override;
    SignalSet GetSignalSet(const std::string& name) const override;
    CsRedundancyConfig GetCsRedundancyConfig() const override;
    RegistrySettings GetRegistrySettings() const override;
    std::string GetName(const std::string& guid) const override;
    std::map<std::string, EntityInfo> GetAllInfos() const override;

private:
    using SignalLists = std::map<std::uint32_t, std::vector<CsSignal>>;
    using CommandLists = std::map<std::uint32_t, std::vector<CsCommand>>;

    void ParseChannelsConfiguration(const std::string& path);

    // Global sections, each parsed at once.
    void ParseSignalsSection(tinyxml2::XMLDocument& doc);
    void ParseCommandsSection(tinyxml2::XMLDocument& doc);
    void ParseSignalSetsSection(tinyxml2::XMLDocument& doc);
    void BuildSigParser(Common::XmlNodeParser* parser);
    void BuildCmdParser(Common::XmlNodeParser* parser);

    // Libraries, declared under the root and parsed with it.
    void ParseLibrariesSection(Common::XmlNodeParser* root);
    void BuildLibPathParser(Common::XmlNodeParser* lib);
    void BuildProtocolParser(Common::XmlNodeParser* lib);
    void BuildLibSettingsParser(Common::XmlNodeParser* lib);

    // Channels, declared under the root and parsed with it.
    void ParseChannelsSection(Common::XmlNodeParser* root);
    void BuildChannelAttrsParser(Common::XmlNodeParser* channel);
    void BuildChannelSettsParser(Common::XmlNodeParser* channel);
    void BuildControllerParser(Common::XmlNodeParser* channel);
    void BuildChannelObjectsParser(Common::XmlNodeParser* channel);
    void BuildChannelSignalsParser(Common::XmlNodeParser* block, SignalLists& target,
                                   const char* direction);
    void BuildChannelCommandsParser(Common::XmlNodeParser* block, CommandLists& target,
                                    const char* direction);
    void BuildChannelCalcSignalsParser(Common::XmlNodeParser* calc);
    void BuildChannelReportsParser(Common::XmlNodeParser* channel);
    void BuildReportAttrsParser(Common::XmlNodeParser* report);
    void BuildReportSettsParser(Common::XmlNodeParser* report);
    void BuildReportObjectsParser(Common::XmlNodeParser* report);
    void BuildReportSignalsParser(Common::XmlNodeParser* block, const char* direction);

    // Helpers of the storing callbacks of the channel subtree, which work on the channel being
    // read (the last of `csChannels_`).
    void AddChannelSetting(const std::string& key, const std::string& value);
    bool HasNoObjects(std::uint32_t channelId);
    // The first library serving the protocol, or null.
    const ProtoLib* FindLibrary(const std::string& protocolType) const;
    CsChannelConfig& CurrentChannel();
    CsReport& CurrentReport();

    // Keeps the handler for the service's lifetime and lends it to `parser`.
    template <typename Handler, typename... Args>
    Handler* AddOwnedHandler(Common::XmlNodeParser* parser, Args&&... args) {
        auto handler = std::make_unique<Handler>(std::forward<Args>(args)...);
        Handler* lent = handler.get();
        handlers_.push_back(std::move(handler));
        parser->AddHandler(lent);
        return lent;
    }

    // Both point into the record that carries them.
    void RememberName(const std::string& guid, const std::string& name);

    // Static configuration file, one section each.
    void ParseStaticConfiguration(const std::string& path);
    void ParseStaticSCSection(Common::XmlNodeParser* root);
    void ParseStaticSRSection(Common::XmlNodeParser* root);
    void ParseStaticAGSection(Common::XmlNodeParser* root);
    void ParseStaticCSSection(Common::XmlNodeParser* root);
    void ParseCSSettingsSection(Common::XmlNodeParser* server);
    void ParseStaticArchSection(Common::XmlNodeParser* root);
    void ParseStaticRedundancySection(Common::XmlNodeParser* root);
    void ParseStaticMonitorSection(Common::XmlNodeParser* root);
    void ParseServicesSection(Common::XmlNodeParser* monitor);
    void ParseStaticTechProgSection(Common::XmlNodeParser* root);
    void ParseAlgoBlockLibrariesSection(Common::XmlNodeParser* techProg);
    void ParseStaticSLSection(Common::XmlNodeParser* root);
    // A section element with its children unique by element name.
    Common::XmlNodeParser* AddSection(Common::XmlNodeParser* parent, const char* name,
                                      bool required);
    void BuildRpcConfigParser(Common::XmlNodeParser* parent, const std::string& key);
    void BuildLoggingParser(Common::XmlNodeParser* parent, const std::string& key);
    void BuildPingParser(Common::XmlNodeParser* parent);
    void BuildRegistrySettsParser(Common::XmlNodeParser* parent);
    void BuildDataFolderPathParser(Common::XmlNodeParser* parent);
    void BuildActivitySwitcherParser(Common::XmlNodeParser* parent);
    void BuildStrategyParser(Common::XmlNodeParser* parent);
    void BuildActivityParser(Common::XmlNodeParser* parent);
    void BuildServiceAttrsParser(Common::XmlNodeParser* service);
    void BuildServicePathParser(Common::XmlNodeParser* service);
    void BuildLoggerManagerParser(Common::XmlNodeParser* parent);

    // User configuration file and the static file's channels.
    // Reads the open user file from where it stands; the caller keeps it.
    void ParseUserConfiguration(std::FILE* file);
    void ParseUserCSSection(Common::XmlNodeParser* root);
    void ParseUserTechProgSection(Common::XmlNodeParser* root);
    void ParseAlgoBlockChainSection(Common::XmlNodeParser* techProg);
    void BuildChainItemParser(Common::XmlNodeParser* chain);
    void ParseSharedSignalSetSection(Common::XmlNodeParser* techProg);
    void ParseUserSLSection(Common::XmlNodeParser* root);
    void BuildLoggerSourcesParser(Common::XmlNodeParser* settings);
    void ParseUserArchSection(Common::XmlNodeParser* root);
    void ParseArchiveSettings(Common::XmlNodeParser* archive);
    void ParseExternalArchiveSettings(Common::XmlNodeParser* archive);
    void ParseStaticCSChannelsSection(const std::string& path);
    ChainItemInfo& CurrentChainItem();

    // Channel information index: signal id to the channel that carries it.
    void FillChannelInfo();
    void AddRxSignalsToChannelInfo(const std::vector<CsSignal>& signals, ChannelInfo& info);
    void AddTxSignalsToChannelInfo(const std::vector<CsSignal>& signals, ChannelInfo& info);
    // Empties everything a user file fills; the static file's content stays.
    void ClearUserConfig();

    // Confirm steps, with the mutex held.
    UpdateResult ConfirmedUpdate();
    bool BackupIsFree() const;
    void SettleBackupAfterFailedReplace() const;

    // A copy of `member` made under the mutex.
    template <typename T>
    T CopyLocked(const T& member) const {
        std::lock_guard lock(mutex_);
        return member;
    }
    // A copy of the entry under `key`, or the empty value; made under the mutex.
    template <typename Map, typename Key>
    typename Map::mapped_type FoundOrEmpty(const Map& map, const Key& key) const {
        std::lock_guard lock(mutex_);
        const auto found = map.find(key);
        return found != map.end() ? found->second : typename Map::mapped_type{};
    }

    // Nothing is logged without a logger.
    void WriteLog(Log::Level level, const std::string& text) const;

    mutable std::mutex mutex_;
    // The user file given at construction; never changes.
    std::string userPath_;
    // The user file whose content is held; an update is pending while it differs from userPath_.
    std::string currentUserPath_;
    std::string staticPath_;
    ConfigVersion configVersion_;
    std::map<std::uint32_t, Config::Signal> signals_;
    std::map<std::uint32_t, Config::Command> commands_;
    std::map<std::string, SignalSet> signalSets_;
    std::vector<std::string> signalSetNames_;
    std::map<std::string, std::vector<Service::LoggingParameters>> loggingConfigs_;
    std::map<std::string, GrpcConfig> serverConfigs_;
    std::map<std::string, Log::Level> loggerSettings_;
    std::string dataFolderPath_;
    CsStrategy csStrategy_;
    std::vector<ProtoLib> libraries_;
    std::vector<CsChannelConfig> csChannels_;
    std::vector<CsChannel> channels_;
    std::map<std::uint32_t, ChannelInfo> channelInfos_;
    // Points into channelInfos_ (map nodes never move); always emptied together with it.
    std::map<std::uint32_t, ChannelInfo*> channelInfoBySignal_;
    SignalLists txSignals_;
    SignalLists rxSignals_;
    SignalLists calcSignals_;
    CommandLists rxCommands_;
    CommandLists txCommands_;
    std::map<std::uint32_t, std::vector<CsReport>> reports_;
    std::map<std::uint32_t, std::map<std::string, std::vector<CsSignal>>> reportSignals_;
    std::set<std::uint32_t> serverChannels_;
    std::vector<ServiceParameters> services_;
    AlgoBlockLibraries algoBlockLibraries_;
    std::vector<TechProg> techProgs_;
    std::vector<SharedResource> sharedResources_;
    std::uint32_t pingInterval_ = 0;
    CsRedundancyConfig redundancyConfig_;
    CsArchiveConfig archiveConfig_;
    CsExternalArchiveConfig externalArchiveConfig_;
    RegistrySettings registrySettings_;
    std::vector<std::unique_ptr<Common::XmlNodeHandler>> handlers_;
    std::shared_ptr<Log::Logger> logger_;
    // GUID and name of every record that carries a GUID, in the order read; the pointers stay
    // valid because the records' map nodes never move, and it is emptied together with those
    // maps.
    std::vector<std::pair<const std::string*, const std::string*>> guidNames_;
    // Hash of a GUID text to the name of the first record read with that hash, made from
    // guidNames_ on first use (under the mutex) rather than while reading: only GetName needs
    // it. Unordered: the keys are hashes.
    mutable std::unordered_map<std::size_t, const std::string*> namesByGuid_;
    mutable std::size_t namesIndexed_ = 0;
};

}  // namespace Korvel::Config
