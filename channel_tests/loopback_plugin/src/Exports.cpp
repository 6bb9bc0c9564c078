// The loopback plug-in's two exports.
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <string>

#include "LoopbackChannel.h"
#include "LoopbackSettings.h"
#include "cs/Channel.h"

extern "C" {

__attribute__((visibility("default"))) Korvel::CS::Channel* CreateChannel(
    const char* protocol, std::map<std::string, std::string>* settings, int* error) {
    auto fail = [error](int code) -> Korvel::CS::Channel* {
        if (error != nullptr) *error = code;
        return nullptr;
    };
    // Every failure becomes an error code; only the Throw setting's test exception gets out.
    try {
        const std::map<std::string, std::string> none;
        const auto read = Korvel::Loopback::ReadSettings(settings != nullptr ? *settings : none);
        if (!read) return fail(Korvel::Loopback::kErrorBadSettings);
        Korvel::Loopback::ThrowIfAsked(*read, "CreateChannel");
        if (read->createError) return fail(*read->createError);
        return new Korvel::Loopback::LoopbackChannel(protocol != nullptr ? protocol : "", *read);
    } catch (const std::exception&) {
        return fail(Korvel::Loopback::kErrorBadSettings);
    }
}

__attribute__((visibility("default"))) void DeleteChannel(Korvel::CS::Channel* channel) {
    auto* loopback = static_cast<Korvel::Loopback::LoopbackChannel*>(channel);
    if (loopback == nullptr) return;
    const Korvel::Loopback::LoopbackSettings settings = loopback->GetSettings();
    delete loopback;
    // Lets a test tell that the host handed the channel back, also when something threw.
    if (settings.reportDeletion) std::fputs("Loopback channel deleted\n", stderr);
    Korvel::Loopback::ThrowIfAsked(settings, "DeleteChannel");
}
}
