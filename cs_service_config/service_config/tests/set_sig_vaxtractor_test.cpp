/*
 * Checks that SetSigVaxtractor passes a ref_id to its callback only when that id is in the signal
 * map it was built with, and reports an unknown, missing or oversized ref_id as an error instead.
 */
#include <gtest/gtest.h>

#include <vector>

#include "HandlerOutcome.h"
#include "handlers/SetSigVaxtractor.h"

namespace Korvel::Config {
namespace {

using Testing::ApplyTo;
using Testing::ExpectOutcome;

TEST(SetSigVaxtractor, HandsOnIdsOfGlobalSignalsOnly) {
    const std::map<unsigned int, Config::Signal> signals = {
        {3, Config::Signal{3, System::INT8, "", "", ""}}};
    std::vector<unsigned int> ids;
    SetSigVaxtractor handler(signals, [&](unsigned int id) { ids.push_back(id); });
    ExpectOutcome(ApplyTo(handler, R"(<Sig ref_id="3"/>)"), "");
    ExpectOutcome(ApplyTo(handler, R"(<Sig ref_id="4"/>)"),
                  "Signal (ref_id = 4) is not in the global Signal section");
    ExpectOutcome(ApplyTo(handler, R"(<Sig/>)"), "ref_id' attribute is missing");
    // 4294967299 does not fit in 32 bits, and it must not be cut down to id 3: the outcome is
    // expected to name stoul, and ids below shows that the callback never received 3 here.
    ExpectOutcome(ApplyTo(handler, R"(<Sig ref_id="4294967299"/>)"), "stoul");
    EXPECT_EQ(ids, (std::vector<unsigned int>{3}));
}

}  // namespace
}  // namespace Korvel::Config
