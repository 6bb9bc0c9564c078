// Loading of configuration files and storing of error codes, shared by the units of the
// configuration service.
#pragma once

#include <tinyxml2.h>

#include <cstdio>
#include <memory>
#include <string>

#include "service_config/ExceptionCodeStorage.h"

namespace Korvel::Config::Detail {

inline void StoreCode(ExceptionCode code) { ExceptionCodeStorage::Instance().code = code; }

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using ConfigurationFile = std::unique_ptr<std::FILE, FileCloser>;

// `path` opened for reading, or null when it cannot be opened or names neither a regular file
// nor a directory: a FIFO would block the reader and a device might never end. Never blocks
// and reads nothing.
ConfigurationFile OpenConfigurationFile(const std::string& path);

// The file as OpenConfigurationFile opens it; throws "File <path> is missing or unavailable"
// (code 29) where that gives null.
ConfigurationFile OpenReadFileStream(const std::string& path);

// The parsed file; throws "Incorrect XML format" (code 28) for malformed XML.
std::unique_ptr<tinyxml2::XMLDocument> CreateXmlDocument(const std::string& path);

}  // namespace Korvel::Config::Detail
