// Loading of configuration files and storing of error codes, shared by the units of the
// configuration service.
#pragma once

#include <tinyxml2.h>

#include <cstdio>
#include <memory>
#include <string>

#include "ReadOnlyFile.h"
#include "service_config/ExceptionCodeStorage.h"

namespace Korvel::Config::Detail {

inline void StoreCode(ExceptionCode code) { ExceptionCodeStorage::Instance().code = code; }

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using ConfigurationFile = std::unique_ptr<std::FILE, FileCloser>;

// `path` opened for reading as OpenReadOnly opens it, or null.
ConfigurationFile OpenConfigurationFile(const std::string& path, FileKinds kinds);

// A regular file or a directory opened for reading; throws "File <path> is missing or
// unavailable" (code 29) where OpenConfigurationFile gives null.
ConfigurationFile OpenReadFileStream(const std::string& path);

// The open file parsed from where it stands; throws "Incorrect XML format" (code 28) for
// malformed XML.
std::unique_ptr<tinyxml2::XMLDocument> CreateXmlDocument(std::FILE* file);
// The file at `path` opened with OpenReadFileStream and parsed.
std::unique_ptr<tinyxml2::XMLDocument> CreateXmlDocument(const std::string& path);

}  // namespace Korvel::Config::Detail
