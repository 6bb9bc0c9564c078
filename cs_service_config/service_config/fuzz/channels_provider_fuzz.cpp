// Feeds arbitrary bytes to the channels provider as a channels file: every input must end in a
// configuration error, a standard conversion or look-up error, or a provider that answers every
// query; never in a crash, a leak or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "FuzzInputFile.h"
#include "service_config/ChannelsProvider.h"
#include "system/Exception.h"

namespace {

const std::string& InputPath() {
    static const Korvel::Config::Fuzzing::InputFile file("service_config_fuzz");
    return file.Path();
}

void QueryEverything(const Korvel::Config::ChannelsProvider& provider) {
    provider.GetCsLibraries();
    for (const auto& channel : provider.GetChannels()) {
        provider.GetChannelSignals(channel.id);
        provider.GetCsTxSignals(channel.id);
        provider.GetCsRxSignals(channel.id);
        provider.GetCsCalcSignals(channel.id);
        provider.GetCsTxCommands(channel.id);
        for (const auto& command : provider.GetCsRxCommands(channel.id)) {
            provider.GetCommand(command.id);
        }
        for (const auto& report : provider.GetCsReports(channel.id)) {
            for (const auto& signal : provider.GetCsReportSignals(channel.id, report.name)) {
                provider.GetSignal(signal.id);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        const auto provider = Korvel::Config::CreateChannelsProvider(InputPath());
        QueryEverything(*provider);
    } catch (const Korvel::System::Exception&) {
    } catch (const std::out_of_range&) {
    } catch (const std::invalid_argument&) {
    }
    // Any other exception escapes and is reported as a crash.
    return 0;
}
