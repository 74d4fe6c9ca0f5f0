/*
 * Plays a camera effect over a time that runs from 0 to 1. AttachDrawing supplies the camera link,
 * Start selects or pushes a camera mode, Update advances the time and sends curve samples to the
 * link, and Stop can take a last snapshot and pops what Start pushed. Without a link the time
 * still runs, but no camera is touched.
 */
#include "effects/components/CameraRuntime.h"

#include "effects/ComponentRegistry.h"
#include "effects/core/EffectMaths.h"

#include "graphics/objects/IEffectsRenderer.h"

#include <cmath>

namespace Plexa
{

namespace
{

IComponent* CreateCameraRuntime(cDescription* description)
{
    auto* d = dynamic_cast<CameraDescription*>(description);
    if (!d)
        return nullptr;
    IComponent* component = new cCameraRuntime(d);
    component->AddRef();
    return component;
}

uint32_t ListCameraResources(cEffectCollection&, const cDescription* description, ResourceListElement* cursor,
                             uint32_t room)
{
    const auto* d = dynamic_cast<const CameraDescription*>(description);
    if (!d || d->mCameraId == kNoResource)
        return 0;
    ResourceListCursor out{cursor, room};
    uint32_t count = 0;
    // Counted even when the cursor is null or has no room, so a caller can ask for the count
    // first.
    out.Add(d->mCameraId, kResourceCamera, count);
    return count;
}

} // namespace

void cCameraRuntime::AttachDrawing(IEffectsDraw* draw, const EffectViewData*)
{
    mCamera = draw ? draw->GetCameraLink() : nullptr;
}

void cCameraRuntime::Start(int32_t)
{
    if (mRunning || !mDescription)
        return;
    mRunning = true;
    const CameraDescription& d = *mDescription;
    if (mCamera) {
        // Taken before the mode changes below, so it captures the camera as it was before this
        // effect.
        if (d.mFlags & kSnapshotAtStart)
            mCamera->CaptureSnapshot();
        mHandle = -1;
        if (d.mFlags & kSelect) {
            // Selecting leaves mHandle at -1, so Stop has nothing to pop.
            mCamera->SetCameraMode(d.mCameraId);
        } else if (d.mLife > 0.0f) {
            mHandle = mCamera->PushCameraMode(d.mCameraId);
            if (mHandle < 0) {
                mHandle = -1;
                mRunning = false;
                return;
            }
        }
    }
    mTime = 0.0f;
    mSpare = 0.0f;
    // A life of 4 gives a rate of 0.25, so a step of 0.5 adds 0.125 to the time. A life of 0 gives
    // rate 0 and the time stays at 0.
    mRate = d.mLife > 0.0f ? 1.0f / d.mLife : 0.0f;
}

void cCameraRuntime::Stop(int32_t)
{
    if (!mRunning)
        return;
    mRunning = false;
    if (!mCamera)
        return;
    if (mDescription->mFlags & kSnapshotAtStop) {
        // Sends the transform for the current time first, so the snapshot includes it; the pop
        // comes after the snapshot.
        if (mDescription->mFlags & kDriveTransform)
            ApplyTransform();
        mCamera->CaptureSnapshot();
    }
    if (mHandle >= 0) {
        mCamera->PopCameraMode(mHandle);
        mHandle = -1;
    }
}

void cCameraRuntime::Update(float dt, float, FrameStatistics*)
{
    if (!mRunning)
        return;
    const uint32_t flags = mDescription->mFlags;
    mTime += dt * mRate;
    // Looping turns 1.25 into 0.25. Otherwise the time is set to exactly 1, which the equality
    // test below relies on.
    if (mTime > 1.0f)
        mTime = (flags & kLoop) ? mTime - std::floor(mTime) : 1.0f;
    if (mCamera) {
        if (flags & kDriveTransform)
            ApplyTransform();
        if (flags & kDriveLens)
            ApplyLens();
    }
    if ((mRate == 0.0f || mTime == 1.0f) && (flags & kStopAtEnd))
        Stop(0);
}

void cCameraRuntime::ApplyTransform()
{
    const CameraDescription& d = *mDescription;
    Transform t;
    // Works on a copy so that the curve rotations do not pile up in mTransform from one update to
    // the next.
    t.Copy(mTransform);
    if (!d.mCurves[kHeading].empty())
        t.RotateZ(kTwoPi * SampleCurve(d.mCurves[kHeading], mTime));
    if (!d.mCurves[kPitch].empty())
        t.RotateX(kTwoPi * SampleCurve(d.mCurves[kPitch], mTime));
    if (!d.mCurves[kRoll].empty())
        t.RotateY(kTwoPi * SampleCurve(d.mCurves[kRoll], mTime));
    if (!d.mCurves[kDistance].empty()) {
        t.mScale = SampleCurve(d.mCurves[kDistance], mTime);
        // mScale carries the distance and is written directly, so the change count is raised by
        // hand.
        ++t.mChangeCount;
    }
    mCamera->SetCameraTransform(t, d.mValue1);
}

void cCameraRuntime::ApplyLens()
{
    const CameraDescription& d = *mDescription;
    // Relies on kFov, kNear and kFar being consecutive. A lens value with an empty curve keeps its
    // initial -1 and is passed on as such.
    for (uint32_t k = 0; k < 3; ++k)
        if (!d.mCurves[kFov + k].empty())
            mLens[k] = SampleCurve(d.mCurves[kFov + k], mTime);
    mCamera->SetCameraLens(mLens[0], mLens[1], mLens[2], d.mValue1);
}

void cCameraRuntime::SetTransforms(const Transform& local, const Transform& parent)
{
    mTransform.Copy(parent);
    mTransform.ConcatChild(local);
}

void RegisterCameraRuntimeType()
{
    ComponentTypeRegistration& entry = ComponentTypes()[CameraDescription::kComponentType];
    entry.createInstance = &CreateCameraRuntime;
    entry.listResources = &ListCameraResources;
}

} // namespace Plexa
