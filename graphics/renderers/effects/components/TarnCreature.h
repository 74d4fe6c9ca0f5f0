#pragma once
// The creature effect component ("tarnCreature", component type 50, stored version 2): while
// an effect runs it writes the creature's effect override record: a material, and colour,
// alpha, glow and two parameter vectors with their blend modes and weights (faded in and out
// over the life), a transition and a size. Priorities decide between several effects on one
// creature; at equal priority the later update wins.
//
// Stored form (scalars big-endian, raw groups little-endian): u32 flags (low 27 bits kept),
// f32 life, u16 repeat; raw 12 colour, f32 alpha, raw 12 glow, raw 16 param0, raw 16 param1;
// twelve f32 (transition, size, five blend-in and five blend-out times); u32 material,
// i32 priority; the colour (raw 12), alpha, glow (raw 12), param0 (raw 16), param1 (raw 16),
// material (u32), transition and size lists.

#include "graphics/renderers/effects/blocks/GameEffectBlock.h"

#include "effects/ComponentRegistry.h"
#include "effects/IComponent.h"

#include <cstdint>

class cCreatureEffectOverride;

namespace GameEffects
{

class cTarnCreatureData final : public cTimedDescription
{
public:
    static constexpr uint32_t kComponentType = 50;
    static constexpr uint32_t kVersion = 2;
    static constexpr uint32_t kTypeTag = 0x3D3C11F2;
    static constexpr uint32_t kBlockTag = 0x3D3C11F2;
    static constexpr uint32_t kDefaultMaterial = 0x2EA8FB98; // the hash of "default"
    // Channels: colour, alpha, glow, param0, param1.
    enum eChannel : int32_t
    {
        kColor = 0,
        kAlpha,
        kGlow,
        kParam0,
        kParam1,
        kChannels,
    };
    static constexpr uint32_t kFlagColor = 0x2, kFlagAlpha = 0x4, kFlagGlow = 0x8, kFlagParam0 = 0x10,
                              kFlagParam1 = 0x20, kFlagMaterial = 0x40, kFlagTransition = 0x80, kFlagSize = 0x100;
    static constexpr uint32_t kFlagGlowMasked = 0x2000000;
    // Per channel: the channel's bit, replaceSrc, addSrc, replaceDst, addDst (0: none).
    static constexpr uint32_t kChannelBits[kChannels][5] = {
        {0x2, 0x200, 0x4000, 0x80000, 0x400000},
        {0x4, 0x400, 0x8000, 0x100000, 0x800000},
        {0x8, 0x800, 0x10000, 0x200000, 0x1000000},
        {0x10, 0x1000, 0x20000, 0, 0},
        {0x20, 0x2000, 0x40000, 0, 0},
    };

    cTarnCreatureData() : cTimedDescription(kTypeTag) {}

    Float3 mColor{1.0f, 1.0f, 1.0f};
    float mAlpha = 1.0f;
    Float3 mGlow{0.0f, 0.0f, 0.0f};
    Float4 mParam0{};
    Float4 mParam1{};
    float mTransition = 0.0f;
    float mSize = 1.0f;
    float mBlendIn[kChannels] = {};
    float mBlendOut[kChannels] = {};
    uint32_t mMaterial = 0;
    int32_t mPriority = 0;
    std::vector<Float3> mColors;
    std::vector<float> mAlphas;
    std::vector<Float3> mGlows;
    std::vector<Float4> mParam0s;
    std::vector<Float4> mParam1s;
    std::vector<uint32_t> mMaterials;
    std::vector<float> mTransitions;
    std::vector<float> mSizes;
};

// The weight of a channel at elapsed seconds of a life: the lower of the fade-in and the
// fade-out (each 1 without its time).
float BlendWeight(float elapsed, float life, float blendIn, float blendOut);

class cTarnCreatureInstance final : public Plexa::IComponent
{
public:
    static constexpr int32_t kObjectParamTarget = 5;

    explicit cTarnCreatureInstance(cTarnCreatureData* description);

    void Start(int32_t value) override;
    void Stop(int32_t value) override;
    bool IsActive() const override { return mRunning; }
    void Update(float dt, float strength, Plexa::FrameStatistics* statistics) override;
    // Kind 5: the target creature (an IEffectOverrideSource) or null.
    bool SetObjectParam(int32_t id, void* object) override;
    void SetVisible(bool visible) override { mVisible = visible; }

    // Takes a reference on the record (null drops the one held).
    void SetOverride(cCreatureEffectOverride* record);
    const LifeTimer& Timer() const { return mTimer; }

protected:
    ~cTarnCreatureInstance() override;

private:
    cTarnCreatureData* mDescription;
    bool mRunning = false;
    bool mVisible = true;
    LifeTimer mTimer;
    cCreatureEffectOverride* mRecord = nullptr;
};

Plexa::cDescription* ReadTarnCreatureData(Plexa::cStreamReader& in, uint32_t version);
bool WriteTarnCreatureData(const Plexa::cDescription& description, Plexa::cStreamWriter& out);
void RegisterTarnCreatureCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel);
void RegisterTarnCreatureType();
void RegisterTarnCreatureRuntime();

} // namespace GameEffects
