// Console adapter for one signal: writes values and qualities typed at the console into it,
// renders it as text, counts its notifications and lets a caller wait for an expected value.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "cs/ConfigSignal.h"
#include "cs/QualityExtension.h"
#include "system/BitField.h"

namespace Korvel::CS {

// Thread safety: the console operations (the setters) are meant for one console thread. The text
// getters may run on any thread at any time, also from inside the notify callback. Notifications
// arrive on the thread that changed the signal; GetNotifyCount and SetNotifyCallback may run
// concurrently with them. No thread may use the handler while it is destroyed.
//
// A handler never calls into its signal while holding its own lock, because a write into a
// subscribed signal notifies the same handler on the same thread.
class SignalHandlerInterface {
public:
    using NotifyCallback = std::function<void(const SignalHandlerInterface*)>;

    // Unsubscribes from the signal, which stays in its pool.
    virtual ~SignalHandlerInterface() = default;

    // Subscribes to value, quality and time changes and to the deletion of the signal. A second
    // call changes nothing. Without a signal it does nothing.
    virtual void AssignSubscriber() = 0;
    // Writes the handler's working value (its type's initial value until the console changes it)
    // into the signal. Like every write below it leaves the signal's time as it is.
    virtual void AssignDefaultValue() = 0;
    // Reads one value of the signal's type from std::cin and writes it into the signal. No prompt;
    // the stream's error state is left as the read leaves it.
    virtual void SetValueFromConsole() = 0;
    // Reads an unsigned 16-bit quality from std::cin (0 when nothing can be read) and writes it.
    virtual void SetQualityFromConsole() = 0;
    // Writes the low 16 bits as the signal's quality.
    virtual void SetQuality(int quality) = 0;
    // Writes a protocol quality beside the signal's current 16-bit quality.
    virtual void SetRawQuality(QualityExtension rawQuality) = 0;
    // Called with the handler after each counted notification, on the notifying thread with the
    // signal's subscriber lock held: it may read the signal and call the text getters, but must
    // not subscribe, unsubscribe, set or delete that signal nor destroy the handler. What it throws
    // is dropped. An empty callable removes the callback.
    virtual void SetNotifyCallback(NotifyCallback callback) = 0;
    // Converts the text to the signal's type and writes it; the working value is kept. Integer
    // texts that cannot be converted raise std::invalid_argument or std::out_of_range and write
    // nothing.
    virtual void SetValue(const std::string& value) = 0;

    // Texts of the live signal; empty texts (and source id 0) when the handler has no signal.
    virtual std::string GetValue() const = 0;
    // The 16-bit quality as an unsigned decimal number.
    virtual std::string GetQuality() const = 0;
    // The raw quality of the extension as an unsigned decimal number; stores its source id.
    virtual std::string GetRawQuality(int& sourceId) const = 0;
    // UTC "YYYY-MM-DD hh:mm:ss.mmm".
    virtual std::string GetTimeStamp() const = 0;

    // The handler's own copy of the record, valid while the handler lives.
    virtual const Config::Signal& GetConfig() const = 0;
    virtual std::uint32_t GetNotifyCount() const = 0;
    // Waits until the value and quality that notifications brought match the expected ones
    // (the quality compared with the raw quality when `raw` is set). False at the time-out.
    // The text is converted as SetValue converts it, with the same errors.
    virtual bool WaitValue(const std::string& value, int quality, bool raw,
                           std::chrono::milliseconds timeout) = 0;
};

// Makes the handler for the record's type bound to `signal` (the pool's Signal<T> of that type,
// may be null) and adds it under the record's id. Types without a handler add nothing; an id
// already present keeps its handler. The new handler is not subscribed and keeps `config` itself.
void AddSignalHandler(std::map<int, std::unique_ptr<SignalHandlerInterface>>& handlers,
                      Config::Signal config, void* signal);

// The standard numeric conversions stay visible beside the two below.
using std::to_string;

// The characters before the first NUL, or all 255 when there is none.
std::string to_string(const std::array<char, 255>& text);
// Two characters "0" or "1": bit 1 first, then bit 0.
std::string to_string(System::BitField<2> bits);

}  // namespace Korvel::CS
