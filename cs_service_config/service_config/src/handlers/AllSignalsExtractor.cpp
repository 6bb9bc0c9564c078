/*
 * Hands every key of the global signal map to the callback, in map order, for an element; with no
 * callback it does nothing.
 */
#include "handlers/AllSignalsExtractor.h"

#include <utility>

namespace Korvel::Config {

AllSignalsExtractor::AllSignalsExtractor(const std::map<unsigned int, Config::Signal>& signals,
                                         std::function<void(unsigned int)> callback)
    : signals_(signals), callback_(std::move(callback)) {}

void AllSignalsExtractor::Apply(tinyxml2::XMLNode*) {
    if (!callback_) {
        return;
    }
    for (const auto& entry : signals_) {
        callback_(entry.first);
    }
}

}  // namespace Korvel::Config
