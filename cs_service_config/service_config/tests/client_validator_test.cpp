/*
 * Tests ClientVaxtractor, which accepts the Client element's text only when it is exactly "0" or
 * "1" and passes the matching bool to its callback.
 */
#include <gtest/gtest.h>

#include <optional>

#include "HandlerOutcome.h"
#include "handlers/ClientVaxtractor.h"

namespace Korvel::Config {
namespace {

TEST(ClientVaxtractor, AcceptsExactlyZeroOrOne) {
    struct Case {
        const char* xml;
        std::string ending;
        bool isClient;
    } cases[] = {
        {"<Client>1</Client>", "", true},
        {"<Client>0</Client>", "", false},
        {"<Client/>", "Empty CLIENT mode ", false},
        {"<Client>01</Client>", "Incorrect CLIENT mode: 01", false},
        {"<Client>2</Client>", "Incorrect CLIENT mode: 2", false},
        {"<Client>yes</Client>", "Incorrect CLIENT mode: yes", false},
        {"<Client>1 </Client>", "Incorrect CLIENT mode: 1 ", false},
        {"<Client> 0</Client>", "Incorrect CLIENT mode:  0", false},
    };
    // No trimming or numeric parse is done. "01" and text with a space on either side are refused,
    // and the error quotes the text as read. An empty element fails with its own message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        std::optional<bool> read;
        ClientVaxtractor handler([&](bool isClient) { read = isClient; });
        Testing::ExpectOutcome(Testing::ApplyTo(handler, c.xml), c.ending);
        ASSERT_EQ(read.has_value(), c.ending.empty());
        if (read) {
            EXPECT_EQ(*read, c.isClient);
        }
    }
}

}  // namespace
}  // namespace Korvel::Config
