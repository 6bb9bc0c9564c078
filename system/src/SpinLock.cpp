#include "system/SpinLock.h"

namespace Korvel::Thread {

SpinLock::SpinLock() { unlock(); }

void SpinLock::lock() {
    // Every attempt is a full exchange, no back-off: plug-ins spin on the same byte this way.
    while (flag.exchange(1, std::memory_order_acquire) != 0) {
    }
}

void SpinLock::unlock() { flag.store(0, std::memory_order_release); }

}  // namespace Korvel::Thread
