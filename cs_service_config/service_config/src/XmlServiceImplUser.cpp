/*
 * Loads the user configuration file into the service's records and answers queries on them.
 * ParseUserConfiguration parses signals, commands and signal sets straight from the document, then
 * attaches section parsers and handlers under the root "Configuration" node and runs one Parse;
 * the handler callbacks append to or overwrite member records. FillChannelInfo then maps each
 * signal id to its channel, and the owned handlers are dropped. ClearUserConfig empties the same
 * records before a reload. The queries return copies, the ones shown here under the mutex, and
 * GetName indexes guids lazily.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "XmlServiceFiles.h"
#include "XmlServiceImpl.h"
#include "handlers/ChainItemValidator.h"
#include "handlers/LoggerSourceVaxtractor.h"
#include "handlers/SettingsVaxtractor.h"
#include "handlers/TechProgVaxtractor.h"
#include "handlers/VersionVaxtractor.h"
#include "handlers/XsdVersionValidator.h"
#include "system/Exception.h"
#include "xml_parser/LambdaHandler.h"
#include "xml_parser/UniquenessValidator.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

namespace {

// The key of the loggers the user file gives the logger service.
constexpr const char* serviceLoggerKey = "Logger";
// Name of the signal set that exists after every parse; it is added empty before the file's sets
// are read.
constexpr const char* defaultSignalSet = "DefaultSet";

}  // namespace

using Detail::StoreCode;

// --- User configuration file -------------------------------------------------------------------

void XmlServiceImpl::ParseUserConfiguration(std::FILE* file) {
    // try_emplace leaves a set of this name alone if one is already there; after ClearUserConfig
    // it adds the set empty.
    signalSets_.try_emplace(defaultSignalSet);
    const auto doc = Detail::CreateXmlDocument(file);
    ParseSignalsSection(*doc);
    ParseCommandsSection(*doc);
    ParseSignalSetsSection(*doc);

    // Refuses a second child of the root with the same node type, so each section appears once.
    Common::UniquenessValidator uniqueSections(Common::GetNodeType);
    // The callback overwrites the empty version that ClearUserConfig left.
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
    // Runs on the records just parsed; at() throws std::out_of_range for a channel missing from
    // any of the signal or report maps.
    FillChannelInfo();
    // The owned handlers capture this and are used only by the parse that just ended.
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
    // Each chain appends a TechProg with its name, its cycle time and no items; the items parsed
    // inside it go to that last TechProg.
    auto* chain = techProg->AddRequiredChildNode("AlgoBlockChain");
    AddOwnedHandler<TechProgVaxtractor>(chain, [this](const char* name, unsigned int cycleTime) {
        techProgs_.push_back(TechProg{name, cycleTime, {}});
    });
    BuildChainItemParser(chain);
}

// In and Out elements belong to the item appended last, in the chain appended last; throws when
// either list is empty.
ChainItemInfo& XmlServiceImpl::CurrentChainItem() {
    if (techProgs_.empty() || techProgs_.back().items.empty()) {
        KORVEL_THROW("Chain item outside of a chain");
    }
    return techProgs_.back().items.back();
}

void XmlServiceImpl::BuildChainItemParser(Common::XmlNodeParser* chain) {
    // Chain items come from the chain's default child node. The validator refuses a type that is
    // no registered algoblock alias, and the lambda appends the item.
    auto* item = chain->AddDefaultChildNode();
    AddOwnedHandler<ChainItemValidator>(item, algoBlockLibraries_);
    AddOwnedHandler<Common::LambdaHandler>(item, [this](tinyxml2::XMLNode* node) {
        if (techProgs_.empty()) {
            KORVEL_THROW("Chain item outside of a chain");
        }
        // The item's name is the element's node type; its signal lists start empty.
        techProgs_.back().items.push_back(ChainItemInfo{Common::GetNodeType(node), {}, {}, {}});
    });
    AddOwnedHandler<Common::LambdaHandler>(
        item->AddOptionalChildNode("In"), [this](tinyxml2::XMLNode* node) {
            // An In element without sig_src is ignored; an empty one stores SIGNAL_SOURCE_EMPTY
            // and throws.
            const char* source = Common::GetNodeAttr(node, "sig_src");
            if (source == nullptr) {
                return;
            }
            if (*source == '\0') {
                StoreCode(SIGNAL_SOURCE_EMPTY);
                KORVEL_THROW("Signal sourse attribute is empty");
            }
            // std::stoul reads the leading decimal digits, so "12x" gives 12; it throws
            // std::invalid_argument when there are none.
            const auto id = static_cast<std::uint32_t>(std::stoul(source, nullptr, 10));
            ChainItemInfo& current = CurrentChainItem();
            current.sig_src.push_back(id);
            const char* update = Common::GetNodeAttr(node, "upd");
            // The id is also marked for update when upd reads as a nonzero number: "1" marks it,
            // "0" or "no" do not.
            if (update != nullptr &&
                static_cast<std::uint32_t>(std::strtol(update, nullptr, 10)) != 0) {
                current.upd.push_back(id);
            }
        });
    AddOwnedHandler<Common::LambdaHandler>(
        item->AddOptionalChildNode("Out"), [this](tinyxml2::XMLNode* node) {
            // Same rules as In, without the update flag: a missing sig_dst is ignored and an empty
            // one throws.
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
            // A missing text gives an empty name. Role "consumer" gives 1, any other role or none
            // gives 0, and the last two fields start at 0.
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
            // A source named twice keeps the level read last.
            loggerSettings_.insert_or_assign(source.first, source.second);
        });
}

void XmlServiceImpl::ParseUserArchSection(Common::XmlNodeParser* root) {
    auto* section = AddSection(root, "Archive", false);
    ParseArchiveSettings(section);
    ParseExternalArchiveSettings(section);
}

void XmlServiceImpl::ParseArchiveSettings(Common::XmlNodeParser* archive) {
    // Each child of DataBase is one key and value; unknown keys are ignored, and Enabled is true
    // only for "1".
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
                // With stoul, "3600" gives 3600, and text with no leading digits throws
                // std::invalid_argument.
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
    // Keys other than those listed are ignored; Enabled is true only for "1", and the text values
    // are stored as given.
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

// Maps each signal to the channel that carries it. Rx signals, and the signals of reports whose
// direction is "Rx", overwrite an earlier mapping; tx and calc signals and other reports only fill
// a gap. So a signal sent on channel 1 and received on channel 2 maps to channel 2 in either
// order. A report signal list whose name matches no report of the channel is skipped.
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
        // emplace keeps an existing entry, so a sending channel never displaces a receiving one or
        // an earlier sender.
        channelInfoBySignal_.emplace(signal.id, &info);
    }
}

void XmlServiceImpl::ClearUserConfig() {
    // Handlers and maps of pointers go first: they point into the records cleared after them.
    handlers_.clear();
    guidNames_.clear();
    namesByGuid_.clear();
    // Count of guidNames_ records that GetName has hashed into namesByGuid_; it is reset together
    // with them.
    namesIndexed_ = 0;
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
    // Only the user file's logger entry is dropped; the other entries of loggingConfigs_ stay.
    loggingConfigs_.erase(serviceLoggerKey);
    configVersion_ = ConfigVersion{"", "", ""};
    // The archive records keep what the new file does not give.
}

// --- User-file queries -------------------------------------------------------------------------

std::map<std::string, Log::Level> XmlServiceImpl::GetLoggerSettings() const {
    return CopyLocked(loggerSettings_);
}

ChannelInfo XmlServiceImpl::GetChannelInfo(std::uint32_t signalId) const {
    std::lock_guard lock(mutex_);
    const auto found = channelInfoBySignal_.find(signalId);
    // A signal with no channel gives a default ChannelInfo; the result is a copy, not a pointer
    // into the records.
    return found != channelInfoBySignal_.end() ? *found->second : ChannelInfo{};
}

CsArchiveConfig XmlServiceImpl::GetCsArchiveConfig() const { return CopyLocked(archiveConfig_); }

CsExternalArchiveConfig XmlServiceImpl::GetCsExternalArchiveConfig() const {
    return CopyLocked(externalArchiveConfig_);
}

std::vector<CsChannelConfig> XmlServiceImpl::GetCsChannels() const {
    return CopyLocked(csChannels_);
}

ConfigVersion XmlServiceImpl::GetConfigVersion() const { return CopyLocked(configVersion_); }

std::vector<TechProg> XmlServiceImpl::GetTechProgs() const { return CopyLocked(techProgs_); }

std::vector<SharedResource> XmlServiceImpl::GetTechProgSharedResources() const {
    return CopyLocked(sharedResources_);
}

SignalSet XmlServiceImpl::GetSignalSet(const std::string& name) const {
    std::lock_guard lock(mutex_);
    // at() throws std::out_of_range for an unknown name; the default set is added at the start of
    // each parse.
    return signalSets_.at(name);
}

std::string XmlServiceImpl::GetName(const std::string& guid) const {
    std::lock_guard lock(mutex_);
    // Hashes only the records added since the last call: with 5 records and namesIndexed_ 3,
    // records 3 and 4 are added and namesIndexed_ becomes 5. The key is the hash of the guid, and
    // try_emplace keeps the first name for a hash met twice.
    if (namesIndexed_ < guidNames_.size()) {
        namesByGuid_.reserve(guidNames_.size());
        for (; namesIndexed_ < guidNames_.size(); ++namesIndexed_) {
            const auto& [recordGuid, name] = guidNames_[namesIndexed_];
            namesByGuid_.try_emplace(std::hash<std::string>{}(*recordGuid), name);
        }
    }
    const auto found = namesByGuid_.find(std::hash<std::string>{}(guid));
    // An unknown guid gives an empty string.
    return found != namesByGuid_.end() ? *found->second : std::string{};
}

// Keyed by guid. In the field after the name, signals get 1 when received, 2 when sent and 3 when
// both; commands get 2 there and channels 0. The field after the id is 0 for signals, 1 for
// commands and 2 for channels. emplace keeps the first entry for a guid, so a command or channel
// whose guid is already taken is left out.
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
