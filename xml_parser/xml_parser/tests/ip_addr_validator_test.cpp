/*
 * Tests the IPv4 check alone over whole-string, range and leading-zero cases, then the handler's
 * two messages: an element without a leading text child is reported as empty, and a wrong text is
 * quoted as given, spaces included.
 */
#include <gtest/gtest.h>

#include <string>

#include "XmlTestSupport.h"
#include "xml_parser/IpAddrValidator.h"

namespace Korvel::Common {
namespace {

using Testing::Load;
using Testing::ThrownMessage;

TEST(IpAddrValidator, AcceptsOnlyAWholeDottedAddress) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"192.168.0.1", true}, {"0.0.0.0", true},   {"255.255.255.255", true}, {"010.1.1.1", true},
        {"1.1.1.01", true},    {"1.1.1.199", true}, {"1.1.1.250", true},       {"256.1.1.1", false},
        {"1.1.1.256", false},  {"1.2.3", false},    {"1.2.3.4.5", false},      {"1.1.1.010", false},
        {" 1.2.3.4", false},   {"1.2.3.4 ", false}, {"1..2.3", false},         {"+1.2.3.4", false},
        {"a.b.c.d", false},    {"", false},         {nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "<null>");
        EXPECT_EQ(Detail::CheckIpCorrectness(c.text), c.valid);
    }
}

// <Ip><Inner/></Ip> has no leading text child, so it counts as empty rather than incorrect.
TEST(IpAddrValidator, ReportsAMissingTextApartFromAWrongOne) {
    struct Case {
        const char* xml;
        const char* message;
    } cases[] = {
        {"<Ip>10.0.0.1</Ip>", "<no exception>"},
        {"<Ip/>", "Empty IP address"},
        {"<Ip><Inner/></Ip>", "Empty IP address"},
        {"<Ip>10.0.0.256</Ip>", "Incorrect IP address: 10.0.0.256"},
        {"<Ip> 10.0.0.1</Ip>", "Incorrect IP address:  10.0.0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
        Load(doc, c.xml);
        IpAddrValidator validator;
        EXPECT_EQ(ThrownMessage([&] { validator.Apply(doc.RootElement()); }), c.message);
    }
}

}  // namespace
}  // namespace Korvel::Common
