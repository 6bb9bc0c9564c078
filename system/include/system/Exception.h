// The one error type the system raises itself: its text names where it was raised and why.
#pragma once

#include <exception>
#include <sstream>
#include <string>
#include <utility>

namespace Korvel::System {

class Exception : public std::exception {
public:
    // Text: file ": in " function "():" line ": " message, built once.
    template <typename File, typename Function, typename Line, typename Text>
    Exception(File&& file, Function&& function, Line line, Text&& text) {
        std::stringstream stream;
        stream << std::forward<File>(file) << ": in " << std::forward<Function>(function)
               << "():" << line << ": " << std::forward<Text>(text);
        message = stream.str();
    }

    ~Exception() override = default;

    const char* what() const noexcept override { return message.c_str(); }

private:
    std::string message;
};

}  // namespace Korvel::System

// Raises Korvel::System::Exception from the current source location.
#define KORVEL_THROW(message) \
    throw ::Korvel::System::Exception(__FILE__, __func__, __LINE__, (message))
