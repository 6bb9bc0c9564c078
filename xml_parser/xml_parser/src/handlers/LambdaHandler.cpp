/*
 * Adapts a std::function to the handler interface; an empty function throws bad_function_call when
 * applied.
 */
#include "xml_parser/LambdaHandler.h"

#include <utility>

namespace Korvel::Common {

LambdaHandler::LambdaHandler(std::function<void(tinyxml2::XMLNode*)> fn) : fn_(std::move(fn)) {}

void LambdaHandler::Apply(tinyxml2::XMLNode* node) { fn_(node); }

}  // namespace Korvel::Common
