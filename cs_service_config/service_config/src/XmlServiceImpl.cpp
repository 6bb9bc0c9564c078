#include "XmlServiceImpl.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <system_error>

#include "CopyFile.h"
#include "handlers/ActivityVaxtractor.h"
#include "handlers/AlgoBlockVaxtractor.h"
#include "handlers/AllSignalsExtractor.h"
#include "handlers/ChainItemValidator.h"
#include "handlers/ChannelAllCmdVaxtractor.h"
#include "handlers/ChannelAllSigVaxtractor.h"
#include "handlers/ChannelCalcSigVaxtractor.h"
#include "handlers/ChannelCmdVaxtractor.h"
#include "handlers/ChannelSigVaxtractor.h"
#include "handlers/ChannelVaxtractor.h"
#include "handlers/ClientVaxtractor.h"
#include "handlers/CommandVaxtractor.h"
#include "handlers/ControllerVaxtractor.h"
#include "handlers/ConvVaxtractor.h"
#include "handlers/GrpcConfigVaxtractor.h"
#include "handlers/LoggerSourceVaxtractor.h"
#include "handlers/LoggingVaxtractor.h"
#include "handlers/PingVaxtractor.h"
#include "handlers/ProtocolVaxtractor.h"
#include "handlers/ReportVaxtractor.h"
#include "handlers/SetSigVaxtractor.h"
#include "handlers/SettingsVaxtractor.h"
#include "handlers/SigVaxtractor.h"
#include "handlers/StrategyVaxtractor.h"
#include "handlers/TechProgVaxtractor.h"
#include "handlers/VersionVaxtractor.h"
#include "handlers/XsdVersionValidator.h"
#include "log/AutoTimedMessage.h"
#include "service_config/ExceptionCodeStorage.h"
#include "system/Exception.h"
#include "xml_parser/IpAddrValidator.h"
#include "xml_parser/LambdaHandler.h"
#include "xml_parser/PathVaxtractor.h"
#include "xml_parser/UniquenessValidator.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

namespace {

// The protocol whose channels may stay without objects even as servers, and get no ChannelInfo.
constexpr const char* kestronProtocol = "KESTRON";

// Where the static file's logger service keeps the endpoint that manages loggers.
constexpr const char* const ServiceLoggerManagerTag = "LoggerManaging";
// The key of the loggers the user file gives the logger service.
constexpr const char* serviceLoggerKey = "Logger";
constexpr const char* defaultSignalSet = "DefaultSet";

// Result codes of the update operations; never stored as error codes.
constexpr int fileCannotBeOpened = 10;
constexpr int replaceFailed = 11;

// Written in the working directory while a confirm replaces the user file.
constexpr const char* backupFile = "backup.xml";

void StoreCode(ExceptionCode code) { ExceptionCodeStorage::Instance().code = code; }

std::ifstream OpenReadFileStream(const std::string& path) {
    std::ifstream in(path, std::ios::in);
    if (!in.is_open()) {
        StoreCode(FILE_UNAVAILABLE);
        KORVEL_THROW("File " + path + " is missing or unavailable");
    }
    return in;
}

std::unique_ptr<tinyxml2::XMLDocument> CreateXmlDocument(const std::string& path) {
    std::ifstream in = OpenReadFileStream(path);
    std::stringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    auto doc = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc->Parse(text.c_str()) != tinyxml2::XML_SUCCESS) {
        StoreCode(INCORRECT_XML_FORMAT);
        doc.reset();
        KORVEL_THROW("Incorrect XML format");
    }
    return doc;
}

}  // namespace

std::unique_ptr<ChannelsProvider> CreateChannelsProvider(const std::string& path) {
    return std::make_unique<XmlServiceImpl>(path);
}

std::unique_ptr<ServiceInterface> CreateServiceConfig(const std::string& staticPath,
                                                      const std::string& userPath,
                                                      std::shared_ptr<Log::Logger> logger) {
    return std::make_unique<XmlServiceImpl>(staticPath, userPath, std::move(logger));
}

XmlServiceImpl::XmlServiceImpl(const std::string& path) {
    std::lock_guard lock(mutex_);
    ParseChannelsConfiguration(path);
}

XmlServiceImpl::XmlServiceImpl(const std::string& staticPath, const std::string& userPath,
                               std::shared_ptr<Log::Logger> logger)
    : userPath_(userPath),
      currentUserPath_(userPath),
      staticPath_(staticPath),
      logger_(std::move(logger)) {
    std::lock_guard lock(mutex_);
    // Fixed order: user channels need the static file's libraries and chains its algorithm
    // blocks; the static file's channels refer to the user file's signals and commands.
    ParseStaticConfiguration(staticPath_);
    ParseUserConfiguration(userPath_);
    ParseStaticCSChannelsSection(staticPath_);
}

XmlServiceImpl::~XmlServiceImpl() = default;

void XmlServiceImpl::ParseChannelsConfiguration(const std::string& path) {
    // The document must outlive every parser made on it.
    const auto doc = CreateXmlDocument(path);
    // Global definitions first: every later reference is checked against them.
    ParseSignalsSection(*doc);
    ParseCommandsSection(*doc);
    ParseSignalSetsSection(*doc);

    Common::UniquenessValidator uniqueSections(Common::GetNodeType);
    {
        auto root = Common::CreateXmlNodeParser(*doc, "Configuration");
        root->AddHandler(&uniqueSections);
        ParseLibrariesSection(root.get());
        ParseChannelsSection(root.get());
        // Document order: channels see only the libraries read before them.
        root->Parse();
    }
    handlers_.clear();
    channels_.assign(csChannels_.begin(), csChannels_.end());
    csChannels_.clear();
}

void XmlServiceImpl::RememberName(const std::string& guid, const std::string& name) {
    namesByGuid_.try_emplace(std::hash<std::string>{}(guid), &name);
}

// --- Global sections ---------------------------------------------------------------------------

void XmlServiceImpl::ParseSignalsSection(tinyxml2::XMLDocument& doc) {
    auto parser = Common::CreateXmlNodeParser(doc, "Signals");
    BuildSigParser(parser.get());
    parser->Parse();
}

void XmlServiceImpl::BuildSigParser(Common::XmlNodeParser* parser) {
    AddOwnedHandler<SigVaxtractor>(
        parser->AddOptionalChildNode("Sig"),
        [this](unsigned int id, System::SignalType type, const std::string& guid,
               const std::string& name, const std::string& desc) {
            const auto place = signals_.lower_bound(id);
            if (place != signals_.end() && place->first == id) {
                StoreCode(DUPLICATE_SIGNAL_ID);
                KORVEL_THROW("Duplicate signal id");
            }
            const auto stored =
                signals_.emplace_hint(place, id, Config::Signal{id, type, name, guid, desc});
            RememberName(guid, stored->second.name);
        });
}

void XmlServiceImpl::ParseCommandsSection(tinyxml2::XMLDocument& doc) {
    auto parser = Common::CreateXmlNodeParser(doc, "Commands");
    BuildCmdParser(parser.get());
    parser->Parse();
}

void XmlServiceImpl::BuildCmdParser(Common::XmlNodeParser* parser) {
    AddOwnedHandler<CommandVaxtractor>(
        parser->AddOptionalChildNode("Cmd"),
        [this](unsigned int id, System::SignalType type, Config::CommandService service,
               const std::string& guid, const std::string& name) {
            const auto place = commands_.lower_bound(id);
            if (place != commands_.end() && place->first == id) {
                StoreCode(DUPLICATE_COMMAND_ID);
                KORVEL_THROW("Duplicate command id");
            }
            const auto stored =
                commands_.emplace_hint(place, id, Config::Command{id, type, service, name, guid});
            RememberName(guid, stored->second.name);
        });
}

void XmlServiceImpl::ParseSignalSetsSection(tinyxml2::XMLDocument& doc) {
    auto parser = Common::CreateXmlNodeParser(doc, "SignalSets");
    Common::UniquenessValidator uniqueNames(Common::GetNodeName);
    Common::UniquenessValidator uniqueBlocks(Common::GetNodeType);
    // A "Set" without "name" never gets here: the name check of "SignalSets" rejects it first.
    Common::LambdaHandler addSet([this](tinyxml2::XMLNode* node) {
        const char* attribute = Common::GetNodeName(node);
        const std::string name = attribute ? attribute : "";
        signalSets_.emplace(name, SignalSet{});
        signalSetNames_.push_back(name);
    });
    auto currentSet = [this]() -> SignalSet& { return signalSets_.at(signalSetNames_.back()); };
    SetSigVaxtractor rxSig(signals_, [&](unsigned int id) { currentSet().rx.push_back(id); });
    AllSignalsExtractor rxAll(signals_, [&](unsigned int id) { currentSet().rx.push_back(id); });
    SetSigVaxtractor txSig(signals_, [&](unsigned int id) { currentSet().tx.push_back(id); });
    AllSignalsExtractor txAll(signals_, [&](unsigned int id) { currentSet().tx.push_back(id); });

    parser->AddHandler(&uniqueNames);
    auto* set = parser->AddOptionalChildNode("Set");
    set->AddHandler(&uniqueBlocks);
    set->AddHandler(&addSet);
    auto* rx = set->AddRequiredChildNode("Rx");
    auto* tx = set->AddRequiredChildNode("Tx");
    rx->AddOptionalChildNode("Sig")->AddHandler(&rxSig);
    rx->AddOptionalChildNode("AllSignals")->AddHandler(&rxAll);
    tx->AddOptionalChildNode("Sig")->AddHandler(&txSig);
    tx->AddOptionalChildNode("AllSignals")->AddHandler(&txAll);
    parser->Parse();
}

// --- Libraries ---------------------------------------------------------------------------------

void XmlServiceImpl::ParseLibrariesSection(Common::XmlNodeParser* root) {
    auto* lib = root->AddRequiredChildNode("Libraries")->AddOptionalChildNode("Lib");
    BuildLibPathParser(lib);
    BuildProtocolParser(lib);
    BuildLibSettingsParser(lib);
}

void XmlServiceImpl::BuildLibPathParser(Common::XmlNodeParser* lib) {
    AddOwnedHandler<Common::PathVaxtractor>(lib->AddRequiredChildNode("Path"),
                                            [this](const std::string& path) {
                                                for (const auto& library : libraries_) {
                                                    if (library.path == path) {
                                                        StoreCode(DUPLICATE_PROTOCOL_LIBRARY);
                                                        KORVEL_THROW("Duplicate protocol library");
                                                    }
                                                }
                                                libraries_.push_back(ProtoLib{path, {}, {}});
                                            });
}

// The children of a "Lib" belong to the library made last, so its "Path" must come first.
namespace {

ProtoLib& LastLibrary(std::vector<ProtoLib>& libraries) {
    if (libraries.empty()) {
        KORVEL_THROW("Protocol library 'Path' must come before its protocols and settings");
    }
    return libraries.back();
}

}  // namespace

void XmlServiceImpl::BuildProtocolParser(Common::XmlNodeParser* lib) {
    AddOwnedHandler<ProtocolVaxtractor>(lib->AddRequiredChildNode("Protocol"),
                                        [this](const Protocol& protocol) {
                                            LastLibrary(libraries_).protocols.push_back(protocol);
                                        });
}

void XmlServiceImpl::BuildLibSettingsParser(Common::XmlNodeParser* lib) {
    AddOwnedHandler<SettingsVaxtractor>(
        lib->AddOptionalChildNode("Settings")->AddDefaultChildNode(),
        [this](const std::string& key, const std::string& value) {
            LastLibrary(libraries_).settings.emplace(key, value);
        });
}

// --- Channels ----------------------------------------------------------------------------------

CsChannelConfig& XmlServiceImpl::CurrentChannel() {
    if (csChannels_.empty()) {
        KORVEL_THROW("Channel object outside of a channel");
    }
    return csChannels_.back();
}

CsReport& XmlServiceImpl::CurrentReport() {
    auto& reports = reports_.at(CurrentChannel().id);
    if (reports.empty()) {
        KORVEL_THROW("Report object outside of a report");
    }
    return reports.back();
}

void XmlServiceImpl::ParseChannelsSection(Common::XmlNodeParser* root) {
    auto* channel = root->AddRequiredChildNode("Channels")->AddOptionalChildNode("Channel");
    BuildChannelAttrsParser(channel);
    BuildChannelSettsParser(channel);
    BuildControllerParser(channel);
    BuildChannelObjectsParser(channel);
    BuildChannelReportsParser(channel);
    // Added after the child templates, so it runs after the channel's children.
    AddOwnedHandler<Common::LambdaHandler>(channel, [this](tinyxml2::XMLNode*) {
        const CsChannelConfig& current = CurrentChannel();
        if (serverChannels_.count(current.id) != 0 && current.type != kestronProtocol &&
            HasNoObjects(current.id)) {
            StoreCode(SERVER_CHANNEL_WITHOUT_OBJECTS);
            KORVEL_THROW("Server channel \"" + current.name + "\"" + current.type +
                         " with id = " + std::to_string(current.id) + " has no objects");
        }
    });
}

void XmlServiceImpl::BuildChannelAttrsParser(Common::XmlNodeParser* channel) {
    AddOwnedHandler<Common::UniquenessValidator>(channel, Common::GetNodeType);
    AddOwnedHandler<ChannelVaxtractor>(channel, [this](unsigned int id, const std::string& type,
                                                       const std::string& guid,
                                                       const std::string& name) {
        for (const auto& read : csChannels_) {
            if (read.id == id) {
                StoreCode(DUPLICATE_CHANNEL);
                KORVEL_THROW("Duplicate commserver channel");
            }
        }
        if (FindLibrary(type) == nullptr) {
            StoreCode(UNKNOWN_PROTOCOL_TYPE);
            KORVEL_THROW("Unknown protocol type");
        }
        CsChannelConfig added;
        added.id = id;
        added.guid = guid;
        added.type = type;
        added.name = name;
        if (type != kestronProtocol) {
            const auto info = channelInfos_.emplace(id, ChannelInfo{guid, type, name, false, {}});
            RememberName(guid, info.first->second.name);
        }
        // From here on this is the channel being read.
        csChannels_.push_back(std::move(added));
        txSignals_[id];
        rxSignals_[id];
        calcSignals_[id];
        txCommands_[id];
        rxCommands_[id];
        reports_[id];
        reportSignals_[id];
    });
}

const ProtoLib* XmlServiceImpl::FindLibrary(const std::string& protocolType) const {
    for (const auto& library : libraries_) {
        for (const auto& protocol : library.protocols) {
            if (protocol.type == protocolType) {
                return &library;
            }
        }
    }
    return nullptr;
}

void XmlServiceImpl::AddChannelSetting(const std::string& key, const std::string& value) {
    CsChannelConfig& channel = CurrentChannel();
    // Library defaults reach a channel only through its first settings pair, from the first
    // library serving its protocol.
    if (channel.settings.empty()) {
        if (const ProtoLib* library = FindLibrary(channel.type)) {
            channel.settings = library->settings;
        }
    }
    channel.settings.insert_or_assign(key, value);
}

void XmlServiceImpl::BuildChannelSettsParser(Common::XmlNodeParser* channel) {
    auto settings = std::make_unique<SettingsVaxtractor>(
        [this](const std::string& key, const std::string& value) {
            AddChannelSetting(key, value);
        });
    SettingsVaxtractor* shared = settings.get();
    handlers_.push_back(std::move(settings));

    channel->AddDefaultChildNode()->AddHandler(shared);
    auto* block = channel->AddOptionalChildNode("Settings");
    block->AddDefaultChildNode()->AddHandler(shared);

    auto* ip = block->AddOptionalChildNode("Ip");
    AddOwnedHandler<Common::IpAddrValidator>(ip);
    ip->AddHandler(shared);

    auto* client = block->AddOptionalChildNode("Client");
    AddOwnedHandler<ClientVaxtractor>(client, [this](bool isClient) {
        const CsChannelConfig& current = CurrentChannel();
        if (!isClient) {
            serverChannels_.insert(current.id);
        }
        const auto info = channelInfos_.find(current.id);
        if (info != channelInfos_.end()) {
            info->second.isClient = isClient;
        }
    });
    client->AddHandler(shared);

    AddOwnedHandler<ConvVaxtractor>(
        block->AddOptionalChildNode("Quality")->AddOptionalChildNode("Conv"),
        [this](const std::string& arg, const std::string& res) {
            CurrentChannel().settings.insert_or_assign(arg, res);
        });
}

void XmlServiceImpl::BuildControllerParser(Common::XmlNodeParser* channel) {
    AddOwnedHandler<ControllerVaxtractor>(channel->AddOptionalChildNode("Controller"),
                                          [this](const CsChannelController& controller) {
                                              CurrentChannel().controller = controller;
                                          });
}

void XmlServiceImpl::BuildChannelObjectsParser(Common::XmlNodeParser* channel) {
    auto* tx = channel->AddOptionalChildNode("Tx");
    auto* rx = channel->AddOptionalChildNode("Rx");
    auto* calc = channel->AddOptionalChildNode("Calc");
    BuildChannelSignalsParser(tx, txSignals_, "Tx");
    BuildChannelCommandsParser(tx, txCommands_, "Tx");
    BuildChannelSignalsParser(rx, rxSignals_, "Rx");
    BuildChannelCommandsParser(rx, rxCommands_, "Rx");
    BuildChannelCalcSignalsParser(calc);
}

void XmlServiceImpl::BuildChannelSignalsParser(Common::XmlNodeParser* block, SignalLists& target,
                                               const char* direction) {
    auto append = [this, &target](const CsSignal& signal) {
        target[CurrentChannel().id].push_back(signal);
    };
    AddOwnedHandler<ChannelSigVaxtractor>(block->AddOptionalChildNode("Sig"), csChannels_,
                                          libraries_, signals_, direction, append);
    AddOwnedHandler<ChannelAllSigVaxtractor>(block->AddOptionalChildNode("AllSignals"), csChannels_,
                                             libraries_, signals_, direction, append);
}

void XmlServiceImpl::BuildChannelCommandsParser(Common::XmlNodeParser* block, CommandLists& target,
                                                const char* direction) {
    auto append = [this, &target](const CsCommand& command) {
        target[CurrentChannel().id].push_back(command);
    };
    AddOwnedHandler<ChannelCmdVaxtractor>(block->AddOptionalChildNode("Cmd"), csChannels_,
                                          libraries_, commands_, direction, append);
    AddOwnedHandler<ChannelAllCmdVaxtractor>(block->AddOptionalChildNode("AllCommands"),
                                             csChannels_, libraries_, commands_, direction, append);
}

void XmlServiceImpl::BuildChannelCalcSignalsParser(Common::XmlNodeParser* calc) {
    AddOwnedHandler<ChannelCalcSigVaxtractor>(
        calc->AddOptionalChildNode("Sig"), csChannels_, signals_,
        [this](const CsSignal& signal) { calcSignals_[CurrentChannel().id].push_back(signal); });
}

void XmlServiceImpl::BuildChannelReportsParser(Common::XmlNodeParser* channel) {
    auto* report = channel->AddOptionalChildNode("Reports")->AddOptionalChildNode("Report");
    BuildReportAttrsParser(report);
    BuildReportSettsParser(report);
    BuildReportObjectsParser(report);
}

void XmlServiceImpl::BuildReportAttrsParser(Common::XmlNodeParser* report) {
    AddOwnedHandler<ReportVaxtractor>(report, csChannels_, reports_,
                                      [this](const std::string& name) {
                                          const std::uint32_t id = CurrentChannel().id;
                                          reports_[id].push_back(CsReport{name, {}, {}});
                                          reportSignals_[id].emplace(name, std::vector<CsSignal>{});
                                      });
}

void XmlServiceImpl::BuildReportSettsParser(Common::XmlNodeParser* report) {
    AddOwnedHandler<SettingsVaxtractor>(
        report->AddRequiredChildNode("Settings")->AddDefaultChildNode(),
        [this](const std::string& key, const std::string& value) {
            CurrentReport().settings.emplace(key, value);
        });
}

void XmlServiceImpl::BuildReportObjectsParser(Common::XmlNodeParser* report) {
    BuildReportSignalsParser(report->AddOptionalChildNode("Rx"), "Rx");
    BuildReportSignalsParser(report->AddOptionalChildNode("Tx"), "Tx");
}

void XmlServiceImpl::BuildReportSignalsParser(Common::XmlNodeParser* block, const char* direction) {
    auto append = [this, blockDirection = std::string(direction)](const CsSignal& signal) {
        CsReport& report = CurrentReport();
        if (report.direction.empty()) {
            report.direction = blockDirection;
        }
        reportSignals_.at(CurrentChannel().id)[report.name].push_back(signal);
    };
    AddOwnedHandler<ChannelSigVaxtractor>(block->AddOptionalChildNode("Sig"), csChannels_,
                                          libraries_, signals_, direction, append);
    AddOwnedHandler<ChannelAllSigVaxtractor>(block->AddOptionalChildNode("AllSignals"), csChannels_,
                                             libraries_, signals_, direction, append);
}

bool XmlServiceImpl::HasNoObjects(std::uint32_t channelId) {
    // Calculated signals do not count as objects.
    bool empty = rxSignals_[channelId].empty() && txSignals_[channelId].empty() &&
                 txCommands_[channelId].empty() && rxCommands_[channelId].empty();
    for (const auto& [name, signals] : reportSignals_[channelId]) {
        empty = empty && signals.empty();
    }
    return empty;
}

// --- Queries -----------------------------------------------------------------------------------

Config::Signal XmlServiceImpl::GetSignal(std::uint32_t id) const {
    std::lock_guard lock(mutex_);
    return signals_.at(id);
}

std::map<std::uint32_t, Config::Signal> XmlServiceImpl::GetChannelSignals(
    std::uint32_t channelId) const {
    std::lock_guard lock(mutex_);
    std::map<std::uint32_t, Config::Signal> result;
    auto add = [&](const std::vector<CsSignal>& list) {
        for (const auto& signal : list) {
            if (result.count(signal.id) == 0) {
                result.emplace(signal.id, signals_.at(signal.id));
            }
        }
    };
    for (const SignalLists* lists : {&txSignals_, &rxSignals_, &calcSignals_}) {
        const auto found = lists->find(channelId);
        if (found != lists->end()) {
            add(found->second);
        }
    }
    const auto reports = reportSignals_.find(channelId);
    if (reports != reportSignals_.end()) {
        for (const auto& [name, list] : reports->second) {
            add(list);
        }
    }
    return result;
}

Config::Command XmlServiceImpl::GetCommand(std::uint32_t id) const {
    std::lock_guard lock(mutex_);
    return commands_.at(id);
}

std::vector<ProtoLib> XmlServiceImpl::GetCsLibraries() const {
    std::lock_guard lock(mutex_);
    return libraries_;
}

std::vector<CsChannel> XmlServiceImpl::GetChannels() const {
    std::lock_guard lock(mutex_);
    return channels_;
}

std::vector<CsSignal> XmlServiceImpl::GetCsTxSignals(std::uint32_t channelId) const {
    std::lock_guard lock(mutex_);
    return txSignals_.at(channelId);
}

std::vector<CsSignal> XmlServiceImpl::GetCsRxSignals(std::uint32_t channelId) const {
    std::lock_guard lock(mutex_);
    return rxSignals_.at(channelId);
}

std::vector<CsSignal> XmlServiceImpl::GetCsCalcSignals(std::uint32_t channelId) const {
    std::lock_guard lock(mutex_);
    return calcSignals_.at(channelId);
}

std::vector<CsCommand> XmlServiceImpl::GetCsRxCommands(std::uint32_t channelId) const {
    std::lock_guard lock(mutex_);
    return rxCommands_.at(channelId);
}

std::vector<CsCommand> XmlServiceImpl::GetCsTxCommands(std::uint32_t channelId) const {
    std::lock_guard lock(mutex_);
    return txCommands_.at(channelId);
}

std::vector<CsReport> XmlServiceImpl::GetCsReports(std::uint32_t channelId) const {
    std::lock_guard lock(mutex_);
    return reports_.at(channelId);
}

std::vector<CsSignal> XmlServiceImpl::GetCsReportSignals(std::uint32_t channelId,
                                                         const std::string& reportName) const {
    std::lock_guard lock(mutex_);
    return reportSignals_.at(channelId).at(reportName);
}

// --- Static configuration file -----------------------------------------------------------------

void XmlServiceImpl::ParseStaticConfiguration(const std::string& path) {
    std::ifstream in = OpenReadFileStream(path);
    // Declared before the parser that borrows it.
    Common::UniquenessValidator uniqueSections(Common::GetNodeType);
    // The stream factory keeps the document until the process ends.
    auto root = Common::CreateXmlNodeParser(in, "StaticConfiguration");
    root->AddHandler(&uniqueSections);
    ParseStaticSCSection(root.get());
    ParseStaticSRSection(root.get());
    ParseStaticAGSection(root.get());
    ParseStaticCSSection(root.get());
    ParseStaticArchSection(root.get());
    ParseStaticRedundancySection(root.get());
    ParseStaticMonitorSection(root.get());
    ParseStaticTechProgSection(root.get());
    ParseStaticSLSection(root.get());
    root->Parse();
    handlers_.clear();
}

Common::XmlNodeParser* XmlServiceImpl::AddSection(Common::XmlNodeParser* parent, const char* name,
                                                  bool required) {
    auto* section =
        required ? parent->AddRequiredChildNode(name) : parent->AddOptionalChildNode(name);
    // Added before any child template, so it runs before the section's children.
    AddOwnedHandler<Common::UniquenessValidator>(section, Common::GetNodeType);
    return section;
}

void XmlServiceImpl::ParseStaticSCSection(Common::XmlNodeParser* root) {
    auto* section = AddSection(root, "Config", true);
    BuildRpcConfigParser(section, "Config");
    BuildPingParser(section);
    BuildLoggingParser(section, "Config");
}

void XmlServiceImpl::ParseStaticSRSection(Common::XmlNodeParser* root) {
    auto* section = AddSection(root, "Registry", true);
    BuildRpcConfigParser(section, "Registry");
    BuildLoggingParser(section, "Registry");
    BuildRegistrySettsParser(section);
}

void XmlServiceImpl::ParseStaticAGSection(Common::XmlNodeParser* root) {
    auto* section = AddSection(root, "ApiGateway", true);
    BuildRpcConfigParser(section, "ApiGateway");
    BuildDataFolderPathParser(section);
    BuildLoggingParser(section, "ApiGateway");
    BuildActivitySwitcherParser(section);
}

void XmlServiceImpl::ParseStaticCSSection(Common::XmlNodeParser* root) {
    auto* section = AddSection(root, "CommunicationServer", true);
    ParseCSSettingsSection(section);
    ParseLibrariesSection(section);
}

void XmlServiceImpl::ParseCSSettingsSection(Common::XmlNodeParser* server) {
    auto* settings = AddSection(server, "Settings", true);
    BuildStrategyParser(settings);
    BuildRpcConfigParser(settings, "CommServer");
    BuildLoggingParser(settings, "CommServer");
}

void XmlServiceImpl::ParseStaticArchSection(Common::XmlNodeParser* root) {
    auto* section = AddSection(root, "Archive", false);
    BuildRpcConfigParser(section, "Archive");
    BuildLoggingParser(section, "Archive");
}

void XmlServiceImpl::ParseStaticRedundancySection(Common::XmlNodeParser* root) {
    auto* section = AddSection(root, "Redundancy", false);
    BuildRpcConfigParser(section, "Redundancy");
    BuildLoggingParser(section, "Redundancy");
    BuildActivityParser(section);
}

void XmlServiceImpl::ParseStaticMonitorSection(Common::XmlNodeParser* root) {
    auto* section = AddSection(root, "Monitor", true);
    ParseServicesSection(section);
    BuildLoggingParser(section, "Monitor");
}

void XmlServiceImpl::ParseServicesSection(Common::XmlNodeParser* monitor) {
    auto* services = monitor->AddRequiredChildNode("Services");
    AddOwnedHandler<Common::UniquenessValidator>(services, Common::GetNodeName);
    auto* service = services->AddOptionalChildNode("Service");
    AddOwnedHandler<Common::UniquenessValidator>(service, Common::GetNodeType);
    BuildServiceAttrsParser(service);
    BuildServicePathParser(service);
}

void XmlServiceImpl::ParseStaticTechProgSection(Common::XmlNodeParser* root) {
    auto* section = AddSection(root, "TechProg", false);
    ParseAlgoBlockLibrariesSection(section);
}

void XmlServiceImpl::ParseAlgoBlockLibrariesSection(Common::XmlNodeParser* techProg) {
    auto* lib = techProg->AddRequiredChildNode("Libraries")->AddOptionalChildNode("Lib");
    AddOwnedHandler<Common::PathVaxtractor>(
        lib->AddRequiredChildNode("Path"), [this](const std::string& path) {
            for (const auto& known : algoBlockLibraries_.paths) {
                if (known == path) {
                    StoreCode(DUPLICATE_ALGOBLOCK_LIBRARY);
                    KORVEL_THROW("Duplicate algoblock library");
                }
            }
            algoBlockLibraries_.paths.push_back(path);
        });
    AddOwnedHandler<AlgoBlockVaxtractor>(lib->AddOptionalChildNode("AlgoBlock"),
                                         algoBlockLibraries_);
}

void XmlServiceImpl::ParseStaticSLSection(Common::XmlNodeParser* root) {
    auto* section = AddSection(root, "Logger", true);
    BuildRpcConfigParser(section, "Logger");
    BuildLoggerManagerParser(section);
}

void XmlServiceImpl::BuildRpcConfigParser(Common::XmlNodeParser* parent, const std::string& key) {
    AddOwnedHandler<GrpcConfigVaxtractor>(
        parent->AddRequiredChildNode("RpcServer"),
        [this, key](const GrpcConfig& config) { serverConfigs_.emplace(key, config); });
}

void XmlServiceImpl::BuildLoggingParser(Common::XmlNodeParser* parent, const std::string& key) {
    AddOwnedHandler<LoggingVaxtractor>(
        parent->AddOptionalChildNode("Logging")->AddOptionalChildNode("Logger"),
        [this, key](const Service::LoggingParameters& parameters) {
            loggingConfigs_[key].push_back(parameters);
        });
}

void XmlServiceImpl::BuildPingParser(Common::XmlNodeParser* parent) {
    AddOwnedHandler<PingVaxtractor>(parent->AddRequiredChildNode("Ping"),
                                    [this](unsigned int interval) { pingInterval_ = interval; });
}

void XmlServiceImpl::BuildRegistrySettsParser(Common::XmlNodeParser* parent) {
    AddOwnedHandler<SettingsVaxtractor>(
        parent->AddOptionalChildNode("Settings")->AddDefaultChildNode(),
        [this](const std::string& key, const std::string& value) {
            if (key == "UseEnchancedLogging") {
                registrySettings_.UseEnchancedLogging = value == "1";
            } else if (key == "MaxSkippedPings") {
                if (value.empty()) {
                    StoreCode(MAX_SKIPPED_PINGS_EMPTY);
                    KORVEL_THROW("Max skiped pings setting is empty");
                }
                registrySettings_.MaxSkippedPings =
                    static_cast<std::uint32_t>(std::stoul(value, nullptr, 10));
            }
        });
}

void XmlServiceImpl::BuildDataFolderPathParser(Common::XmlNodeParser* parent) {
    AddOwnedHandler<Common::PathVaxtractor>(
        parent->AddRequiredChildNode("DataFolder"),
        [this](const std::string& path) { dataFolderPath_ = path; });
}

void XmlServiceImpl::BuildActivitySwitcherParser(Common::XmlNodeParser* parent) {
    AddOwnedHandler<GrpcConfigVaxtractor>(
        parent->AddRequiredChildNode("ActivitySwitcher"),
        [this](const GrpcConfig& config) { serverConfigs_.emplace("ActivitySwitcher", config); });
}

void XmlServiceImpl::BuildStrategyParser(Common::XmlNodeParser* parent) {
    AddOwnedHandler<StrategyVaxtractor>(
        parent->AddRequiredChildNode("Strategy"),
        [this](const CsStrategy& strategy) { csStrategy_ = strategy; });
}

void XmlServiceImpl::BuildActivityParser(Common::XmlNodeParser* parent) {
    AddOwnedHandler<ActivityVaxtractor>(parent->AddRequiredChildNode("DefaultActivity"),
                                        [this](ActivityState state) {
                                            redundancyConfig_ = CsRedundancyConfig{true, state};
                                        });
}

void XmlServiceImpl::BuildServiceAttrsParser(Common::XmlNodeParser* service) {
    AddOwnedHandler<Common::LambdaHandler>(service, [this](tinyxml2::XMLNode* node) {
        auto attribute = [node](const char* name) {
            const char* text = Common::GetNodeAttr(node, name);
            return std::string(text ? text : "");
        };
        // No error for text that is no number: it gives 0.
        auto number = [node](const char* name) {
            const char* text = Common::GetNodeAttr(node, name);
            return text ? static_cast<std::uint32_t>(std::strtol(text, nullptr, 10)) : 0U;
        };
        services_.push_back(ServiceParameters{{},
                                              attribute("parameters"),
                                              attribute("name"),
                                              number("reg_delay"),
                                              number("reg_attempts")});
    });
}

void XmlServiceImpl::BuildServicePathParser(Common::XmlNodeParser* service) {
    AddOwnedHandler<Common::PathVaxtractor>(service->AddRequiredChildNode("Path"),
                                            [this](const std::string& path) {
                                                for (const auto& known : services_) {
                                                    if (known.path == path) {
                                                        StoreCode(DUPLICATE_SERVICE_PATH);
                                                        KORVEL_THROW("Duplicate service path");
                                                    }
                                                }
                                                // The record its "Service" element appended before
                                                // reading its children.
                                                services_.back().path = path;
                                            });
}

void XmlServiceImpl::BuildLoggerManagerParser(Common::XmlNodeParser* parent) {
    AddOwnedHandler<GrpcConfigVaxtractor>(
        parent->AddRequiredChildNode(ServiceLoggerManagerTag), [this](const GrpcConfig& config) {
            serverConfigs_.emplace(ServiceLoggerManagerTag, config);
        });
}

// --- User configuration file -------------------------------------------------------------------

void XmlServiceImpl::ParseUserConfiguration(const std::string& path) {
    signalSets_.try_emplace(defaultSignalSet);
    const auto doc = CreateXmlDocument(path);
    ParseSignalsSection(*doc);
    ParseCommandsSection(*doc);
    ParseSignalSetsSection(*doc);

    Common::UniquenessValidator uniqueSections(Common::GetNodeType);
    VersionVaxtractor version(
        [this](const std::string& number, const std::string& format, const std::string& csId) {
            configVersion_ = ConfigVersion{number, format, csId};
        });
    XsdVersionValidator schema;
    {
        auto root = Common::CreateXmlNodeParser(*doc, "Configuration");
        root->AddHandler(&uniqueSections);
        root->AddHandler(&version);
        root->AddHandler(&schema);
        ParseUserCSSection(root.get());
        ParseUserTechProgSection(root.get());
        ParseUserSLSection(root.get());
        ParseUserArchSection(root.get());
        root->Parse();
    }
    FillChannelInfo();
    handlers_.clear();
}

void XmlServiceImpl::ParseUserCSSection(Common::XmlNodeParser* root) {
    ParseChannelsSection(AddSection(root, "CommunicationServer", true));
}

void XmlServiceImpl::ParseUserTechProgSection(Common::XmlNodeParser* root) {
    // No uniqueness check: a section holds several chains and several shared sets.
    auto* techProg = root->AddOptionalChildNode("TechProg");
    ParseAlgoBlockChainSection(techProg);
    ParseSharedSignalSetSection(techProg);
}

void XmlServiceImpl::ParseAlgoBlockChainSection(Common::XmlNodeParser* techProg) {
    auto* chain = techProg->AddRequiredChildNode("AlgoBlockChain");
    AddOwnedHandler<TechProgVaxtractor>(chain, [this](const char* name, unsigned int cycleTime) {
        techProgs_.push_back(TechProg{name, cycleTime, {}});
    });
    BuildChainItemParser(chain);
}

ChainItemInfo& XmlServiceImpl::CurrentChainItem() {
    if (techProgs_.empty() || techProgs_.back().items.empty()) {
        KORVEL_THROW("Chain item outside of a chain");
    }
    return techProgs_.back().items.back();
}

void XmlServiceImpl::BuildChainItemParser(Common::XmlNodeParser* chain) {
    auto* item = chain->AddDefaultChildNode();
    AddOwnedHandler<ChainItemValidator>(item, algoBlockLibraries_);
    AddOwnedHandler<Common::LambdaHandler>(item, [this](tinyxml2::XMLNode* node) {
        if (techProgs_.empty()) {
            KORVEL_THROW("Chain item outside of a chain");
        }
        techProgs_.back().items.push_back(ChainItemInfo{Common::GetNodeType(node), {}, {}, {}});
    });
    AddOwnedHandler<Common::LambdaHandler>(
        item->AddOptionalChildNode("In"), [this](tinyxml2::XMLNode* node) {
            const char* source = Common::GetNodeAttr(node, "sig_src");
            if (source == nullptr) {
                return;
            }
            if (*source == '\0') {
                StoreCode(SIGNAL_SOURCE_EMPTY);
                KORVEL_THROW("Signal sourse attribute is empty");
            }
            const auto id = static_cast<std::uint32_t>(std::stoul(source, nullptr, 10));
            ChainItemInfo& current = CurrentChainItem();
            current.sig_src.push_back(id);
            const char* update = Common::GetNodeAttr(node, "upd");
            if (update != nullptr &&
                static_cast<std::uint32_t>(std::strtol(update, nullptr, 10)) != 0) {
                current.upd.push_back(id);
            }
        });
    AddOwnedHandler<Common::LambdaHandler>(
        item->AddOptionalChildNode("Out"), [this](tinyxml2::XMLNode* node) {
            const char* destination = Common::GetNodeAttr(node, "sig_dst");
            if (destination == nullptr) {
                return;
            }
            if (*destination == '\0') {
                StoreCode(SIGNAL_DESTINATION_EMPTY);
                KORVEL_THROW("Signal destination attribute is empty");
            }
            CurrentChainItem().sig_dst.push_back(
                static_cast<std::uint32_t>(std::stoul(destination, nullptr, 10)));
        });
}

void XmlServiceImpl::ParseSharedSignalSetSection(Common::XmlNodeParser* techProg) {
    AddOwnedHandler<Common::LambdaHandler>(
        techProg->AddOptionalChildNode("SharedSignalSet"), [this](tinyxml2::XMLNode* node) {
            const char* name = Common::GetNodeText(node);
            const char* role = Common::GetNodeAttr(node, "role");
            const bool consumer = role != nullptr && std::string(role) == "consumer";
            sharedResources_.push_back(SharedResource{name ? name : "", consumer ? 1 : 0, 0, 0});
        });
}

void XmlServiceImpl::ParseUserSLSection(Common::XmlNodeParser* root) {
    auto* section = AddSection(root, "ServiceLogger", true);
    BuildLoggingParser(section, serviceLoggerKey);
    BuildLoggerSourcesParser(AddSection(section, "Settings", true));
}

void XmlServiceImpl::BuildLoggerSourcesParser(Common::XmlNodeParser* settings) {
    auto* sources = settings->AddOptionalChildNode("Sources");
    AddOwnedHandler<Common::UniquenessValidator>(sources, Common::GetNodeName);
    AddOwnedHandler<LoggerSourceVaxtractor>(
        sources->AddOptionalChildNode("Source"),
        [this](const std::pair<std::string, Log::Level>& source) {
            loggerSettings_.insert_or_assign(source.first, source.second);
        });
}

void XmlServiceImpl::ParseUserArchSection(Common::XmlNodeParser* root) {
    auto* section = AddSection(root, "Archive", false);
    ParseArchiveSettings(section);
    ParseExternalArchiveSettings(section);
}

void XmlServiceImpl::ParseArchiveSettings(Common::XmlNodeParser* archive) {
    AddOwnedHandler<SettingsVaxtractor>(
        archive->AddOptionalChildNode("DataBase")->AddDefaultChildNode(),
        [this](const std::string& key, const std::string& value) {
            if (key == "Enabled") {
                archiveConfig_.Enabled = value == "1";
            } else if (key == "Path") {
                archiveConfig_.Path = value;
            } else if (key == "TimeLimit") {
                if (value.empty()) {
                    StoreCode(ARCHIVE_TIME_LIMIT_EMPTY);
                    KORVEL_THROW("Archive time limit is empty");
                }
                archiveConfig_.TimeLimit =
                    static_cast<std::uint32_t>(std::stoul(value, nullptr, 10));
            } else if (key == "SizeLimit") {
                if (value.empty()) {
                    StoreCode(ARCHIVE_SIZE_LIMIT_EMPTY);
                    KORVEL_THROW("Archive size limit is empty");
                }
                archiveConfig_.SizeLimit =
                    static_cast<std::uint32_t>(std::stoul(value, nullptr, 10));
            }
        });
}

void XmlServiceImpl::ParseExternalArchiveSettings(Common::XmlNodeParser* archive) {
    AddOwnedHandler<SettingsVaxtractor>(
        archive->AddOptionalChildNode("ExternalDataBase")->AddDefaultChildNode(),
        [this](const std::string& key, const std::string& value) {
            CsExternalArchiveConfig& external = externalArchiveConfig_;
            if (key == "Enabled") {
                external.Enabled = value == "1";
            } else if (key == "DatabaseType") {
                external.DatabaseType = value;
            } else if (key == "IpAddr") {
                external.IpAddr = value;
            } else if (key == "Port") {
                // No error for text that is no number: it gives 0.
                external.Port = static_cast<std::int32_t>(std::strtol(value.c_str(), nullptr, 10));
            } else if (key == "DatabaseName") {
                external.DatabaseName = value;
            } else if (key == "Login") {
                external.Login = value;
            } else if (key == "Password") {
                external.Password = value;
            }
        });
}

void XmlServiceImpl::ParseStaticCSChannelsSection(const std::string& path) {
    const auto doc = CreateXmlDocument(path);
    {
        auto root = Common::CreateXmlNodeParser(*doc, "StaticConfiguration");
        ParseChannelsSection(AddSection(root.get(), "CommunicationServer", true));
        root->Parse();
    }
    handlers_.clear();
}

void XmlServiceImpl::FillChannelInfo() {
    for (auto& [channelId, info] : channelInfos_) {
        AddRxSignalsToChannelInfo(rxSignals_.at(channelId), info);
        AddTxSignalsToChannelInfo(txSignals_.at(channelId), info);
        AddTxSignalsToChannelInfo(calcSignals_.at(channelId), info);
        const auto& reports = reports_.at(channelId);
        for (const auto& [name, signals] : reportSignals_.at(channelId)) {
            const auto report =
                std::find_if(reports.begin(), reports.end(),
                             [&name = name](const CsReport& one) { return one.name == name; });
            if (report == reports.end()) {
                continue;
            }
            if (report->direction == "Rx") {
                AddRxSignalsToChannelInfo(signals, info);
            } else {
                AddTxSignalsToChannelInfo(signals, info);
            }
        }
    }
}

void XmlServiceImpl::AddRxSignalsToChannelInfo(const std::vector<CsSignal>& signals,
                                               ChannelInfo& info) {
    // A receiving channel wins over any earlier one.
    for (const auto& signal : signals) {
        info.signalIds.insert(signal.id);
        channelInfoBySignal_.insert_or_assign(signal.id, &info);
    }
}

void XmlServiceImpl::AddTxSignalsToChannelInfo(const std::vector<CsSignal>& signals,
                                               ChannelInfo& info) {
    for (const auto& signal : signals) {
        info.signalIds.insert(signal.id);
        channelInfoBySignal_.emplace(signal.id, &info);
    }
}

void XmlServiceImpl::ClearUserConfig() {
    // Handlers and maps of pointers go first: they point into the records cleared after them.
    handlers_.clear();
    namesByGuid_.clear();
    channelInfoBySignal_.clear();
    channelInfos_.clear();
    signals_.clear();
    commands_.clear();
    signalSets_.clear();
    signalSetNames_.clear();
    csChannels_.clear();
    txSignals_.clear();
    rxSignals_.clear();
    calcSignals_.clear();
    txCommands_.clear();
    rxCommands_.clear();
    reports_.clear();
    reportSignals_.clear();
    serverChannels_.clear();
    techProgs_.clear();
    sharedResources_.clear();
    loggerSettings_.clear();
    loggingConfigs_.erase(serviceLoggerKey);
    configVersion_ = ConfigVersion{"", "", ""};
    // The archive records keep what the new file does not give.
}

// --- Update, undo and confirm ------------------------------------------------------------------

void XmlServiceImpl::WriteLog(Log::Level level, const std::string& text) const {
    if (logger_) {
        logger_->AddMessage(Log::AutoTimedMessage(text, level));
    }
}

UpdateResult XmlServiceImpl::UpdateConfig(const std::string& path) {
    {
        std::ifstream test(path);
        WriteLog(Log::INFO, "Try to parse configuration file " + path);
        if (!test.is_open()) {
            const std::string text = "Can not open the file '" + path + "'";
            WriteLog(Log::ERROR, text);
            return UpdateResult{1, text, fileCannotBeOpened};
        }
    }
    // Any exception but the system's own leaves through here with the mutex released.
    std::lock_guard lock(mutex_);
    try {
        ClearUserConfig();
        ParseUserConfiguration(path);
        ParseStaticCSChannelsSection(staticPath_);
    } catch (const System::Exception& e) {
        std::cout << e.what() << std::endl;
        const std::string text = std::string("Configuration error: ") + e.what();
        WriteLog(Log::ERROR, text);
        return UpdateResult{2, text, ExceptionCodeStorage::Instance().code};
    }
    currentUserPath_ = path;
    WriteLog(Log::INFO, "Configuration parsed successfully");
    return UpdateResult{0, {}, 0};
}

UpdateResult XmlServiceImpl::UndoUpdate() {
    WriteLog(Log::INFO, "Undo configuration update");
    {
        std::lock_guard lock(mutex_);
        currentUserPath_ = userPath_;
    }
    // Not under the mutex: UpdateConfig takes it, and it is not recursive.
    return UpdateConfig(userPath_);
}

UpdateResult XmlServiceImpl::ConfirmUpdate() {
    std::lock_guard lock(mutex_);
    const UpdateResult failed{1, "Replace configuration file failed.", replaceFailed};
    if (currentUserPath_ == userPath_) {
        return failed;
    }
    if (Detail::SameFile(currentUserPath_, userPath_)) {
        // The candidate is the user file under another name: it holds the candidate already.
        return ConfirmedUpdate();
    }
    if (!BackupIsFree() || !Detail::CopyToNewFile(backupFile, userPath_)) {
        return failed;
    }
    if (!Detail::ReplaceFile(userPath_, currentUserPath_)) {
        WriteLog(Log::ERROR, "Configuration file replacing error");
        SettleBackupAfterFailedReplace();
        return failed;
    }
    const UpdateResult result = ConfirmedUpdate();
    std::remove(backupFile);
    return result;
}

UpdateResult XmlServiceImpl::ConfirmedUpdate() {
    currentUserPath_ = userPath_;
    WriteLog(Log::INFO, "Configuration file successfully replaced");
    return UpdateResult{0, {}, 0};
}

namespace {

std::string BackupLocation() {
    std::error_code error;
    const auto absolute = std::filesystem::absolute(backupFile, error);
    return error ? std::string(backupFile) : absolute.string();
}

}  // namespace

bool XmlServiceImpl::BackupIsFree() const {
    struct stat info {};
    const bool examined = ::lstat(backupFile, &info) == 0;
    if (!examined && errno == ENOENT) {
        return true;
    }
    // Never written over: it may be the only copy kept by an earlier confirm, or a link.
    std::string reason = "Backup file " + BackupLocation();
    if (!examined) {
        reason += " cannot be examined";
    } else if (Detail::SameFile(backupFile, userPath_)) {
        reason += " is the configuration file " + userPath_ + " itself";
    } else if (Detail::SameFile(backupFile, currentUserPath_)) {
        reason += " is the new configuration file " + currentUserPath_ + " itself";
    } else {
        reason += " already exists";
    }
    WriteLog(Log::ERROR, reason + "; configuration file not replaced");
    return false;
}

void XmlServiceImpl::SettleBackupAfterFailedReplace() const {
    // A failed replacement leaves the file whole; restore it from the backup only if something
    // else changed it, and drop the backup only once the file is verified.
    if (Detail::SameContent(userPath_, backupFile) ||
        (Detail::ReplaceFile(userPath_, backupFile) &&
         Detail::SameContent(userPath_, backupFile))) {
        std::remove(backupFile);
        return;
    }
    WriteLog(Log::ERROR, "Configuration file " + userPath_ +
                             " may be damaged; its backup is kept in " + BackupLocation());
}

// --- Service-mode queries ----------------------------------------------------------------------

std::map<std::string, Log::Level> XmlServiceImpl::GetLoggerSettings() const {
    return CopyLocked(loggerSettings_);
}

GrpcConfig XmlServiceImpl::GetLoggerManagingConfig() const {
    return FoundOrEmpty(serverConfigs_, ServiceLoggerManagerTag);
}

std::uint32_t XmlServiceImpl::GetPingInterval() const { return CopyLocked(pingInterval_); }

ChannelInfo XmlServiceImpl::GetChannelInfo(std::uint32_t signalId) const {
    std::lock_guard lock(mutex_);
    const auto found = channelInfoBySignal_.find(signalId);
    return found != channelInfoBySignal_.end() ? *found->second : ChannelInfo{};
}

CsArchiveConfig XmlServiceImpl::GetCsArchiveConfig() const { return CopyLocked(archiveConfig_); }

CsExternalArchiveConfig XmlServiceImpl::GetCsExternalArchiveConfig() const {
    return CopyLocked(externalArchiveConfig_);
}

std::vector<Service::LoggingParameters> XmlServiceImpl::GetLoggingConfig(
    const std::string& key) const {
    return FoundOrEmpty(loggingConfigs_, key);
}

GrpcConfig XmlServiceImpl::GetServerConfig(const std::string& key) const {
    return FoundOrEmpty(serverConfigs_, key);
}

CsStrategy XmlServiceImpl::GetCsStrategy() const { return CopyLocked(csStrategy_); }

std::vector<CsChannelConfig> XmlServiceImpl::GetCsChannels() const {
    return CopyLocked(csChannels_);
}

std::vector<ServiceParameters> XmlServiceImpl::GetMonitorConfig() const {
    return CopyLocked(services_);
}

ConfigVersion XmlServiceImpl::GetConfigVersion() const { return CopyLocked(configVersion_); }

AlgoBlockLibraries XmlServiceImpl::GetAlgoBlockLibraries() const {
    return CopyLocked(algoBlockLibraries_);
}

std::vector<TechProg> XmlServiceImpl::GetTechProgs() const { return CopyLocked(techProgs_); }

std::vector<SharedResource> XmlServiceImpl::GetTechProgSharedResources() const {
    return CopyLocked(sharedResources_);
}

SignalSet XmlServiceImpl::GetSignalSet(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return signalSets_.at(name);
}

CsRedundancyConfig XmlServiceImpl::GetCsRedundancyConfig() const {
    return CopyLocked(redundancyConfig_);
}

RegistrySettings XmlServiceImpl::GetRegistrySettings() const {
    return CopyLocked(registrySettings_);
}

std::string XmlServiceImpl::GetName(const std::string& guid) const {
    std::lock_guard lock(mutex_);
    const auto found = namesByGuid_.find(std::hash<std::string>{}(guid));
    return found != namesByGuid_.end() ? *found->second : std::string{};
}

std::map<std::string, EntityInfo> XmlServiceImpl::GetAllInfos() const {
    std::lock_guard lock(mutex_);
    std::map<std::string, EntityInfo> infos;
    for (const auto& [channelId, list] : rxSignals_) {
        for (const auto& signal : list) {
            const Config::Signal& global = signals_.at(signal.id);
            infos.emplace(global.guid, EntityInfo{global.name, 1, global.id, 0, global.desc});
        }
    }
    for (const auto& [channelId, list] : txSignals_) {
        for (const auto& signal : list) {
            const Config::Signal& global = signals_.at(signal.id);
            const auto [entry, added] =
                infos.emplace(global.guid, EntityInfo{global.name, 2, global.id, 0, global.desc});
            if (!added) {
                entry->second.direction = 3;
            }
        }
    }
    for (const auto& [id, command] : commands_) {
        infos.emplace(command.guid, EntityInfo{command.name, 2, command.id, 1, {}});
    }
    for (const auto& [channelId, info] : channelInfos_) {
        infos.emplace(info.guid, EntityInfo{info.name, 0, channelId, 2, {}});
    }
    return infos;
}

}  // namespace Korvel::Config
