// Audio::CurveModulator: the value of another float source (its input) passed through a curve.
// A sound links one in place of a control parameter when a property of its template follows
// that parameter through a configured curve.
//
// Without an input the value stays +infinity. Update passes a pass's stamp to the input and
// takes the curve of the input's value only when the input changed; the own stamp then ends
// one below the pass's stamp. A repeated non-zero stamp stops there; stamp 0 always runs.
// Modulators come from a pool created on first use and live on the audio thread.
#pragma once

#include "audio/game/layer/Curve.h"
#include "audio/game/layer/FloatSource.h"
#include "audio/game/layer/RegisteredObjects.h"

#include <cstdint>
#include <limits>

namespace Audio
{

class CurveModulator final : public IFloatSource, public ITrackedObject
{
public:
    static constexpr uint32_t kObjectInterface = 0xEE3F516E;

    // A modulator from the pool (curve: the identity on [0, 1]), or null when the pool cannot
    // grow. The creator takes the first reference.
    static CurveModulator* Create(void* owner);

    int32_t AddRef() override { return ++mRefCount; }
    // The release that would leave no reference lets go of the input and returns the item.
    int32_t Release() override;
    void* QueryInterface(uint32_t id) override { return id == kObjectInterface ? this : nullptr; }
    // With an input, the value becomes the curve of the input's value; true.
    bool Recompute() override;
    // Stops tracking; an input made by the same owner is detached; the input is let go.
    bool Detach() override;
    uint32_t GetId() const override { return mId; }
    void SetId(uint32_t id) { mId = id; }
    float GetValue() const override { return mValue; }
    bool IsChanged(bool = false) const override { return mChanged; }
    // Passes the stamp to the input; clears the changed flag when it is the own stamp.
    uint32_t Acknowledge(uint32_t stamp) override;
    void Update(float value, uint32_t stamp) override;
    void Track(bool add) override;
    void* GetOwner() const override { return mOwner; }
    uint32_t GetStamp() const { return mStamp; }
    bool IsTracked() const { return mTracked; }

    // The curve from count (x, y) pairs; false when no segment results.
    bool SetPoints(const float* points, uint32_t count) { return mCurve.SetPoints(points, count); }
    // Takes a reference on a new input and lets go of the old; the modulator reads as changed
    // even when the input stays the same.
    void SetInput(IFloatSource* source);
    IFloatSource* GetInput() const { return mInput; }

    uint32_t GetTrackingId() const override { return mId; }
    void BeginPass(float step, uint32_t passCounter) override { Update(step, passCounter); }

    // Items of the pool that are handed out.
    static uint32_t LiveCount();

private:
    explicit CurveModulator(void* owner) : mOwner(owner) {}
    ~CurveModulator() override;

    int32_t mRefCount = 0;
    Curve mCurve;
    IFloatSource* mInput = nullptr; // with a reference
    bool mChanged = true;
    uint32_t mStamp = 0;
    float mValue = std::numeric_limits<float>::infinity();
    uint32_t mId = 0;
    bool mTracked = false;
    void* mOwner; // not a reference
};

} // namespace Audio
