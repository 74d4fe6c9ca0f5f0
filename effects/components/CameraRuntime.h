#pragma once
// The camera component (type 7): lets an effect switch to a camera resource (flag 0x2), push
// one for the effect's length, drive the camera's orientation and distance from curves (0x1)
// and its field of view and clip planes (0x40), and snapshot the camera at start (0x4) and
// stop (0x8); 0x10 loops the time and 0x20 stops the component at the end. All camera work
// goes through the camera link of the effects renderer.
//
// Only a push that fails ends the start: selecting a camera, or a length of 0 (nothing is
// pushed), keeps the component running with no handle.

#include "effects/IComponent.h"
#include "effects/components/SmallDescriptions.h"

#include "graphics/core/maths/Transform.h"

namespace Plexa
{

class ICameraLink;

class cCameraRuntime final : public IComponent
{
public:
    enum eFlag : uint32_t
    {
        kDriveTransform = 0x1,
        kSelect = 0x2,
        kSnapshotAtStart = 0x4,
        kSnapshotAtStop = 0x8,
        kLoop = 0x10,
        kStopAtEnd = 0x20,
        kDriveLens = 0x40,
    };
    enum eCurve : uint32_t
    {
        kHeading = 0,
        kPitch,
        kRoll,
        kDistance,
        kFov,
        kNear,
        kFar,
    };

    explicit cCameraRuntime(const CameraDescription* description) : mDescription(description) {}

    void AttachDrawing(IEffectsDraw* draw, const EffectViewData* view) override;
    void Start(int32_t value) override;
    void Stop(int32_t value) override;
    bool IsActive() const override { return mRunning; }
    void Update(float dt, float strength, FrameStatistics* statistics) override;
    void SetTransforms(const Transform& local, const Transform& parent) override;

    const CameraDescription* mDescription;
    ICameraLink* mCamera = nullptr;
    bool mRunning = false;
    float mRate = 0.0f;
    float mTime = 0.0f;
    float mSpare = 0.0f;
    Transform mTransform;
    float mLens[3] = {-1.0f, -1.0f, -1.0f}; // fov, near, far
    int32_t mHandle = -1;

private:
    void ApplyTransform();
    void ApplyLens();
};

void RegisterCameraRuntimeType();

} // namespace Plexa
