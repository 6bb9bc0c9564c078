#include "XmlServiceImpl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "XmlServiceFiles.h"
#include "system/Exception.h"

namespace Korvel::Config {

namespace Detail {

namespace {

bool IsReadable(const struct stat& info) { return S_ISREG(info.st_mode) || S_ISDIR(info.st_mode); }

}  // namespace

ConfigurationFile OpenConfigurationFile(const std::string& path) {
    // Checked before opening, so that no device sees an open, and again on the opened file in
    // case the path was replaced in between.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !IsReadable(info)) {
        return nullptr;
    }
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    std::FILE* file = nullptr;
    if (::fstat(descriptor, &info) == 0 && IsReadable(info)) {
        file = ::fdopen(descriptor, "r");
    }
    if (file == nullptr) {
        ::close(descriptor);
    }
    return ConfigurationFile(file);
}

ConfigurationFile OpenReadFileStream(const std::string& path) {
    ConfigurationFile file = OpenConfigurationFile(path);
    if (!file) {
        StoreCode(FILE_UNAVAILABLE);
        KORVEL_THROW("File " + path + " is missing or unavailable");
    }
    return file;
}

std::unique_ptr<tinyxml2::XMLDocument> CreateXmlDocument(const std::string& path) {
    const ConfigurationFile file = OpenReadFileStream(path);
    auto doc = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    // Read at its known size straight into the buffer the document parses; as with a text
    // parse, the document ends at its first zero byte.
    if (doc->LoadFile(file.get()) != tinyxml2::XML_SUCCESS) {
        StoreCode(INCORRECT_XML_FORMAT);
        doc.reset();
        KORVEL_THROW("Incorrect XML format");
    }
    return doc;
}

}  // namespace Detail

std::unique_ptr<ChannelsProvider> CreateChannelsProvider(const std::string& path) {
    return std::make_unique<XmlServiceImpl>(path);
}

std::unique_ptr<ServiceInterface> CreateServiceConfig(const std::string& staticPath,
                                                      const std::string& userPath,
                                                      std::shared_ptr<Log::Logger> logger) {
    return std::make_unique<XmlServiceImpl>(staticPath, userPath, std::move(logger));
}

XmlServiceImpl::XmlServiceImpl(const std::string& path) {
    std::lock_guard lock(mutex_);
    ParseChannelsConfiguration(path);
}

XmlServiceImpl::XmlServiceImpl(const std::string& staticPath, const std::string& userPath,
                               std::shared_ptr<Log::Logger> logger)
    : userPath_(userPath),
      currentUserPath_(userPath),
      staticPath_(staticPath),
      logger_(std::move(logger)) {
    std::lock_guard lock(mutex_);
    // Fixed order: user channels need the static file's libraries and chains its algorithm
    // blocks; the static file's channels refer to the user file's signals and commands.
    ParseStaticConfiguration(staticPath_);
    ParseUserConfiguration(userPath_);
    ParseStaticCSChannelsSection(staticPath_);
}

XmlServiceImpl::~XmlServiceImpl() = default;

}  // namespace Korvel::Config
