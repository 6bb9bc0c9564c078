// Keeps one shared library open for exactly the loader's lifetime and resolves its exported
// symbols by name.
#pragma once

#include <memory>
#include <string>

#include "log/Logger.h"

namespace Korvel::Crossplatform {

// Addresses returned by LoadInterface are valid only while the loader lives: every object made by
// the library's code must be gone before the loader is destroyed. No lock of its own; the
// platform's error text is per thread. Errors are thrown as Korvel::System::Exception.
class LibLoader {
public:
    // Closes the library; never throws.
    virtual ~LibLoader() = default;

    // The address of the exported symbol `name`; throws when the library does not provide it (the
    // loader stays usable). Never logs.
    virtual void* LoadInterface(const std::string& name) = 0;

    // Opens the library at `path`, handed to the dynamic linker unchanged. `logger` may be empty,
    // then nothing is logged; otherwise opening and closing are logged at INFO.
    static std::unique_ptr<LibLoader> Create(const std::string& path,
                                             std::shared_ptr<Log::Logger> logger);
};

}  // namespace Korvel::Crossplatform
