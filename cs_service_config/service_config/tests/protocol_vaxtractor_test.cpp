/*
 * Checks that ProtocolVaxtractor hands each Protocol element to its callback with every list
 * attribute split at semicolons. Empty pieces are dropped, while spaces, repeats and a leading '!'
 * stay as written. An absent or all-empty list gives an empty vector. An empty type is accepted,
 * but a missing type is rejected and the callback never runs.
 */
#include <gtest/gtest.h>

#include <optional>

#include "HandlerOutcome.h"
#include "handlers/ProtocolVaxtractor.h"

namespace Korvel::Config {
namespace {

using Names = std::vector<std::string>;
using Testing::ApplyTo;
using Testing::ExpectOutcome;

TEST(ProtocolVaxtractor, SplitsEachListAtSemicolonsSkippingEmptyPieces) {
    std::optional<Protocol> read;
    ProtocolVaxtractor handler([&](const Protocol& protocol) { read = protocol; });
    ExpectOutcome(
        ApplyTo(
            handler,
            R"(<Protocol type="MB" sig_attributes=";a;;b;" sig_attr_rx="one" sig_attr_tx="x; y")"
            R"( cmd_attributes=";;" cmd_attr_rx="!o;r;r" cmd_attr_tx=""/>)"),
        "");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->type, "MB");
    EXPECT_EQ(read->sig_attributes, (Names{"a", "b"}));
    EXPECT_EQ(read->sig_attr_rx, (Names{"one"}));
    EXPECT_EQ(read->sig_attr_tx, (Names{"x", " y"}));
    EXPECT_TRUE(read->cmd_attributes.empty());
    EXPECT_EQ(read->cmd_attr_rx, (Names{"!o", "r", "r"}));
    EXPECT_TRUE(read->cmd_attr_tx.empty());

    // Cleared before each element so that a value left by the previous one cannot pass for this
    // one.
    read.reset();
    ExpectOutcome(ApplyTo(handler, R"(<Protocol type=""/>)"), "");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->type, "");
    EXPECT_TRUE(read->sig_attributes.empty());

    read.reset();
    ExpectOutcome(ApplyTo(handler, R"(<Protocol sig_attributes="a"/>)"),
                  "Protocol type is missing");
    EXPECT_FALSE(read);
}

}  // namespace
}  // namespace Korvel::Config
