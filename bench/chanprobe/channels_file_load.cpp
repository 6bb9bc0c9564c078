// Loads one channels file and lets the load go, as chanprobe does before its menu, says so and
// exits at the end of its input, so that its peak memory can still be read: the start-up chanprobe
// is held against.
#include <cstdio>
#include <exception>

#include "service_config/ChannelsProvider.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s channels_file\n", argv[0]);
        return 2;
    }
    try {
        if (Korvel::Config::CreateChannelsProvider(argv[1]) == nullptr) return 1;
        std::puts("Channels file loaded");
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
}
