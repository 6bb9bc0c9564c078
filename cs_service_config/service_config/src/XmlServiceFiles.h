// Loading of configuration files and storing of error codes, shared by the units of the
// configuration service.
#pragma once

#include <tinyxml2.h>

#include <fstream>
#include <memory>
#include <string>

#include "service_config/ExceptionCodeStorage.h"

namespace Korvel::Config::Detail {

inline void StoreCode(ExceptionCode code) { ExceptionCodeStorage::Instance().code = code; }

// Throws "File <path> is missing or unavailable" (code 29) when the file cannot be opened.
std::ifstream OpenReadFileStream(const std::string& path);

// The parsed file; throws "Incorrect XML format" (code 28) for malformed XML.
std::unique_ptr<tinyxml2::XMLDocument> CreateXmlDocument(const std::string& path);

}  // namespace Korvel::Config::Detail
