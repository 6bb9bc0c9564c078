// Element handler for the version data of a user configuration file's root element.
#pragma once

#include <functional>
#include <string>

#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config {

class VersionVaxtractor : public Common::XmlNodeHandler {
public:
    // The callback is required: an empty one raises std::bad_function_call.
    explicit VersionVaxtractor(std::function<void(const std::string& version,
                                                  const std::string& format,
                                                  const std::string& csId)>
                                   callback);
    ~VersionVaxtractor() override = default;

    // "version" is required (it may be empty); "format" and "cs_id" are handed on as the empty
    // text when absent.
    void Apply(tinyxml2::XMLNode* node) override;

private:
    std::function<void(const std::string& version, const std::string& format,
                       const std::string& csId)>
        callback_;
};

}  // namespace Korvel::Config
