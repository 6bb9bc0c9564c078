/*
 * Tests ChannelSigVaxtractor, which checks a signal element of a channel for a receive ("Rx") or
 * transmit ("Tx") block. It checks against the global signal map, the signal's type and the
 * attribute lists of the last channel's protocol. Checks run in a fixed order and the first
 * failure is reported. A passing element reaches the callback as a CsSignal holding only
 * attributes that some step names. The fixture builds one signal per type, a protocol "P" with an
 * optional "addr" and one channel of that type; tests change these before calling Run.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "HandlerOutcome.h"
#include "handlers/ChannelSigVaxtractor.h"

namespace Korvel::Config {
namespace {

using Attributes = std::map<std::string, std::string>;
using Testing::ApplyTo;
using Testing::ExpectOutcome;

class ChannelSigVaxtractorTest : public ::testing::Test {
protected:
    ChannelSigVaxtractorTest() {
        // Ids 1 to 9 give the kinds the checks tell apart: BOOLEAN and BITFIELD_2 accept invert,
        // BOOLEAN and ENUMERATED refuse coeff, and the number types take limits or a coefficient.
        const std::pair<std::uint32_t, System::SignalType> types[] = {
            {1, System::BOOLEAN},    {2, System::INT8},       {3, System::INT8U},
            {4, System::INT16},      {5, System::INT32},      {6, System::FLOAT32},
            {7, System::BITFIELD_2}, {8, System::ENUMERATED}, {9, System::INT128},
        };
        for (const auto& [id, type] : types) {
            signals[id] = Config::Signal{id, type, "", "", ""};
        }
        libraries.resize(1);
        // The second Protocol list names signal attributes for either direction; "!addr" makes
        // addr optional, so it is stored when present and never required.
        libraries[0].protocols.push_back(Protocol{"P", {"!addr"}, {}, {}, {}, {}, {}});
        channels.resize(1);
        channels[0].type = "P";
    }

    // Runs one element in a block of the given direction; the record when it passed.
    std::optional<CsSignal> Run(const std::string& direction, const std::string& xml,
                                const std::string& ending) {
        std::optional<CsSignal> record;
        ChannelSigVaxtractor handler(channels, libraries, signals, direction,
                                     [&](const CsSignal& signal) { record = signal; });
        ExpectOutcome(ApplyTo(handler, xml), ending);
        // Also checks that a failing element never reaches the callback.
        EXPECT_EQ(record.has_value(), ending.empty()) << "callback for a failing element";
        return record;
    }

    std::map<unsigned int, Config::Signal> signals;
    std::vector<ProtoLib> libraries;
    std::vector<CsChannelConfig> channels;
};

// Limits are parsed by the kind of number of the signal's type. For INT8U (ref 3), "-1" is read
// unsigned and so exceeds 10. For INT16 (ref 4), "1.9" reads as 1, so 1 > 1 is false and it
// passes. For FLOAT32, "nan" passes because no comparison with NaN is true. A parse failure
// surfaces as the stoll, stoull or stod error of the parse used.
TEST_F(ChannelSigVaxtractorTest, ChecksLimitsCoefficientInversionAndSourceInOrder) {
    // min="0" max="0" on INT32 leaves nothing stored, while "0.0" and "0" on FLOAT32 are kept. A
    // missing partner limit is reported before the direction or type rule, as the Tx case with min
    // and coeff shows.
    struct Case {
        const char* direction;
        const char* xml;
        std::string ending;
        Attributes stored;
    } cases[] = {
        // Limits: received measured signals only, compared by the type's kind of number.
        {"Rx", R"(<Sig ref_id="5" min="5" max="5"/>)", "", {{"max", "5"}, {"min", "5"}}},
        {"Rx",
         R"(<Sig ref_id="5" min="6" max="5"/>)",
         "Channel signal (ref_id = 5) attributes 'min' > 'max'",
         {}},
        {"Rx", R"(<Sig ref_id="5" min="0" max="0"/>)", "", {}},
        {"Rx", R"(<Sig ref_id="6" min="0.0" max="0"/>)", "", {{"max", "0"}, {"min", "0.0"}}},
        {"Rx",
         R"(<Sig ref_id="3" min="-1" max="10"/>)",
         "Channel signal (ref_id = 3) attributes 'min' > 'max'",
         {}},
        {"Rx",
         R"(<Sig ref_id="2" min="-1000" max="1000"/>)",
         "",
         {{"max", "1000"}, {"min", "-1000"}}},
        {"Rx", R"(<Sig ref_id="4" min="1.9" max="1"/>)", "", {{"max", "1"}, {"min", "1.9"}}},
        {"Rx", R"(<Sig ref_id="6" min="2.5" max="1e1"/>)", "", {{"max", "1e1"}, {"min", "2.5"}}},
        {"Rx", R"(<Sig ref_id="6" min="nan" max="1"/>)", "", {{"max", "1"}, {"min", "nan"}}},
        {"Rx", R"(<Sig ref_id="5" min="abc" max="1"/>)", "stoll", {}},
        {"Rx", R"(<Sig ref_id="3" min="1" max="x"/>)", "stoull", {}},
        {"Rx", R"(<Sig ref_id="6" min="1" max="x"/>)", "stod", {}},
        {"Rx",
         R"(<Sig ref_id="5" max="1"/>)",
         "Channel signal (ref_id = 5) 'min' attribute is missing",
         {}},
        {"Tx",
         R"(<Sig ref_id="1" min="1"/>)",
         "Channel signal (ref_id = 1) 'max' attribute is missing",
         {}},
        {"Tx",
         R"(<Sig ref_id="1" min="0" max="1"/>)",
         "Transmit signal can not contain 'min' and 'max' attributes",
         {}},
        {"Rx",
         R"(<Sig ref_id="1" min="0" max="1"/>)",
         "Channel signal (ref_id = 1) has not measured value and can not contain 'min' and 'max' "
         "attributes",
         {}},
        {"Rx",
         R"(<Sig ref_id="5" min="1" max=""/>)",
         "Channel signal (ref_id = 5) has measured value and can not contain 'max' attribute empty",
         {}},
        // Coefficient: measured values only, any text.
        {"Rx",
         R"(<Sig ref_id="1" coeff="2"/>)",
         "Channel signal (ref_id = 1) has not measured value and can not contain 'coeff' attribute",
         {}},
        {"Rx",
         R"(<Sig ref_id="8" coeff="2"/>)",
         "Channel signal (ref_id = 8) has not measured value and can not contain 'coeff' attribute",
         {}},
        {"Rx", R"(<Sig ref_id="4" coeff=""/>)", "", {{"coeff", ""}}},
        {"Rx", R"(<Sig ref_id="9" coeff="3"/>)", "", {{"coeff", "3"}}},
        // Inversion: discrete values only, 0 or 1.
        {"Rx", R"(<Sig ref_id="7" invert="1"/>)", "", {{"invert", "1"}}},
        {"Rx", R"(<Sig ref_id="7" invert="01"/>)", "", {{"invert", "01"}}},
        {"Rx", R"(<Sig ref_id="1" invert="0"/>)", "", {{"invert", "0"}}},
        {"Rx",
         R"(<Sig ref_id="7" invert="2"/>)",
         "Channel signal (ref_id = 7) attribute 'invert' must have '0' or '1' value",
         {}},
        {"Rx",
         R"(<Sig ref_id="7" invert=""/>)",
         "Channel signal (ref_id = 7) has 'invert' attribute empty",
         {}},
        {"Rx", R"(<Sig ref_id="7" invert="x"/>)", "stoull", {}},
        {"Rx",
         R"(<Sig ref_id="5" invert="1"/>)",
         "Channel signal (ref_id = 5) has not discrete value and can not contain 'invert' "
         "attribute",
         {}},
        // Source id: transmitted signals that retransmit must name a global signal.
        {"Tx",
         R"(<Sig ref_id="4" ap="1"/>)",
         "Channel signal (ref_id = 4) have at least one of signal attributes: ap, invert, coeff "
         "and must have 'src_id' attribute to be retransmittable",
         {}},
        {"Tx",
         R"(<Sig ref_id="1" invert="1"/>)",
         "Channel signal (ref_id = 1) have at least one of signal attributes: ap, invert, coeff "
         "and must have 'src_id' attribute to be retransmittable",
         {}},
        {"Tx", R"(<Sig ref_id="4" ap="1" src_id="1"/>)", "", {{"ap", "1"}, {"src_id", "1"}}},
        {"Tx", R"(<Sig ref_id="4" coeff="2" src_id="4"/>)", "", {{"coeff", "2"}, {"src_id", "4"}}},
        {"Tx", R"(<Sig ref_id="4" src_id="3"/>)", "", {{"src_id", "3"}}},
        {"Tx",
         R"(<Sig ref_id="4" ap="1" src_id="99"/>)",
         "Channel signal (ref_id = 4) has source id = 99 not in the global Signal section",
         {}},
        {"Tx",
         R"(<Sig ref_id="4" src_id=""/>)",
         "Channel signal (ref_id = 4) has 'src_id' attribute empty",
         {}},
        {"Tx", R"(<Sig ref_id="4" src_id="4294967297"/>)", "stoul", {}},
        {"Rx", R"(<Sig ref_id="4" ap="1"/>)", "", {{"ap", "1"}}},
        {"Rx",
         R"(<Sig ref_id="4" src_id="1"/>)",
         "Receive signal can not contain 'src_id' attribute",
         {}},
        // The first failing check wins.
        {"Rx",
         R"(<Sig ref_id="99" min="1"/>)",
         "Signal (ref_id = 99) is not in the global Signal section",
         {}},
        {"Tx",
         R"(<Sig ref_id="1" min="1" coeff="2"/>)",
         "Channel signal (ref_id = 1) 'max' attribute is missing",
         {}},
        {"Rx",
         R"(<Sig ref_id="1" coeff="2" invert="2"/>)",
         "Channel signal (ref_id = 1) has not measured value and can not contain 'coeff' attribute",
         {}},
        // Attributes no step names are dropped.
        {"Rx", R"(<Sig ref_id="4" addr="7" other="x"/>)", "", {{"addr", "7"}}},
    };
    // Invert is parsed as unsigned, so "01" passes as 1 yet is stored as written, and "x" fails in
    // stoull. src_id of 4294967297 (2^32 + 1) is refused with a stoul error rather than wrapping
    // to signal 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.direction) + " " + c.xml);
        // A transmit signal carrying ap, invert or coeff needs a src_id that names a global
        // signal, while src_id alone passes. A receive signal may carry ap but never src_id.
        const auto record = Run(c.direction, c.xml, c.ending);
        if (record) {
            EXPECT_EQ(record->attributes, c.stored);
        }
    }
}

TEST_F(ChannelSigVaxtractorTest, ProtocolListsOfTheChannelsProtocolRequireOrAllowAttributes) {
    // Here "!opt" is optional and "req" required in both directions, "rxreq" is required on
    // receive only and "!txopt" is optional on transmit. An attribute from the other direction's
    // list, like txopt on Rx, is dropped. An empty optional value such as opt="" is still stored.
    libraries[0].protocols[0] = Protocol{"P", {"!opt", "req"}, {"rxreq"}, {"!txopt"}, {}, {}, {}};
    struct Case {
        const char* direction;
        const char* xml;
        std::string ending;
        Attributes stored;
    } cases[] = {
        {"Rx", R"(<Sig ref_id="4" req="1" rxreq="2"/>)", "", {{"req", "1"}, {"rxreq", "2"}}},
        {"Rx",
         R"(<Sig ref_id="4" req="1" rxreq="2" opt="" txopt="3"/>)",
         "",
         {{"opt", ""}, {"req", "1"}, {"rxreq", "2"}}},
        {"Rx",
         R"(<Sig ref_id="4" rxreq="2"/>)",
         "Channel signal (ref_id = 4) attribute 'req' is missing",
         {}},
        {"Rx",
         R"(<Sig ref_id="4" req="1"/>)",
         "Channel signal (ref_id = 4) attribute 'rxreq' is missing",
         {}},
        {"Tx", R"(<Sig ref_id="4" req="1" txopt="3"/>)", "", {{"req", "1"}, {"txopt", "3"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.direction) + " " + c.xml);
        const auto record = Run(c.direction, c.xml, c.ending);
        if (record) {
            EXPECT_EQ(record->attributes, c.stored);
        }
    }
}

TEST_F(ChannelSigVaxtractorTest, AListedLimitIsStoredEvenWhenBothLimitsAreZero) {
    // Listing "min" makes it a required protocol attribute. The limit step stores no all-zero
    // pair, yet the protocol list still stores min="0", while the unlisted max is left out.
    libraries[0].protocols[0].sig_attributes = {"min"};
    const auto record = Run("Rx", R"(<Sig ref_id="4" min="0" max="0"/>)", "");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->attributes, (Attributes{{"min", "0"}}));
}

TEST_F(ChannelSigVaxtractorTest, UsesTheProtocolOfTheLastChannel) {
    // The first Run shows that only the last channel's type is looked up: "Q" demands q although P
    // would accept the element. The unknown type "R" then finds no protocol.
    libraries[0].protocols.push_back(Protocol{"Q", {"q"}, {}, {}, {}, {}, {}});
    channels.push_back(CsChannelConfig{});
    channels.back().type = "Q";
    Run("Rx", R"(<Sig ref_id="4" addr="1"/>)",
        "Channel signal (ref_id = 4) attribute 'q' is missing");
    channels.back().type = "R";
    Run("Rx", R"(<Sig ref_id="4"/>)", "Protocol library is missing");
}

TEST_F(ChannelSigVaxtractorTest, RefusesAnElementReadOutsideOfAnyChannel) {
    // With no channel there is no protocol to use, so the element is refused.
    channels.clear();
    Run("Rx", R"(<Sig ref_id="4"/>)", "Channel object outside of a channel");
}

TEST_F(ChannelSigVaxtractorTest, EmptyCallbackOnlyChecks) {
    // A null callback still validates. One handler checks two elements in turn, passing the first
    // and refusing the second by its limits.
    ChannelSigVaxtractor handler(channels, libraries, signals, "Rx", nullptr);
    ExpectOutcome(ApplyTo(handler, R"(<Sig ref_id="4"/>)"), "");
    ExpectOutcome(ApplyTo(handler, R"(<Sig ref_id="5" min="2" max="1"/>)"),
                  "Channel signal (ref_id = 5) attributes 'min' > 'max'");
}

}  // namespace
}  // namespace Korvel::Config
