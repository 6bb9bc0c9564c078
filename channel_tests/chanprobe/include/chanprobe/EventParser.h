// Turns protocol-specific channel events into log lines for the consumer.
#pragma once

class EventParser {
public:
    virtual ~EventParser() = default;
    // Runs on the plug-in's reporting thread, possibly several at once.
    virtual void Parse(const char* event, void* data) const = 0;
};
