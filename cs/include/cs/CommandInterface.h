// One actor's handle of a command: the abstract interface handed to channel plug-ins.
#pragma once

#include <cstdint>
#include <functional>

#include "cs/CommandSubscriber.h"
#include "cs/CommandViewer.h"
#include "cs/CsTypes.h"
#include "system/TimeStamp.h"

namespace Korvel::CS {

// The slot order is shared with channel plug-ins. Every operation but GetActorId runs under the
// command's recursive mutex, so handles may be used from any thread. Use outside an operation's
// role (a request subscription on a requester's handle, a release by a non-holder, ...) is
// ignored. Subscribers and viewers are not owned: they unsubscribe before they are destroyed.
class CommandInterface {
public:
    // Frees the command when this handle's actor holds it; removes nothing else.
    virtual ~CommandInterface() = default;
    // The performer's handle reads the holder's record, any other handle its own actor's record;
    // a missing record reads UNDEFINED, COMPLETE and time 0.
    virtual CommandService GetService() const noexcept = 0;
    virtual CommandState GetState() const noexcept = 0;
    virtual System::TimeStamp GetTime() const noexcept = 0;
    // Frees the command when this actor holds it; notifies nobody.
    virtual void Release() noexcept = 0;
    // An update of the state alone; the notified parties must not throw.
    virtual void SetState(CommandState state) noexcept = 0;
    // Performer's handle only: replaces the request subscriber (null clears it).
    virtual void SubscribeToRequest(CommandSubscriber* subscriber) = 0;
    // Creates this actor's record if it has none, then sets its subscriber and extension type.
    virtual void SubscribeToResponse(CommandSubscriber* subscriber, std::uint8_t extensionType) = 0;
    // Viewers are per command; a null viewer is ignored, a second subscription changes nothing.
    virtual void SubscribeToView(CommandViewer* viewer) = 0;
    // Performer's handle only.
    virtual void UnsubscribeFromRequest() = 0;
    // Clears the record's subscriber and extension type; the record and its data stay.
    virtual void UnsubscribeFromResponse() = 0;
    virtual void UnsubscribeFromView(CommandViewer* viewer) = 0;
    // Does not lock.
    virtual std::int32_t GetActorId() = 0;
    // Runs fn under the command's mutex as one step; whatever fn throws passes on.
    virtual void InvokeWithSync(std::function<void()> fn) = 0;
};

}  // namespace Korvel::CS
