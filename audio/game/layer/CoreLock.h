// Holds the middleware core's lock for a scope; a null core holds nothing.
#pragma once

#include "audio/middleware/interface/AudioCoreInterface.h"

namespace Audio
{

class CoreLock
{
public:
    explicit CoreLock(tz::audio::core::IAudioCore* core) : mCore(core)
    {
        if (mCore)
            mCore->LockCore();
    }
    ~CoreLock()
    {
        if (mCore)
            mCore->UnlockCore();
    }
    CoreLock(const CoreLock&) = delete;
    CoreLock& operator=(const CoreLock&) = delete;

private:
    tz::audio::core::IAudioCore* mCore;
};

} // namespace Audio
