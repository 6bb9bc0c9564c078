/*
 * Checks one global command element and passes its id, type, service, guid and name to the
 * callback. The id must be present and non-empty, and a guid that is present must validate. The
 * service attribute is mapped to a CommandService by exact word match.
 */
#include "handlers/CommandVaxtractor.h"

#include <cstring>
#include <utility>

#include "handlers/GuidValidation.h"
#include "handlers/Helpers.h"
#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

namespace {

struct ServiceWord {
    const char* word;
    Config::CommandService service;
};

// ToService searches this table in order with an exact, case-sensitive comparison, so "select" or
// "SELECT " maps to UNDEFINED.
constexpr ServiceWord serviceWords[] = {
    {"SELECT", Config::CommandService::SELECT},
    {"SELECT_WITH_VAL", Config::CommandService::SELECT_WITH_VAL},
    {"CANCEL", Config::CommandService::CANCEL},
    {"OPERATE", Config::CommandService::OPERATE},
    {"TERMINATION", Config::CommandService::TERMINATION},
    {"TIMED_OPERATE", Config::CommandService::TIMED_OPERATE},
};

// An absent or unknown word is no error.
Config::CommandService ToService(const char* word) {
    if (word != nullptr) {
        for (const auto& row : serviceWords) {
            if (std::strcmp(word, row.word) == 0) {
                return row.service;
            }
        }
    }
    return Config::CommandService::UNDEFINED;
}

}  // namespace

CommandVaxtractor::CommandVaxtractor(Callback callback) : callback_(std::move(callback)) {}

void CommandVaxtractor::Apply(tinyxml2::XMLNode* node) {
    const char* id = Common::GetNodeAttr(node, "id");
    if (id == nullptr) {
        KORVEL_THROW("Command id is missing");
    }
    if (*id == '\0') {
        KORVEL_THROW(std::string("Channel command has '") + "id" + "' attribute empty");
    }
    const System::SignalType type = GetType(node);
    // The name comes from the element's text, not from an attribute, and absent text becomes an
    // empty name.
    const char* name = Common::GetNodeText(node);
    const char* service = Common::GetNodeAttr(node, "service");
    const char* guid = Common::GetNodeAttr(node, "guid");
    if (guid != nullptr && !GuidValidation(guid)) {
        KORVEL_THROW("Command has wrong guid format");
    }
    const Config::CommandService value = ToService(service);
    if (callback_) {
        callback_(ToUint32(id), type, value, guid ? guid : "", name ? name : "");
    }
}

}  // namespace Korvel::Config
