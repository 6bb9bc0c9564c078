// Functions and keyword tables shared by the configuration element handlers.
#pragma once

#include <tinyxml2.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "log/Level.h"
#include "service_config/ConfigRecords.h"
#include "system/SignalType.h"

namespace Korvel::Service {

// Keys under which channel signal options are stored in CsSignal::attributes.
inline constexpr const char* MinValueLimit = "min";
inline constexpr const char* MaxValueLimit = "max";
inline constexpr const char* ValueCoeff = "coeff";
inline constexpr const char* ValueInvert = "invert";
inline constexpr const char* ValueAperture = "ap";
inline constexpr const char* ValueSourceId = "src_id";
inline constexpr const char* CalcAction = "action";

}  // namespace Korvel::Service

namespace Korvel::Config {

struct LevelKeyword {
    const char* keyword;
    Log::Level level;
};

struct SignalTypeKeyword {
    const char* keyword;
    System::SignalType type;
};

// Keywords of the configuration files, compared exactly, case included.
extern const LevelKeyword levelKeywords[8];
// No row for TIMESTAMP: a file cannot declare a signal or command of that type.
extern const SignalTypeKeyword signalTypeKeywords[26];

// The first row whose `keyword` equals `text` exactly, case included; null for a null text or
// when no row does.
template <typename Row, std::size_t N>
const Row* FindKeyword(const Row (&rows)[N], const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    const std::string_view word(text);
    for (const Row& row : rows) {
        if (word == row.keyword) {
            return &row;
        }
    }
    return nullptr;
}

// The level named by the node's text; DEBUG for a null node, no text or an unknown word.
Log::Level GetLevel(tinyxml2::XMLNode* node);

// The value type named by the node's attribute "type", or by that attribute's text. Throws when
// it is absent (null) or unknown.
System::SignalType GetType(tinyxml2::XMLNode* node);
System::SignalType GetType(const char* text);

// The first protocol named `type`, libraries and their protocols walked in order. Throws when
// none serves it. The reference points into `libraries`.
const Protocol& FindProtocolInfo(const std::vector<ProtoLib>& libraries, const std::string& type);

// The attribute "ref_id" as a number. Throws when it is absent or empty; std::invalid_argument
// and std::out_of_range pass through for text that is no number or does not fit 32 bits.
std::uint32_t RefIdValidation(tinyxml2::XMLNode* node);
// The same for the attribute's text, null when it is absent.
std::uint32_t RefIdValidation(const char* text);

// The element `name` below `node` (FindChildNode's search order); never null, throws instead.
tinyxml2::XMLNode* FindRequiredNode(tinyxml2::XMLNode* node, const std::string& name);

// The global signal `id`; throws when there is none.
const Config::Signal& CheckSignalPrescence(const std::map<std::uint32_t, Config::Signal>& signals,
                                           std::uint32_t id);

// The channel being read: the last one of the list. Throws when no channel has been read, so
// that a channel object never reads past an empty list.
const CsChannelConfig& CurrentChannel(const std::vector<CsChannelConfig>& channels);

// std::stoul in base 10 for ids and counts. A value that does not fit 32 bits raises
// std::out_of_range (text "stoul") instead of silently naming another id.
std::uint32_t ToUint32(const std::string& text);

// A protocol list entry: the attribute it names (pointing into the entry) and whether the element
// must carry it; entries written with a leading '!' are optional.
struct AttributeName {
    const char* name;
    bool required;
};
AttributeName ParseAttributeName(const std::string& entry);

// The attributes of one element, read in one pass, for handlers that ask for many names, most of
// them absent: each look-up then scans this short list instead of the element's. Get answers as
// Common::GetNodeAttr does: the value, or null for a name the node lacks or a node that is no
// element. Valid while the node is.
class ElementAttributes {
public:
    explicit ElementAttributes(tinyxml2::XMLNode* node);

    const char* Get(const char* name) const;

private:
    struct Entry {
        const char* name;
        const char* value;
    };
    static constexpr std::size_t capacity = 8;
    static std::uint64_t Initial(const char* name) {
        return std::uint64_t{1} << (static_cast<unsigned char>(name[0]) & 63U);
    }

    std::array<Entry, capacity> entries_{};
    std::size_t count_ = 0;
    // One bit per first character of the names read: most absent names are refused at once.
    std::uint64_t initials_ = 0;
    // Set when the element has more attributes than fit: it is then asked directly.
    tinyxml2::XMLNode* overflow_ = nullptr;
};

}  // namespace Korvel::Config
