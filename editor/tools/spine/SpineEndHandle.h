#pragma once
// cSpineEndHandle: the grip beyond the spine's head or tail vertebra that the user presses to
// bend the spine. A part handle of its own kind whose two models sit at the centre of the
// part's box plus an offset that turns with the part, turned by the handle's rotation and the
// part's. Its look comes from the list the editor tuning names for end handles.

#include "editor/model/handles/EditorPartHandle.h"

#include "graphics/core/maths/Matrix.h"

#include <cstdint>

class cSpineEndHandle : public cEditorPartHandle
{
public:
    static constexpr uint32_t kKindId = 0x050A205Bu;
    // The tag ids of the first model, and the two of the second.
    static constexpr uint32_t kTagModelA = 0x31390734u;
    static constexpr uint32_t kTagModelB = 0x31390735u;
    static constexpr uint32_t kTagModelB2 = 0x022FFF11u;
    static constexpr int32_t kStateActive = 2;
    static constexpr int32_t kStateShown = 3;

    cSpineEndHandle() = default;

    uint32_t GetTypeId() const override { return kKindId; }
    uint32_t GetKind() const { return kKindId; }
    Zo::ResourceKey GetTuningKey() const override;
    void Update() override { UpdatePlacement(); }

    // Attaches (both models made and shown); with a part afterwards, stores the offset and the
    // rotation, tags the models and places them.
    void AttachToPart(cEditorRigblock* part, const float offset[3], const Matrix3& rotation);
    // With both models: the handle moves to the part and is placed.
    void SetPart(cEditorRigblock* part);
    // With both models, and only when the first model's shown state differs.
    void SetShown(bool shown);
    // With both models: both at GetWorldPosition, turned by the rotation times the part's.
    void UpdatePlacement();
    // The part's box centre (transformed) plus the offset turned by the part's rotation;
    // (0, 0, 0) without the first model or a part.
    void GetWorldPosition(float out[3]) const;

    const float* GetOffset() const { return mOffset; }
    const Matrix3& GetRotation() const { return mRotation; }

protected:
    ~cSpineEndHandle() override = default;

private:
    float mOffset[3] = {0, 0, 0};
    Matrix3 mRotation;
};
