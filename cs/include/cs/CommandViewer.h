// The callback through which a command shows every change and every busy answer to observers.
#pragma once

namespace Korvel::CS {

// Supplied by channel plug-ins. Notify receives a pointer to the CommandViewData<T> of the
// command's own value type, valid only during the call. It runs with the command's mutex held and
// must neither add nor remove viewers of the same command, nor throw.
class CommandViewer {
public:
    virtual ~CommandViewer() = default;
    virtual void Notify(const void* view) = 0;
};

}  // namespace Korvel::CS
