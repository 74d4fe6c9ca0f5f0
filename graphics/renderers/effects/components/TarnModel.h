#pragma once
// The model effect component ("tarnModel", component type 49, stored version 1): a game model
// placed in the model renderer at the component's transform, tinted, faded, optionally scaled
// to a fixed size and animated by a list of animation entries that follow time or the distance
// the component moves. It can send a message when the model shows and when it stops, and the
// running effect can swap the model through its key (parameter 6) and override (object 3)
// parameters. It has no life timer.
//
// Stored form (scalars big-endian, raw groups little-endian): u32 flags (low 6 bits kept),
// f32 size, raw 12 colour, f32 alpha, u32 instance id, u32 group id, u32 animation count, per
// entry {raw 8 length range, f32 list of values, f32 vary, f32 speed scale, u32 channel,
// u8 mode}, u8 override set, u32 message.

#include "graphics/renderers/effects/blocks/GameEffectBlock.h"

#include "graphics/core/maths/Transform.h"

#include "effects/ComponentRegistry.h"
#include "effects/IComponent.h"

#include "Core/AxlKernel/memory/IRefCount.h"

#include <cstdint>

class Animation;
struct cModel;

namespace GameEffects
{

class IEffectModels;

struct ModelAnimationEntry
{
    enum eMode : uint8_t
    {
        kLoop = 0,
        kSustain = 1,
        kSingle = 2,
    };
    Float2 mLength{0.0f, 0.0f}; // shortest, longest
    std::vector<float> mValues;
    float mVary = 0.0f;
    float mSpeedScale = 0.0f;
    uint32_t mChannel = 0; // FNV-1 of the clip name
    uint8_t mMode = kLoop;
};

class cTarnModelData final : public Plexa::cDescription
{
public:
    static constexpr uint32_t kComponentType = 49;
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kTypeTag = 0xEBB8E524;
    static constexpr uint32_t kBlockTag = 0x030BAC64;
    static constexpr uint32_t kFlagMessage = 0x4, kFlagPersist = 0x8, kFlagFixedSize = 0x10,
                              kFlagNoAttachments = 0x20, kStoredFlagMask = 0x3F;
    static constexpr uint32_t kResourceKindModel = 259;

    uint32_t mTypeTag = kTypeTag;
    uint32_t mFlags = 0;
    float mSize = 1.0f;
    Float3 mColor{1.0f, 1.0f, 1.0f};
    float mAlpha = 1.0f;
    uint32_t mInstance = 0;
    uint32_t mGroup = 0;
    std::vector<ModelAnimationEntry> mAnimations;
    uint8_t mOverrideSet = 0;
    uint32_t mMessage = 0;
};

// The model choices an effect's override object 3 offers: the first entry of the
// description's set number is taken.
struct ModelOverrideEntry
{
    uint32_t mInstance;
    uint32_t mGroup;
    uint32_t mSet;
};
class IModelOverrideList : public Zo::COM::IRefCount
{
public:
    virtual uint32_t GetOverrideCount() const = 0;
    virtual ModelOverrideEntry GetOverride(uint32_t index) const = 0;
};

// One entry's playback: position in [0, 1], rate per second (or per unit moved) and the
// speed factor drawn for it.
struct ModelAnimationState
{
    float mPosition = 0.0f;
    float mRate = 0.0f;
    float mSpeed = 1.0f;
};

// Starts the states of the entries whose bit in outsideMask is clear: position 0, a length
// drawn in the entry's range (rate 1 / length, or 0), a speed factor in 1 -/+ vary.
void InitAnimationStates(const std::vector<ModelAnimationEntry>& entries, std::vector<ModelAnimationState>& states,
                         uint32_t outsideMask);
// Moves every state by dt seconds, or by distance for an entry with a speed scale; true when
// a single-mode entry passed its end.
bool AdvanceAnimationStates(const std::vector<ModelAnimationEntry>& entries, std::vector<ModelAnimationState>& states,
                            float dt, float distance);

class cTarnModelInstance final : public Plexa::IComponent
{
public:
    static constexpr uint32_t kParamDiffuseTint = 0xB2905466;
    static constexpr int32_t kKeyParameter = 6;
    static constexpr int32_t kOverrideObject = 3;

    explicit cTarnModelInstance(cTarnModelData* description);

    void Attach(Plexa::cEffectsWorld* world, Plexa::cEffectsManager* resources,
                const Plexa::EffectParams* parameters) override;
    void Detach() override;
    void Start(int32_t value) override;
    void Stop(int32_t value) override;
    bool IsActive() const override { return mRunning; }
    void Update(float dt, float fraction, Plexa::FrameStatistics* statistics) override;
    void SetTransforms(const Transform& local, const Transform& parent) override;
    bool SetFloatParam(int32_t id, const float* values, int32_t count) override;
    bool SetIntParam(int32_t id, const int32_t* values, int32_t count) override;
    bool SetObjectParam(int32_t id, void* object) override;
    void SetVisible(bool visible) override;

    cModel* Model() const { return mModel; }
    bool IsReady() const { return mReady; }
    uint32_t KeyInstance() const { return mKey[0]; }
    uint32_t KeyGroup() const { return mKey[1]; }
    const std::vector<ModelAnimationState>& States() const { return mStates; }

protected:
    ~cTarnModelInstance() override;

private:
    void SendMessage(bool shown);
    void Restart(const uint32_t* key, bool group);
    void SetChannelTime();

    cTarnModelData* mDescription;
    bool mRunning = false;
    bool mVisible = true;
    bool mReady = false;
    bool mFinished = false;
    uint32_t mKey[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    Float3 mColor{1.0f, 1.0f, 1.0f};
    float mAlpha = 1.0f;
    float mSize = 1.0f;
    cModel* mModel = nullptr;
    IEffectModels* mModels = nullptr;
    Animation* mAnimation = nullptr;
    Transform mWorld;
    float mPrevious[3] = {0.0f, 0.0f, 0.0f};
    float mScaleRange[2] = {1.0f, 1.0f};
    float mAlphaRange[2] = {1.0f, 1.0f};
    std::vector<ModelAnimationState> mStates;
    std::vector<float> mChannelLengths;
    std::vector<int32_t> mChannels;
    uint32_t mOutsideMask = 0;
};

Plexa::cDescription* ReadTarnModelData(Plexa::cStreamReader& in, uint32_t version);
bool WriteTarnModelData(const Plexa::cDescription& description, Plexa::cStreamWriter& out);
// The model key (kind 259) unless it is all ones in both words.
uint32_t ListTarnModelResources(Plexa::cEffectCollection& collection, const Plexa::cDescription* description,
                                Plexa::ResourceListElement* cursor, uint32_t room);
void RegisterTarnModelCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel);
void RegisterTarnModelType();
void RegisterTarnModelRuntime();

} // namespace GameEffects
