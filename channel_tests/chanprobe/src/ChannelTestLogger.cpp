// The application's logging facade.
#include "chanprobe/ChannelTestLogger.h"

#include <iostream>
#include <string>

#include "chanprobe/CommandHandler.h"
#include "chanprobe/SignalHandler.h"
#include "log/AutoTimedMessage.h"
#include "log/ConsoleWriter.h"
#include "log/HandlerFactory.h"

namespace Korvel::Log {

// The logger is synchronous, and writer failures are reported to std::cerr through failures.
ChannelTestLogger::ChannelTestLogger()
    : logger(Logger::CreateLogger(SYNC, nullptr)),
      qualityNames{
          {System::VALIDITY_RESERVED, "VALIDITY_RESERVED"},
          {System::VALIDITY_INVALID, "VALIDITY_INVALID"},
          {System::VALIDITY_QUESTIONABLE, "VALIDITY_QUESTIONABLE"},
          {System::DETAIL_OVERFLOW, "DETAIL_OVERFLOW"},
          {System::DETAIL_OUT_OF_RANGE, "DETAIL_OUT_OF_RANGE"},
          {System::DETAIL_BAD_REFERENCE, "DETAIL_BAD_REFERENCE"},
          {System::DETAIL_OSCILLATORY, "DETAIL_OSCILLATORY"},
          {System::DETAIL_FAILURE, "DETAIL_FAILURE"},
          {System::DETAIL_OLD_DATA, "DETAIL_OLD_DATA"},
          {System::DETAIL_INCONSISTENT, "DETAIL_INCONSISTENT"},
          {System::DETAIL_INACCURATE, "DETAIL_INACCURATE"},
          {System::SOURCE_SUBSTITUTED, "SOURCE_SUBSTITUTED"},
          {System::TEST, "TEST"},
          {System::OPERATOR_BLOCKED, "OPERATOR_BLOCKED"},
      },
      failures(std::cerr) {
    // Called inside AddMessage, so under logMutex like MessageDone.
    logger->AddErrorHandler([this](const std::string& error) { failures.WriterFailed(error); });
}

ChannelTestLogger::~ChannelTestLogger() = default;

void ChannelTestLogger::EnableOutputToConsole(Level level) {
    logger->AddHandler(std::make_unique<ConsoleWriter>(), level);
}

// Returns false and adds no handler when the factory returns no writer.
bool ChannelTestLogger::EnableOutputToFile(const std::string& path, Level level) {
    std::unique_ptr<MessageHandler> writer = HandlerFactory::CreateFileHandler(path);
    if (!writer) return false;
    logger->AddHandler(std::move(writer), level);
    return true;
}

void ChannelTestLogger::PutToLog(const std::string& text, Level level) const {
    // The lock serialises messages from the console thread and from notifications, and keeps
    // MessageDone paired with the AddMessage before it.
    std::lock_guard<std::mutex> guard(logMutex);
    logger->AddMessage(AutoTimedMessage(text, level));
    failures.MessageDone();
}

std::string ChannelTestLogger::QualityNaming(const std::string& quality) const {
    // The quality must be decimal text; std::stoi throws on anything else.
    const auto q = static_cast<System::Quality>(std::stoi(quality));
    if (q == System::VALIDITY_GOOD) return "VALIDITY_GOOD";
    // Both validity bits set mean QUESTIONABLE alone, not RESERVED and INVALID besides.
    const bool questionable = System::Validity(q) == System::VALIDITY_QUESTIONABLE;
    std::string names;
    for (const auto& [bits, name] : qualityNames) {
        // A name is listed only when all of its bits are set in q. The result ends with a space,
        // or is empty when no listed name matches.
        if ((q & bits) != bits) continue;
        if (questionable &&
            (bits == System::VALIDITY_RESERVED || bits == System::VALIDITY_INVALID)) {
            continue;
        }
        names += name;
        names += ' ';
    }
    return names;
}

void ChannelTestLogger::PutSignalToLog(const CS::SignalHandlerInterface* handler,
                                       const char* prefix) const {
    const CS::Config::Signal& config = handler->GetConfig();
    std::string text = prefix;
    text += " id = " + std::to_string(config.id);
    text += " guid = " + config.guid;
    text += " type = " + std::to_string(static_cast<std::uint32_t>(config.type));
    config.params.ForEachParam([&text](const CS::Config::ParamsMap::Param& param) {
        // val, q and raw_q are skipped because the handler's live value and quality are printed
        // below.
        if (param.first == "val" || param.first == "q" || param.first == "raw_q") return;
        text += ' ' + param.first + " = " + param.second;
    });
    text += " value = " + handler->GetValue();
    const std::string quality = handler->GetQuality();
    text += " quality = " + QualityNaming(quality) + " (" + quality + ")";
    int sourceId = 0;
    // GetRawQuality writes the source id through its argument.
    text += " raw quality = " + handler->GetRawQuality(sourceId);
    text += " source id = " + std::to_string(sourceId);
    text += " time stemp = " + handler->GetTimeStamp();
    // Signals are logged at INFO, while commands are logged at DEBUG.
    PutToLog(text, INFO);
}

void ChannelTestLogger::PutCommandToLog(const CS::CommandHandlerInterface* handler,
                                        const char* prefix) const {
    const CS::Config::Command& config = handler->GetConfig();
    std::string text = prefix;
    text += " id = " + std::to_string(config.id);
    text += " guid = " + config.guid;
    text += " type = " + std::to_string(static_cast<std::uint32_t>(config.type));
    config.params.ForEachParam([&text](const CS::Config::ParamsMap::Param& param) {
        text += ' ' + param.first + " = " + param.second;
    });
    text += " value = " + handler->GetValue();
    PutToLog(text, DEBUG);
}

}  // namespace Korvel::Log
