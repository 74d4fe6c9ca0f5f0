#pragma once
// The audio benchmarks' voice: always ready, playing nothing, keeping the last value of each
// float property (by the low four bits of its id) so that setting one is not optimised away.

#include "audio/game/layer/Voice.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>

class StoringVoice final : public Zo::tCounted<Audio::IVoice, int32_t>
{
public:
    bool Acquire() override { return true; }
    bool Unload() override { return true; }
    bool Prepare() override { return true; }
    bool Play(double) override { return true; }
    bool Stop() override { return true; }
    bool SetPaused(bool) override { return true; }
    bool IsPaused() const override { return false; }
    void SetId(uint32_t) override {}
    void SetResourceKey(uint32_t, uint32_t, uint32_t) override {}
    bool SetFloat(uint32_t id, float value, bool) override
    {
        mLast[id & 15] = value;
        return true;
    }
    bool GetFloat(uint32_t, float&) override { return false; }
    bool SetString(uint32_t, const char*, uint32_t) override { return true; }
    void SetPropertySource(Audio::IPropertyList*) override {}
    void SetAttenuationEnabled(bool) override {}
    float Attenuation(float, float, float, float) override { return 1.0f; }
    bool LoadProperties() override { return true; }
    bool UpdateLoading() override { return true; }

    float mLast[16] = {};
};
