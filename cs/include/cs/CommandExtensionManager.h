// Creates, copies and destroys the protocol-specific extension block that a command carries.
#pragma once

namespace Korvel::CS {

// Supplied by channel plug-ins; the block format is the plug-in's own. A command owns the block
// that CreateExtension returns until it hands it to DestroyExtension. CopyExtension runs with the
// command's mutex held; DestroyExtension runs in the command's destructor and must not throw.
class CommandExtensionManager {
public:
    virtual ~CommandExtensionManager() = default;
    virtual void CopyExtension(const void* source, void* destination) const = 0;
    virtual void* CreateExtension() const = 0;
    virtual void DestroyExtension(void* extension) const = 0;
};

}  // namespace Korvel::CS
