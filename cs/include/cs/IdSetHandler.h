// A set of signal or command ids that the application lends to a channel for one send call.
#pragma once

#include <functional>

namespace Korvel::CS {

class IdSetHandler {
public:
    virtual ~IdSetHandler() = default;
    // Calls visit once per id, in ascending order. Valid only during the send call it is lent to.
    virtual void ForEach(std::function<void(int)> visit) const = 0;
};

}  // namespace Korvel::CS
