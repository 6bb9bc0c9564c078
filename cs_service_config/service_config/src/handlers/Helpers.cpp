/*
 * Implements the shared look-ups used by the element handlers: keyword tables mapped to log levels
 * and signal types, checked readers of ref_id and child nodes, searches of the global signal map,
 * the channel list and the protocol libraries, and a cached attribute reader. The checked readers
 * throw through KORVEL_THROW when their item is absent, so a handler can call them one after
 * another and stop at the first fault.
 */
#include "handlers/Helpers.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

// FindKeyword searches these rows in order, and the array size must match the extern declaration
// in the header.
const LevelKeyword levelKeywords[8] = {
    {"EMERGENCY", Log::EMERGENCY}, {"ALERT", Log::ALERT},     {"CRITICAL", Log::CRITICAL},
    {"ERROR", Log::ERROR},         {"WARNING", Log::WARNING}, {"NOTICE", Log::NOTICE},
    {"INFO", Log::INFO},           {"DEBUG", Log::DEBUG},
};

// UNKNOWN is an ordinary keyword here, so a file may name it and GetType returns it instead of
// throwing.
const SignalTypeKeyword signalTypeKeywords[26] = {
    {"BOOLEAN", System::BOOLEAN},
    {"INT8", System::INT8},
    {"INT16", System::INT16},
    {"INT32", System::INT32},
    {"INT64", System::INT64},
    {"INT128", System::INT128},
    {"INT8U", System::INT8U},
    {"INT16U", System::INT16U},
    {"INT32U", System::INT32U},
    {"INT64U", System::INT64U},
    {"FLOAT32", System::FLOAT32},
    {"FLOAT64", System::FLOAT64},
    {"ENUMERATED", System::ENUMERATED},
    {"CODED_ENUM", System::CODED_ENUM},
    {"OCTET_STRING_6", System::OCTET_STRING_6},
    {"OCTET_STRING_8", System::OCTET_STRING_8},
    {"OCTET_STRING_64", System::OCTET_STRING_64},
    {"VISIBLE_STRING_32", System::VISIBLE_STRING_32},
    {"VISIBLE_STRING_64", System::VISIBLE_STRING_64},
    {"VISIBLE_STRING_65", System::VISIBLE_STRING_65},
    {"VISIBLE_STRING_255", System::VISIBLE_STRING_255},
    {"UNICODE_STRING_255", System::UNICODE_STRING_255},
    {"BITFIELD_2", System::BITFIELD_2},
    {"BITFIELD_13", System::BITFIELD_13},
    {"BITFIELD_32", System::BITFIELD_32},
    {"UNKNOWN", System::UNKNOWN},
};

// The match is case-sensitive and falls back instead of throwing, so "Info" gives DEBUG, not INFO.
Log::Level GetLevel(tinyxml2::XMLNode* node) {
    const LevelKeyword* row = FindKeyword(levelKeywords, Common::GetNodeText(node));
    return row != nullptr ? row->level : Log::DEBUG;
}

System::SignalType GetType(tinyxml2::XMLNode* node) {
    return GetType(Common::GetNodeAttr(node, "type"));
}

// The two throws keep absent and unknown apart: a null text reports "Command type is missing",
// while "int8" (wrong case) reports "Command type is unknown".
System::SignalType GetType(const char* text) {
    if (text == nullptr) {
        KORVEL_THROW("Command type is missing");
    }
    const SignalTypeKeyword* row = FindKeyword(signalTypeKeywords, text);
    if (row == nullptr) {
        KORVEL_THROW("Command type is unknown");
    }
    return row->type;
}

// The search is linear over every library, so when two libraries serve the same type the earlier
// one wins.
const Protocol& FindProtocolInfo(const std::vector<ProtoLib>& libraries, const std::string& type) {
    for (const auto& library : libraries) {
        for (const auto& protocol : library.protocols) {
            if (protocol.type == type) {
                return protocol;
            }
        }
    }
    KORVEL_THROW("Protocol library is missing");
}

std::uint32_t RefIdValidation(tinyxml2::XMLNode* node) {
    return RefIdValidation(Common::GetNodeAttr(node, "ref_id"));
}

// These checks run before ToUint32 so that absent and empty attributes get their own messages;
// stoul stops at the first non-digit, so "12a" still converts to 12.
std::uint32_t RefIdValidation(const char* text) {
    if (text == nullptr) {
        KORVEL_THROW(std::string("ref_id") + "' attribute is missing");
    }
    if (*text == '\0') {
        KORVEL_THROW(std::string("ref_id") + "' attribute is empty");
    }
    return ToUint32(text);
}

tinyxml2::XMLNode* FindRequiredNode(tinyxml2::XMLNode* node, const std::string& name) {
    tinyxml2::XMLNode* found = Common::FindChildNode(node, name.c_str());
    if (found == nullptr) {
        KORVEL_THROW("Node with name '" + name + "' does not exist");
    }
    return found;
}

const Config::Signal& CheckSignalPrescence(const std::map<std::uint32_t, Config::Signal>& signals,
                                           std::uint32_t id) {
    const auto found = signals.find(id);
    if (found == signals.end()) {
        KORVEL_THROW("Signal (ref_id = " + std::to_string(id) +
                     ") is not in the global Signal section");
    }
    return found->second;
}

// The result is a reference into the vector, so it is invalidated once the vector grows.
const CsChannelConfig& CurrentChannel(const std::vector<CsChannelConfig>& channels) {
    if (channels.empty()) {
        KORVEL_THROW("Channel object outside of a channel");
    }
    return channels.back();
}

// unsigned long may be 64 bits wide, so this check is needed: "4294967296" passes stoul there but
// exceeds the 32-bit maximum 4294967295 and throws.
std::uint32_t ToUint32(const std::string& text) {
    const unsigned long value = std::stoul(text, nullptr, 10);
    if (value > std::numeric_limits<std::uint32_t>::max()) {
        throw std::out_of_range("stoul");
    }
    return static_cast<std::uint32_t>(value);
}

// The loop fills at most capacity (8) entries. On a ninth attribute it stops and records the node
// in overflow_, so Get ignores the partial list and asks the element directly.
ElementAttributes::ElementAttributes(tinyxml2::XMLNode* node) {
    const tinyxml2::XMLElement* element = node != nullptr ? node->ToElement() : nullptr;
    if (element == nullptr) {
        return;
    }
    for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next()) {
        if (count_ == capacity) {
            overflow_ = node;
            return;
        }
        entries_[count_++] = {attribute->Name(), attribute->Value()};
        // Initial keeps only the low 6 bits of the first byte, so 'a' (97) and '!' (33) both map
        // to bit 33. The bit only rules names out, and strcmp still decides.
        initials_ |= Initial(attribute->Name());
    }
}

const char* ElementAttributes::Get(const char* name) const {
    if (overflow_ != nullptr) {
        return Common::GetNodeAttr(overflow_, name);
    }
    // An element never repeats an attribute name, so the first match is the only one.
    if ((initials_ & Initial(name)) != 0) {
        for (std::size_t i = 0; i < count_; ++i) {
            if (std::strcmp(entries_[i].name, name) == 0) {
                return entries_[i].value;
            }
        }
    }
    return nullptr;
}

// The name points into `entry`, so the string must outlive the result: "!desc" gives {"desc",
// false}, "desc" gives {"desc", true}, and "!" gives an empty optional name.
AttributeName ParseAttributeName(const std::string& entry) {
    if (!entry.empty() && entry.front() == '!') {
        return {entry.c_str() + 1, false};
    }
    return {entry.c_str(), true};
}

}  // namespace Korvel::Config
