#pragma once
// cEditorAxisHandle: one of a part's three axis handles. Its model (a stretchable arrow with
// one morph channel for its length) sits on the part along one of the part's axes, turned about
// it by an angle, offset along it and aligned to the part's box; its length follows the part's
// extent across the axis (or the distance from the part's box along it) and the part's scale.

#include "editor/model/handles/EditorPartHandle.h"

class cEditorAxisHandle final : public cEditorPartHandle
{
public:
    // Axis ids (the hashes of "xaxis", "yaxis", "zaxis") and alignments ("top", "center",
    // "bottom"; anything else: none).
    static constexpr uint32_t kAxisX = 0x067489DCu;
    static constexpr uint32_t kAxisY = 0x3BC16BCDu;
    static constexpr uint32_t kAxisZ = 0x01D369EEu;
    static constexpr uint32_t kAlignTop = 0x406CCC4Au;
    static constexpr uint32_t kAlignCenter = 0x76822486u;
    static constexpr uint32_t kAlignBottom = 0xE864BA60u;
    static constexpr uint32_t kLayerAxis = 0x31390732u;
    static constexpr uint32_t kLayerOverlay = 0x022FFF11u;

    struct AttachRecord
    {
        cEditorRigblock* mpPart = nullptr;
        uint32_t mModelId = 0;
        uint32_t mAxisId = kAxisY;
        uint32_t mAlignId = kAlignBottom;
        float mAngleDegrees = 0;
        float mOffsetAlong = 0;
        float mSize = 1;
        bool mbFromBox = false;
        bool mbMakeModels = true;
    };

    uint32_t GetTypeId() const override { return kAxisHandleTypeId; }
    // Attaches to the record's part; detaches again when no model with one morph channel was made.
    void Attach(const AttachRecord& record);
    void Update() override;
    void Detach() override;
    void SetScale(float x) override;
    // The handle's direction times its size (part space).
    void GetAnchorPoint(float out[3]) const override;
    void Flash() override;
    void SetState(int32_t state, bool animate) override;
    Zo::ResourceKey GetTuningKey() const override;

    // The part's local box: its extent across the axis sets the handle's radius (0 for an empty
    // box or one beyond 100), then the length is measured and the channel target refreshed.
    void SetBounds(const float box[6]);
    void RefreshTarget();
    // The axis and the up vector, in model space when oriented (and attached).
    void GetAxis(bool oriented, float out[3]) const;
    void GetUp(bool oriented, float out[3]) const;
    // The unit direction the handle points along: the part's orientation (when oriented) turned
    // by the angle about the axis.
    void GetHandleDirection(bool oriented, float out[3]) const;
    float HandleLength() const;
    // The channel value for the current length (0 without a world or a model).
    float ChannelTarget() const;
    // Writes the target into the channel when it moved by more than 2^-16 and the handle shows.
    void UpdateChannel();

    uint32_t mModelOverride = 0;
    float mHandleAxis[3] = {0, 0, 1};
    float mUpVector[3] = {0, 1, 0};
    uint32_t mWhichAxis = kAxisY;
    uint32_t mAlignId = kAlignBottom;
    uint32_t mChannel = 0;
    float mRadius = 0;
    float mAngle = 0;
    float mOffsetAlong = 0;
    float mSize = 1;
    float mAppliedValue = -1;
    float mTargetValue = -1;
    uint8_t mbActive = 0;
    uint8_t mbFromBox = 0;
    uint8_t mbVisibleByProperty = 0;
    uint8_t mbHasChannel = 0;
    float mMeasured = 0;
    float mSurfaceOffset = 0;

private:
    using cEditorPartHandle::Attach;
    int AxisIndex() const;
    // The distance from the origin at which the ray from far out along the handle direction
    // enters the part's box; false when it misses.
    bool BoxDistance(float& distance) const;
    void MeasureSurfaceOffset();
    float MeasureAlong() const;
    bool ChannelRange(float& low, float& high) const;
};
