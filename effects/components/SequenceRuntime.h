#pragma once
// The sequence component (type 4): plays effects of its collection one after another. Each
// step starts an effect (or only waits) and lasts a random time from its range, or, with a
// negative minimum, until its effect has ended. Replaced effects keep running in a finishing
// list until they end, unless the sequence stops them hard (flag 0x4); flag 0x8 leaves the
// previous effect running beside the next; flag 0x1 loops; flag 0x2 is the start argument.
//
// A started flag marks that the first step has begun, so a first step of 0 s advances like
// any other (a "next time above 0" test would create a new effect every update).

#include "effects/IComponent.h"
#include "effects/components/ComponentHost.h"
#include "effects/components/Distribute.h"
#include "effects/components/SmallDescriptions.h"

#include "graphics/core/maths/Transform.h"

#include <vector>

namespace Plexa
{

class cSequenceRuntime final : public IComponent
{
public:
    enum eFlag : uint32_t
    {
        kLoop = 0x1,
        kStartArgument = 0x2,
        kHardStop = 0x4,
        kSideBySide = 0x8,
    };

    cSequenceRuntime(const SequenceDescription* description, int32_t collection)
        : mDescription(description), mCollection(collection)
    {
    }

    void Attach(cEffectsWorld* world, cEffectsManager* resources, const EffectParams* parameters) override;
    void Detach() override { Stop(1); }
    void Start(int32_t resume) override;
    void Stop(int32_t hard) override;
    bool IsActive() const override { return mRunning || !mFinishing.empty(); }
    void Update(float dt, float strength, FrameStatistics* statistics) override;
    void SetTransforms(const Transform& local, const Transform& parent) override;
    void SetVisible(bool visible) override;
    void SetPaused(bool paused) override;
    // A host other than the world's (tests).
    void UseHost(IComponentHost* host) { mHostOverride = host; }

    // A step's duration: min and max clamped to [min, max] with the upper bound last.
    static float StepDuration(const SequenceStep& step);

    const SequenceDescription* mDescription;
    int32_t mCollection;
    const EffectParams* mParameters = nullptr;
    bool mRunning = false;
    bool mRestartPending = true;
    bool mStarted = false;
    int32_t mStep = 0;
    float mElapsed = 0.0f;
    float mNextTime = 0.0f;
    bool mWaiting = false;
    bool mVisible = true;
    Transform mLocal;
    Transform mParent;
    int32_t mStartArgument = 0;
    int32_t mHardStop = 0;
    cComponentRef mCurrent;
    std::vector<cComponentRef> mFinishing;

private:
    void DropEnded();
    IComponentHost& Host() { return mHostOverride ? *mHostOverride : mWorldHost; }

    cWorldComponentHost mWorldHost;
    IComponentHost* mHostOverride = nullptr;
};

void RegisterSequenceRuntimeType();

} // namespace Plexa
