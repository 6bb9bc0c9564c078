// Test helper: runs an element handler on one XML element and records how it ended.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "TestFiles.h"
#include "system/Exception.h"
#include "xml_parser/XmlNodeHandler.h"

namespace Korvel::Config::Testing {

enum class Ended { Passed, Configuration, OutOfRange, InvalidArgument };

struct HandlerOutcome {
    Ended ended = Ended::Passed;
    std::string what;
};

inline HandlerOutcome ApplyTo(Common::XmlNodeHandler& handler, const std::string& xml) {
    XmlSnippet snippet(xml);
    try {
        handler.Apply(snippet.Root());
    } catch (const System::Exception& e) {
        return {Ended::Configuration, e.what()};
    } catch (const std::out_of_range& e) {
        return {Ended::OutOfRange, e.what()};
    } catch (const std::invalid_argument& e) {
        return {Ended::InvalidArgument, e.what()};
    }
    return {};
}

// Checks an outcome against the expected ending: empty means the element passed; "stoll" and
// the like name the standard conversion error; anything else ends a configuration error.
inline void ExpectOutcome(const HandlerOutcome& outcome, const std::string& ending) {
    if (ending.empty()) {
        EXPECT_EQ(outcome.ended, Ended::Passed) << outcome.what;
    } else if (ending == "stoll" || ending == "stoull" || ending == "stoul" || ending == "stod") {
        EXPECT_TRUE(outcome.ended == Ended::InvalidArgument || outcome.ended == Ended::OutOfRange)
            << outcome.what;
        EXPECT_EQ(outcome.what, ending);
    } else {
        EXPECT_EQ(outcome.ended, Ended::Configuration) << outcome.what;
        EXPECT_TRUE(EndsWith(outcome.what, ": " + ending)) << outcome.what;
    }
}

}  // namespace Korvel::Config::Testing
