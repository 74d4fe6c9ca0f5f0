// Audio::FloatParameter: one float value with a change stamp, for a control id or a property
// of a group. The stamp goes down by one on every change of the value; a holder that saw a
// stamp acknowledges it and the parameter reads as unchanged until its next change.
//
// Parameters come from a pool created at program start; their reference count is not atomic
// (they live on the audio thread).
#pragma once

#include "audio/game/layer/FloatSource.h"
#include "audio/game/layer/RegisteredObjects.h"

#include <cstdint>
#include <limits>

namespace Audio
{

class FloatParameter final : public ITimer, public ITrackedObject
{
public:
    // A parameter from the pool, or null when the pool cannot grow. The creator sets its id.
    static FloatParameter* Create(void* owner);
    // Stores x when it differs from the value, which counts as a change.
    static void SetValue(FloatParameter* parameter, float x);
    void SetValue(float x) override { SetValue(this, x); }

    int32_t AddRef() override;
    // The release that would leave no reference returns the parameter to its pool.
    int32_t Release() override;
    void* QueryInterface(uint32_t) override { return nullptr; }
    bool Recompute() override { return true; }
    // Takes the parameter off the running audio system's per-pass list.
    bool Detach() override;
    uint32_t GetId() const override { return mId; }
    void SetId(uint32_t id) { mId = id; }
    float GetValue() const override { return mValue; }
    bool IsChanged(bool = false) const override { return mChanged; }
    // Clears the changed flag when the stamp is the current one; returns the current stamp.
    uint32_t Acknowledge(uint32_t stamp) override;
    // Stores the stamp; the value is not used.
    void Update(float value, uint32_t stamp) override;
    // Adds the parameter to (or takes it off) the running audio system's per-pass list.
    void Track(bool add) override;
    void* GetOwner() const override { return mOwner; }
    uint32_t GetStamp() const { return mStamp; }
    int32_t GetRefCount() const { return mRefCount; }

    // Tracked: the pass's step and counter arrive as an update.
    uint32_t GetTrackingId() const override { return mId; }
    void BeginPass(float step, uint32_t passCounter) override { Update(step, passCounter); }

    // Items of the pool that are handed out (for tests of the pool's use).
    static uint32_t LiveCount();

private:
    explicit FloatParameter(void* owner) : mOwner(owner) {}
    ~FloatParameter() override = default;

    uint32_t mId = 0;
    float mValue = std::numeric_limits<float>::infinity(); // any first value is a change
    bool mChanged = true;
    uint32_t mStamp = 0;
    int32_t mRefCount = 0;
    void* mOwner;
};

} // namespace Audio
