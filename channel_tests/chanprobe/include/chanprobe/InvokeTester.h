// A protocol-specific console for sending invoke requests to the channel.
#pragma once

#include "cs/Channel.h"

class InvokeTester {
public:
    virtual ~InvokeTester() = default;
    // Runs its own menu on the console until the operator leaves it or input ends.
    virtual void Process(Korvel::CS::Channel* channel) = 0;
};
