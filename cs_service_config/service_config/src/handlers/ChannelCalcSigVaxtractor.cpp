/*
 * Checks one calculated signal of a channel and passes it on as a record holding only its id and
 * action text. The id must name a global signal and "action" must be present. The action "connect"
 * is allowed only when the global signal is boolean.
 */
#include "handlers/ChannelCalcSigVaxtractor.h"

#include <cstring>
#include <utility>

#include "handlers/Helpers.h"
#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

ChannelCalcSigVaxtractor::ChannelCalcSigVaxtractor(
    const std::vector<CsChannelConfig>& channels,
    const std::map<unsigned int, Config::Signal>& signals, std::function<void(CsSignal&&)> callback)
    : channels_(channels), signals_(signals), callback_(std::move(callback)) {}

void ChannelCalcSigVaxtractor::Apply(tinyxml2::XMLNode* node) {
    CsSignal record;
    record.id = RefIdValidation(node);
    CheckSignalPrescence(signals_, record.id);
    const char* action = Common::GetNodeAttr(node, Service::CalcAction);
    if (action == nullptr) {
        KORVEL_THROW("Channel calculating signal (ref_id = " + std::to_string(record.id) +
                     ") can not contain empty attribute 'action'.");
    }
    // The find cannot return end here, because the presence check above has already thrown for an
    // unknown id. Any action other than "connect" is stored unchecked, and an empty action passes
    // too.
    if (std::strcmp(action, "connect") == 0 &&
        signals_.find(record.id)->second.type != System::BOOLEAN) {
        KORVEL_THROW("Channel calculating connect signal (ref_id = " + std::to_string(record.id) +
                     ") must have boolean data type.");
    }
    record.attributes.emplace(Service::CalcAction, action);
    if (callback_) {
        callback_(std::move(record));
    }
}

}  // namespace Korvel::Config
