#pragma once
// cEditorDeformHandle: the knob that works one deform channel of a part. The knob slides along
// a segment from the channel's start (weight 0) to its end (weight 1), both in the part's space;
// its models sit at the knob in model space (through the part's display instance). Pinned to a
// triangle of the part's surface, the segment follows the surface as the model deforms, in one
// of five ways chosen by the handle's kind.

#include "editor/model/handles/EditorPartHandle.h"
#include "editor/model/handles/EditorSurfaceAttachment.h"

#include "graphics/core/maths/Transform.h"

#include <string>

// One deform channel of a part's model as its model world describes it.
struct DeformChannelSpec
{
    uint32_t mChannelId = 0;
    Transform mTransform;
    uint32_t mStyleId = 0;
    float mStart[3] = {0, 0, 0};
    float mEnd[3] = {0, 0, 0};
    float mDefaultWeight = 0;
};

class cEditorDeformHandle final : public cEditorPartHandle
{
public:
    // Kinds: how the knob follows the surface.
    static constexpr uint32_t kFollowTurned = 0x95F07F3Du;   // surface point + offset turned with the triangle
    static constexpr uint32_t kFollowNever = 0xC32B1302u;    // stays
    static constexpr uint32_t kFollowAlongSlide = 0x11F10CFAu; // the displacement along the segment
    static constexpr uint32_t kFollowLocked = 0x9E6E561Cu;   // the displacement without the locked axis
    static constexpr uint32_t kFollowTurnedSegment = 0xF647F102u; // as the default, segment turned too
    static constexpr uint32_t kStyledKeyStyle = 0x503283AAu;
    static constexpr uint32_t kLayerKnob = 0x01BA53EAu;
    static constexpr uint32_t kLayerKnobB = 0x01BA53EBu;
    static constexpr uint32_t kLayerOverlay = 0x022FFF11u;

    uint32_t GetTypeId() const override { return kDeformHandleTypeId; }
    void Attach(cEditorRigblock* part, const DeformChannelSpec& spec, bool makeModels);
    // Takes the description, its start and end placed by the part's world base transform.
    void SetSpec(const DeformChannelSpec& spec, bool keepWeight);
    // Unless keepWeight, the weight becomes the default (0 when outside [0, 1]); the slide
    // direction is made again; then Update.
    void Reset(bool keepWeight);
    void Update() override;
    void Detach() override;
    void Flash() override;
    Zo::ResourceKey GetTuningKey() const override;
    bool HasHandleModel() override { return mpModelA != nullptr || mpModelB != nullptr; }

    // The point at weight t (-1: the current weight), in model space.
    void GetPointAt(float t, float out[3]) const;
    void GetStart(bool world, float out[3]) const;
    void GetEnd(bool world, float out[3]) const;
    void GetDirection(bool world, float out[3]) const;
    Matrix3 GetOrientation() const;
    // The probe ray that looks for the surface: from beyond the end back towards the start,
    // then turned a little towards the part's box centre.
    void InitProbe();
    void TurnProbe(float step);
    // Moves the segment with the pinned surface point (keeping its length and the knob's
    // weight), then Update.
    void FollowSurface();

    DeformChannelSpec mSpec;
    uint32_t mFollowKind = kFollowTurned;
    uint32_t mLockAxis = 0;
    cEditorDeformHandle* mpPairedHandle = nullptr;
    float mProbeOrigin[3] = {0, 0, 0};
    float mProbeDir[3] = {0, 0, 0};
    float mStartAtPlace[3] = {0, 0, 0};
    float mKnobOffset[3] = {0, 0, 0};
    float mKnobAtPlace[3] = {0, 0, 0};
    float mEndAtPlace[3] = {0, 0, 0};
    uint8_t mbProbeReady = 0;
    std::string mName;
    float mSlideDir[3] = {0, 0, 0};
    float mSurfacePoint[3] = {0, 0, 0};
    float mStartFromSurface[3] = {0, 0, 0};
    float mSegDirInFrame[3] = {0, 0, 0};
    float mStartOffsetInFrame[3] = {0, 0, 0};
    float mKnobWorld[3] = {0, 0, 0};
    float mKnobLocal[3] = {0, 0, 0};
    float mWeight = 0;
    float mSpare = 0.5f;
    cEditorSurfaceAttachment mAttachment;
    uint8_t mbShown = 0;
    uint8_t mbReserved = 0;

private:
    using cEditorPartHandle::Attach;
    // The part's display instance transform (identity without one).
    Transform InstanceTransform() const;
};
