#include "LibLoaderImpl.h"

#include <dlfcn.h>

#include <utility>

#include "log/AutoTimedMessage.h"
#include "system/Exception.h"

namespace Korvel::Crossplatform {
namespace {

// Like dlerror(), clears the error it reports.
std::string GetErrorMessage() {
    const char* error = ::dlerror();
    return error != nullptr ? error : "Unknown error";
}

}  // namespace

namespace Detail {

LibLoaderImpl::LibLoaderImpl(const std::string& path, std::shared_ptr<Log::Logger> logger)
    : handle(::dlopen(path.c_str(), RTLD_LAZY)), path(path), logger(std::move(logger)) {
    if (handle == nullptr) {
        KORVEL_THROW("Library " + path + " was not loaded: " + GetErrorMessage());
    }
    if (!this->logger) {
        return;
    }
    try {
        Log::AutoTimedMessage message(Log::INFO);
        message << "Library " << path << " loaded";
        this->logger->AddMessage(message);
    } catch (...) {
        // No destructor runs for a half-made loader: close here so the library is not leaked.
        ::dlclose(handle);
        throw;
    }
}

LibLoaderImpl::~LibLoaderImpl() {
    const int result = ::dlclose(handle);
    if (!logger) {
        return;
    }
    try {
        Log::AutoTimedMessage message(Log::INFO);
        message << "Library " << path;
        if (result == 0) {
            message << " unloaded";
        } else {
            message << " was not unloaded: " << GetErrorMessage();
        }
        logger->AddMessage(message);
    } catch (...) {
        // A failing logger must not turn the close into a throwing destructor.
    }
}

void* LibLoaderImpl::LoadInterface(const std::string& name) {
    // A stale error from an earlier call would otherwise be reported for a symbol whose value is
    // null.
    ::dlerror();
    void* address = ::dlsym(handle, name.c_str());
    if (address == nullptr) {
        KORVEL_THROW("Interface " + name + " was not loaded: " + GetErrorMessage());
    }
    return address;
}

}  // namespace Detail

std::unique_ptr<LibLoader> LibLoader::Create(const std::string& path,
                                             std::shared_ptr<Log::Logger> logger) {
    return std::make_unique<Detail::LibLoaderImpl>(path, std::move(logger));
}

}  // namespace Korvel::Crossplatform
