// A voice that is always ready and records what it is told: plays, stops and float values.
#pragma once

#include "audio/game/layer/Voice.h"

#include <cstdint>
#include <map>
#include <vector>

namespace SoundTesting
{

// Accepts what a voice is told and keeps it for the test to look at. Calls report success at once,
// so nothing waits for loading, and clearing mAcquires makes Acquire fail. It deletes itself with
// its last reference, so a test that reads the records afterwards needs a reference of its own.
class cFakeVoice final : public Audio::IVoice
{
public:
    static constexpr uint32_t kType = 0x0FA4E001;   // voice type of templates that use it
    static constexpr uint32_t kTypeKey = 0x6610C2BD; // the template's voice type key

    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override
    {
        // Kept in a local because the member is gone once the object has deleted itself.
        const int32_t refs = --mRefs;
        if (refs == 0)
            delete this;
        return refs;
    }
    bool Acquire() override { return mAcquires; }
    bool Unload() override { return true; }
    bool Prepare() override { return true; }
    // The comma stores the time first and then gives true as the result.
    bool Play(double time) override { return mPlays.push_back(time), true; }
    bool Stop() override { return ++mStops, true; }
    bool SetPaused(bool paused) override { return mPaused = paused, true; }
    bool IsPaused() const override { return mPaused; }
    void SetId(uint32_t id) override { mId = id; }
    void SetResourceKey(uint32_t instance, uint32_t, uint32_t) override { mInstance = instance; }
    bool SetFloat(uint32_t id, float value, bool) override { return mValues[id].push_back(value), true; }
    // Finds nothing, even after SetFloat; the values are to be read from mValues.
    bool GetFloat(uint32_t, float&) override { return false; }
    bool SetString(uint32_t, const char*, uint32_t) override { return true; }
    void SetPropertySource(Audio::IPropertyList*) override {}
    void SetAttenuationEnabled(bool) override {}
    float Attenuation(float, float, float, float) override { return 1.0f; }
    bool LoadProperties() override { return true; }
    bool UpdateLoading() override { return true; }

    int32_t mRefs = 0;
    bool mAcquires = true;
    bool mPaused = false;
    int mStops = 0;
    uint32_t mId = 0;
    uint32_t mInstance = 0;
    std::vector<double> mPlays;
    // Holds the whole series per id in the order received, so repeated settings can be counted.
    std::map<uint32_t, std::vector<float>> mValues;
};

} // namespace SoundTesting
