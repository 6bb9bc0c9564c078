// Builds the objects of the channel under test from the channels configuration.
#include "chanprobe/AppEntities.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chanprobe/EventParserFactory.h"
#include "chanprobe/Helpers.h"
#include "chanprobe/InvokeTesterFactory.h"
#include "cs/Signal.h"
#include "service_config/ChannelsProvider.h"
#include "system/Exception.h"
#include "system/SignalType.h"

using Korvel::CS::Channel;
using Korvel::CS::CommandHandlerInterface;
using Korvel::CS::SignalHandlerInterface;
using Korvel::Log::ChannelTestLogger;
using Korvel::Log::DEBUG;
using SignalHandlers = std::map<int, std::unique_ptr<SignalHandlerInterface>>;

// The channel pointer is exchanged for null and the owning pointers are moved, so the moved-from
// object's destructor finds no loader and no channel and returns nothing to the library.
AppEntities::AppEntities(AppEntities&& other) noexcept
    : channel(std::exchange(other.channel, nullptr)),
      consumer(std::move(other.consumer)),
      signalPool(std::move(other.signalPool)),
      commandPool(std::move(other.commandPool)),
      rxSignals(std::move(other.rxSignals)),
      txSignals(std::move(other.txSignals)),
      commands(std::move(other.commands)),
      invokeTester(std::move(other.invokeTester)),
      loader(std::move(other.loader)) {}

AppEntities::~AppEntities() {
    if (loader && channel != nullptr) {
        try {
            // DeleteChannel is looked up only at teardown, from the same loader that created the
            // channel.
            auto deleteChannel = reinterpret_cast<Korvel::CS::DeleteChannelFunction>(
                loader->LoadInterface(Korvel::CS::DeleteChannelSymbol));
            if (deleteChannel != nullptr) deleteChannel(channel);
        } catch (...) {
            // A library without DeleteChannel keeps its channel, and one whose DeleteChannel
            // throws has had it back: either way shutdown goes on.
        }
    }
    // Cleared whether or not DeleteChannel was found or threw, so nothing below can reach the
    // channel through this pointer.
    channel = nullptr;
    // The invoke tester and the handlers go before the pools and the consumer. A command handler's
    // destructor unsubscribes from its command, so the command it reaches must still be alive. The
    // consumer is released only after the channel that was given its raw pointer is gone.
    invokeTester.reset();
    commands.clear();
    txSignals.clear();
    rxSignals.clear();
    commandPool.reset();
    signalPool.reset();
    consumer.reset();
    // Last: the pools and handlers may still hold objects made by the plug-in's code.
    loader.reset();
}

namespace {

using SignalRecords = std::vector<Korvel::CS::Config::Signal>;
using CommandRecords = std::vector<Korvel::CS::Config::Command>;

// One report's configuration kept together with the records of its member signals.
struct ReportRecords {
    Korvel::Config::CsReport report;
    SignalRecords members;
};

// What start-up takes from the configuration for the channel, so that the configuration can go
// before the signals and their handlers are made. Each signal and command comes as the record the
// channel and the handlers get: its global definition with the channel's attributes.
struct ChannelRecords {
    std::string libraryPath;
    SignalRecords rxSignals;
    SignalRecords txSignals;
    std::vector<ReportRecords> reports;
    CommandRecords txCommands;
    CommandRecords rxCommands;
};

// Returns an empty path when no library lists the protocol, and CreateLoader then throws. For
// example, if libraries A and B both serve "x", the result is B's path.
std::string LibraryPath(const std::string& protocol,
                        const std::vector<Korvel::Config::ProtoLib>& libraries) {
    std::string path;
    for (const Korvel::Config::ProtoLib& library : libraries) {
        for (const Korvel::Config::Protocol& served : library.protocols) {
            // The last library that serves the protocol wins.
            if (served.type == protocol) path = library.path;
        }
    }
    return path;
}

// Taken by value so that the prefix can be added. "libp.so" becomes "./libp.so", while "lib/p.so"
// and "/opt/p.so" are left as they are.
std::unique_ptr<Korvel::Crossplatform::LibLoader> CreateLoader(std::string path) {
    if (path.empty()) KORVEL_THROW("Empty protocol library path in the configuration.");
    // The configuration found the file relative to the working directory; a bare name would send
    // the dynamic linker to its own search path, and another file of that name could be loaded.
    if (path.find('/') == std::string::npos) path = "./" + path;
    return Korvel::Crossplatform::LibLoader::Create(path, nullptr);
}

// The void pointer must point at a Signal whose value type matches type, as CreateSignal made it.
// Command types and ENUMERATED get the converter. Any other type throws, which ends start-up for
// that signal.
void SetQualityConverter(void* signal, Korvel::System::SignalType type,
                         const Korvel::CS::CommonQualityConverter* converter) {
    bool known = false;
    Korvel::System::DispatchSignalType(type, [&](auto code) {
        constexpr Korvel::System::SignalType kCode = decltype(code)::value;
        if constexpr (Korvel::System::IsCommandType(kCode) || kCode == Korvel::System::ENUMERATED) {
            known = true;
            static_cast<Korvel::CS::Signal<Korvel::System::ValueType<kCode>>*>(signal)
                ->SetQualityConverter(converter);
        }
    });
    if (!known) KORVEL_THROW("Undefined signal type");
}

// Each list is taken from the configuration as a whole and given up element by element, so that
// the attributes are moved, never copied, into the records.
SignalRecords TakeSignals(const Korvel::Config::ChannelsProvider& provider,
                          std::vector<Korvel::Config::CsSignal> channelSignals) {
    SignalRecords records;
    records.reserve(channelSignals.size());
    for (Korvel::Config::CsSignal& channelSignal : channelSignals) {
        // The global definition is copied per signal, and only its id, type and guid go into the
        // record.
        const Korvel::Config::Signal global = provider.GetSignal(channelSignal.id);
        Korvel::CS::Config::Signal& record = records.emplace_back();
        record.id = static_cast<int>(global.id);
        record.type = global.type;
        record.guid = global.guid;
        record.params = Korvel::CS::Config::ParamsMap(std::move(channelSignal.attributes));
    }
    return records;
}

CommandRecords TakeCommands(const Korvel::Config::ChannelsProvider& provider,
                            std::vector<Korvel::Config::CsCommand> channelCommands) {
    CommandRecords records;
    records.reserve(channelCommands.size());
    for (Korvel::Config::CsCommand& channelCommand : channelCommands) {
        const Korvel::Config::Command global = provider.GetCommand(channelCommand.id);
        Korvel::CS::Config::Command& record = records.emplace_back();
        record.id = static_cast<int>(global.id);
        record.type = global.type;
        record.guid = global.guid;
        record.service = static_cast<Korvel::CS::CommandService>(global.service);
        record.params = Korvel::CS::Config::ParamsMap(std::move(channelCommand.attributes));
    }
    return records;
}

ChannelRecords TakeChannelRecords(const Korvel::Config::ChannelsProvider& provider,
                                  const Korvel::Config::CsChannel& channel) {
    ChannelRecords records;
    records.libraryPath = LibraryPath(channel.type, provider.GetCsLibraries());
    records.rxSignals = TakeSignals(provider, provider.GetCsRxSignals(channel.id));
    records.txSignals = TakeSignals(provider, provider.GetCsTxSignals(channel.id));
    // The range-for keeps the vector returned by GetCsReports alive, so each report can be moved
    // out of it.
    for (Korvel::Config::CsReport& report : provider.GetCsReports(channel.id)) {
        SignalRecords members =
            TakeSignals(provider, provider.GetCsReportSignals(channel.id, report.name));
        records.reports.push_back({std::move(report), std::move(members)});
    }
    records.txCommands = TakeCommands(provider, provider.GetCsTxCommands(channel.id));
    records.rxCommands = TakeCommands(provider, provider.GetCsRxCommands(channel.id));
    return records;
}

// Gives the record to the new handler, which keeps it.
void* AddNewSignal(AppEntities& entities, Korvel::CS::Config::Signal&& record,
                   SignalHandlers& handlers, SignalHandlerInterface*& handler) {
    // Id and type are read before the record is moved into the handler, because the moved-from
    // record's fields are not used afterwards.
    const int id = record.id;
    const Korvel::System::SignalType type = record.type;
    void* signal = entities.signalPool->CreateSignal(type, id, false);
    if (signal == nullptr) KORVEL_THROW("GOT NULL SIGNAL");
    // The converter is set before any handler or channel sees the signal.
    SetQualityConverter(signal, type, entities.channel->GetQualityConverter());
    Korvel::CS::AddSignalHandler(handlers, std::move(record), signal);
    // The handler is looked up rather than taken from AddSignalHandler. The result is whatever
    // handler is stored under the id, or null when none is.
    const auto found = handlers.find(id);
    handler = found != handlers.end() ? found->second.get() : nullptr;
    return signal;
}

// Subscribed before the channel gets the signal, so nothing the plug-in writes goes unlogged.
void* AddNewRxSignal(AppEntities& entities, Korvel::CS::Config::Signal&& record,
                     const ChannelTestLogger& logger) {
    SignalHandlerInterface* handler = nullptr;
    void* signal = AddNewSignal(entities, std::move(record), entities.rxSignals, handler);
    if (handler != nullptr) {
        handler->AssignSubscriber();
        // The logger is captured by reference, so it must outlive every handler held in
        // AppEntities.
        handler->SetNotifyCallback([&logger](const SignalHandlerInterface* notifying) {
            logger.PutSignalToLog(notifying, "Rx ");
        });
    }
    return signal;
}

void AddReports(AppEntities& entities, std::vector<ReportRecords> reports,
                const ChannelTestLogger& logger) {
    // Report ids run from 1 in configuration order, and rejected reports use up an id too. With
    // three reports and the second rejected, the third is still id 3.
    int reportId = 1;
    for (ReportRecords& taken : reports) {
        const Korvel::Config::CsReport& report = taken.report;
        // Only the exact text "Rx" makes a receive report; any other direction is treated as
        // transmit.
        const bool receive = report.direction == "Rx";
        auto settings = report.settings;
        const Channel::Result result = receive ? entities.channel->AddRxReport(reportId, settings)
                                               : entities.channel->AddTxReport(reportId, settings);
        logger.PutToLog("Report (id: " + std::to_string(reportId) + ", name: " + report.name + ")" +
                            (result == Channel::SUCCESS ? " has been added to the channel"
                                                        : " has NOT been added to the channel"),
                        DEBUG);
        if (result == Channel::SUCCESS) {
            SignalHandlers& handlers = receive ? entities.rxSignals : entities.txSignals;
            for (Korvel::CS::Config::Signal& member : taken.members) {
                const int id = member.id;
                Korvel::System::SignalType type = Korvel::System::UNKNOWN;
                // A signal already made for this id, by the channel lists or an earlier report, is
                // reused so that one id has one signal object. The type written back is not used.
                void* signal = entities.signalPool->GetSignal(id, type);
                if (signal == nullptr) {
                    if (receive) {
                        signal = AddNewRxSignal(entities, std::move(member), logger);
                    } else {
                        SignalHandlerInterface* handler = nullptr;
                        signal = AddNewSignal(entities, std::move(member), handlers, handler);
                        if (handler != nullptr) handler->AssignDefaultValue();
                    }
                }
                // A report signal without a console handler of this direction ends start-up.
                SignalHandlerInterface& handler = *handlers.at(id);
                const Channel::Result added =
                    entities.channel->AddSignalToReport(reportId, handler.GetConfig(), signal);
                logger.PutToLog("Signal (id: " + std::to_string(static_cast<std::uint32_t>(id)) +
                                    ") has" + (added != Channel::SUCCESS ? " NOT" : "") +
                                    " been added to the report " + std::to_string(reportId),
                                DEBUG);
            }
        }
        // The moved-from member records are dropped once the report is done.
        taken.members = SignalRecords();
        // The id advances whether or not the channel accepted the report.
        ++reportId;
    }
    logger.PutToLog("All reports has been added to the channel", DEBUG);
}

// The pool must exist before AddNewSignal, and the channel before it, since AddNewSignal reads the
// channel's quality converter. Receive and transmit lists come before the reports so that report
// members already listed reuse their signals.
void CreateSignals(AppEntities& entities, ChannelRecords& records,
                   const ChannelTestLogger& logger) {
    entities.signalPool = Korvel::CS::CreateSignalPool();
    for (Korvel::CS::Config::Signal& rx : records.rxSignals) {
        const int id = rx.id;
        void* signal = AddNewRxSignal(entities, std::move(rx), logger);
        const auto handler = entities.rxSignals.find(id);
        // Without a handler the signal stays in the pool but the channel is not given it.
        if (handler != entities.rxSignals.end()) {
            entities.channel->AddRxSignal(handler->second->GetConfig(), signal);
        }
    }
    // The moved-from records are released once the channel holds its own.
    records.rxSignals = SignalRecords();
    logger.PutToLog("All receiving signals has been added to the channel", DEBUG);
    for (Korvel::CS::Config::Signal& tx : records.txSignals) {
        SignalHandlerInterface* handler = nullptr;
        void* signal = AddNewSignal(entities, std::move(tx), entities.txSignals, handler);
        if (handler != nullptr) {
            // The default value is set before the channel is given the signal, so the channel
            // never sees it without one.
            handler->AssignDefaultValue();
            entities.channel->AddTxSignal(handler->GetConfig(), signal);
        }
    }
    records.txSignals = SignalRecords();
    logger.PutToLog("All transmitting signals has been added to the channel", DEBUG);
    AddReports(entities, std::move(records.reports), logger);
}

void CreateCommands(AppEntities& entities, const ChannelRecords& records,
                    const ChannelTestLogger& logger) {
    entities.commandPool = Korvel::CS::CreateCommandPool();
    std::map<int, Korvel::CS::CommandInterface*> txCommands;
    for (const Korvel::CS::Config::Command& record : records.txCommands) {
        Korvel::CS::CommandInterface* command =
            entities.commandPool->CreateTxCommand(record.type, 0, 1, nullptr);
        // An id listed twice keeps its first command.
        command = txCommands.emplace(record.id, command).first->second;
        if (command == nullptr) {
            logger.PutToLog("GOT NULL Tx COMMAND", DEBUG);
            continue;
        }
        entities.channel->AddTxCommand(record, command);
        Korvel::CS::AddCommandHandler(entities.commands, record, command);
    }
    logger.PutToLog("All transmitting commands has been added to the channel", DEBUG);
    for (const Korvel::CS::Config::Command& record : records.rxCommands) {
        // A receive command without a transmit command of its id ends start-up.
        Korvel::CS::CommandInterface* command =
            entities.commandPool->CreateRxCommand(record.type, txCommands.at(record.id), 0);
        if (command == nullptr) {
            logger.PutToLog("GOT NULL Rx COMMAND", DEBUG);
            continue;
        }
        const Channel::Result result = entities.channel->AddRxCommand(record, command);
        // A rejected receive command gets no handler and no subscription.
        if (result != Channel::SUCCESS) {
            logger.PutToLog("Add Rx command failure: " + ToString(result), DEBUG);
            continue;
        }
        // AddCommandHandler keeps an existing entry. When the transmit loop already made a handler
        // for this id, the subscription and callback below go to that transmit handler and its
        // command.
        Korvel::CS::AddCommandHandler(entities.commands, record, command);
        const auto handler = entities.commands.find(record.id);
        if (handler == entities.commands.end()) continue;
        handler->second->AssignSubscriber();
        handler->second->SetNotifyCallback([&logger](const CommandHandlerInterface* notifying) {
            logger.PutCommandToLog(notifying, "Rx ");
        });
    }
    logger.PutToLog("All receiving commands has been added to the channel", DEBUG);
}

}  // namespace

// Everything is built into the local result. A throw after the channel is created destroys result,
// and its destructor hands the channel back to the library.
AppEntities CreateAppEntities(const CommandLineParser& parser, const ChannelTestLogger& logger) {
    AppEntities result;
    logger.PutToLog("Configuration file used: " + parser.GetConfigPath(), DEBUG);
    std::unique_ptr<Korvel::Config::ChannelsProvider> provider =
        Korvel::Config::CreateChannelsProvider(parser.GetConfigPath());
    logger.PutToLog("Configuration has successfully parsed", DEBUG);

    std::vector<Korvel::Config::CsChannel> channels = provider->GetChannels();
    // Zero channels and more than one both fail.
    if (channels.size() != 1) KORVEL_THROW("Protocol channel must be alone in the configuration.");
    Korvel::Config::CsChannel channel = std::move(channels.front());
    channels.clear();
    // Each channel setting is logged as key:value.
    for (const auto& [key, value] : channel.settings) logger.PutToLog(key + ":" + value, DEBUG);

    ChannelRecords records = TakeChannelRecords(*provider, channel);
    // The configuration is released once the records are taken, before any signal or handler
    // exists.
    provider.reset();

    // An empty library path throws inside CreateLoader.
    result.loader = CreateLoader(std::move(records.libraryPath));
    logger.PutToLog("Protocol library has successfully loaded", DEBUG);
    auto createChannel = reinterpret_cast<Korvel::CS::CreateChannelFunction>(
        result.loader->LoadInterface(Korvel::CS::CreateChannelSymbol));
    if (createChannel == nullptr) KORVEL_THROW("Unsuccessfull protocol library interface loading.");
    logger.PutToLog("Protocol library interface is available", DEBUG);

    // The error code is reported only when the library returns no channel.
    int error = 0;
    // The settings are passed by pointer from the local channel record, which lives until this
    // function returns.
    result.channel = createChannel(channel.type.c_str(), &channel.settings, &error);
    if (result.channel == nullptr) {
        KORVEL_THROW("The protocol library has not created the channel, error code: " +
                     std::to_string(error));
    }
    logger.PutToLog("Channel has successfully created", DEBUG);

    // The consumer is owned by result, and the channel receives only its raw pointer.
    result.consumer = std::make_unique<Korvel::CS::LoggingConsumer>(
        logger, CreateEventParser(channel.type, logger));
    result.channel->AssignConsumer(result.consumer.get());
    logger.PutToLog("Assign consumer to channel", DEBUG);

    // CreateSignals empties the signal and report lists of records; CreateCommands reads only the
    // command lists.
    CreateSignals(result, records, logger);
    CreateCommands(result, records, logger);
    result.invokeTester = CreateInvokeTester(channel.type, logger);
    return result;
}
