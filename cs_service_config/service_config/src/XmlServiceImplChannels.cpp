/*
 * Builds the channels configuration into the service's records and answers queries on them. Each
 * Build or Parse method declares part of an element tree on a Common::XmlNodeParser and lends it
 * handlers whose callbacks check each element and store it in the member containers; nothing is
 * read until Parse walks the document. Signals, commands and signal sets are parsed first, each by
 * its own parser; libraries and channels follow under one root parser, in document order.
 * Callbacks below a channel work on the last of csChannels_, and report callbacks on that
 * channel's last report. Failures store an exception code, then throw.
 */
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "XmlServiceFiles.h"
#include "XmlServiceImpl.h"
#include "handlers/AllSignalsExtractor.h"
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
#include "handlers/ProtocolVaxtractor.h"
#include "handlers/ReportVaxtractor.h"
#include "handlers/SetSigVaxtractor.h"
#include "handlers/SettingsVaxtractor.h"
#include "handlers/SigVaxtractor.h"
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

// Where a record with `id` goes: files list ids mostly in ascending order, and past the last
// record no search is needed. An equal key at the place found means the id is taken.
template <typename Records>
typename Records::iterator PlaceFor(Records& records, std::uint32_t id) {
    // An empty map or an id above the largest key gives end(), which is an exact hint for
    // appending; otherwise lower_bound gives the first key not below id. With keys 1, 2, 5: id 7
    // gives end(), id 3 gives the node of 5 (a free id), and id 2 gives the node of 2, which the
    // caller rejects as taken.
    if (records.empty() || records.rbegin()->first < id) {
        return records.end();
    }
    return records.lower_bound(id);
}

}  // namespace

using Detail::StoreCode;

// Parses the file in four passes: three global sections with parsers of their own, then libraries
// and channels under one root parser. A throw from any handler leaves the records filled so far in
// place.
void XmlServiceImpl::ParseChannelsConfiguration(const std::string& path) {
    // The document must outlive every parser made on it.
    const auto doc = Detail::CreateXmlDocument(path);
    // Global definitions first: every later reference is checked against them.
    ParseSignalsSection(*doc);
    ParseCommandsSection(*doc);
    // The signal set handlers are given signals_, so the Signals section must be read before them.
    ParseSignalSetsSection(*doc);

    // Rejects a second root child with the same Common::GetNodeType value. It is declared outside
    // the block so that it outlives root, which only borrows it.
    Common::UniquenessValidator uniqueSections(Common::GetNodeType);
    {
        // The block destroys root before handlers_ is cleared, so no parser is left holding a
        // handler that is gone.
        auto root = Common::CreateXmlNodeParser(*doc, "Configuration");
        root->AddHandler(&uniqueSections);
        ParseLibrariesSection(root.get());
        ParseChannelsSection(root.get());
        // Document order: channels see only the libraries read before them.
        root->Parse();
    }
    // The owned handlers served only the parsers of this call. They refer into this object's
    // containers and are dropped once parsing is done.
    handlers_.clear();
    // Each read channel is copied into channels_ for GetChannels. Once csChannels_ is empty,
    // CurrentChannel throws until a new channel is read.
    channels_.assign(csChannels_.begin(), csChannels_.end());
    csChannels_.clear();
}

// Stores addresses only. Callers must pass fields of the stored record, never temporaries or
// moved-from parameters, or the pointers dangle.
void XmlServiceImpl::RememberName(const std::string& guid, const std::string& name) {
    guidNames_.emplace_back(&guid, &name);
}

// --- Global sections ---------------------------------------------------------------------------

void XmlServiceImpl::ParseSignalsSection(tinyxml2::XMLDocument& doc) {
    // The parser is built, parsed and destroyed within this call; the SigVaxtractor lent to it
    // stays in handlers_.
    auto parser = Common::CreateXmlNodeParser(doc, "Signals");
    BuildSigParser(parser.get());
    parser->Parse();
}

void XmlServiceImpl::BuildSigParser(Common::XmlNodeParser* parser) {
    AddOwnedHandler<SigVaxtractor>(
        parser->AddOptionalChildNode("Sig"),
        [this](unsigned int id, System::SignalType type, std::string guid, std::string name,
               std::string desc) {
            // A taken id stores DUPLICATE_SIGNAL_ID and throws before anything is inserted.
            // Otherwise the record goes in at the hinted place, with guid, name and desc moved
            // into it.
            const auto place = PlaceFor(signals_, id);
            if (place != signals_.end() && place->first == id) {
                StoreCode(DUPLICATE_SIGNAL_ID);
                KORVEL_THROW("Duplicate signal id");
            }
            const auto stored = signals_.emplace_hint(
                place, id,
                Config::Signal{id, type, std::move(name), std::move(guid), std::move(desc)});
            // The addresses come from the record in its map node, since the parameters were moved
            // from and end with the call.
            RememberName(stored->second.guid, stored->second.name);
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
            // The same duplicate rule as for signals applies, with DUPLICATE_COMMAND_ID. Here guid
            // and name are copied, as they arrive by const reference.
            const auto place = PlaceFor(commands_, id);
            if (place != commands_.end() && place->first == id) {
                StoreCode(DUPLICATE_COMMAND_ID);
                KORVEL_THROW("Duplicate command id");
            }
            const auto stored =
                commands_.emplace_hint(place, id, Config::Command{id, type, service, name, guid});
            RememberName(stored->second.guid, stored->second.name);
        });
}

void XmlServiceImpl::ParseSignalSetsSection(tinyxml2::XMLDocument& doc) {
    auto parser = Common::CreateXmlNodeParser(doc, "SignalSets");
    // uniqueNames works among the Set elements of SignalSets, and uniqueBlocks among the children
    // of each Set, keyed by Common::GetNodeType.
    Common::UniquenessValidator uniqueNames(Common::GetNodeName);
    Common::UniquenessValidator uniqueBlocks(Common::GetNodeType);
    // A "Set" without "name" never gets here: the name check of "SignalSets" rejects it first.
    Common::LambdaHandler addSet([this](tinyxml2::XMLNode* node) {
        const char* attribute = Common::GetNodeName(node);
        const std::string name = attribute ? attribute : "";
        signalSets_.emplace(name, SignalSet{});
        // signalSetNames_ keeps the read order, which the map alone loses; its last entry names
        // the set being read.
        signalSetNames_.push_back(name);
    });
    // at() finds the set because addSet is lent to Set before its Rx and Tx children are added, so
    // by the rule noted for channels it runs before them.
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
    // Ids are appended in document order. A Sig and an AllSignals in one block each add their ids,
    // and nothing here removes repeats.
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
                                                // Two libraries with the same path text are
                                                // rejected, after a linear search. The new library
                                                // starts with no protocols or settings, which the
                                                // Protocol and Settings callbacks then fill.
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

// Throws only when no library has been read yet; otherwise it returns the last library made,
// whichever Lib the element sits in.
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
                                            // Each Protocol element adds one protocol to the last
                                            // library; FindLibrary later searches these lists.
                                            LastLibrary(libraries_).protocols.push_back(protocol);
                                        });
}

void XmlServiceImpl::BuildLibSettingsParser(Common::XmlNodeParser* lib) {
    AddOwnedHandler<SettingsVaxtractor>(
        lib->AddOptionalChildNode("Settings")->AddDefaultChildNode(),
        [this](const std::string& key, const std::string& value) {
            // emplace keeps the first value of a repeated key: settings a=1 then a=2 leave a=1.
            LastLibrary(libraries_).settings.emplace(key, value);
        });
}

// --- Channels ----------------------------------------------------------------------------------

CsChannelConfig& XmlServiceImpl::CurrentChannel() {
    // The channel being read is the last one pushed. Before any channel, every callback below a
    // Channel throws here.
    if (csChannels_.empty()) {
        KORVEL_THROW("Channel object outside of a channel");
    }
    return csChannels_.back();
}

CsReport& XmlServiceImpl::CurrentReport() {
    // at() finds the entry created empty when the channel was read. Before the channel's first
    // Report the list is empty, and this throws.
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
    // Children of a Channel may not repeat a Common::GetNodeType value.
    AddOwnedHandler<Common::UniquenessValidator>(channel, Common::GetNodeType);
    AddOwnedHandler<ChannelVaxtractor>(channel, [this](unsigned int id, const std::string& type,
                                                       const std::string& guid,
                                                       const std::string& name) {
        // The id is checked against every channel read so far, and the protocol must be served by
        // a library read earlier in the document.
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
        // KESTRON channels get no ChannelInfo, so the Client callback finds nothing to update for
        // them.
        if (type != kestronProtocol) {
            const auto info = channelInfos_.emplace(id, ChannelInfo{guid, type, name, false, {}});
            RememberName(info.first->second.guid, info.first->second.name);
        }
        // From here on this is the channel being read.
        csChannels_.push_back(std::move(added));
        // operator[] creates an empty entry in every per-channel map, so the queries' at() calls
        // and CurrentReport find the channel even when it has no objects of that kind.
        txSignals_[id];
        rxSignals_[id];
        calcSignals_[id];
        txCommands_[id];
        rxCommands_[id];
        reports_[id];
        reportSignals_[id];
    });
}

// Libraries are searched in read order: with A serving X, and B serving X and Y, X gives A and Y
// gives B.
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
        // Example: library settings baud=9600 and parity=none, with a channel whose first pair is
        // baud=19200, end as baud=19200, parity=none. A Conv pair stored before any setting makes
        // the map non-empty, so the library defaults are then never copied.
        if (const ProtoLib* library = FindLibrary(channel.type)) {
            channel.settings = library->settings;
        }
    }
    // A later pair overwrites an earlier one with the same key, unlike library and report
    // settings.
    channel.settings.insert_or_assign(key, value);
}

void XmlServiceImpl::BuildChannelSettsParser(Common::XmlNodeParser* channel) {
    // One handler is shared by four nodes, so it is kept in handlers_ by hand; AddOwnedHandler
    // lends a handler to a single parser only.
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
    // An Ip element gets the address check and is also stored as a channel setting by the shared
    // handler.
    AddOwnedHandler<Common::IpAddrValidator>(ip);
    ip->AddHandler(shared);

    auto* client = block->AddOptionalChildNode("Client");
    AddOwnedHandler<ClientVaxtractor>(client, [this](bool isClient) {
        const CsChannelConfig& current = CurrentChannel();
        // Client false marks the channel as a server for the object check at its end. The flag
        // also goes into the channel's ChannelInfo when it has one.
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
            // Conversion pairs go straight into the settings, overwriting an existing key and
            // bypassing the library defaults.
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
    // A Tx or Rx block holds both signals and commands, and each kind is appended to its own map
    // under the channel's id.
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
    // target is a member map, so the reference captured here lives as long as the handler; the
    // channel's entry already exists.
    auto append = [this, &target](CsSignal&& signal) {
        target[CurrentChannel().id].push_back(std::move(signal));
    };
    AddOwnedHandler<ChannelSigVaxtractor>(block->AddOptionalChildNode("Sig"), csChannels_,
                                          libraries_, signals_, direction, append);
    AddOwnedHandler<ChannelAllSigVaxtractor>(block->AddOptionalChildNode("AllSignals"), csChannels_,
                                             libraries_, signals_, direction, append);
}

void XmlServiceImpl::BuildChannelCommandsParser(Common::XmlNodeParser* block, CommandLists& target,
                                                const char* direction) {
    auto append = [this, &target](CsCommand&& command) {
        target[CurrentChannel().id].push_back(std::move(command));
    };
    AddOwnedHandler<ChannelCmdVaxtractor>(block->AddOptionalChildNode("Cmd"), csChannels_,
                                          libraries_, commands_, direction, append);
    AddOwnedHandler<ChannelAllCmdVaxtractor>(block->AddOptionalChildNode("AllCommands"),
                                             csChannels_, libraries_, commands_, direction, append);
}

void XmlServiceImpl::BuildChannelCalcSignalsParser(Common::XmlNodeParser* calc) {
    // Calc signals go into calcSignals_, which HasNoObjects leaves out.
    AddOwnedHandler<ChannelCalcSigVaxtractor>(
        calc->AddOptionalChildNode("Sig"), csChannels_, signals_, [this](CsSignal&& signal) {
            calcSignals_[CurrentChannel().id].push_back(std::move(signal));
        });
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
                                          // A new report is built from its name alone. emplace
                                          // keeps any existing signal list under the same name.
                                          const std::uint32_t id = CurrentChannel().id;
                                          reports_[id].push_back(CsReport{name, {}, {}});
                                          reportSignals_[id].emplace(name, std::vector<CsSignal>{});
                                      });
}

void XmlServiceImpl::BuildReportSettsParser(Common::XmlNodeParser* report) {
    AddOwnedHandler<SettingsVaxtractor>(
        report->AddRequiredChildNode("Settings")->AddDefaultChildNode(),
        [this](const std::string& key, const std::string& value) {
            // Settings is required in each Report, and a repeated key keeps its first value.
            CurrentReport().settings.emplace(key, value);
        });
}

void XmlServiceImpl::BuildReportObjectsParser(Common::XmlNodeParser* report) {
    BuildReportSignalsParser(report->AddOptionalChildNode("Rx"), "Rx");
    BuildReportSignalsParser(report->AddOptionalChildNode("Tx"), "Tx");
}

void XmlServiceImpl::BuildReportSignalsParser(Common::XmlNodeParser* block, const char* direction) {
    // The block of the first signal read sets the report's direction: Rx signals then Tx signals
    // give Rx, and a report with no signals keeps an empty direction.
    auto append = [this, blockDirection = std::string(direction)](CsSignal&& signal) {
        CsReport& report = CurrentReport();
        if (report.direction.empty()) {
            report.direction = blockDirection;
        }
        // The report's list is found by name under the current channel; operator[] creates it if
        // that name has none.
        reportSignals_.at(CurrentChannel().id)[report.name].push_back(std::move(signal));
    };
    AddOwnedHandler<ChannelSigVaxtractor>(block->AddOptionalChildNode("Sig"), csChannels_,
                                          libraries_, signals_, direction, append);
    AddOwnedHandler<ChannelAllSigVaxtractor>(block->AddOptionalChildNode("AllSignals"), csChannels_,
                                             libraries_, signals_, direction, append);
}

// operator[] may add empty entries, which is why this is not const. Example: a channel whose only
// objects are two empty reports counts as having none.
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
    // at() throws std::out_of_range for an unknown id, and the lock_guard releases the mutex as
    // the exception leaves.
    return signals_.at(id);
}

// Merges every signal in the channel's Tx, Rx, Calc and report lists into one map keyed by id,
// each id once: Tx {1, 2} and Rx {2, 3} give {1, 2, 3}. An unknown channel gives an empty map
// rather than a throw, but every listed id must be in signals_.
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
    // These getters throw std::out_of_range for a channel that was never read; a read channel
    // always has an entry, empty or not.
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
    // Both the channel and the report name must exist, or at() throws.
    return reportSignals_.at(channelId).at(reportName);
}

}  // namespace Korvel::Config
