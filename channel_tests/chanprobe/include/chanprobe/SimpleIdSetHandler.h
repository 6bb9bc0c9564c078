// The id set the application fills at the console and lends to the channel's send operations.
#pragma once

#include <functional>
#include <set>

#include "cs/IdSetHandler.h"

namespace Korvel::CS {

// No lock: filled and cleared by the console thread, read by the channel only during the send
// call that thread makes.
class SimpleIdSetHandler : public IdSetHandler {
public:
    void ForEach(std::function<void(int)> visit) const override;

    std::set<int> ids;
};

}  // namespace Korvel::CS
