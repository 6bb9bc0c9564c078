/*
 * Reads a channel's controller and passes it on as one record: the type word comes from the "type"
 * attribute and the two queue sizes from child elements. A BUFFERING controller must have at least
 * one non-zero queue. DYNAMIC_BUFFERING and NO_BUFFERING accept queues of zero.
 */
#include "handlers/ControllerVaxtractor.h"

#include <utility>

#include "handlers/Helpers.h"
#include "system/Exception.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

namespace {

struct ControllerWord {
    const char* keyword;
    ControllerType type;
};

// The rows of this table are the only accepted type words, matched by FindKeyword.
constexpr ControllerWord controllerWords[] = {
    {"BUFFERING", ControllerType::BUFFERING},
    {"DYNAMIC_BUFFERING", ControllerType::DYNAMIC_BUFFERING},
    {"NO_BUFFERING", ControllerType::NO_BUFFERING},
};

// 0 when the element is absent or has no text; an empty text is an error.
std::uint32_t ReadQueueSize(tinyxml2::XMLNode* node, const char* name) {
    tinyxml2::XMLNode* element = Common::FindChildNode(node, name);
    if (element == nullptr) {
        return 0;
    }
    const char* text = Common::GetNodeText(element);
    if (text == nullptr) {
        return 0;
    }
    // A missing child and a null text both give 0; only a text that is present but empty throws.
    if (*text == '\0') {
        KORVEL_THROW(std::string("Buffering controller has '") + name + "' parameter empty");
    }
    return ToUint32(text);
}

}  // namespace

ControllerVaxtractor::ControllerVaxtractor(std::function<void(const CsChannelController&)> callback)
    : callback_(std::move(callback)) {}

ControllerType ControllerVaxtractor::GetType(tinyxml2::XMLNode* node) {
    const ControllerWord* row = FindKeyword(controllerWords, Common::GetNodeAttr(node, "type"));
    if (row == nullptr) {
        KORVEL_THROW("Incorrect controller type");
    }
    return row->type;
}

void ControllerVaxtractor::Apply(tinyxml2::XMLNode* node) {
    CsChannelController controller;
    controller.type = GetType(node);
    controller.TsQueueSize = ReadQueueSize(node, "TsQueueSize");
    controller.TitQueueSize = ReadQueueSize(node, "TitQueueSize");
    // For example, BUFFERING with TsQueueSize absent and TitQueueSize "0" throws, while
    // TitQueueSize "8" passes. DYNAMIC_BUFFERING with both absent also passes.
    if (controller.type == ControllerType::BUFFERING && controller.TsQueueSize == 0 &&
        controller.TitQueueSize == 0) {
        KORVEL_THROW("Buffering controller can not have empty signal queues");
    }
    if (callback_) {
        callback_(controller);
    }
}

}  // namespace Korvel::Config
