/*
 * Checks that LambdaHandler passes the node it is given straight to its function, and that an
 * empty function surfaces as std::bad_function_call.
 */
#include <gtest/gtest.h>

#include <functional>

#include "xml_parser/LambdaHandler.h"

namespace Korvel::Common {
namespace {

TEST(LambdaHandler, AppliesItsFunctionToTheNode) {
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse("<A/>"), tinyxml2::XML_SUCCESS);
    tinyxml2::XMLNode* seen = nullptr;
    LambdaHandler handler([&](tinyxml2::XMLNode* node) { seen = node; });
    handler.Apply(doc.FirstChild());
    EXPECT_EQ(seen, doc.FirstChild());
}

TEST(LambdaHandler, EmptyFunctionRaisesBadFunctionCall) {
    LambdaHandler handler{std::function<void(tinyxml2::XMLNode*)>()};
    // Even a null node is passed on; the empty function fails without looking at it.
    EXPECT_THROW(handler.Apply(nullptr), std::bad_function_call);
}

}  // namespace
}  // namespace Korvel::Common
