// Shared helpers of the XML framework tests: documents from text and the message of a thrown error.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

#include "system/Exception.h"

namespace Korvel::Common::Testing {

// Parses `text` as the configuration service does: entities on, whitespace preserved.
inline void Load(tinyxml2::XMLDocument& doc, const char* text) {
    ASSERT_EQ(doc.Parse(text), tinyxml2::XML_SUCCESS) << text;
}

// The message part of the Korvel::System::Exception `fn` throws (the text after "():<line>: "),
// or "<no exception>".
template <typename Fn>
std::string ThrownMessage(Fn&& fn) {
    try {
        fn();
    } catch (const Korvel::System::Exception& e) {
        const std::string text = e.what();
        const auto function = text.find("():");
        if (function == std::string::npos) {
            return "<malformed: " + text + ">";
        }
        const auto message = text.find(": ", function + 3);
        return message == std::string::npos ? "<malformed: " + text + ">"
                                            : text.substr(message + 2);
    }
    return "<no exception>";
}

}  // namespace Korvel::Common::Testing
