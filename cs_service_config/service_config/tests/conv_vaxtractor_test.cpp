/*
 * Tests ConvVaxtractor, which requires arg and res attributes on a Conv element, accepts any text
 * for them including empty, and passes the pair to a callback.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "HandlerOutcome.h"
#include "handlers/ConvVaxtractor.h"

namespace Korvel::Config {
namespace {

using Testing::ApplyTo;
using Testing::ExpectOutcome;

TEST(ConvVaxtractor, RequiresArgAndResOfAnyText) {
    std::vector<std::pair<std::string, std::string>> read;
    ConvVaxtractor handler(
        [&](const std::string& arg, const std::string& res) { read.emplace_back(arg, res); });
    // One handler serves every element; only the two passing elements reach read.
    ExpectOutcome(ApplyTo(handler, R"(<Conv arg="1" res="2"/>)"), "");
    ExpectOutcome(ApplyTo(handler, R"(<Conv arg="x" res=""/>)"), "");
    const auto missingRes = ApplyTo(handler, R"(<Conv arg="1"/>)");
    ExpectOutcome(missingRes, "Quality convert attribute 'res' is missing");
    EXPECT_NE(missingRes.what.find(": in GetQualityType():"), std::string::npos);
    // With both missing, arg is the one reported.
    ExpectOutcome(ApplyTo(handler, R"(<Conv/>)"), "Quality convert attribute 'arg' is missing");
    EXPECT_EQ(read, (std::vector<std::pair<std::string, std::string>>{{"1", "2"}, {"x", ""}}));
}

}  // namespace
}  // namespace Korvel::Config
