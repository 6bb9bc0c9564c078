// The loopback channel.
#include "LoopbackChannel.h"

#include <cstdint>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "cs/ModbusInvoke.h"
#include "cs/Signal.h"
#include "system/SignalType.h"
#include "system/TimeStamp.h"

namespace Korvel::Loopback {

namespace {

// Calls f with the pool's Signal<T> of the code; false for a code without a value type.
template <typename F>
bool WithSignal(System::SignalType type, void* signal, F&& f) {
    // DispatchSignalType's bool result is passed straight back, so a lambda that does nothing
    // serves as a pure type check, which is how AddSignal and AddSignalToReport use it.
    return System::DispatchSignalType(type, [&](auto code) {
        // The cast assumes the pointer was registered with this same type code; nothing here
        // checks that the object really is a Signal of that value type.
        f(*static_cast<CS::Signal<System::ValueType<decltype(code)::value>>*>(signal));
    });
}

// Stores a whole sample as a field update does: one set, one notification of what changed.
template <typename T>
void WriteSample(CS::Signal<T>& signal, const T& value, System::Quality quality,
                 System::TimeStamp time) {
    // UPDATED is always set, so a write that changes nothing still notifies, with UPDATED alone.
    CS::SignalEvent event = CS::SignalEvent::UPDATED;
    {
        // The fields are compared and set under the signal's own lock, which is released before
        // Notify so subscribers are never called with it held.
        std::lock_guard<Thread::SpinLock> guard(signal.dataLock);
        auto& item = signal.GetSignalObjectRef(std::nullopt);
        // Written as a negated ==, so T needs only operator==.
        if (!(item.value == value)) {
            item.value = value;
            event |= CS::SignalEvent::VALUE_CHANGED;
        }
        if (item.quality != quality) {
            item.quality = quality;
            event |= CS::SignalEvent::QUALITY_CHANGED;
            // Called inside the lock with the flags gathered so far, and only when the quality
            // really changed.
            signal.SetQualityExtension(quality, event);
        }
        if (!(item.time == time)) {
            item.time = time;
            event |= CS::SignalEvent::TIME_CHANGED;
        }
    }
    // Example: rewriting the same value and quality with a new time notifies UPDATED |
    // TIME_CHANGED.
    signal.Notify(event);
}

// A field refresh: the value as it is, good quality, stamped now.
void Refresh(System::SignalType type, void* signal) {
    // The value is read back and rewritten, so only quality and time can change; a signal that was
    // not good gets UPDATED | QUALITY_CHANGED | TIME_CHANGED.
    WithSignal(type, signal, [](auto& target) {
        WriteSample(target, target.GetValue(false), System::VALIDITY_GOOD,
                    System::TimeStamp::Now());
    });
}

// The id named by a transmit signal's "echo" attribute, -1 when there is none.
int EchoTarget(const CS::Config::Signal& record) {
    // Empty text means no echo.
    const std::string text = record.params.GetParamValue("echo");
    if (text.empty()) return -1;
    try {
        std::size_t used = 0;
        // used counts the characters stoi consumed: "12" gives 12, while "12x" consumes 2 of 3 and
        // gives -1.
        const int id = std::stoi(text, &used);
        return used == text.size() ? id : -1;
    } catch (const std::logic_error&) {
        // logic_error covers invalid_argument ("abc") and out_of_range (beyond int); both mean no
        // echo.
        return -1;
    }
}

}  // namespace

CS::QualityExtension LoopbackQualityConverter::Convert(System::Quality quality) const {
    CS::QualityExtension extension;
    // Example: quality 0x0003 gives rawQuality 0x10003.
    extension.rawQuality = 0x10000u | quality;
    extension.sourceId = 1;
    return extension;
}

LoopbackChannel::LoopbackChannel(std::string protocol, LoopbackSettings settings)
    : protocol(std::move(protocol)), settings(std::move(settings)) {}

// Stop runs in the body, before any member is destroyed, so no queued task can reach the maps or
// the consumer afterwards.
LoopbackChannel::~LoopbackChannel() { worker.Stop(); }

// ThrowIfAsked comes first, so a Throw setting wins over a Result setting for the same operation;
// the number is cast to Result unchecked, e.g. Result.Connect = 3 makes Connect return 3 without
// any event.
std::optional<CS::Channel::Result> LoopbackChannel::Forced(const char* operation) const {
    ThrowIfAsked(settings, operation);
    const auto found = settings.forcedResults.find(operation);
    if (found == settings.forcedResults.end()) return std::nullopt;
    return static_cast<Result>(found->second);
}

// Unthreaded, the task runs before the operation returns (OnConnect arrives inside Connect);
// threaded, events arrive after the return, in the order posted.
void LoopbackChannel::Dispatch(std::function<void()> task) {
    if (settings.threaded) {
        worker.Post(std::move(task));
    } else {
        task();
    }
}

void LoopbackChannel::Emit(const char* event, void* data) {
    // Acquire pairs with the release in AssignConsumer; with no consumer assigned, events are
    // dropped.
    CS::ChannelConsumer* target = consumer.load(std::memory_order_acquire);
    if (target != nullptr) target->OnEvent(event, data);
}

CS::Channel::Result LoopbackChannel::Connect() {
    if (auto forced = Forced("Connect")) return *forced;
    // Stays zero unless the connect is delayed, so the drop delay counts from the call itself.
    Worker::Clock::duration connectedAfter = Worker::Clock::duration::zero();
    switch (settings.connect) {
        case ConnectMode::INLINE:
            // Goes through Dispatch, so with Threaded set even an inline connect event comes from
            // the worker.
            Dispatch([this] { Emit("OnConnect", nullptr); });
            break;
        case ConnectMode::DELAYED:
            connectedAfter = settings.connectDelay;
            // A delayed connect always uses the worker, whatever Threaded says.
            worker.Post([this] { Emit("OnConnect", nullptr); }, connectedAfter);
            break;
        case ConnectMode::NEVER:
            // Returns before the drop is scheduled, so DropAfterMs has no effect here.
            return SUCCESS;
    }
    // Example: delayed with ConnectDelayMs 100 and DropAfterMs 500 posts OnConnect at 100 ms and
    // OnDisconnect at 600 ms; inline, the drop comes at 500 ms.
    if (settings.dropAfter) {
        worker.Post([this] { Emit("OnDisconnect", nullptr); },
                    connectedAfter + *settings.dropAfter);
    }
    return SUCCESS;
}

CS::Channel::Result LoopbackChannel::Disconnect() {
    if (auto forced = Forced("Disconnect")) return *forced;
    // No bookkeeping changes: signals, reports and commands stay registered across a disconnect.
    Dispatch([this] { Emit("OnDisconnect", nullptr); });
    return SUCCESS;
}

CS::Channel::Result LoopbackChannel::AddSignal(std::map<int, SignalEntry>& signals,
                                               const CS::Config::Signal& record, void* signal) {
    // Null is checked before the type, and both before the lock; nothing is stored on failure.
    if (signal == nullptr) return INCORRECT_SIGNAL;
    if (!WithSignal(record.type, signal, [](auto&) {})) return UNKNOWN_TYPE;
    std::lock_guard<std::mutex> guard(mutex);
    // emplace keeps the first entry for a repeated id; the echo target is parsed once, here.
    // Receive and transmit maps are separate, so one id may be in both.
    const bool added =
        signals.emplace(record.id, SignalEntry{record.type, signal, EchoTarget(record)}).second;
    return added ? SUCCESS : DUPLICATE_SIGNAL;
}

CS::Channel::Result LoopbackChannel::AddRxSignal(const CS::Config::Signal& record, void* signal) {
    if (auto forced = Forced("AddRxSignal")) return *forced;
    return AddSignal(rxSignals, record, signal);
}

CS::Channel::Result LoopbackChannel::AddTxSignal(const CS::Config::Signal& record, void* signal) {
    if (auto forced = Forced("AddTxSignal")) return *forced;
    return AddSignal(txSignals, record, signal);
}

CS::Channel::Result LoopbackChannel::DeleteSignal(int id) {
    if (auto forced = Forced("DeleteSignal")) return *forced;
    std::lock_guard<std::mutex> guard(mutex);
    // + rather than || runs both erases, so an id in both maps leaves both; the id also leaves
    // every report, even when unknown.
    const bool known = (rxSignals.erase(id) + txSignals.erase(id)) != 0;
    for (auto& [reportId, report] : reports) report.signals.erase(id);
    return known ? SUCCESS : INCORRECT_SIGNAL;
}

CS::Channel::Result LoopbackChannel::GeneralInterrogation() {
    if (auto forced = Forced("GeneralInterrogation")) return *forced;
    // Entries are copied under the lock and refreshed outside it, because Refresh notifies the
    // host and the mutex is never held during callbacks.
    std::vector<SignalEntry> received;
    {
        std::lock_guard<std::mutex> guard(mutex);
        for (const auto& [id, entry] : rxSignals) received.push_back(entry);
    }
    // Example: three receive signals give "General Interrogation completed: 3 signal(s)
    // refreshed"; none gives 0.
    Dispatch([this, received = std::move(received)] {
        for (const SignalEntry& entry : received) Refresh(entry.type, entry.signal);
        CS::ChannelMessage message;
        message.text = "General Interrogation completed: " + std::to_string(received.size()) +
                       " signal(s) refreshed";
        Emit("OnMessage", &message);
    });
    return SUCCESS;
}

CS::Channel::Result LoopbackChannel::RequestSignal(int id) {
    if (auto forced = Forced("RequestSignal")) return *forced;
    std::optional<SignalEntry> received;
    bool transmitted = false;
    {
        std::lock_guard<std::mutex> guard(mutex);
        // The receive map wins when an id is registered in both.
        if (const auto found = rxSignals.find(id); found != rxSignals.end()) {
            received = found->second;
        }
        transmitted = txSignals.count(id) != 0;
    }
    if (received) {
        Dispatch([entry = *received] { Refresh(entry.type, entry.signal); });
        return SUCCESS;
    }
    // A transmit-only id gets UNSUPPORTED and no event.
    if (transmitted) return UNSUPPORTED;
    // An unknown id gets both an OnError event and INCORRECT_SIGNAL.
    Dispatch([this, id] {
        const std::string text = "Request of unknown signal id " + std::to_string(id);
        // The text lives only until this task ends, so the consumer's pointer is good only during
        // OnEvent.
        Emit("OnError", const_cast<char*>(text.c_str()));
    });
    return INCORRECT_SIGNAL;
}

CS::Channel::Result LoopbackChannel::SendSignals(const CS::IdSetHandler& ids) {
    if (auto forced = Forced("SendSignals")) return *forced;
    std::vector<int> requested;
    ids.ForEach([&requested](int id) { requested.push_back(id); });
    // Each sent signal with the receive signal it echoes into, when there is one.
    std::vector<std::pair<SignalEntry, std::optional<SignalEntry>>> sends;
    std::vector<std::string> errors;
    {
        std::lock_guard<std::mutex> guard(mutex);
        for (int id : requested) {
            const auto found = txSignals.find(id);
            // One unknown id fails the whole call before anything is sent or emitted, even for ids
            // earlier in the set.
            if (found == txSignals.end()) return INCORRECT_SIGNAL;
            const SignalEntry& sent = found->second;
            std::optional<SignalEntry> echo;
            if (sent.echo >= 0) {
                const auto target = rxSignals.find(sent.echo);
                // The same type code is required because the write below reuses the sender's
                // Signal type for the target.
                if (target != rxSignals.end() && target->second.type == sent.type) {
                    echo = target->second;
                } else {
                    // A bad echo does not fail the call: the send still returns SUCCESS and the
                    // error arrives as OnError.
                    errors.push_back("Signal " + std::to_string(id) + " cannot echo into " +
                                     std::to_string(sent.echo) + ": no receive signal of its type");
                }
            }
            sends.emplace_back(sent, echo);
        }
    }
    Dispatch([this, sends = std::move(sends), errors = std::move(errors)] {
        for (const auto& [sent, echo] : sends) {
            if (!echo) continue;
            WithSignal(sent.type, sent.signal, [&](auto& from) {
                using SignalOfType = std::remove_reference_t<decltype(from)>;
                // Value, quality and time are copied as one sample; sender 5/good/t1 into target
                // 5/good/t0 notifies UPDATED | TIME_CHANGED.
                WriteSample(*static_cast<SignalOfType*>(echo->signal), from.GetValue(false),
                            from.GetSystemQuality(), from.GetTime());
            });
        }
        // Errors are emitted after all echo writes.
        for (const std::string& error : errors) Emit("OnError", const_cast<char*>(error.c_str()));
    });
    return SUCCESS;
}

void LoopbackChannel::AssignConsumer(CS::ChannelConsumer* target) {
    // A Throw here leaves the previous consumer in place.
    ThrowIfAsked(settings, "AssignConsumer");
    consumer.store(target, std::memory_order_release);
}

CS::Channel::Result LoopbackChannel::Invoke(const char* name, void* request) {
    if (auto forced = Forced("Invoke")) return *forced;
    // Any protocol name containing "MODBUS", case-sensitive, e.g. "MODBUS_TCP".
    if (protocol.find("MODBUS") == std::string::npos) return UNSUPPORTED;
    // Checked after the protocol, so a null request on another protocol gets UNSUPPORTED.
    if (name == nullptr || request == nullptr) return INCORRECT_SIGNAL;
    const std::string invoke = name;
    const auto& asked = *static_cast<const CS::Invoke::ModbusInvokeRequest*>(request);
    CS::Invoke::ModbusInvokeResponse response;
    response.slave = asked.slave;
    response.function = asked.function;
    // The request is lent for this call only: the answer keeps its own bytes.
    std::vector<std::uint8_t> data;
    if (invoke == "Diagnostics") {
        // Sub-function high byte first: 0x0001 gives 0x00, 0x01, then the request's data is echoed
        // after it.
        data.push_back(static_cast<std::uint8_t>(asked.subFunction >> 8));
        data.push_back(static_cast<std::uint8_t>(asked.subFunction & 0xFF));
        if (asked.data != nullptr) data.insert(data.end(), asked.data, asked.data + asked.dataSize);
    } else if (invoke == "Report Server ID") {
        data = {0x4C, 0xFF};  // server id, run indicator on
    } else {
        // The name is copied into a string because the caller's pointer is lent for this call
        // only.
        Dispatch([this, invoke] {
            const std::string text = "Unknown invoke \"" + invoke + "\"";
            Emit("OnError", const_cast<char*>(text.c_str()));
        });
        return UNSUPPORTED;
    }
    // Applies only to known invoke names: the function gets its high bit set (0x08 becomes 0x88)
    // and the payload is dropped.
    if (settings.exceptionSlave && *settings.exceptionSlave == asked.slave) {
        response.function = static_cast<std::uint8_t>(asked.function | 0x80);
        response.exceptionCode = settings.exceptionCode;
        data.clear();
    }
    // mutable makes response and data the task's own copies, so the pointer set here stays valid
    // for the whole Emit; the event is named after the invoke.
    Dispatch([this, invoke, response, data = std::move(data)]() mutable {
        response.dataSize = data.size();
        response.data = data.empty() ? nullptr : data.data();
        Emit(invoke.c_str(), &response);
    });
    return SUCCESS;
}

CS::Channel::Result LoopbackChannel::AddReport(bool receive, int reportId,
                                               const std::map<std::string, std::string>& asked) {
    const auto refuse = asked.find("Refuse");
    // Only the exact value "1" refuses, before the lock and before the duplicate check.
    if (refuse != asked.end() && refuse->second == "1") return CALL_IMPOSSIBLE;
    std::lock_guard<std::mutex> guard(mutex);
    // Receive and transmit reports share one map, so they cannot share an id.
    return reports.emplace(reportId, Report{receive, {}}).second ? SUCCESS : DUPLICATE_SIGNAL;
}

CS::Channel::Result LoopbackChannel::AddRxReport(int reportId,
                                                 std::map<std::string, std::string>& asked) {
    if (auto forced = Forced("AddRxReport")) return *forced;
    return AddReport(true, reportId, asked);
}

CS::Channel::Result LoopbackChannel::AddTxReport(int reportId,
                                                 std::map<std::string, std::string>& asked) {
    if (auto forced = Forced("AddTxReport")) return *forced;
    return AddReport(false, reportId, asked);
}

CS::Channel::Result LoopbackChannel::DeleteReport(int reportId) {
    if (auto forced = Forced("DeleteReport")) return *forced;
    std::lock_guard<std::mutex> guard(mutex);
    // Deleting a report leaves its signals registered.
    return reports.erase(reportId) != 0 ? SUCCESS : INCORRECT_SIGNAL;
}

CS::Channel::Result LoopbackChannel::AddSignalToReport(int reportId,
                                                       const CS::Config::Signal& record,
                                                       void* signal) {
    if (auto forced = Forced("AddSignalToReport")) return *forced;
    // The signal need not be registered as receive or transmit; only the report must exist.
    if (signal == nullptr) return INCORRECT_SIGNAL;
    if (!WithSignal(record.type, signal, [](auto&) {})) return UNKNOWN_TYPE;
    std::lock_guard<std::mutex> guard(mutex);
    const auto report = reports.find(reportId);
    if (report == reports.end()) return INCORRECT_SIGNAL;
    // Adding the same id twice to one report gives DUPLICATE_SIGNAL.
    return report->second.signals.insert(record.id).second ? SUCCESS : DUPLICATE_SIGNAL;
}

CS::Channel::Result LoopbackChannel::AddCommand(std::map<int, CS::CommandInterface*>& commands,
                                                const CS::Config::Command& record,
                                                CS::CommandInterface* command) {
    if (command == nullptr) return INCORRECT_SIGNAL;
    std::lock_guard<std::mutex> guard(mutex);
    // The pointer is stored, not owned, keyed by the record's id.
    return commands.emplace(record.id, command).second ? SUCCESS : DUPLICATE_SIGNAL;
}

CS::Channel::Result LoopbackChannel::AddRxCommand(const CS::Config::Command& record,
                                                  CS::CommandInterface* command) {
    if (auto forced = Forced("AddRxCommand")) return *forced;
    return AddCommand(rxCommands, record, command);
}

CS::Channel::Result LoopbackChannel::AddTxCommand(const CS::Config::Command& record,
                                                  CS::CommandInterface* command) {
    if (auto forced = Forced("AddTxCommand")) return *forced;
    return AddCommand(txCommands, record, command);
}

CS::Channel::Result LoopbackChannel::SendCommands(const CS::IdSetHandler& ids) {
    if (auto forced = Forced("SendCommands")) return *forced;
    std::vector<int> requested;
    ids.ForEach([&requested](int id) { requested.push_back(id); });
    std::vector<CS::CommandInterface*> sent;
    {
        std::lock_guard<std::mutex> guard(mutex);
        for (int id : requested) {
            const auto found = txCommands.find(id);
            // As in SendSignals, one unknown id fails the call before anything is dispatched.
            if (found == txCommands.end()) return INCORRECT_SIGNAL;
            sent.push_back(found->second);
        }
    }
    // The performer's answer: the holder of each command gets a positive response.
    Dispatch([sent = std::move(sent)] {
        for (CS::CommandInterface* command : sent) {
            // Each command goes straight to POSITIVE_RESPONSE, with no intermediate state.
            command->SetState(CS::CommandState::POSITIVE_RESPONSE);
        }
    });
    return SUCCESS;
}

const CS::CommonQualityConverter* LoopbackChannel::GetQualityConverter() {
    // QualityConverter "none" gives null; otherwise the member, which lives as long as the
    // channel.
    ThrowIfAsked(settings, "GetQualityConverter");
    return settings.qualityConverter ? &converter : nullptr;
}

}  // namespace Korvel::Loopback
