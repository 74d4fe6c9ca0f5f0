#pragma once
// The run-time game model (component type 37): one model of a model world of the game, placed,
// tinted, faded and scaled with its effect, its animation channels driven by the description's
// modulators, optionally cut by the description's splitters into piece groups that filters
// drop, static splits place once and control splits hand to child effects (type 2) that move
// them through a split controller.
//
// The model code is reached through IGameModelWorlds (none published: nothing is shown); the
// splitter descriptions and the children through IGameModelEffects, by default the effect
// world and manager the component is attached to.

#include "graphics/objects/game_components/GameModelDescription.h"
#include "graphics/objects/game_components/IGameModelWorlds.h"
#include "graphics/objects/game_components/PieceStore.h"
#include "graphics/objects/game_components/SplitterDescription.h"

#include "effects/IComponent.h"
#include "effects/components/ModelComponent.h"
#include "effects/core/EffectParams.h"

#include "graphics/core/maths/Transform.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace OV
{
class MeshCutter;
}

namespace GameComponents
{

// Where a game model finds its splitter descriptions and makes its child effects.
class IGameModelEffects
{
public:
    virtual ~IGameModelEffects() = default;
    // The splitter resource description of the index (no reference added), or null.
    virtual const cSplitterDescription* FindSplitter(int32_t index) = 0;
    // A new, attached component of type 2 and the index with the parameters (one reference for
    // the caller), or null.
    virtual Plexa::IComponent* CreateChild(int32_t index, const Plexa::EffectParams* parameters) = 0;
};

class cGameModelComponent final : public Plexa::IComponent
{
public:
    // The model key nobody has chosen yet.
    static constexpr uint32_t kNoKey = 0xFFFFFFFFu;
    static constexpr float kAdoptionRadius = 0.00001f;

    struct Attachment
    {
        std::unique_ptr<Plexa::EffectParams> mParameters;
        Transform mTransform;
        Plexa::IComponent* mChild = nullptr;
    };

    cGameModelComponent(const cGameModelDescription* description, int32_t collection);

    // Tests give their own effects side before Attach (not owned).
    void SetEffects(IGameModelEffects* effects) { mEffects = effects; }

    void Attach(Plexa::cEffectsWorld* world, Plexa::cEffectsManager* resources,
                const Plexa::EffectParams* parameters) override;
    void Detach() override;
    void Start(int32_t value) override;
    void Stop(int32_t value) override;
    bool IsActive() const override { return mRunning; }
    void Update(float dt, float strength, Plexa::FrameStatistics* statistics) override;
    void SetTransforms(const Transform& local, const Transform& parent) override;
    bool SetFloatParam(int32_t id, const float* values, int32_t count) override;
    bool SetIntParam(int32_t id, const int32_t* values, int32_t count) override;
    bool SetObjectParam(int32_t id, void* object) override;
    void SetVisible(bool visible) override;

    IGameModelWorlds::Model GetModel() const { return mModel; }
    uint32_t KeyInstance() const { return mKeyInstance; }
    uint32_t KeyGroup() const { return mKeyGroup; }
    float Size() const { return mSize; }
    const float* Color() const { return mColor; }
    float Alpha() const { return mAlpha; }
    // The split set in order: filters and splitters.
    const std::vector<OV::MeshCutter*>& SplitSet() const { return mSplitSet; }
    cPieceStore* Pieces() const { return mPieceStore; }
    const std::vector<Attachment>& Attachments() const { return mAttachments; }
    const std::vector<float>& ChannelLengths() const { return mChannelLengths; }
    uint32_t Restarts() const { return mStarts; }

    // The index InitGameModelType keeps: the model tag bit of "effects" (-1 when stopped).
    static int32_t& EffectsGroupBit();

private:
    ~cGameModelComponent() override;
    void BuildSplits(const Plexa::EffectParams* parameters);
    void BuildSplit(const GameModelSplit& split);
    void DropModel();
    void TakeKey(uint32_t instance, uint32_t group);

    const cGameModelDescription* mDescription;
    int32_t mCollection;
    IGameModelEffects* mEffects = nullptr;
    std::unique_ptr<IGameModelEffects> mOwnEffects;
    bool mRunning = false, mVisible = true, mRestartPending = false, mLoadedSeen = false;
    uint32_t mKeyInstance = kNoKey, mKeyGroup = kNoKey;
    float mColor[3] = {1.0f, 1.0f, 1.0f};
    float mAlpha = 1.0f;
    float mSize = 1.0f;
    IGameModelWorlds::Model mModel = nullptr;
    void* mWorld = nullptr;
    Transform mPlacement;
    float mLastPosition[3] = {};
    float mAlphaRange[2] = {1.0f, 1.0f};
    float mScaleRange[2] = {1.0f, 1.0f};
    std::vector<Plexa::ModulatorState> mModulators;
    std::vector<float> mChannelLengths;
    std::vector<OV::MeshCutter*> mSplitSet; // a reference each
    cPieceStore* mPieceStore = nullptr;
    std::vector<Attachment> mAttachments;
    uint32_t mOverrideMask = 0;
    uint32_t mStarts = 0;
};

Plexa::IComponent* CreateGameModelComponent(Plexa::cDescription* description, int32_t collection);
// Start-up hook of type 37: keeps the model tag bit of "effects" (0x73CB32C9), -1 when stopped.
void InitGameModelType(bool starting);

} // namespace GameComponents
