#pragma once
// cEditorDirectionHandle: the handle that shows which way a part points. Its model sits where
// the part's direction vector (part space) leaves the part's box, as far again beyond it as the
// vector reached past the box when attached; it follows the part's scale and orientation. A
// zero direction has nowhere to point: the handle stays inactive and anchors at the part.

#include "editor/model/handles/EditorPartHandle.h"

class cEditorDirectionHandle final : public cEditorPartHandle
{
public:
    static constexpr uint32_t kLayerDirection = 0x31390733u;

    uint32_t GetTypeId() const override { return kDirectionHandleTypeId; }
    void Attach(cEditorRigblock* part, float x, float y, float z, bool makeModels);
    void Update() override;
    void SetScale(float x) override;
    void GetAnchorPoint(float out[3]) const override;
    void Flash() override;
    Zo::ResourceKey GetTuningKey() const override;
    // Detaches and becomes inactive.
    void Reset();

    float mDirection[3] = {0, 0, 0};
    uint8_t mbActive = 0;
    uint8_t mbPivotFlag = 0;
    float mSurfaceDistance = 0;

private:
    using cEditorPartHandle::Attach;
    // How far the direction's tip lies beyond the part's box (mSurfaceDistance).
    void MeasureSurface();
};
