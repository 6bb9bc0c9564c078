/*
 * Checks that Quality is two bytes, that Validity takes the two low bits as one of four codes
 * whatever the other bits hold, and that the detail, source, test and blocked flags each occupy
 * one bit from 2 to 12.
 */
#include "system/Quality.h"

#include <gtest/gtest.h>

namespace Korvel::System {
namespace {

static_assert(sizeof(Quality) == 2);

TEST(Quality, ValidityIsTheTwoLowBitsAsOneCode) {
    struct Case {
        Quality quality;
        Quality validity;
    } cases[] = {
        {0x0000, VALIDITY_GOOD},         {0x0001, VALIDITY_RESERVED},
        {0x0002, VALIDITY_INVALID},      {0x0003, VALIDITY_QUESTIONABLE},
        {DETAIL_FAILURE, VALIDITY_GOOD}, {VALIDITY_INVALID | DETAIL_FAILURE, VALIDITY_INVALID},
        {0xFFFF, VALIDITY_QUESTIONABLE}, {0xE000, VALIDITY_GOOD},
    };
    // Only bits 0 and 1 count: 0xFFFF gives questionable, and DETAIL_FAILURE alone gives good.
    for (const auto& c : cases) EXPECT_EQ(Validity(c.quality), c.validity) << c.quality;
}

TEST(Quality, FlagsAreTheBitsAboveValidity) {
    const Quality flags[] = {DETAIL_OVERFLOW,      DETAIL_OUT_OF_RANGE,
                             DETAIL_BAD_REFERENCE, DETAIL_OSCILLATORY,
                             DETAIL_FAILURE,       DETAIL_OLD_DATA,
                             DETAIL_INCONSISTENT,  DETAIL_INACCURATE,
                             SOURCE_SUBSTITUTED,   TEST,
                             OPERATOR_BLOCKED};
    // flags[0] is bit 2, so bit - 2 maps each bit to its flag in declaration order.
    for (unsigned bit = 2; bit <= 12; ++bit) EXPECT_EQ(flags[bit - 2], Quality(1U << bit));
}

}  // namespace
}  // namespace Korvel::System
