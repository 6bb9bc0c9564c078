#include "XmlServiceImpl.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "XmlServiceFiles.h"
#include "system/Exception.h"

namespace Korvel::Config {

namespace Detail {

std::ifstream OpenReadFileStream(const std::string& path) {
    std::ifstream in(path, std::ios::in);
    if (!in.is_open()) {
        StoreCode(FILE_UNAVAILABLE);
        KORVEL_THROW("File " + path + " is missing or unavailable");
    }
    return in;
}

std::unique_ptr<tinyxml2::XMLDocument> CreateXmlDocument(const std::string& path) {
    std::ifstream in = OpenReadFileStream(path);
    std::stringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    auto doc = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc->Parse(text.c_str()) != tinyxml2::XML_SUCCESS) {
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
