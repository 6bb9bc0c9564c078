/*
 * Accepts one member of a signal set only when its ref_id is a number that names a signal in the
 * global map, then passes that id to the callback if one is set.
 */
#include "handlers/SetSigVaxtractor.h"

#include <utility>

#include "handlers/Helpers.h"

namespace Korvel::Config {

SetSigVaxtractor::SetSigVaxtractor(const std::map<unsigned int, Config::Signal>& signals,
                                   std::function<void(unsigned int)> callback)
    : callback_(std::move(callback)), signals_(signals) {}

void SetSigVaxtractor::Apply(tinyxml2::XMLNode* node) {
    const std::uint32_t id = RefIdValidation(node);
    CheckSignalPrescence(signals_, id);
    if (callback_) {
        callback_(id);
    }
}

}  // namespace Korvel::Config
