/*
 * Checks one channel signal element against its global signal and its channel's protocol, and
 * emits a record of the attribute texts that passed. Apply resolves the global signal by ref_id.
 * It then checks limits, coefficient, invert and aperture against the signal's type and direction,
 * reads the protocol's attributes, and finally checks the source id. On a transmitted signal,
 * coefficient, invert or aperture mark it as retransmitted, which then requires a source id naming
 * a global signal.
 */
#include "handlers/ChannelSigVaxtractor.h"

#include <cstring>
#include <iterator>
#include <utility>

#include "handlers/Helpers.h"
#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

namespace {

using Service::MaxValueLimit;
using Service::MinValueLimit;
using Service::ValueAperture;
using Service::ValueCoeff;
using Service::ValueInvert;
using Service::ValueSourceId;

// IsMeasured relies on the declaration order of SignalType: every enumerator from INT8 to FLOAT64
// counts as measured.
bool IsMeasured(System::SignalType type) { return type >= System::INT8 && type <= System::FLOAT64; }

bool IsDiscrete(System::SignalType type) {
    return type == System::BOOLEAN || type == System::BITFIELD_2;
}

std::string Subject(std::uint32_t id) {
    return "Channel signal (ref_id = " + std::to_string(id) + ")";
}

// Stored texts are kept as written; the first value of a key stays.
void Store(CsSignal& record, const char* key, const char* text) {
    record.attributes.emplace(key, text);
}

// Both texts are converted before the comparison, so a text the standard converter rejects throws
// from that converter rather than from this check.
template <typename Convert>
bool Greater(const char* min, const char* max, Convert convert) {
    const auto low = convert(min);
    const auto high = convert(max);
    return low > high;
}

void CheckLimitsComparision(std::uint32_t id, System::SignalType type, const char* min,
                            const char* max) {
    bool greater = false;
    // The branch follows the enum order too: types up to INT128 compare as long long, types up to
    // INT64U as unsigned long long, and the rest as double. For example, min "10" and max "5" on
    // an integer type compare 10 > 5 and throw, while equal limits pass.
    if (type <= System::INT128) {
        greater = Greater(min, max, [](const char* t) { return std::stoll(t, nullptr, 10); });
    } else if (type <= System::INT64U) {
        greater = Greater(min, max, [](const char* t) { return std::stoull(t, nullptr, 10); });
    } else {
        greater = Greater(min, max, [](const char* t) { return std::stod(t); });
    }
    if (greater) {
        KORVEL_THROW(Subject(id) + " attributes '" + MinValueLimit + "' > '" + MaxValueLimit + "'");
    }
}

// Limits are all or nothing: with neither attribute there is no check, and one without the other
// throws. When both are given they must be non-empty, the direction must not be "Tx", the type
// must be measured, and min must not exceed max.
void ProcessLimitsAttributes(const ElementAttributes& node, CsSignal& record,
                             System::SignalType type, const std::string& direction) {
    const char* min = node.Get(MinValueLimit);
    const char* max = node.Get(MaxValueLimit);
    if (min == nullptr && max == nullptr) {
        return;
    }
    if (min == nullptr) {
        KORVEL_THROW(Subject(record.id) + " '" + MinValueLimit + "' attribute is missing");
    }
    if (max == nullptr) {
        KORVEL_THROW(Subject(record.id) + " '" + MaxValueLimit + "' attribute is missing");
    }
    if (direction == "Tx") {
        KORVEL_THROW(std::string("Transmit signal can not contain '") + MinValueLimit + "' and '" +
                     MaxValueLimit + "' attributes");
    }
    if (!IsMeasured(type)) {
        KORVEL_THROW(Subject(record.id) + " has not measured value and can not contain '" +
                     MinValueLimit + "' and '" + MaxValueLimit + "' attributes");
    }
    if (*min == '\0') {
        KORVEL_THROW(Subject(record.id) + " has measured value and can not contain '" +
                     MinValueLimit + "' attribute empty");
    }
    if (*max == '\0') {
        KORVEL_THROW(Subject(record.id) + " has measured value and can not contain '" +
                     MaxValueLimit + "' attribute empty");
    }
    CheckLimitsComparision(record.id, type, min, max);
    // Two zeros written exactly so mean "no limits".
    if (std::strcmp(min, "0") != 0 || std::strcmp(max, "0") != 0) {
        // Only the exact text "0" counts as zero, so "0.0" with "0" passes the numeric check and
        // is stored.
        Store(record, MinValueLimit, min);
        Store(record, MaxValueLimit, max);
    }
}

// Answers whether "coeff" was present.
bool ProcessCoeffAttribute(const ElementAttributes& node, CsSignal& record,
                           System::SignalType type) {
    const char* coeff = node.Get(ValueCoeff);
    if (coeff == nullptr) {
        return false;
    }
    if (!IsMeasured(type)) {
        KORVEL_THROW(Subject(record.id) + " has not measured value and can not contain '" +
                     ValueCoeff + "' attribute");
    }
    Store(record, ValueCoeff, coeff);
    return true;
}

// Answers whether "invert" was present.
bool ProcessInvertAttribute(const ElementAttributes& node, CsSignal& record,
                            System::SignalType type) {
    const char* invert = node.Get(ValueInvert);
    if (invert == nullptr) {
        return false;
    }
    if (!IsDiscrete(type)) {
        KORVEL_THROW(Subject(record.id) + " has not discrete value and can not contain '" +
                     ValueInvert + "' attribute");
    }
    if (*invert == '\0') {
        KORVEL_THROW(Subject(record.id) + " has '" + ValueInvert + "' attribute empty");
    }
    // Stoull throws for text with no leading digits. Otherwise only the values 0 and 1 pass, and
    // the text is stored as written, so "01" stays "01".
    if (std::stoull(invert, nullptr, 10) > 1) {
        KORVEL_THROW(Subject(record.id) + " attribute '" + ValueInvert +
                     "' must have '0' or '1' value");
    }
    Store(record, ValueInvert, invert);
    return true;
}

// Each protocol entry is split into a name and a required flag. Present attributes are stored and
// absent required ones throw. Because Store keeps the first value, a protocol attribute with the
// same name as one stored earlier keeps the earlier text.
void SignalAttrCheck(CsSignal& record, const std::vector<std::string>& names,
                     const ElementAttributes& node) {
    for (const auto& entry : names) {
        const auto attribute = ParseAttributeName(entry);
        const char* text = node.Get(attribute.name);
        if (text != nullptr) {
            Store(record, attribute.name, text);
        } else if (attribute.required) {
            KORVEL_THROW(Subject(record.id) + " attribute '" + attribute.name + "' is missing");
        }
    }
}

// A source id is refused on a received signal and may not be empty, and its number must be a key
// of the global signals. Without a source id, the call throws only when Apply marked the signal
// retransmitted.
void ProcessSourceIdAttribute(const ElementAttributes& node, CsSignal& record,
                              const std::map<unsigned int, Config::Signal>& signals,
                              const std::string& direction, bool retransmitted) {
    const char* source = node.Get(ValueSourceId);
    if (source != nullptr) {
        if (direction == "Rx") {
            KORVEL_THROW(std::string("Receive signal can not contain '") + ValueSourceId +
                         "' attribute");
        }
        if (*source == '\0') {
            KORVEL_THROW(Subject(record.id) + " has '" + ValueSourceId + "' attribute empty");
        }
        const std::uint32_t sourceId = ToUint32(source);
        if (signals.find(sourceId) == signals.end()) {
            KORVEL_THROW(Subject(record.id) + " has source id = " + std::to_string(sourceId) +
                         " not in the global Signal section");
        }
        Store(record, ValueSourceId, source);
    } else if (retransmitted) {
        KORVEL_THROW(Subject(record.id) + " have at least one of signal attributes: " +
                     ValueAperture + ", " + ValueInvert + ", " + ValueCoeff + " and must have '" +
                     ValueSourceId + "' attribute to be retransmittable");
    }
}

}  // namespace

ChannelSigVaxtractor::ChannelSigVaxtractor(const std::vector<CsChannelConfig>& channels,
                                           const std::vector<ProtoLib>& libraries,
                                           const std::map<unsigned int, Config::Signal>& signals,
                                           const std::string& direction,
                                           std::function<void(CsSignal&&)> callback)
    : channels_(channels),
      libraries_(libraries),
      signals_(signals),
      next_(signals.end()),
      direction_(direction),
      callback_(std::move(callback)) {}

void ChannelSigVaxtractor::Apply(tinyxml2::XMLNode* element) {
    const ElementAttributes node(element);
    CsSignal record;
    record.id = RefIdValidation(node.Get("ref_id"));
    // Fast path: when the element's id matches the global signal after the one found last, no
    // search is made. For example, with globals 1, 2, 3 and elements 1, 2, element 1 is found by a
    // search and sets next_ to 2, so element 2 uses next_ directly.
    auto global =
        next_ != signals_.end() && next_->first == record.id ? next_ : signals_.find(record.id);
    if (global == signals_.end()) {
        CheckSignalPrescence(signals_, record.id);  // throws
    }
    // This is reached only with a found signal, since an unknown id threw above, so next_ never
    // steps past end.
    next_ = std::next(global);
    const System::SignalType type = global->second.type;
    ProcessLimitsAttributes(node, record, type, direction_);
    const bool coeff = ProcessCoeffAttribute(node, record, type);
    const bool invert = ProcessInvertAttribute(node, record, type);
    const char* aperture = node.Get(ValueAperture);
    if (aperture != nullptr) {
        Store(record, ValueAperture, aperture);
    }
    // Presence alone counts here, so an empty aperture or coefficient still marks the signal as
    // retransmitted.
    bool retransmitted = coeff || invert || aperture != nullptr;
    const Protocol& protocol = FindProtocolInfo(libraries_, CurrentChannel(channels_).type);
    SignalAttrCheck(record, protocol.sig_attributes, node);
    // A direction other than "Rx" or "Tx" reads only the common protocol list and keeps the
    // retransmit requirement.
    if (direction_ == "Rx") {
        SignalAttrCheck(record, protocol.sig_attr_rx, node);
        // A received signal is never retransmitted, so it needs no source.
        retransmitted = false;
    } else if (direction_ == "Tx") {
        SignalAttrCheck(record, protocol.sig_attr_tx, node);
    }
    ProcessSourceIdAttribute(node, record, signals_, direction_, retransmitted);
    if (callback_) {
        callback_(std::move(record));
    }
}

}  // namespace Korvel::Config
