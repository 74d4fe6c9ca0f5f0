#pragma once
// UserMusicArbiter: a placeholder type on this platform. Its instance is the bare plug-in
// header; nothing it offers does anything.

#include "audio/middleware/core/PlugIn.h"

namespace tz::audio::core {

class UserMusicArbiter final : public PlugIn
{
public:
    explicit UserMusicArbiter(const PlugInHeader& header) : PlugIn(header) {}
    bool Init(const void*) { return true; }
    void Release() override {}

    static PlugInDescriptor& Descriptor();
    static void SetUpType();
};

} // namespace tz::audio::core
