#pragma once
// The model component (type 8): one model resource drawn as a single model of the effects
// renderer, with a colour and alpha, an optional material, a size, and modulators that send
// curves to model parameters while the effect plays. ResourceOverrides is the block through
// which game code replaces an effect's model for one use (override parameter 3).
//
// Stored description (version 1; numbers big-endian, colour raw little-endian):
//   u32 flags (low 2 bits kept), u64 modelId, f32 size, 12 bytes colour, f32 alpha,
//   u32 modulator count, each: 8 bytes period range (raw), u32 count + f32 curve keys,
//   f32 amplitude jitter, f32 distance rate, u32 parameter id, u8 wrap mode;
//   u64 materialId, u8 overrideSlot.

#include "effects/Description.h"
#include "effects/IComponent.h"
#include "effects/EffectStream.h"
#include "effects/core/EffectMaths.h"

#include "Core/AxlKernel/memory/IRefCount.h"
#include "graphics/core/maths/Transform.h"

#include <cstdint>
#include <vector>

namespace Plexa
{

class cEffectCollection;

struct ModelModulator
{
    float mPeriodRange[2] = {1.0f, 1.0f};
    std::vector<float> mCurve;
    float mAmplitudeJitter = 0.0f;
    float mDistanceRate = 0.0f;
    uint32_t mParameterId = 0;
    // 0 a new cycle with a new random period, 1 hold at the end, 2 end the component.
    uint8_t mWrapMode = 0;
};

class ModelDescription final : public cDescription
{
public:
    static constexpr uint32_t kComponentType = 8;
    static constexpr uint32_t kMinVersion = 1;
    static constexpr uint32_t kMaxVersion = 1;
    static constexpr uint32_t kFlagsKept = 0x3;

    template <class IO>
    static void Transfer(IO& io, ModelDescription& d, uint32_t version);

    uint32_t mFlags = 0;
    uint64_t mModelId = kNoResource;
    float mSize = 1.0f;
    Float3 mColor{1.0f, 1.0f, 1.0f};
    float mAlpha = 1.0f;
    std::vector<ModelModulator> mModulators;
    uint64_t mMaterialId = kNoResource;
    uint8_t mOverrideSlot = 0;
};

// A count of {resource id, slot} entries, zeroed when made.
class ResourceOverrides final : public Zo::COM::IRefCount
{
public:
    struct Entry
    {
        uint64_t mResourceId = 0;
        uint32_t mSlot = 0;
    };

    explicit ResourceOverrides(uint32_t count) : mEntries(count) {}
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override;

    // The id of the first entry of the slot; none when there is none or its id is none.
    uint64_t FindForSlot(uint32_t slot) const;

    std::vector<Entry> mEntries;

private:
    int32_t mRefs = 0;
};

// A new block of count zeroed entries, holding no reference yet.
ResourceOverrides* CreateResourceOverrides(uint32_t count);

struct ModulatorState
{
    float mPhase = 0.0f;
    float mRate = 0.0f;
    float mAmplitude = 1.0f;
};

// Resizes states to the modulators; entries whose bit of mask is set keep their values, the
// others restart at phase 0 with a random period of their range and amplitude of their jitter.
void InitModulatorStates(const std::vector<ModelModulator>& modulators, std::vector<ModulatorState>& states,
                         uint32_t mask);
// Advances every modulator by dt (or by the distance d when it has a distance rate) and hands
// its value (curve at the phase x amplitude) to send with its index; true, at once, when a
// modulator of wrap mode 2 ended its cycle.
template <class Send>
bool AdvanceModulatorStates(const std::vector<ModelModulator>& modulators, std::vector<ModulatorState>& states,
                            float dt, float d, Send&& send);
// One modulator's step (the body of AdvanceModulatorStates): false when it ended (wrap mode 2).
bool AdvanceModulator(const ModelModulator& modulator, ModulatorState& state, float dt, float d);

template <class Send>
bool AdvanceModulatorStates(const std::vector<ModelModulator>& modulators, std::vector<ModulatorState>& states,
                            float dt, float d, Send&& send)
{
    for (size_t j = 0; j < modulators.size() && j < states.size(); ++j) {
        if (!AdvanceModulator(modulators[j], states[j], dt, d))
            return true;
        send(j, SampleCurve(modulators[j].mCurve, states[j].mPhase) * states[j].mAmplitude);
    }
    return false;
}

class cModelComponent final : public IComponent
{
public:
    explicit cModelComponent(const ModelDescription* description) : mDescription(description) {}

    void Attach(cEffectsWorld* world, cEffectsManager* resources, const EffectParams* parameters) override;
    // Takes the draw interface and creates the single model (the override's model when one is
    // set), then initialises the modulators.
    void AttachDrawing(IEffectsDraw* draw, const EffectViewData* view) override;
    void Detach() override;
    void Start(int32_t value) override;
    void Stop(int32_t value) override;
    bool IsActive() const override { return mStarted; }
    void Update(float dt, float t, FrameStatistics* statistics) override;
    void SetTransforms(const Transform& local, const Transform& parent) override;
    bool SetFloatParam(int32_t id, const float* values, int32_t count) override;
    bool SetIntParam(int32_t id, const int32_t* values, int32_t count) override;
    bool SetObjectParam(int32_t id, void* object) override;
    void SetVisible(bool visible) override;

    // Resizes the state to the modulators; entries whose mask bit is set keep their values.
    void InitModulators();
    // Advances every modulator by dt (or by the distance d) and sends its value; true when a
    // modulator of wrap mode 2 ended its cycle.
    bool RunModulators(float dt, float d);

    int32_t Handle() const { return mHandle; }
    uint64_t OverrideModelId() const { return mOverrideModelId; }
    const float* Color() const { return mColor; }
    float Alpha() const { return mAlpha; }
    bool ScaleAnimationActive() const { return mScaleAnimation; }
    uint32_t OverrideMask() const { return mOverrideMask; }
    const std::vector<ModulatorState>& Modulators() const { return mModulatorState; }

private:
    ~cModelComponent() override;

    // Releases the model and creates it from id with size; then colour, alpha, visibility,
    // transform and material again.
    void Recreate(uint64_t id, float size);
    void SendColor(float alpha);

    const ModelDescription* mDescription;
    bool mStarted = false;
    bool mVisible = true;
    IEffectsDraw* mRenderer = nullptr;
    int32_t mHandle = -1;
    bool mPending = false;
    float mColor[3] = {1.0f, 1.0f, 1.0f};
    float mAlpha = 1.0f;
    Transform mTransform;
    float mLastPosition[3] = {0.0f, 0.0f, 0.0f};
    bool mScaleAnimation = false;
    float mScaleFrom = 1.0f, mScaleTo = 1.0f, mAlphaFrom = 1.0f, mAlphaTo = 1.0f;
    std::vector<ModulatorState> mModulatorState;
    uint32_t mOverrideMask = 0;
    uint64_t mOverrideModelId = kNoResource;
};

IComponent* CreateModelComponent(cDescription* description);
uint32_t ListModelResources(cEffectCollection& collection, const cDescription* description,
                            ResourceListElement* cursor, uint32_t room);
// Fills entry 8 of the component table.
void RegisterModelComponentType();

} // namespace Plexa
