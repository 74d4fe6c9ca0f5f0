#pragma once
// The scene capture's effects (the snapshot effect) played through the effects manager of the
// App's service table: Start makes and starts an instance of the effect id (none when there is
// no manager or no such effect), Stop stops and releases the one kept for that id, StopAll all.

#include <cstdint>
#include <map>

class IEffectInstance;

class cCaptureEffects
{
public:
    cCaptureEffects() = default;
    cCaptureEffects(const cCaptureEffects&) = delete;
    cCaptureEffects& operator=(const cCaptureEffects&) = delete;
    ~cCaptureEffects() { StopAll(); }

    // True when an instance was made and started.
    bool Start(uint32_t effectId);
    void Stop(uint32_t effectId);
    void StopAll();
    bool IsPlaying(uint32_t effectId) const { return mPlaying.count(effectId) != 0; }

private:
    std::map<uint32_t, IEffectInstance*> mPlaying; // one reference each
};
