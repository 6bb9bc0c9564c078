// The callback through which a command tells a requester or its performer about an update.
#pragma once

#include <cstdint>

namespace Korvel::CS {

enum class CommandEvent : std::uint8_t {
    // An update reached this subscriber's side of the command (the busy answer included).
    CHANGED = 1,
    // The command is being destroyed; drop its handles without calling them.
    DELETED = 2,
};

// Implemented by the console command handler and by channel plug-ins. Notify runs on the thread
// that changed the command, with the command's recursive mutex held: the subscriber may call the
// same command again, takes its own locks only after that mutex, and must not throw (it is
// reached from non-throwing operations and from the command's destructor).
class CommandSubscriber {
public:
    virtual ~CommandSubscriber() = default;
    virtual void Notify(CommandEvent event) = 0;
};

}  // namespace Korvel::CS
