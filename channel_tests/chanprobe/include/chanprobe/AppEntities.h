// Everything built for the one channel under test, and the function that builds it from the
// channels configuration.
#pragma once

#include <map>
#include <memory>

#include "chanprobe/ChannelTestLogger.h"
#include "chanprobe/CommandHandler.h"
#include "chanprobe/CommandLineParser.h"
#include "chanprobe/InvokeTester.h"
#include "chanprobe/LoggingConsumer.h"
#include "chanprobe/SignalHandler.h"
#include "cs/Channel.h"
#include "cs/CommandPool.h"
#include "cs/SignalPool.h"
#include "lib_loader/LibLoader.h"

// Ownership: the channel goes back to the library's DeleteChannel; the pools own the signals and
// commands, the handlers hold non-owning pointers to them, and the channel keeps non-owning
// pointers to signals, commands and consumer until DeleteChannel.
// Destruction hands the channel back first and closes the library last, after every object that
// may still hold code or data of the plug-in.
struct AppEntities {
    AppEntities() = default;
    AppEntities(AppEntities&& other) noexcept;
    AppEntities& operator=(AppEntities&&) = delete;
    AppEntities(const AppEntities&) = delete;
    AppEntities& operator=(const AppEntities&) = delete;
    ~AppEntities();

    Korvel::CS::Channel* channel = nullptr;
    std::unique_ptr<Korvel::CS::LoggingConsumer> consumer;
    std::unique_ptr<Korvel::CS::SignalPool> signalPool;
    std::unique_ptr<Korvel::CS::CommandPool> commandPool;
    std::map<int, std::unique_ptr<Korvel::CS::SignalHandlerInterface>> rxSignals;
    std::map<int, std::unique_ptr<Korvel::CS::SignalHandlerInterface>> txSignals;
    // Transmit and receive commands share one map: a receive command has no handler of its own.
    std::map<int, std::unique_ptr<Korvel::CS::CommandHandlerInterface>> commands;
    std::unique_ptr<InvokeTester> invokeTester;  // empty unless the protocol is a Modbus one
    std::unique_ptr<Korvel::Crossplatform::LibLoader> loader;
};

// Reads the configuration, loads the channel's protocol library, creates the channel and
// registers every configured signal, report and command with it. Throws
// Korvel::System::Exception (and std::out_of_range where the configuration is inconsistent);
// whatever the plug-in throws passes through. Whatever was built is taken apart before any
// exception leaves.
AppEntities CreateAppEntities(const CommandLineParser& parser,
                              const Korvel::Log::ChannelTestLogger& logger);
