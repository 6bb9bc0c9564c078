// Feeds arbitrary bytes to the service mode. An input whose first byte is 'S' is read as the
// static file beside the example user file; any other input, less its first byte, is offered to
// a running service as a new user file. Every input must end in a configuration error, a
// standard conversion or look-up error, or a service that answers every query; after any
// update the undo must bring back the example configuration. Never a crash, a leak or a
// sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "FuzzInputFile.h"
#include "service_config/ServiceInterface.h"
#include "system/Exception.h"

namespace {

using Korvel::Config::ServiceInterface;

const std::string& InputPath() {
    static const Korvel::Config::Fuzzing::InputFile file("service_files_fuzz");
    return file.Path();
}

const std::string staticPath = std::string(KORVEL_SERVICE_EXAMPLES) + "/static.xml";
const std::string userPath = std::string(KORVEL_SERVICE_EXAMPLES) + "/user.xml";

// Built once; every user-file input updates it and undoes the update again.
ServiceInterface& RunningService() {
    static const std::unique_ptr<ServiceInterface> service =
        Korvel::Config::CreateServiceConfig(staticPath, userPath, nullptr);
    return *service;
}

template <typename Query>
void Tolerating(Query query) {
    try {
        query();
    } catch (const std::out_of_range&) {
    }
}

void QueryEverything(const ServiceInterface& service) {
    service.GetLoggerSettings();
    service.GetLoggerManagingConfig();
    service.GetPingInterval();
    service.GetCsArchiveConfig();
    service.GetCsExternalArchiveConfig();
    for (const char* key : {"Config", "Registry", "ApiGateway", "CommServer", "Archive",
                            "Redundancy", "Monitor", "Logger", "LoggerManaging"}) {
        service.GetLoggingConfig(key);
        service.GetServerConfig(key);
    }
    service.GetCsStrategy();
    service.GetMonitorConfig();
    service.GetConfigVersion();
    service.GetAlgoBlockLibraries();
    service.GetTechProgs();
    service.GetTechProgSharedResources();
    service.GetCsRedundancyConfig();
    service.GetRegistrySettings();
    service.GetCsLibraries();
    service.GetChannels();
    Tolerating([&] { service.GetSignalSet("DefaultSet"); });
    Tolerating([&] {
        for (const auto& [guid, info] : service.GetAllInfos()) {
            service.GetName(guid);
            if (info.kind == 0) {
                service.GetChannelInfo(info.id);
            }
        }
    });
    for (const auto& channel : service.GetCsChannels()) {
        service.GetChannelSignals(channel.id);
        Tolerating([&] {
            service.GetCsTxSignals(channel.id);
            service.GetCsRxSignals(channel.id);
            service.GetCsCalcSignals(channel.id);
            service.GetCsTxCommands(channel.id);
            service.GetCsRxCommands(channel.id);
            for (const auto& report : service.GetCsReports(channel.id)) {
                service.GetCsReportSignals(channel.id, report.name);
            }
        });
    }
}

void UpdateAndUndo(ServiceInterface& service) {
    try {
        service.UpdateConfig(InputPath());
    } catch (const std::out_of_range&) {
    } catch (const std::invalid_argument&) {
    }
    QueryEverything(service);
    // The example must come back whatever the input left behind.
    if (service.UndoUpdate().status != 0 || service.GetConfigVersion().version != "3.1") {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    {
        std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    if (data[0] != 'S') {
        UpdateAndUndo(RunningService());
        return 0;
    }
    try {
        const auto service = Korvel::Config::CreateServiceConfig(InputPath(), userPath, nullptr);
        QueryEverything(*service);
    } catch (const Korvel::System::Exception&) {
    } catch (const std::out_of_range&) {
    } catch (const std::invalid_argument&) {
    }
    // Any other exception escapes and is reported as a crash.
    return 0;
}
