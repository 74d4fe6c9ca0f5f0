#pragma once
// Rechannel: folds the flowing channels (up to six) into the voice's output
// layout.

#include "audio/middleware/core/PlugIn.h"

#include <cstdint>

namespace tz::audio::plugins {

class Rechannel final : public core::PlugIn
{
public:
    explicit Rechannel(const core::PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void*) { return true; }
    void Release() override {}

    static core::PlugInDescriptor& Descriptor();
    static void SetUpType() {}

    void Process(core::BlockRenderer& renderer, bool firstCall);

    uint32_t mInputs = 0;
};

} // namespace tz::audio::plugins
