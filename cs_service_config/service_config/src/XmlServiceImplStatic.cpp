/*
 * Reads the static XML configuration file and fills the service's configuration fields from it.
 * Each section method first builds a tree of node parsers that mirrors the expected XML layout:
 * `AddRequiredChildNode` marks elements that must be present and `AddOptionalChildNode` marks ones
 * that may be absent. Extractor handlers are attached to that tree, and their callbacks write into
 * members such as `serverConfigs_`, `loggingConfigs_`, `services_` and `algoBlockLibraries_`.
 * Nothing is read until `Parse` runs over the fully built tree, and `handlers_` is cleared
 * afterwards. The getters at the end hand out copies of the stored values.
 */
#include <cstdint>
#include <cstdlib>
#include <string>

#include "XmlServiceFiles.h"
#include "XmlServiceImpl.h"
#include "handlers/ActivityVaxtractor.h"
#include "handlers/AlgoBlockVaxtractor.h"
#include "handlers/GrpcConfigVaxtractor.h"
#include "handlers/LoggingVaxtractor.h"
#include "handlers/PingVaxtractor.h"
#include "handlers/SettingsVaxtractor.h"
#include "handlers/StrategyVaxtractor.h"
#include "system/Exception.h"
#include "xml_parser/LambdaHandler.h"
#include "xml_parser/PathVaxtractor.h"
#include "xml_parser/UniquenessValidator.h"
#include "xml_parser/XmlNodeHelpers.h"

namespace Korvel::Config {

namespace {

// Where the static file's logger service keeps the endpoint that manages loggers.
constexpr const char* const ServiceLoggerManagerTag = "LoggerManaging";

}  // namespace

using Detail::StoreCode;

// --- Static configuration file -----------------------------------------------------------------

void XmlServiceImpl::ParseStaticConfiguration(const std::string& path) {
    const Detail::ConfigurationFile file = Detail::OpenReadFileStream(path);
    // Declared before the parser that borrows it.
    Common::UniquenessValidator uniqueSections(Common::GetNodeType);
    // The stream factory keeps the document until the process ends.
    auto root = Common::CreateXmlNodeParser(file.get(), "StaticConfiguration");
    // The root's validator uses `Common::GetNodeType` as its key function, as the section
    // validators added in `AddSection` do.
    root->AddHandler(&uniqueSections);
    // These calls only register parser templates and handlers, so their order sets the order in
    // which handlers are attached. No element is read before `Parse` below.
    ParseStaticSCSection(root.get());
    ParseStaticSRSection(root.get());
    ParseStaticAGSection(root.get());
    ParseStaticCSSection(root.get());
    ParseStaticArchSection(root.get());
    ParseStaticRedundancySection(root.get());
    ParseStaticMonitorSection(root.get());
    ParseStaticTechProgSection(root.get());
    ParseStaticSLSection(root.get());
    // All registered handlers run here. A `KORVEL_THROW` inside any callback leaves `Parse` with
    // the code already stored through `StoreCode`.
    root->Parse();
    // Clears `handlers_` once parsing is done, so a later parse starts from an empty list.
    handlers_.clear();
}

// Creates the named child under `parent`, required or optional, and gives it its own uniqueness
// validator keyed by `Common::GetNodeType`. Returns the child so that section builders can hang
// further templates on it.
Common::XmlNodeParser* XmlServiceImpl::AddSection(Common::XmlNodeParser* parent, const char* name,
                                                  bool required) {
    auto* section =
        required ? parent->AddRequiredChildNode(name) : parent->AddOptionalChildNode(name);
    // Added before any child template, so it runs before the section's children.
    AddOwnedHandler<Common::UniquenessValidator>(section, Common::GetNodeType);
    return section;
}

// Under the `Config` section, the RPC and logging entries are stored under the key `"Config"`, and
// the required `Ping` child sets `pingInterval_`.
void XmlServiceImpl::ParseStaticSCSection(Common::XmlNodeParser* root) {
    auto* section = AddSection(root, "Config", true);
    BuildRpcConfigParser(section, "Config");
    BuildPingParser(section);
    BuildLoggingParser(section, "Config");
}

void XmlServiceImpl::ParseStaticSRSection(Common::XmlNodeParser* root) {
    auto* section = AddSection(root, "Registry", true);
    BuildRpcConfigParser(section, "Registry");
    BuildLoggingParser(section, "Registry");
    BuildRegistrySettsParser(section);
}

void XmlServiceImpl::ParseStaticAGSection(Common::XmlNodeParser* root) {
    auto* section = AddSection(root, "ApiGateway", true);
    BuildRpcConfigParser(section, "ApiGateway");
    BuildDataFolderPathParser(section);
    BuildLoggingParser(section, "ApiGateway");
    BuildActivitySwitcherParser(section);
}

void XmlServiceImpl::ParseStaticCSSection(Common::XmlNodeParser* root) {
    auto* section = AddSection(root, "CommunicationServer", true);
    // The settings store their RPC and logging entries under `"CommServer"`, not under the element
    // name `CommunicationServer`.
    ParseCSSettingsSection(section);
    ParseLibrariesSection(section);
}

void XmlServiceImpl::ParseCSSettingsSection(Common::XmlNodeParser* server) {
    auto* settings = AddSection(server, "Settings", true);
    BuildStrategyParser(settings);
    BuildRpcConfigParser(settings, "CommServer");
    BuildLoggingParser(settings, "CommServer");
}

void XmlServiceImpl::ParseStaticArchSection(Common::XmlNodeParser* root) {
    // `Archive` is optional. When it is absent, no `"Archive"` entry is stored, and
    // `GetServerConfig("Archive")` falls back to `FoundOrEmpty`.
    auto* section = AddSection(root, "Archive", false);
    BuildRpcConfigParser(section, "Archive");
    BuildLoggingParser(section, "Archive");
}

void XmlServiceImpl::ParseStaticRedundancySection(Common::XmlNodeParser* root) {
    auto* section = AddSection(root, "Redundancy", false);
    BuildRpcConfigParser(section, "Redundancy");
    BuildLoggingParser(section, "Redundancy");
    // `DefaultActivity` is required only when the optional `Redundancy` section is present.
    BuildActivityParser(section);
}

void XmlServiceImpl::ParseStaticMonitorSection(Common::XmlNodeParser* root) {
    auto* section = AddSection(root, "Monitor", true);
    ParseServicesSection(section);
    BuildLoggingParser(section, "Monitor");
}

void XmlServiceImpl::ParseServicesSection(Common::XmlNodeParser* monitor) {
    // Children of `Services` are checked with `Common::GetNodeName` as the key, while each
    // `Service` below is checked by `Common::GetNodeType`.
    auto* services = monitor->AddRequiredChildNode("Services");
    AddOwnedHandler<Common::UniquenessValidator>(services, Common::GetNodeName);
    // `Service` is optional, so an empty `Services` element yields no records. Its attribute
    // handler is added to the node itself before its `Path` child is declared.
    auto* service = services->AddOptionalChildNode("Service");
    AddOwnedHandler<Common::UniquenessValidator>(service, Common::GetNodeType);
    BuildServiceAttrsParser(service);
    BuildServicePathParser(service);
}

void XmlServiceImpl::ParseStaticTechProgSection(Common::XmlNodeParser* root) {
    auto* section = AddSection(root, "TechProg", false);
    ParseAlgoBlockLibrariesSection(section);
}

void XmlServiceImpl::ParseAlgoBlockLibrariesSection(Common::XmlNodeParser* techProg) {
    // `Libraries` must exist inside `TechProg`, but it may contain no `Lib` elements.
    auto* lib = techProg->AddRequiredChildNode("Libraries")->AddOptionalChildNode("Lib");
    AddOwnedHandler<Common::PathVaxtractor>(
        lib->AddRequiredChildNode("Path"), [this](const std::string& path) {
            // Linear scan over the paths stored so far. For example, two `Lib` elements both with
            // `Path` `a.so`: the second stores `DUPLICATE_ALGOBLOCK_LIBRARY` and throws before it
            // is appended.
            for (const auto& known : algoBlockLibraries_.paths) {
                if (known == path) {
                    StoreCode(DUPLICATE_ALGOBLOCK_LIBRARY);
                    KORVEL_THROW("Duplicate algoblock library");
                }
            }
            algoBlockLibraries_.paths.push_back(path);
        });
    AddOwnedHandler<AlgoBlockVaxtractor>(lib->AddOptionalChildNode("AlgoBlock"),
                                         algoBlockLibraries_);
}

void XmlServiceImpl::ParseStaticSLSection(Common::XmlNodeParser* root) {
    auto* section = AddSection(root, "Logger", true);
    BuildRpcConfigParser(section, "Logger");
    BuildLoggerManagerParser(section);
}

// `key` is the section's name for its entry in `serverConfigs_`, for example `"Registry"`, and
// `GetServerConfig` looks it up with the same string.
void XmlServiceImpl::BuildRpcConfigParser(Common::XmlNodeParser* parent, const std::string& key) {
    AddOwnedHandler<GrpcConfigVaxtractor>(
        parent->AddRequiredChildNode("RpcServer"),
        [this, key](const GrpcConfig& config) { serverConfigs_.emplace(key, config); });
}

void XmlServiceImpl::BuildLoggingParser(Common::XmlNodeParser* parent, const std::string& key) {
    AddOwnedHandler<LoggingVaxtractor>(
        parent->AddOptionalChildNode("Logging")->AddOptionalChildNode("Logger"),
        [this, key](const Service::LoggingParameters& parameters) {
            // `operator[]` creates an empty vector the first time a key is seen. For example, two
            // `Logger` elements under the Config section's `Logging` give two entries under
            // `"Config"`.
            loggingConfigs_[key].push_back(parameters);
        });
}

void XmlServiceImpl::BuildPingParser(Common::XmlNodeParser* parent) {
    AddOwnedHandler<PingVaxtractor>(parent->AddRequiredChildNode("Ping"),
                                    [this](unsigned int interval) { pingInterval_ = interval; });
}

void XmlServiceImpl::BuildRegistrySettsParser(Common::XmlNodeParser* parent) {
    AddOwnedHandler<SettingsVaxtractor>(
        parent->AddOptionalChildNode("Settings")->AddDefaultChildNode(),
        [this](const std::string& key, const std::string& value) {
            // Only the exact text `"1"` enables this setting. `"true"` or `"yes"` yield false.
            if (key == "UseEnchancedLogging") {
                registrySettings_.UseEnchancedLogging = value == "1";
            } else if (key == "MaxSkippedPings") {
                // An empty value is caught here so that it gets its own code. Non-empty text with
                // no leading digits still throws `std::invalid_argument` from `std::stoul`.
                if (value.empty()) {
                    StoreCode(MAX_SKIPPED_PINGS_EMPTY);
                    KORVEL_THROW("Max skiped pings setting is empty");
                }
                // Parsed as base 10: `"30"` gives 30, and `"30x"` also gives 30 because the
                // trailing characters are ignored. Keys other than these two are skipped without
                // error.
                registrySettings_.MaxSkippedPings =
                    static_cast<std::uint32_t>(std::stoul(value, nullptr, 10));
            }
        });
}

void XmlServiceImpl::BuildDataFolderPathParser(Common::XmlNodeParser* parent) {
    AddOwnedHandler<Common::PathVaxtractor>(
        parent->AddRequiredChildNode("DataFolder"),
        [this](const std::string& path) { dataFolderPath_ = path; });
}

void XmlServiceImpl::BuildActivitySwitcherParser(Common::XmlNodeParser* parent) {
    // Stored under the fixed key `"ActivitySwitcher"` rather than a section key.
    AddOwnedHandler<GrpcConfigVaxtractor>(
        parent->AddRequiredChildNode("ActivitySwitcher"),
        [this](const GrpcConfig& config) { serverConfigs_.emplace("ActivitySwitcher", config); });
}

void XmlServiceImpl::BuildStrategyParser(Common::XmlNodeParser* parent) {
    AddOwnedHandler<StrategyVaxtractor>(
        parent->AddRequiredChildNode("Strategy"),
        [this](const CsStrategy& strategy) { csStrategy_ = strategy; });
}

void XmlServiceImpl::BuildActivityParser(Common::XmlNodeParser* parent) {
    AddOwnedHandler<ActivityVaxtractor>(parent->AddRequiredChildNode("DefaultActivity"),
                                        [this](ActivityState state) {
                                            // The `true` member is set only when `DefaultActivity`
                                            // is parsed, so it records that a default state came
                                            // from the file.
                                            redundancyConfig_ = CsRedundancyConfig{true, state};
                                        });
}

void XmlServiceImpl::BuildServiceAttrsParser(Common::XmlNodeParser* service) {
    AddOwnedHandler<Common::LambdaHandler>(service, [this](tinyxml2::XMLNode* node) {
        // A missing attribute becomes an empty string instead of a null pointer.
        auto attribute = [node](const char* name) {
            const char* text = Common::GetNodeAttr(node, name);
            return std::string(text ? text : "");
        };
        // No error for text that is no number: it gives 0.
        auto number = [node](const char* name) {
            const char* text = Common::GetNodeAttr(node, name);
            // `strtol` stops at the first non-digit: `"12abc"` gives 12, while `"abc"` or a
            // missing attribute gives 0.
            return text ? static_cast<std::uint32_t>(std::strtol(text, nullptr, 10)) : 0U;
        };
        // A record is appended for every `Service` element. Its path is filled in later by the
        // `Path` handler through `services_.back()`.
        services_.push_back(ServiceParameters{{},
                                              attribute("parameters"),
                                              attribute("name"),
                                              number("reg_delay"),
                                              number("reg_attempts")});
    });
}

void XmlServiceImpl::BuildServicePathParser(Common::XmlNodeParser* service) {
    AddOwnedHandler<Common::PathVaxtractor>(service->AddRequiredChildNode("Path"),
                                            [this](const std::string& path) {
                                                // Every stored record is compared, and the exception
                                                // is thrown before the current record's path is
                                                // assigned.
                                                for (const auto& known : services_) {
                                                    if (known.path == path) {
                                                        StoreCode(DUPLICATE_SERVICE_PATH);
                                                        KORVEL_THROW("Duplicate service path");
                                                    }
                                                }
                                                // The record its "Service" element appended before
                                                // reading its children.
                                                services_.back().path = path;
                                            });
}

void XmlServiceImpl::BuildLoggerManagerParser(Common::XmlNodeParser* parent) {
    AddOwnedHandler<GrpcConfigVaxtractor>(
        parent->AddRequiredChildNode(ServiceLoggerManagerTag), [this](const GrpcConfig& config) {
            // The same tag serves as the element name and the map key, which is how
            // `GetLoggerManagingConfig` finds this entry.
            serverConfigs_.emplace(ServiceLoggerManagerTag, config);
        });
}

// Parses a separately created document that contains only the required `CommunicationServer`
// section, and hands that section to `ParseChannelsSection`.
void XmlServiceImpl::ParseStaticCSChannelsSection(const std::string& path) {
    const auto doc = Detail::CreateXmlDocument(path);
    {
        // The root parser lives inside this block, so it is destroyed before `handlers_` is
        // cleared below.
        auto root = Common::CreateXmlNodeParser(*doc, "StaticConfiguration");
        ParseChannelsSection(AddSection(root.get(), "CommunicationServer", true));
        root->Parse();
    }
    handlers_.clear();
}

// --- Static-file queries ------------------------------------------------------------------------

GrpcConfig XmlServiceImpl::GetLoggerManagingConfig() const {
    return FoundOrEmpty(serverConfigs_, ServiceLoggerManagerTag);
}

std::uint32_t XmlServiceImpl::GetPingInterval() const { return CopyLocked(pingInterval_); }

std::vector<Service::LoggingParameters> XmlServiceImpl::GetLoggingConfig(
    const std::string& key) const {
    // Valid keys are the ones passed to `BuildLoggingParser`, for example `"CommServer"` or
    // `"Monitor"`. A key that was never stored goes through `FoundOrEmpty`.
    return FoundOrEmpty(loggingConfigs_, key);
}

GrpcConfig XmlServiceImpl::GetServerConfig(const std::string& key) const {
    // Valid keys are the section keys passed to `BuildRpcConfigParser`, plus `"ActivitySwitcher"`
    // and `ServiceLoggerManagerTag`.
    return FoundOrEmpty(serverConfigs_, key);
}

CsStrategy XmlServiceImpl::GetCsStrategy() const { return CopyLocked(csStrategy_); }

std::vector<ServiceParameters> XmlServiceImpl::GetMonitorConfig() const {
    // Each record carries the `Service` attributes and the path set by its `Path` child.
    return CopyLocked(services_);
}

AlgoBlockLibraries XmlServiceImpl::GetAlgoBlockLibraries() const {
    return CopyLocked(algoBlockLibraries_);
}

CsRedundancyConfig XmlServiceImpl::GetCsRedundancyConfig() const {
    return CopyLocked(redundancyConfig_);
}

RegistrySettings XmlServiceImpl::GetRegistrySettings() const {
    return CopyLocked(registrySettings_);
}

}  // namespace Korvel::Config
