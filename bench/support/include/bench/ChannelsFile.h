// The channels file the configuration benchmarks read: N signals with GUIDs and descriptions, ten
// commands, and the one channel of the loopback plug-in using the signals, so that a load alone and
// chanprobe can read the same bytes.
#pragma once

#include <cstddef>
#include <string>

namespace Korvel::Bench {

// How the channel uses the signals.
enum class Traffic {
    // Each received by reference with an address of its own, all transmitted through one
    // AllSignals element.
    BOTH_WAYS,
    // The first half received, the second half transmitted, each by reference with an address.
    HALF_EACH_WAY,
};

// The file written under $TMPDIR (or /tmp) and removed again with the object.
class ChannelsFile {
public:
    // Throws std::runtime_error when the file cannot be written.
    ChannelsFile(int signals, Traffic traffic);
    ~ChannelsFile();
    ChannelsFile(const ChannelsFile&) = delete;
    ChannelsFile& operator=(const ChannelsFile&) = delete;

    const std::string& Path() const { return path_; }
    std::size_t Bytes() const { return bytes_; }

private:
    std::string path_;
    std::size_t bytes_ = 0;
};

}  // namespace Korvel::Bench
