// The loader over dlopen, dlsym and dlclose.
#pragma once

#include <memory>
#include <string>

#include "lib_loader/LibLoader.h"

namespace Korvel::Crossplatform::Detail {

class LibLoaderImpl : public LibLoader {
public:
    // Opens the library with lazy binding; throws when it cannot be opened.
    LibLoaderImpl(const std::string& path, std::shared_ptr<Log::Logger> logger);
    ~LibLoaderImpl() override;

    LibLoaderImpl(const LibLoaderImpl&) = delete;
    LibLoaderImpl& operator=(const LibLoaderImpl&) = delete;

    void* LoadInterface(const std::string& name) override;

private:
    void* handle;
    std::string path;
    std::shared_ptr<Log::Logger> logger;
};

}  // namespace Korvel::Crossplatform::Detail
