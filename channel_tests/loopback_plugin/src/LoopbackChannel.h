// A protocol channel without a field device: it keeps what the host registers and answers from
// that bookkeeping, so that every host operation and every result can be driven from a
// configuration file.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "LoopbackSettings.h"
#include "Worker.h"
#include "cs/Channel.h"
#include "cs/CommonQualityConverter.h"

namespace Korvel::Loopback {

// Raw quality = the 16-bit quality with bit 16 set, from source 1.
class LoopbackQualityConverter : public CS::CommonQualityConverter {
public:
    CS::QualityExtension Convert(System::Quality quality) const override;
};

// Operations may be called from any host thread; the bookkeeping is guarded by one mutex that is
// never held while the host is called back. Events and writes into signals and commands happen
// on the calling thread, or on the worker thread when the settings ask for it (and always for
// delayed events). The destructor stops the worker: no callback follows it.
class LoopbackChannel : public CS::Channel {
public:
    LoopbackChannel(std::string protocol, LoopbackSettings settings);
    ~LoopbackChannel() override;

    Result Connect() override;
    Result Disconnect() override;
    Result AddRxSignal(const CS::Config::Signal& record, void* signal) override;
    Result AddTxSignal(const CS::Config::Signal& record, void* signal) override;
    Result DeleteSignal(int id) override;
    Result GeneralInterrogation() override;
    Result RequestSignal(int id) override;
    Result SendSignals(const CS::IdSetHandler& ids) override;
    void AssignConsumer(CS::ChannelConsumer* consumer) override;
    Result Invoke(const char* name, void* request) override;
    Result AddRxReport(int reportId, std::map<std::string, std::string>& settings) override;
    Result AddTxReport(int reportId, std::map<std::string, std::string>& settings) override;
    Result DeleteReport(int reportId) override;
    Result AddSignalToReport(int reportId, const CS::Config::Signal& record, void* signal) override;
    Result AddRxCommand(const CS::Config::Command& record, CS::CommandInterface* command) override;
    Result AddTxCommand(const CS::Config::Command& record, CS::CommandInterface* command) override;
    Result SendCommands(const CS::IdSetHandler& ids) override;
    const CS::CommonQualityConverter* GetQualityConverter() override;

    const LoopbackSettings& GetSettings() const { return settings; }

private:
    struct SignalEntry {
        System::SignalType type;
        void* signal;
        int echo;  // id of the receive signal a send copies into; -1 for none
    };
    struct Report {
        bool receive;
        std::set<int> signals;
    };

    // Throws when the settings ask this operation to; otherwise the result they force, if any.
    std::optional<Result> Forced(const char* operation) const;
    Result AddSignal(std::map<int, SignalEntry>& signals, const CS::Config::Signal& record,
                     void* signal);
    Result AddReport(bool receive, int reportId,
                     const std::map<std::string, std::string>& settings);
    Result AddCommand(std::map<int, CS::CommandInterface*>& commands,
                      const CS::Config::Command& record, CS::CommandInterface* command);
    // Runs the host-facing part of an operation on the calling thread or on the worker.
    void Dispatch(std::function<void()> task);
    void Emit(const char* event, void* data);

    const std::string protocol;
    const LoopbackSettings settings;
    const LoopbackQualityConverter converter;
    std::atomic<CS::ChannelConsumer*> consumer{nullptr};

    std::mutex mutex;  // guards everything below
    std::map<int, SignalEntry> rxSignals;
    std::map<int, SignalEntry> txSignals;
    std::map<int, Report> reports;
    std::map<int, CS::CommandInterface*> rxCommands;
    std::map<int, CS::CommandInterface*> txCommands;

    Worker worker;  // last: stopped and joined before anything else goes
};

}  // namespace Korvel::Loopback
