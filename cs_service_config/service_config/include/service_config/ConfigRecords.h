// Plain records in which the configuration service keeps what it read from a configuration file
// and in which it hands that content out; every getter returns copies of them.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "system/SignalType.h"

namespace Korvel::Config {

// Same numbers as the channel side's command service (Korvel::CS::CommandService).
enum class CommandService : std::int32_t {
    SELECT = 0,
    SELECT_WITH_VAL = 1,
    CANCEL = 2,
    OPERATE = 3,
    TERMINATION = 4,
    TIMED_OPERATE = 5,
    UNDEFINED = 6,
};

// One global signal definition. Not the channel-side Korvel::CS::Config::Signal.
struct Signal {
    std::uint32_t id = 0;
    System::SignalType type = System::BOOLEAN;
    std::string name;
    std::string guid;
    std::string desc;
};

// One global command definition. Not the channel-side Korvel::CS::Config::Command.
struct Command {
    std::uint32_t id = 0;
    System::SignalType type = System::BOOLEAN;
    CommandService service = CommandService::SELECT;
    std::string name;
    std::string guid;
};

// Ids of global signals in document order, repeats kept; the set's name keys it.
struct SignalSet {
    std::vector<std::uint32_t> rx;
    std::vector<std::uint32_t> tx;
};

// One protocol served by a protocol library with the attribute names its channel objects know;
// a name with a leading '!' names an optional attribute.
struct Protocol {
    std::string type;
    std::vector<std::string> sig_attributes;
    std::vector<std::string> sig_attr_rx;
    std::vector<std::string> sig_attr_tx;
    std::vector<std::string> cmd_attributes;
    std::vector<std::string> cmd_attr_rx;
    std::vector<std::string> cmd_attr_tx;
};

struct ProtoLib {
    std::string path;
    std::vector<Protocol> protocols;
    // Default channel settings, dotted key to text.
    std::map<std::string, std::string> settings;
};

struct CsChannel {
    std::uint32_t id = 0;
    std::string guid;
    // Protocol name: always the type of some Protocol of some library.
    std::string type;
    // Library defaults overlaid by the channel's own settings; handed to the plug-in.
    std::map<std::string, std::string> settings;
    std::string name;
};

enum class ControllerType : std::int32_t {
    BUFFERING = 0,
    DYNAMIC_BUFFERING = 1,
    NO_BUFFERING = 2,
};

struct CsChannelController {
    ControllerType type = ControllerType::NO_BUFFERING;
    std::uint32_t TsQueueSize = 0;
    std::uint32_t TitQueueSize = 0;
};

// A channel as the service builds it; slicing it into a CsChannel drops only the controller.
struct CsChannelConfig : CsChannel {
    CsChannelController controller;
};

// A signal of a channel or report: the id of the global signal it refers to and the object's
// attributes as written.
struct CsSignal {
    std::uint32_t id = 0;
    std::map<std::string, std::string> attributes;
};

struct CsCommand {
    std::uint32_t id = 0;
    std::map<std::string, std::string> attributes;
};

struct CsReport {
    std::string name;
    // "Rx" or "Tx": the block of the report's first signal; empty while it has none.
    std::string direction;
    std::map<std::string, std::string> settings;
};

struct ChannelInfo {
    std::string guid;
    std::string type;
    std::string name;
    bool isClient = false;
    std::set<std::uint32_t> signalIds;
};

struct ConfigVersion {
    std::string version = "0.0.0.0";
    std::string format = "0.0.0.0";
    std::string cs_id = "0000";
};

}  // namespace Korvel::Config
