// The protocol's own quality kept beside the 16-bit system quality, and the two joined.
#pragma once

#include <cstdint>

#include "system/Quality.h"

namespace Korvel::CS {

// Packed: the layout is shared with separately built plug-ins.
struct __attribute__((packed)) QualityExtension {
    std::uint32_t rawQuality = 0;  // quality in the protocol's own coding
    std::uint8_t sourceId = 0;     // the source that defined rawQuality

    friend bool operator==(const QualityExtension& a, const QualityExtension& b) {
        return a.rawQuality == b.rawQuality && a.sourceId == b.sourceId;
    }
};
static_assert(sizeof(QualityExtension) == 5);

// A signal's full quality (not to be confused with System::Quality). Packed like its extension.
struct __attribute__((packed)) Quality {
    System::Quality quality = 0;
    QualityExtension extension;

    friend bool operator==(const Quality& a, const Quality& b) {
        return a.quality == b.quality && a.extension == b.extension;
    }
};
static_assert(sizeof(Quality) == 7);

}  // namespace Korvel::CS
