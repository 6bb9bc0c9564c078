// Observer of signals: told of every set (filtered by its mask) and of the signal's deletion.
#pragma once

#include "cs/SignalEvent.h"

namespace Korvel::CS {

// Called on the thread that sets or destroys the signal, with the signal's subscriber lock
// held: Notify must not subscribe to, unsubscribe from, set or destroy that same signal, and
// must not throw when told DELETED. Reading the signal inside Notify is allowed.
class SignalSubscriber {
public:
    virtual ~SignalSubscriber() = default;
    virtual void Notify(SignalEvent event) = 0;
};

}  // namespace Korvel::CS
