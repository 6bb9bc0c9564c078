// Recording subscribers, viewers and extension managers shared by the command model tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "cs/Command.h"
#include "cs/CommandExtensionManager.h"
#include "cs/CommandImpl.h"
#include "cs/CommandPool.h"
#include "cs/CommandSubscriber.h"
#include "cs/CommandViewer.h"

namespace Korvel::CS::Testing {

// Every notification appends one line; tests compare the whole ordered list.
using EventLog = std::vector<std::string>;

// Maps the two known events to their names; any other value falls out of the switch and is printed
// as its integer, so an unexpected event still shows in the log.
inline std::string EventName(CommandEvent event) {
    switch (event) {
        case CommandEvent::CHANGED:
            return "CHANGED";
        case CommandEvent::DELETED:
            return "DELETED";
    }
    return std::to_string(static_cast<int>(event));
}

// The log is held by reference and must outlive the subscriber; each Notify appends "<name>
// <event>".
class RecordingSubscriber : public CommandSubscriber {
public:
    RecordingSubscriber(std::string name, EventLog& log) : name_(std::move(name)), log_(log) {}
    void Notify(CommandEvent event) override { log_.push_back(name_ + " " + EventName(event)); }

private:
    std::string name_;
    EventLog& log_;
};

// Logs "view <actor> state=<state> value=<value>" for arithmetic value types.
template <typename T>
class RecordingViewer : public CommandViewer {
public:
    explicit RecordingViewer(EventLog& log, std::string name = "view")
        : name_(std::move(name)), log_(log) {}
    // The opaque view is read as CommandViewData<T>, so T must match the command's value type. The
    // state is printed as an integer, and the value only for arithmetic T, because std::to_string
    // takes numbers only.
    void Notify(const void* view) override {
        const auto& data = *static_cast<const CommandViewData<T>*>(view);
        std::string line = name_ + " " + std::to_string(data.actorId) +
                           " state=" + std::to_string(static_cast<int>(data.data.state));
        if constexpr (std::is_arithmetic_v<T>) line += " value=" + std::to_string(data.data.value);
        log_.push_back(line);
    }

private:
    std::string name_;
    EventLog& log_;
};

// Blocks are single integers; every call is logged with the blocks' contents.
class RecordingExtensionManager : public CommandExtensionManager {
public:
    explicit RecordingExtensionManager(EventLog& log) : log_(log) {}
    // Every block is read and written as one int, so this manager suits only blocks it created
    // itself. New blocks start at 0, which is why a block that was never copied into logs "destroy
    // 0".
    void CopyExtension(const void* source, void* destination) const override {
        const int from = *static_cast<const int*>(source);
        log_.push_back("copy " + std::to_string(from));
        *static_cast<int*>(destination) = from;
    }
    void* CreateExtension() const override {
        log_.push_back("create");
        return new int(0);
    }
    void DestroyExtension(void* extension) const override {
        log_.push_back("destroy " + std::to_string(*static_cast<int*>(extension)));
        delete static_cast<int*>(extension);
    }

private:
    EventLog& log_;
};

// One command of value type T with handles made on demand; handles go before the implementation.
template <typename T, System::SignalType Code>
struct CommandUnderTest {
    // base owns the implementation; impl is the same pointer downcast, which holds only when
    // Code's implementation has value type T.
    explicit CommandUnderTest(std::int32_t performerId = 1, std::uint8_t extensionType = 0,
                              const CommandExtensionManager* manager = nullptr)
        : base(CreateCommandImpl(Code, extensionType, performerId, manager)),
          impl(static_cast<CommandImpl<T>*>(base.get())) {}

    ~CommandUnderTest() { handles.clear(); }

    // Each call makes and keeps a new handle for actorId. The returned reference stays valid while
    // the vector grows, because the vector stores unique_ptrs and the handles themselves do not
    // move.
    Command<T>& Handle(std::int32_t actorId) {
        handles.emplace_back(CreateCommand(Code, base.get(), actorId));
        return static_cast<Command<T>&>(*handles.back());
    }

    std::unique_ptr<CommandImplBase> base;
    CommandImpl<T>* impl;
    std::vector<std::unique_ptr<CommandInterface>> handles;
};

using IntCommand = CommandUnderTest<int, System::INT32>;

}  // namespace Korvel::CS::Testing
