// Builds the objects of the channel under test from the channels configuration.
#include "chanprobe/AppEntities.h"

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
            auto deleteChannel = reinterpret_cast<Korvel::CS::DeleteChannelFunction>(
                loader->LoadInterface(Korvel::CS::DeleteChannelSymbol));
            if (deleteChannel != nullptr) deleteChannel(channel);
        } catch (...) {
            // A library without DeleteChannel keeps its channel, and one whose DeleteChannel
            // throws has had it back: either way shutdown goes on.
        }
    }
    channel = nullptr;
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

std::unique_ptr<Korvel::Crossplatform::LibLoader> CreateLoader(
    const std::string& protocol, Korvel::Config::ChannelsProvider& provider) {
    std::string path;
    for (const Korvel::Config::ProtoLib& library : provider.GetCsLibraries()) {
        for (const Korvel::Config::Protocol& served : library.protocols) {
            // The last library that serves the protocol wins.
            if (served.type == protocol) path = library.path;
        }
    }
    if (path.empty()) KORVEL_THROW("Empty protocol library path in the configuration.");
    // The configuration found the file relative to the working directory; a bare name would send
    // the dynamic linker to its own search path, and another file of that name could be loaded.
    if (path.find('/') == std::string::npos) path = "./" + path;
    return Korvel::Crossplatform::LibLoader::Create(path, nullptr);
}

void SetQualityConverter(void* signal, const Korvel::Config::Signal& global,
                         const Korvel::CS::CommonQualityConverter* converter) {
    bool known = false;
    Korvel::System::DispatchSignalType(global.type, [&](auto code) {
        constexpr Korvel::System::SignalType kCode = decltype(code)::value;
        if constexpr (Korvel::System::IsCommandType(kCode) || kCode == Korvel::System::ENUMERATED) {
            known = true;
            static_cast<Korvel::CS::Signal<Korvel::System::ValueType<kCode>>*>(signal)
                ->SetQualityConverter(converter);
        }
    });
    if (!known) KORVEL_THROW("Undefined signal type");
}

Korvel::CS::Config::Signal MakeRecord(const Korvel::Config::Signal& global,
                                      const Korvel::Config::CsSignal& channelSignal) {
    Korvel::CS::Config::Signal record;
    record.id = static_cast<int>(global.id);
    record.type = global.type;
    record.guid = global.guid;
    record.params = Korvel::CS::Config::ParamsMap(channelSignal.attributes);
    return record;
}

Korvel::CS::Config::Command MakeRecord(const Korvel::Config::Command& global,
                                       const Korvel::Config::CsCommand& channelCommand) {
    Korvel::CS::Config::Command record;
    record.id = static_cast<int>(global.id);
    record.type = global.type;
    record.guid = global.guid;
    record.service = static_cast<Korvel::CS::CommandService>(global.service);
    record.params = Korvel::CS::Config::ParamsMap(channelCommand.attributes);
    return record;
}

void* AddNewSignal(AppEntities& entities, Korvel::Config::ChannelsProvider& provider,
                   const Korvel::Config::CsSignal& channelSignal, SignalHandlers& handlers,
                   SignalHandlerInterface*& handler) {
    const Korvel::Config::Signal global = provider.GetSignal(channelSignal.id);
    void* signal =
        entities.signalPool->CreateSignal(global.type, static_cast<int>(global.id), false);
    if (signal == nullptr) KORVEL_THROW("GOT NULL SIGNAL");
    SetQualityConverter(signal, global, entities.channel->GetQualityConverter());
    Korvel::CS::AddSignalHandler(handlers, MakeRecord(global, channelSignal), signal);
    const auto found = handlers.find(static_cast<int>(global.id));
    handler = found != handlers.end() ? found->second.get() : nullptr;
    return signal;
}

// Subscribed before the channel gets the signal, so nothing the plug-in writes goes unlogged.
void* AddNewRxSignal(AppEntities& entities, Korvel::Config::ChannelsProvider& provider,
                     const Korvel::Config::CsSignal& channelSignal,
                     const ChannelTestLogger& logger) {
    SignalHandlerInterface* handler = nullptr;
    void* signal = AddNewSignal(entities, provider, channelSignal, entities.rxSignals, handler);
    if (handler != nullptr) {
        handler->AssignSubscriber();
        handler->SetNotifyCallback([&logger](const SignalHandlerInterface* notifying) {
            logger.PutSignalToLog(notifying, "Rx ");
        });
    }
    return signal;
}

void AddReports(AppEntities& entities, Korvel::Config::ChannelsProvider& provider,
                std::uint32_t channelId, const ChannelTestLogger& logger) {
    int reportId = 1;
    for (const Korvel::Config::CsReport& report : provider.GetCsReports(channelId)) {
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
            for (const Korvel::Config::CsSignal& member :
                 provider.GetCsReportSignals(channelId, report.name)) {
                Korvel::System::SignalType type = Korvel::System::UNKNOWN;
                void* signal = entities.signalPool->GetSignal(static_cast<int>(member.id), type);
                if (signal == nullptr) {
                    if (receive) {
                        signal = AddNewRxSignal(entities, provider, member, logger);
                    } else {
                        SignalHandlerInterface* handler = nullptr;
                        signal = AddNewSignal(entities, provider, member, handlers, handler);
                        if (handler != nullptr) handler->AssignDefaultValue();
                    }
                }
                // A report signal without a console handler of this direction ends start-up.
                SignalHandlerInterface& handler = *handlers.at(static_cast<int>(member.id));
                const Channel::Result added =
                    entities.channel->AddSignalToReport(reportId, handler.GetConfig(), signal);
                logger.PutToLog("Signal (id: " + std::to_string(member.id) + ") has" +
                                    (added != Channel::SUCCESS ? " NOT" : "") +
                                    " been added to the report " + std::to_string(reportId),
                                DEBUG);
            }
        }
        ++reportId;
    }
    logger.PutToLog("All reports has been added to the channel", DEBUG);
}

void CreateSignals(AppEntities& entities, Korvel::Config::ChannelsProvider& provider,
                   std::uint32_t channelId, const ChannelTestLogger& logger) {
    entities.signalPool = Korvel::CS::CreateSignalPool();
    for (const Korvel::Config::CsSignal& rx : provider.GetCsRxSignals(channelId)) {
        void* signal = AddNewRxSignal(entities, provider, rx, logger);
        const auto handler = entities.rxSignals.find(static_cast<int>(rx.id));
        if (handler != entities.rxSignals.end()) {
            entities.channel->AddRxSignal(handler->second->GetConfig(), signal);
        }
    }
    logger.PutToLog("All receiving signals has been added to the channel", DEBUG);
    for (const Korvel::Config::CsSignal& tx : provider.GetCsTxSignals(channelId)) {
        SignalHandlerInterface* handler = nullptr;
        void* signal = AddNewSignal(entities, provider, tx, entities.txSignals, handler);
        if (handler != nullptr) {
            handler->AssignDefaultValue();
            entities.channel->AddTxSignal(handler->GetConfig(), signal);
        }
    }
    logger.PutToLog("All transmitting signals has been added to the channel", DEBUG);
    AddReports(entities, provider, channelId, logger);
}

void CreateCommands(AppEntities& entities, Korvel::Config::ChannelsProvider& provider,
                    std::uint32_t channelId, const ChannelTestLogger& logger) {
    entities.commandPool = Korvel::CS::CreateCommandPool();
    std::map<int, Korvel::CS::CommandInterface*> txCommands;
    for (const Korvel::Config::CsCommand& tx : provider.GetCsTxCommands(channelId)) {
        const Korvel::Config::Command global = provider.GetCommand(tx.id);
        const Korvel::CS::Config::Command record = MakeRecord(global, tx);
        Korvel::CS::CommandInterface* command =
            entities.commandPool->CreateTxCommand(global.type, 0, 1, nullptr);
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
    for (const Korvel::Config::CsCommand& rx : provider.GetCsRxCommands(channelId)) {
        const Korvel::Config::Command global = provider.GetCommand(rx.id);
        const Korvel::CS::Config::Command record = MakeRecord(global, rx);
        // A receive command without a transmit command of its id ends start-up.
        Korvel::CS::CommandInterface* command =
            entities.commandPool->CreateRxCommand(global.type, txCommands.at(record.id), 0);
        if (command == nullptr) {
            logger.PutToLog("GOT NULL Rx COMMAND", DEBUG);
            continue;
        }
        const Channel::Result result = entities.channel->AddRxCommand(record, command);
        if (result != Channel::SUCCESS) {
            logger.PutToLog("Add Rx command failure: " + ToString(result), DEBUG);
            continue;
        }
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

AppEntities CreateAppEntities(const CommandLineParser& parser, const ChannelTestLogger& logger) {
    AppEntities result;
    logger.PutToLog("Configuration file used: " + parser.GetConfigPath(), DEBUG);
    std::unique_ptr<Korvel::Config::ChannelsProvider> provider =
        Korvel::Config::CreateChannelsProvider(parser.GetConfigPath());
    logger.PutToLog("Configuration has successfully parsed", DEBUG);

    const std::vector<Korvel::Config::CsChannel> channels = provider->GetChannels();
    if (channels.size() != 1) KORVEL_THROW("Protocol channel must be alone in the configuration.");
    Korvel::Config::CsChannel channel = channels.front();
    for (const auto& [key, value] : channel.settings) logger.PutToLog(key + ":" + value, DEBUG);

    result.loader = CreateLoader(channel.type, *provider);
    logger.PutToLog("Protocol library has successfully loaded", DEBUG);
    auto createChannel = reinterpret_cast<Korvel::CS::CreateChannelFunction>(
        result.loader->LoadInterface(Korvel::CS::CreateChannelSymbol));
    if (createChannel == nullptr) KORVEL_THROW("Unsuccessfull protocol library interface loading.");
    logger.PutToLog("Protocol library interface is available", DEBUG);

    int error = 0;
    result.channel = createChannel(channel.type.c_str(), &channel.settings, &error);
    if (result.channel == nullptr) {
        KORVEL_THROW("The protocol library has not created the channel, error code: " +
                     std::to_string(error));
    }
    logger.PutToLog("Channel has successfully created", DEBUG);

    result.consumer = std::make_unique<Korvel::CS::LoggingConsumer>(
        logger, CreateEventParser(channel.type, logger));
    result.channel->AssignConsumer(result.consumer.get());
    logger.PutToLog("Assign consumer to channel", DEBUG);

    CreateSignals(result, *provider, channel.id, logger);
    CreateCommands(result, *provider, channel.id, logger);
    result.invokeTester = CreateInvokeTester(channel.type, logger);
    return result;
}
