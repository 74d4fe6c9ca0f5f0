#pragma once
// The animate/attach component (type 15): starts another component, or a whole effect, as its
// child and animates it over runs: along a path of timed keys (turned to face along it), with
// colour, alpha, size and three rotations from curves over the run, repeated a number of
// times (0: for ever).
//
// A collection block of this type holds its description count and no bytes per description:
// every description read holds the defaults (its reader reads nothing, its writer writes
// nothing).

#include "effects/Description.h"
#include "effects/EffectStream.h"
#include "effects/IComponent.h"
#include "effects/components/ComponentHost.h"
#include "effects/core/EffectMaths.h"

#include "graphics/core/maths/Transform.h"

#include <cstdint>
#include <vector>

namespace Plexa
{

class cEffectCollection;

class AttachDescription final : public cDescription
{
public:
    static constexpr uint32_t kComponentType = 15;
    static constexpr uint32_t kHoldAtEnd = 0x1;

    uint32_t mFlags = 0;
    int32_t mChildIndex = -1;
    int32_t mChildType = 0; // 0: a whole effect
    float mLife = 0.0f;
    int32_t mRepeatCount = 1;
    std::vector<PathKey> mPathKeys;
    std::vector<Float3> mColorCurve;
    std::vector<float> mAlphaCurve;
    std::vector<float> mSizeCurve;
    std::vector<float> mPitchCurve;
    std::vector<float> mRollCurve;
    std::vector<float> mHeadingCurve;
};

class cAttach final : public IComponent
{
public:
    cAttach(const AttachDescription* description, int32_t creationValue)
        : mDescription(description), mCreationValue(creationValue)
    {
    }

    void Attach(cEffectsWorld* world, cEffectsManager* resources, const EffectParams* parameters) override;
    void Detach() override;
    void Start(int32_t value) override;
    void Stop(int32_t value) override;
    bool IsActive() const override;
    void Update(float dt, float strength, FrameStatistics* statistics) override;
    void SetTransforms(const Transform& placement, const Transform& parent) override;
    void SetVisible(bool visible) override;
    void SetPaused(bool paused) override;

    // A host other than the world's (tests).
    void UseHost(IComponentHost* host) { mHostOverride = host; }
    IComponent* Child() const { return mChild; }
    int32_t RunCount() const { return mRunCount; }
    const PathState& Path() const { return mPath; }

private:
    ~cAttach() override;

    // Places the child at the path state with the curves at the run's fraction.
    void Evaluate();

    const AttachDescription* mDescription;
    int32_t mCreationValue;
    cWorldComponentHost mWorldHost;
    IComponentHost* mHostOverride = nullptr;
    bool mRunning = false;
    PathState mPath;
    int32_t mRunCount = 0;
    IComponent* mChild = nullptr;
    Transform mPlacement;
    Transform mParent;
    float mInvLife = 0.0f;
};

IComponent* CreateAttach(cDescription* description);
uint32_t EnumerateAttachDependencies(cEffectCollection& collection, const cDescription* description,
                                     ResourceListElement* cursor, uint32_t room);
// Fills entry 15 of the component table.
void RegisterAttachComponentType();

} // namespace Plexa
