#include "XmlServiceImpl.h"

#include <cstdio>
#include <utility>

#include "XmlServiceFiles.h"
#include "system/Exception.h"

namespace Korvel::Config {

namespace Detail {

ConfigurationFile OpenConfigurationFile(const std::string& path, FileKinds kinds) {
    FileDescriptor descriptor = OpenReadOnly(path, kinds);
    if (!descriptor.IsOpen()) {
        return nullptr;
    }
    std::FILE* file = ::fdopen(descriptor.Get(), "r");
    if (file != nullptr) {
        descriptor.Release();
    }
    return ConfigurationFile(file);
}

ConfigurationFile OpenReadFileStream(const std::string& path) {
    ConfigurationFile file = OpenConfigurationFile(path, FileKinds::REGULAR_OR_DIRECTORY);
    if (!file) {
        StoreCode(FILE_UNAVAILABLE);
        KORVEL_THROW("File " + path + " is missing or unavailable");
    }
    return file;
}

std::unique_ptr<tinyxml2::XMLDocument> CreateXmlDocument(std::FILE* file) {
    auto doc = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    // Read at its known size straight into the buffer the document parses; as with a text
    // parse, the document ends at its first zero byte.
    if (doc->LoadFile(file) != tinyxml2::XML_SUCCESS) {
        StoreCode(INCORRECT_XML_FORMAT);
        doc.reset();
        KORVEL_THROW("Incorrect XML format");
    }
    return doc;
}

std::unique_ptr<tinyxml2::XMLDocument> CreateXmlDocument(const std::string& path) {
    return CreateXmlDocument(OpenReadFileStream(path).get());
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
    ParseUserConfiguration(Detail::OpenReadFileStream(userPath_).get());
    ParseStaticCSChannelsSection(staticPath_);
}

XmlServiceImpl::~XmlServiceImpl() = default;

}  // namespace Korvel::Config
