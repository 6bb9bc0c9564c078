// The configuration service: reads configuration files at construction, keeps their content in
// records and answers the provider queries.
#pragma once

#include <tinyxml2.h>

#include <cstddef>
#include <cstdint>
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
#include "xml_parser/XmlNodeHandler.h"
#include "xml_parser/XmlNodeParser.h"

namespace Korvel::Config {

// Thread safety: the constructor holds `mutex_` for the whole parse and every query for its
// look-up and copy; the mutex is not recursive, so no query calls another while holding it.
// Element handlers hold references into the containers below: the object is neither copied
// nor moved.
class XmlServiceImpl : public ChannelsProvider {
public:
    // Channels mode: reads one channels file. Throws on every configuration error.
    explicit XmlServiceImpl(const std::string& path);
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

    void RememberName(const std::string& guid, const std::string& name);

    mutable std::mutex mutex_;
    ConfigVersion configVersion_;
    std::map<std::uint32_t, Config::Signal> signals_;
    std::map<std::uint32_t, Config::Command> commands_;
    std::map<std::string, SignalSet> signalSets_;
    std::vector<std::string> signalSetNames_;
    std::vector<ProtoLib> libraries_;
    std::vector<CsChannelConfig> csChannels_;
    std::vector<CsChannel> channels_;
    std::map<std::uint32_t, ChannelInfo> channelInfos_;
    SignalLists txSignals_;
    SignalLists rxSignals_;
    SignalLists calcSignals_;
    CommandLists rxCommands_;
    CommandLists txCommands_;
    std::map<std::uint32_t, std::vector<CsReport>> reports_;
    std::map<std::uint32_t, std::map<std::string, std::vector<CsSignal>>> reportSignals_;
    std::set<std::uint32_t> serverChannels_;
    std::vector<std::unique_ptr<Common::XmlNodeHandler>> handlers_;
    std::shared_ptr<Log::Logger> logger_;
    // Hash of a GUID text to the name of the first record read with that hash; the pointers
    // stay valid because the records' map nodes never move. Unordered: the keys are hashes.
    std::unordered_map<std::size_t, const std::string*> namesByGuid_;
};

}  // namespace Korvel::Config
