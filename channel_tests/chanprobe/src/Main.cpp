// chanprobe: an interactive console test bench for one protocol channel plug-in.
#include <exception>
#include <iomanip>
#include <iostream>
#include <string>

#include "chanprobe/AppEntities.h"
#include "chanprobe/ChannelTestLogger.h"
#include "chanprobe/CommandLineParser.h"
#include "chanprobe/Helpers.h"
#include "chanprobe/MainMenu.h"
#include "chanprobe/SimpleIdSetHandler.h"
#include "cs/Channel.h"

using Korvel::CS::Channel;
using Korvel::CS::SignalHandlerInterface;
using Korvel::CS::SimpleIdSetHandler;
using Korvel::Log::ChannelTestLogger;
using Korvel::Log::DEBUG;

namespace {

// Every command code MainMenu::GetUserCommand returns.
enum Command {
    // MainMenu also returns 0 when console input has ended, so Run stops on end of input as on
    // "exit".
    EXIT = 0,
    GENERAL_INTERROGATION = 1,
    SEND = 2,
    REQUEST = 3,
    INVOKE = 4,
    SUBSCRIBE = 5,
    GET = 6,
    ADD_RX = 7,
    ADD_TX = 8,
    // MainMenu returns this for any word it does not know; RunCommand ignores it through its
    // default case.
    OTHER = 10,
    DELETE_SIGNAL = 11,
    DELETE_REPORT = 12,
    SEND_COMMANDS = 13,
};

// The names of the type codes the operator may choose from, BOOLEAN (0) to BITFIELD_32 (24).
constexpr const char* kSignalTypeNames[] = {
    "BOOLEAN",
    "INT8",
    "INT16",
    "INT32",
    "INT64",
    "INT128",
    "INT8U",
    "INT16U",
    "INT32U",
    "INT64U",
    "FLOAT32",
    "FLOAT64",
    "ENUMERATED",
    "CODED_ENUM",
    "OCTET_STRING_6",
    "OCTET_STRING_8",
    "OCTET_STRING_64",
    "VISIBLE_STRING_32",
    "VISIBLE_STRING_64",
    "VISIBLE_STRING_65",
    "VISIBLE_STRING_255",
    "UNICODE_STRING_255",
    "BITFIELD_2",
    "BITFIELD_13",
    "BITFIELD_32",
};

// Only the exact texts "Y" and "y" count, so "yes" is taken as no.
bool IsYes(const std::string& word) { return word == "Y" || word == "y"; }

// A signal record typed in at the console; false when the dialogue was cancelled or input ended.
bool GetSignalConfig(Korvel::CS::Config::Signal& record) {
    // The initial "0" is not used: ReadWord clears the word before reading.
    std::string word = "0";
    std::cout << "Signal id = ";
    // On a bad number ConvertId has already printed the cancel notice, so returning false is
    // enough here.
    if (ReadWord(word) != ConsoleInput::OK || !ConvertId(word, record.id)) return false;
    std::cout << "Signal guid = ";
    if (ReadWord(record.guid) != ConsoleInput::OK) return false;
    std::cout << "======= Signal types " << std::endl;
    int code = 0;
    // Each printed code is the name's index in kSignalTypeNames, and the number typed in is cast
    // to SignalType below.
    for (const char* name : kSignalTypeNames) {
        std::cout << std::setw(18) << name << " = " << code++ << std::endl;
    }
    std::cout << "=====================" << std::endl;
    std::cout << "Signal type = ";
    int type = 0;
    if (ReadWord(word) != ConsoleInput::OK || !ConvertId(word, type)) return false;
    record.type = static_cast<Korvel::System::SignalType>(type);
    // Each round reads one name/value pair. A name given twice keeps the later value, because the
    // map subscript overwrites it. Only an N or n answer returns true; ended or rejected input
    // returns false and the record is dropped.
    for (;;) {
        std::cout << "Add signal parameters" << std::endl;
        std::string name;
        std::string value;
        std::cout << "Input param name:  ";
        if (ReadWord(name) != ConsoleInput::OK) return false;
        std::cout << "Input param value: ";
        if (ReadWord(value) != ConsoleInput::OK) return false;
        record.params[name] = value;
        std::string answer;
        // The question repeats until the answer is one of Y, y, N or n.
        while (answer != "Y" && answer != "y" && answer != "N" && answer != "n") {
            std::cout << "Continue to add parameters (Y/N)? ";
            if (ReadWord(answer) != ConsoleInput::OK) return false;
        }
        if (answer == "N" || answer == "n") return true;
        PauseAfterCommand();
    }
}

// Holds references only. The entities, the logger and both id sets are owned by main and must
// outlive the loop.
class MainLoop {
public:
    MainLoop(AppEntities& entities, const ChannelTestLogger& logger, SimpleIdSetHandler& signalIds,
             SimpleIdSetHandler& commandIds)
        : entities(entities), logger(logger), signalIds(signalIds), commandIds(commandIds) {}

    // Runs the menu until "exit" or the end of input.
    void Run() {
        const MainMenu menu;
        for (;;) {
            // An exit code still passes through RunCommand, where it matches no case, and through
            // the pause before the loop returns.
            const int code = menu.GetUserCommand();
            RunCommand(code);
            PauseAfterCommand();
            if (code == EXIT) return;
        }
    }

private:
    // EXIT, OTHER and any code not listed reach the default case and do nothing.
    void RunCommand(int code) {
        switch (code) {
            case GENERAL_INTERROGATION:
                return GeneralInterrogation();
            case SEND:
                return SendSignals();
            case REQUEST:
                return RequestSignal();
            case INVOKE:
                if (!entities.invokeTester) {
                    logger.PutToLog("Invoke testing inavailable", DEBUG);
                } else {
                    entities.invokeTester->Process(entities.channel);
                }
                return;
            case SUBSCRIBE:
                std::cout << "Sorry, this function is temporary disabled" << std::endl;
                return;
            case GET:
                // Logs every Tx handler first, then every Rx handler, each in ascending id order
                // because std::map keeps its keys sorted.
                for (const auto& [id, handler] : entities.txSignals) {
                    logger.PutSignalToLog(handler.get(), "Tx ");
                }
                for (const auto& [id, handler] : entities.rxSignals) {
                    logger.PutSignalToLog(handler.get(), "Rx ");
                }
                return;
            case ADD_RX:
                return AddSignal(true);
            case ADD_TX:
                return AddSignal(false);
            case DELETE_SIGNAL:
                return DeleteSignal();
            case DELETE_REPORT:
                return DeleteReport();
            case SEND_COMMANDS:
                return SendCommands();
            default:
                return;
        }
    }

    // Gathers ids into signalIds, one per round, until the operator answers Y. An unknown id or
    // failed input returns without clearing the set, so ids entered earlier are still in it at the
    // next 'send'.
    void SendSignals() {
        for (;;) {
            std::cout << "Input the signal id: ";
            int id = 0;
            if (ReadNumber(id) != ConsoleInput::OK) return;
            const auto found = entities.txSignals.find(id);
            if (found == entities.txSignals.end()) {
                std::cout << "Unknown signal id, enter 'send' command to try again" << std::endl;
                return;
            }
            SignalHandlerInterface& handler = *found->second;
            std::cout << "Input the signal value: ";
            handler.SetValueFromConsole();
            // SetValueFromConsole reads std::cin itself, so the stream state is checked here
            // before the quality is asked for.
            if (CheckConsole() != ConsoleInput::OK) return;
            std::cout << "Input the signal quality: ";
            handler.SetQualityFromConsole();
            if (CheckConsole() != ConsoleInput::OK) return;
            // Only an id whose value and quality were both read goes into the set.
            signalIds.ids.insert(id);
            std::cout << "Send current signal set (Y) or input another signals (any key)? ";
            std::string answer;
            if (ReadWord(answer) != ConsoleInput::OK) return;
            // Any answer other than Y or y starts another round and keeps the ids gathered so far.
            if (!IsYes(answer)) continue;
            const Channel::Result result = entities.channel->SendSignals(signalIds);
            if (result == Channel::SUCCESS) {
                logger.PutToLog("Send signal success", DEBUG);
                // Each sent id is looked up again and logged only if it still has a Tx handler.
                for (int sent : signalIds.ids) {
                    const auto handlerOfId = entities.txSignals.find(sent);
                    if (handlerOfId != entities.txSignals.end()) {
                        logger.PutSignalToLog(handlerOfId->second.get(), "Tx ");
                    }
                }
            } else {
                // std::to_string gives the numeric result code here, not its name as in
                // RequestSignal.
                logger.PutToLog("Send signal failure: " + std::to_string(result), DEBUG);
            }
            // The set is cleared after every send attempt, whether it succeeded or failed.
            signalIds.ids.clear();
            std::cout << "enter 'send' command to input signals again" << std::endl;
            return;
        }
    }

    // Follows the same flow as SendSignals, with commandIds and the command handlers in place of
    // the Tx signals.
    void SendCommands() {
        for (;;) {
            // A rejected entry has been recovered already; only an ended input stays failed.
            if (!std::cin.eof()) std::cin.clear();
            std::cout << "Input the command id: ";
            int id = 0;
            if (ReadNumber(id) != ConsoleInput::OK) return;
            const auto found = entities.commands.find(id);
            if (found == entities.commands.end()) {
                std::cout << "Unknown command id, enter 'sendc' command to try again" << std::endl;
                return;
            }
            // The handler reads its fields from std::cin, so the stream is checked right after.
            found->second->UpdateFromConsole();
            if (CheckConsole() != ConsoleInput::OK) return;
            commandIds.ids.insert(id);
            std::cout << "Send current command set (Y) or input another command (any key)? ";
            std::string answer;
            if (ReadWord(answer) != ConsoleInput::OK) return;
            if (!IsYes(answer)) continue;
            const Channel::Result result = entities.channel->SendCommands(commandIds);
            if (result == Channel::SUCCESS) {
                logger.PutToLog("Send command success", DEBUG);
                for (int sent : commandIds.ids) {
                    const auto handlerOfId = entities.commands.find(sent);
                    if (handlerOfId != entities.commands.end()) {
                        logger.PutCommandToLog(handlerOfId->second.get(), "Tx ");
                    }
                }
            } else {
                logger.PutToLog("Send command failure: " + std::to_string(result), DEBUG);
            }
            commandIds.ids.clear();
            std::cout << "enter 'sendc' command to input commands again" << std::endl;
            return;
        }
    }

    void GeneralInterrogation() {
        const Channel::Result result = entities.channel->GeneralInterrogation();
        if (result == Channel::SUCCESS) {
            logger.PutToLog("General Interrogation success", DEBUG);
        } else {
            logger.PutToLog("General Interrogation failure: " + std::to_string(result), DEBUG);
        }
    }

    // The id goes straight to the channel without a look-up in the local handler maps, and the
    // result is logged by its name.
    void RequestSignal() {
        std::cout << "Input the signal id: ";
        int id = 0;
        if (ReadNumber(id) != ConsoleInput::OK) return;
        const Channel::Result result = entities.channel->RequestSignal(id);
        logger.PutToLog(
            "Request Signal (id = " + std::to_string(id) + ") result: " + ToString(result), DEBUG);
    }

    // Steps in order: read the record, create the signal in the pool, wrap it in a handler,
    // subscribe the handler, set its log callback, and then register the signal with the channel.
    void AddSignal(bool receive) {
        Korvel::CS::Config::Signal record;
        if (!GetSignalConfig(record)) return;
        // The same pointer is passed to the handler and to the channel.
        void* signal = entities.signalPool->CreateSignal(record.type, record.id, false);
        auto& handlers = receive ? entities.rxSignals : entities.txSignals;
        // AddSignalHandler adds nothing if the id already has a handler, or if the type has no
        // handler. In the first case the existing handler is found below, subscribed again and
        // given the new callback.
        Korvel::CS::AddSignalHandler(handlers, record, signal);
        const auto found = handlers.find(record.id);
        // Without a handler the channel is never asked to add the signal.
        if (found == handlers.end()) {
            std::cout << "Signal type " << record.type << " has no console handler" << std::endl;
            return;
        }
        SignalHandlerInterface* handler = found->second.get();
        // Subscribes the handler to value, quality and time changes and to deletion.
        handler->AssignSubscriber();
        const char* prefix = receive ? "Rx " : "Tx ";
        // The callback may run on a plug-in thread until shutdown: it holds only the logger.
        const ChannelTestLogger& log = logger;
        // prefix points to a string literal, which lasts for the whole run; log refers to the
        // logger owned by main.
        handler->SetNotifyCallback([&log, prefix](const SignalHandlerInterface* notifying) {
            log.PutSignalToLog(notifying, prefix);
        });
        const Channel::Result result = receive ? entities.channel->AddRxSignal(record, signal)
                                               : entities.channel->AddTxSignal(record, signal);
        const std::string direction = receive ? "RX" : "TX";
        const std::string id = std::to_string(record.id);
        logger.PutToLog(result == Channel::SUCCESS
                            ? direction + " signal (id = " + id + "') added successfully\n"
                            : "Can not add " + direction + " signal (id = " + id + "')\n",
                        DEBUG);
    }

    // Handlers are erased from both maps only after the channel reports success; on failure they
    // stay listed by 'get'. The log shows the word as typed, so "12abc" deletes id 12 but logs
    // "12abc".
    void DeleteSignal() {
        std::cout << "Delete signal by id: ";
        std::string word = "0";
        int id = 0;
        if (ReadWord(word) != ConsoleInput::OK || !ConvertId(word, id)) return;
        const Channel::Result result = entities.channel->DeleteSignal(id);
        if (result == Channel::SUCCESS) {
            entities.txSignals.erase(id);
            entities.rxSignals.erase(id);
            logger.PutToLog("Signal (id = " + word + "') successfully deleted\n", DEBUG);
        } else {
            logger.PutToLog("Signal (id = " + word + "') was not deleted\n", DEBUG);
        }
    }

    // Only the channel is asked; no local map holds reports.
    void DeleteReport() {
        std::cout << "Report id:" << std::endl;
        std::string word = "0";
        int id = 0;
        if (ReadWord(word) != ConsoleInput::OK || !ConvertId(word, id)) return;
        const Channel::Result result = entities.channel->DeleteReport(id);
        logger.PutToLog(result == Channel::SUCCESS
                            ? "Report (id = " + word + "') successfully deleted\n"
                            : "Report (id = " + word + "') was not deleted\n",
                        DEBUG);
    }

    AppEntities& entities;
    const ChannelTestLogger& logger;
    SimpleIdSetHandler& signalIds;
    SimpleIdSetHandler& commandIds;
};

}  // namespace

// Parses the arguments and sets up logging, then builds the entities and connects. It blocks until
// the first OnConnect, runs the menu, and disconnects.
int main(int argc, char** argv) {
    CommandLineParser parser;
    ChannelTestLogger logger;
    try {
        // A failed parse returns -1 before anything is logged.
        if (!parser.Parse(argc, argv)) return -1;
        if (parser.UseOutputToConsole()) logger.EnableOutputToConsole(DEBUG);
        std::string logPath;
        // A log file that cannot be opened is reported on std::cerr, and the run goes on with
        // whatever output is left.
        if (parser.UseOutputToFile(logPath) && !logger.EnableOutputToFile(logPath, DEBUG)) {
            std::cerr << "Cannot open the log file " << logPath << std::endl;
        }
        logger.PutToLog("chanprobe is launching...", DEBUG);
        AppEntities entities = CreateAppEntities(parser, logger);
        logger.PutToLog("Let's try to connect...", DEBUG);
        entities.channel->Connect();
        // With no time-out, the program stays here until the plug-in reports a connection.
        entities.consumer->WaitForConnection();
        // Both id sets live in main, so they outlast MainLoop and keep their ids between commands.
        SimpleIdSetHandler signalIds;
        SimpleIdSetHandler commandIds;
        MainLoop(entities, logger, signalIds, commandIds).Run();
        logger.PutToLog("chanprobe is stopping...", DEBUG);
        // Reached only on a normal exit; the exception paths return without disconnecting.
        entities.channel->Disconnect();
        logger.PutToLog("chanprobe stopped successfully.", DEBUG);
        return 0;
    } catch (const std::exception& error) {
        // The logger is declared outside the try block, so it is still usable here.
        logger.PutToLog(error.what(), DEBUG);
        return -1;
    } catch (...) {
        // Only a plug-in throws what is no standard exception; the run ends in the same order.
        logger.PutToLog("The protocol library threw an unknown exception", DEBUG);
        return -1;
    }
}
