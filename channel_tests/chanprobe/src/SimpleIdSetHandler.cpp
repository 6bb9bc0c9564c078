// The id set lent to the channel's send operations.
#include "chanprobe/SimpleIdSetHandler.h"

namespace Korvel::CS {

void SimpleIdSetHandler::ForEach(std::function<void(int)> visit) const {
    for (int id : ids) visit(id);
}

}  // namespace Korvel::CS
