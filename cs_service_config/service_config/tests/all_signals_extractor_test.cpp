/*
 * Checks that AllSignalsExtractor hands each key of the global signal map to its callback in
 * ascending order, and that a null callback is accepted.
 */
#include <gtest/gtest.h>

#include <vector>

#include "HandlerOutcome.h"
#include "handlers/AllSignalsExtractor.h"

namespace Korvel::Config {
namespace {

TEST(AllSignalsExtractor, HandsOnEveryGlobalSignalIdInAscendingOrder) {
    std::map<unsigned int, Config::Signal> signals;
    for (std::uint32_t id : {5U, 1U, 3U}) {
        signals[id] = Config::Signal{id, System::BOOLEAN, "", "", ""};
    }
    std::vector<unsigned int> ids;
    AllSignalsExtractor handler(signals, [&](unsigned int id) { ids.push_back(id); });
    // The element's attributes, a tagged one and an unknown one alike, neither fail nor change
    // what is handed on.
    Testing::ExpectOutcome(Testing::ApplyTo(handler, R"(<AllSignals addr="x++" junk="1"/>)"), "");
    EXPECT_EQ(ids, (std::vector<unsigned int>{1, 3, 5}));

    AllSignalsExtractor silent(signals, nullptr);
    Testing::ExpectOutcome(Testing::ApplyTo(silent, "<AllSignals/>"), "");
}

}  // namespace
}  // namespace Korvel::Config
