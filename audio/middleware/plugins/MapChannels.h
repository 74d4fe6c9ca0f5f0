#pragma once
// MapChannels: reorders, drops or silences channels; output j takes input
// channel index j
// (-1 silences it). Creation parameters: 64 floats, or none for the identity.

#include "audio/middleware/core/PlugIn.h"

#include <cstdint>

namespace tz::audio::plugins {

class MapChannels final : public core::PlugIn
{
public:
    struct CreationParams
    {
        float outputChannel[64];
    };

    explicit MapChannels(const core::PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void* parameters);
    void Release() override {}

    static core::PlugInDescriptor& Descriptor();
    static void SetUpType() {}

    void Process(core::BlockRenderer& renderer, bool firstCall);

    int8_t mSource[64] = {};
    uint32_t mInputs = 0;
};

} // namespace tz::audio::plugins
