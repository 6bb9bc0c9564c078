// Read-only view of a parsed channels file: channels, protocol libraries, global signal and
// command definitions, and per channel its signals, commands, calculated signals and reports.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "service_config/ConfigRecords.h"

namespace Korvel::Config {

// Every query is const, may be called from any thread and returns an independent copy.
// Look-ups of an unknown id, channel or report name raise std::out_of_range ("map::at").

class SignalProvider {
public:
    virtual ~SignalProvider() = default;
    virtual Config::Signal GetSignal(std::uint32_t id) const = 0;
    // The global record of every signal the channel uses, by id; empty for an unknown channel.
    virtual std::map<std::uint32_t, Config::Signal> GetChannelSignals(
        std::uint32_t channelId) const = 0;
};

class ChannelCommandsProvider {
public:
    virtual ~ChannelCommandsProvider() = default;
    virtual std::vector<CsCommand> GetCsRxCommands(std::uint32_t channelId) const = 0;
    virtual std::vector<CsCommand> GetCsTxCommands(std::uint32_t channelId) const = 0;
};

class ProtocolLibrariesProvider {
public:
    virtual ~ProtocolLibrariesProvider() = default;
    virtual std::vector<ProtoLib> GetCsLibraries() const = 0;
};

class ChannelSignalsProvider {
public:
    virtual ~ChannelSignalsProvider() = default;
    virtual std::vector<CsSignal> GetCsTxSignals(std::uint32_t channelId) const = 0;
    virtual std::vector<CsSignal> GetCsRxSignals(std::uint32_t channelId) const = 0;
    virtual std::vector<CsSignal> GetCsCalcSignals(std::uint32_t channelId) const = 0;
    virtual std::vector<CsReport> GetCsReports(std::uint32_t channelId) const = 0;
    virtual std::vector<CsSignal> GetCsReportSignals(std::uint32_t channelId,
                                                     const std::string& reportName) const = 0;
};

class CommandProvider {
public:
    virtual ~CommandProvider() = default;
    virtual Config::Command GetCommand(std::uint32_t id) const = 0;
};

// The operations of the other bases are declared again so that this interface's own table holds
// every query in the order callers are built against.
class ChannelsProvider : public SignalProvider,
                         public ChannelCommandsProvider,
                         public ProtocolLibrariesProvider,
                         public ChannelSignalsProvider,
                         public CommandProvider {
public:
    ~ChannelsProvider() override = default;

    Config::Signal GetSignal(std::uint32_t id) const override = 0;
    std::map<std::uint32_t, Config::Signal> GetChannelSignals(
        std::uint32_t channelId) const override = 0;
    Config::Command GetCommand(std::uint32_t id) const override = 0;
    std::vector<ProtoLib> GetCsLibraries() const override = 0;
    // The channels in document order, without their controllers.
    virtual std::vector<CsChannel> GetChannels() const = 0;
    std::vector<CsSignal> GetCsTxSignals(std::uint32_t channelId) const override = 0;
    std::vector<CsSignal> GetCsRxSignals(std::uint32_t channelId) const override = 0;
    std::vector<CsSignal> GetCsCalcSignals(std::uint32_t channelId) const override = 0;
    std::vector<CsCommand> GetCsRxCommands(std::uint32_t channelId) const override = 0;
    std::vector<CsCommand> GetCsTxCommands(std::uint32_t channelId) const override = 0;
    std::vector<CsReport> GetCsReports(std::uint32_t channelId) const override = 0;
    std::vector<CsSignal> GetCsReportSignals(std::uint32_t channelId,
                                             const std::string& reportName) const override = 0;
};

// Reads the channels file at `path`. Throws Korvel::System::Exception for every configuration
// error (storing the numbered code for the errors the service detects itself, see
// ExceptionCodeStorage) and lets the standard exceptions of number conversions through; no
// object is returned then.
std::unique_ptr<ChannelsProvider> CreateChannelsProvider(const std::string& path);

}  // namespace Korvel::Config
