#include "chanprobe/CommandHandler.h"

#include <atomic>
#include <iostream>
#include <string>
#include <type_traits>

#include "SignalHandler.h"
#include "cs/Command.h"
#include "cs/CommandInterface.h"
#include "cs/CommandSubscriber.h"
#include "cs/CsTypes.h"

namespace Korvel::CS {

namespace {

constexpr const char* kServiceList =
    "Command service values:    SELECT=0    SELECT_WITH_VAL=1    CANCEL=2    OPERATE=3    "
    "TERMINATION=4    TIMED_OPERATE=5    UNDEFINED=6";
constexpr const char* kStateList =
    "Command state values:      REQUEST=0    POSITIVE_RESPONSE=1    NEGATIVE_RESPONSE=2    "
    "COMPLETE=3    TIMEOUT=4";

// The current entry as the dialogue shows it inside the brackets: numbers in the stream's default
// notation, a bit field bit 0 first.
template <typename T>
void WriteEntry(std::ostream& out, const T& value) {
    if constexpr (std::is_same_v<T, System::BitField<2>>) {
        out << (value.Test(0) ? "1 " : "0 ") << (value.Test(1) ? "1 " : "0 ");
    } else if constexpr (std::is_same_v<T, bool> || Detail::IsByteInteger<T>) {
        out << int(value);
    } else {
        out << value;
    }
}

// The service or state entry: an empty line keeps `current`; otherwise an unsigned number whose
// low byte is taken, and the character after it (normally the line end) is dropped.
std::uint8_t ReadByteEntry(std::istream& in, std::uint8_t current) {
    const int first = in.get();
    if (first == '\n') return current;
    if (first != std::char_traits<char>::eof()) in.unget();
    unsigned int number = 0;
    in >> number;
    // A number that ended at the end of input has no character after it.
    if (in.good()) in.get();
    return std::uint8_t(number);
}

// No lock of its own: the dialogue fields belong to the console thread, and notifications are
// serialised by the command's mutex.
template <typename T>
class CommandHandler final : public CommandHandlerInterface, public CommandSubscriber {
public:
    CommandHandler(const Config::Command& record, Command<T>* handle, const T& initial)
        : config(record), command(handle), value(initial) {}

    CommandHandler(const CommandHandler&) = delete;
    CommandHandler& operator=(const CommandHandler&) = delete;

    // Only a handler that subscribed leaves: the request unsubscription clears whatever request
    // subscriber the command holds, which may be another handler of the same command.
    ~CommandHandler() override {
        Command<T>* handle = command.load();
        if (handle != nullptr && subscribed.load()) {
            handle->UnsubscribeFromRequest();
            handle->UnsubscribeFromResponse();
        }
    }

    void AssignSubscriber() override {
        Command<T>* handle = command.load();
        if (handle == nullptr) return;
        handle->SubscribeToRequest(this);
        handle->SubscribeToResponse(this, 0);
        subscribed.store(true);
    }

    void SetValueFromConsole() override {
        std::cout << " [";
        WriteEntry(std::cout, value);
        std::cout << "] ";
        Detail::ReadValue(std::cin, value);
    }

    void SetServiceFromConsole() override {
        std::cout << " [" << unsigned(service) << "] ";
        std::cin.get();  // the line end that the value entry left unread
        service = CommandService(ReadByteEntry(std::cin, std::uint8_t(service)));
    }

    void SetStateFromConsole() override {
        std::cout << " [" << unsigned(state) << "] ";
        state = CommandState(ReadByteEntry(std::cin, std::uint8_t(state)));
    }

    void UpdateFromConsole() override {
        const T previousValue = value;
        const CommandService previousService = service;
        const CommandState previousState = state;

        std::cout << "Input the command value: ";
        SetValueFromConsole();
        std::cout << kServiceList << '\n' << "Input the command service: ";
        SetServiceFromConsole();
        std::cout << kStateList << '\n' << "Input the command state: ";
        SetStateFromConsole();

        // Nobody typed what a failed or ended input would send.
        if (std::cin.fail()) {
            value = previousValue;
            service = previousService;
            state = previousState;
            return;
        }
        // Without a command the dialogue still consumes its entries, so that the console stays
        // in step, and sends nothing.
        Command<T>* handle = command.load();
        if (handle == nullptr) return;
        const T sentValue = value;
        const CommandService sentService = service;
        const CommandState sentState = state;
        const System::TimeStamp time{};
        handle->impl->Update(handle->actorId, &sentService, &sentState, &sentValue, &time, nullptr);
    }

    void SetNotifyCallback(NotifyCallback callback) override {
        notifyCallback.Set(std::move(callback));
    }

    std::string GetValue() const override {
        const Command<T>* handle = command.load();
        if (handle == nullptr) return {};
        return Detail::ValueText(handle->impl->GetCommand(handle->actorId, nullptr).value);
    }

    const Config::Command& GetConfig() const override { return config; }

    std::uint32_t GetNotifyCount() const override {
        return notifyCount.load(std::memory_order_relaxed);
    }

    // CHANGED runs with the command's mutex held; DELETED runs from the command's destructor.
    void Notify(CommandEvent event) override {
        if (event == CommandEvent::DELETED) {
            command.store(nullptr);
            subscribed.store(false);
            return;
        }
        if ((std::uint8_t(event) & ~std::uint8_t(CommandEvent::DELETED)) == 0) return;
        notifyCount.fetch_add(1, std::memory_order_relaxed);
        notifyCallback.Call(this);
    }

private:
    Config::Command config;
    // Null without a command and from the moment the command announces its deletion.
    std::atomic<Command<T>*> command;
    T value;
    CommandService service = CommandService::OPERATE;
    CommandState state = CommandState::REQUEST;
    std::atomic<std::uint32_t> notifyCount{0};
    Detail::NotifyCallbackSlot<CommandHandlerInterface> notifyCallback;
    std::atomic<bool> subscribed{false};
};

}  // namespace

void AddCommandHandler(std::map<int, std::unique_ptr<CommandHandlerInterface>>& handlers,
                       const Config::Command& config, void* command) {
    if (handlers.contains(config.id)) return;
    System::DispatchSignalType(config.type, [&](auto code) {
        constexpr System::SignalType kCode = decltype(code)::value;
        if constexpr (Detail::HasCommandHandler(kCode)) {
            using T = System::ValueType<kCode>;
            // A handle of another value type is refused rather than misread.
            Command<T>* handle =
                command ? dynamic_cast<Command<T>*>(static_cast<CommandInterface*>(command))
                        : nullptr;
            handlers.emplace(config.id, std::make_unique<CommandHandler<T>>(
                                            config, handle, Detail::InitialValue<kCode>()));
        }
    });
}

}  // namespace Korvel::CS
