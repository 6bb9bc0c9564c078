/*
 * Turns one logger element into Service::LoggingParameters. Apply reads the required Type first
 * because the type decides which other children are read: a path for file, a facility for syslog,
 * a path and three limits for rotate, and nothing more for console. The local keyword tables and
 * readers map the text of those children and throw on an unknown word or an absent required child.
 * The filled record then goes to the callback if one is set.
 */
#include "handlers/LoggingVaxtractor.h"

#include <cstdint>
#include <string>
#include <utility>

#include "handlers/Helpers.h"
#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

namespace {

struct HandlerTypeKeyword {
    const char* keyword;
    Service::MessageHandlerType type;
};

// The keywords are lowercase and matched exactly, so "File" is rejected as an incorrect logger
// type.
constexpr HandlerTypeKeyword handlerTypeKeywords[] = {
    {"syslog", Service::MessageHandlerType::SYSLOG},
    {"file", Service::MessageHandlerType::FILE},
    {"rotate", Service::MessageHandlerType::ROTATE},
    {"console", Service::MessageHandlerType::CONSOLE},
};

struct FacilityKeyword {
    const char* keyword;
    Log::Facility facility;
};

constexpr FacilityKeyword facilityKeywords[] = {
    {"LOCAL0", Log::LOCAL0}, {"LOCAL1", Log::LOCAL1}, {"LOCAL2", Log::LOCAL2},
    {"LOCAL3", Log::LOCAL3}, {"LOCAL4", Log::LOCAL4}, {"LOCAL5", Log::LOCAL5},
    {"LOCAL6", Log::LOCAL6}, {"LOCAL7", Log::LOCAL7}, {"USER", Log::USER},
};

Service::MessageHandlerType GetMessageHandlerType(tinyxml2::XMLNode* node) {
    const HandlerTypeKeyword* row =
        FindKeyword(handlerTypeKeywords, Common::GetNodeText(FindRequiredNode(node, "Type")));
    if (row == nullptr) {
        KORVEL_THROW("Incorrect logger type");
    }
    return row->type;
}

std::string GetPath(tinyxml2::XMLNode* node) {
    const char* text = Common::GetNodeText(FindRequiredNode(node, "Path"));
    if (text == nullptr) {
        KORVEL_THROW("Incorrect path");
    }
    return text;
}

Log::Facility GetFacility(tinyxml2::XMLNode* node) {
    const FacilityKeyword* row =
        FindKeyword(facilityKeywords, Common::GetNodeText(FindRequiredNode(node, "Facility")));
    if (row == nullptr) {
        KORVEL_THROW("Incorrect facility");
    }
    return row->facility;
}

// A null text reads as limit 0 while an empty text throws; a TimeLimit of 0 is accepted, but Apply
// rejects 0 for the two size limits.
std::uint32_t GetLimit(tinyxml2::XMLNode* node) {
    const char* text = Common::GetNodeText(node);
    if (text == nullptr) {
        return 0;
    }
    if (*text == '\0') {
        KORVEL_THROW("One limit attribute is empty");
    }
    // std::invalid_argument and std::out_of_range from stoul pass through to the caller.
    return static_cast<std::uint32_t>(std::stoul(text, nullptr, 10));
}

}  // namespace

LoggingVaxtractor::LoggingVaxtractor(
    std::function<void(const Service::LoggingParameters&)> callback)
    : callback_(std::move(callback)) {}

void LoggingVaxtractor::Apply(tinyxml2::XMLNode* node) {
    Service::LoggingParameters parameters;
    parameters.type = GetMessageHandlerType(node);
    // FindChildNode is used here instead of FindRequiredNode, so a logger without Severity is
    // accepted, unlike a log source.
    parameters.severity = GetLevel(Common::FindChildNode(node, "Severity"));
    switch (parameters.type) {
        case Service::MessageHandlerType::FILE:
            parameters.path = GetPath(node);
            break;
        case Service::MessageHandlerType::SYSLOG:
            parameters.facility = GetFacility(node);
            break;
        case Service::MessageHandlerType::ROTATE:
            parameters.path = GetPath(node);
            parameters.TimeLimit = GetLimit(FindRequiredNode(node, "TimeLimit"));
            parameters.SizeLimit = GetLimit(FindRequiredNode(node, "SizeLimit"));
            parameters.TotalSizeLimit = GetLimit(FindRequiredNode(node, "TotalSizeLimit"));
            // The checks run in this order, so when both sizes are 0 the total-size message is
            // reported; SizeLimit 10 with TotalSizeLimit 5 fails the last check.
            if (parameters.TotalSizeLimit == 0) {
                KORVEL_THROW("Total logs size can't be zero.");
            }
            if (parameters.SizeLimit == 0) {
                KORVEL_THROW("One log file size can't be zero.");
            }
            if (parameters.TotalSizeLimit < parameters.SizeLimit) {
                KORVEL_THROW("Total logs size limit can't be less than one log file size.");
            }
            break;
        case Service::MessageHandlerType::CONSOLE:
            break;
    }
    if (callback_) {
        callback_(parameters);
    }
}

}  // namespace Korvel::Config
