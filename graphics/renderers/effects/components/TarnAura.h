#pragma once
// The aura effect component ("tarnAura", component type 51, stored version 1): the ground
// aura of a creature in four channels, each with a colour, alpha, glow, size, rotation and
// pivot that may follow curves over the component's life, fed to the aura renderer.
//
// Stored form (scalars big-endian, raw groups little-endian): u32 flags (low 27 bits kept),
// f32 life, u16 repeat count; per channel 0..3: raw 12 colour, f32 alpha, f32 glow, raw 8 size,
// f32 rotate, raw 8 pivot, then the colour (raw 12), alpha, glow, size (raw 8) and rotate
// lists; last the u64 material.
//
// Flag bits: 0x1 animated; channel k, value j (colour 0, alpha 1, glow 2, size 3, rotate 4,
// pivot 5) 2 << (6k + j); material 0x2000000; sustain 0x4000000.

#include "graphics/renderers/effects/blocks/GameEffectBlock.h"

#include "graphics/core/maths/Transform.h"

#include "effects/ComponentRegistry.h"
#include "effects/IComponent.h"

#include <cstddef>
#include <cstdint>

struct AuraRecord;

namespace GameEffects
{

class IEffectAuras;

struct AuraChannel
{
    Float3 mColor{1.0f, 1.0f, 1.0f};
    float mAlpha = 1.0f;
    float mGlow = 0.0f;
    Float2 mSize{0.0f, 0.0f};
    float mRotate = 0.0f;
    Float2 mPivot{0.0f, 0.0f};
    std::vector<Float3> mColors;
    std::vector<float> mAlphas;
    std::vector<float> mGlows;
    std::vector<Float2> mSizes;
    std::vector<float> mRotates;
};

class cTarnAuraData final : public cTimedDescription
{
public:
    static constexpr uint32_t kComponentType = 51;
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kTypeTag = 0x3FAFAF34;
    static constexpr uint32_t kBlockTag = 0x3FAFAF34;
    static constexpr uint32_t kFlagMaterial = 0x2000000;
    static constexpr int32_t kChannels = 4;
    enum eValue : uint32_t
    {
        kColor = 0,
        kAlpha = 1,
        kGlow = 2,
        kSize = 3,
        kRotate = 4,
        kPivot = 5,
    };
    static constexpr uint32_t Bit(int32_t channel, eValue value) { return 2u << (6 * uint32_t(channel) + value); }

    cTarnAuraData() : cTimedDescription(kTypeTag) {}

    AuraChannel mChannels[kChannels];
    uint64_t mMaterial = 0;
};

// The record handed to the aura renderer every update.
struct AuraParameters
{
    uint32_t mColors[4];
    uint32_t mGlows; // channel 0 in bits 0-7
    float mSizes[4][2];
    float mRotates[4];
    float mPivots[4][2];
};
static_assert(sizeof(AuraParameters) == 100);
static_assert(offsetof(AuraParameters, mGlows) == 16 && offsetof(AuraParameters, mSizes) == 20 &&
              offsetof(AuraParameters, mRotates) == 52 && offsetof(AuraParameters, mPivots) == 68);

// The parameter record of the description's values at curve position t (the lists sampled
// when animated).
AuraParameters BuildAuraParameters(const cTarnAuraData& data, float t);

class cTarnAuraInstance final : public Plexa::IComponent
{
public:
    explicit cTarnAuraInstance(cTarnAuraData* description);

    void Start(int32_t value) override;
    void Stop(int32_t value) override;
    bool IsActive() const override { return mRunning; }
    void Update(float dt, float strength, Plexa::FrameStatistics* statistics) override;
    void SetTransforms(const Transform& local, const Transform& parent) override;
    void SetVisible(bool visible) override;

    AuraRecord* Record() const { return mRecord; }
    const LifeTimer& Timer() const { return mTimer; }
    bool IsVisible() const { return mVisible; }
    const Transform& World() const { return mWorld; }

protected:
    ~cTarnAuraInstance() override;

private:
    cTarnAuraData* mDescription;
    bool mRunning = false;
    bool mVisible = true;
    LifeTimer mTimer;
    Transform mParent;
    Transform mLocal;
    Transform mWorld;
    AuraRecord* mRecord = nullptr;
    IEffectAuras* mAuras = nullptr; // where the record lives
};

Plexa::cDescription* ReadTarnAuraData(Plexa::cStreamReader& in, uint32_t version);
bool WriteTarnAuraData(const Plexa::cDescription& description, Plexa::cStreamWriter& out);
// The "tarnAura" definition block at the top level and the use line in effects.
void RegisterTarnAuraCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel);
// Entry 51: the description side (commands, reader, writer, versions, name), then the
// run-time side (instances).
void RegisterTarnAuraType();
void RegisterTarnAuraRuntime();

} // namespace GameEffects
