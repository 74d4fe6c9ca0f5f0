#pragma once
// cSkinPartTool: moves a part that sits on the creature's skin. The part follows the pointer
// over the skin of the built body and is attached to the part whose skin it lies on; a centre
// part keeps to the centre line; off the skin it floats around the spine facing away from it.
// Socket snapping and the centre effect work as for the place tool.

#include "editor/tools/EditorPointerRay.h"
#include "editor/tools/EditorTool.h"

#include <cstdint>
#include <vector>

class IPartEditOperations;
class ISkinSurface;
struct SkinPartDeformation;
class ISpineSkinSet;

class cSkinPartTool : public cEditorTool
{
public:
    static constexpr uint32_t kKindId = 0x1B73114Cu;
    // Effects played at the part when it lands on the skin and when it comes off its parent.
    static constexpr uint32_t kLandEffect = 0x03F1BF58u;
    static constexpr uint32_t kLeaveEffect = 0x03F1BF59u;
    // The height of the plane the part floats on off the skin.
    static constexpr float kFloatHeight = -0.1f;

    cSkinPartTool(IPartEditOperations* operations, EditorPointerRay ray);

    // The part and the skin are counted.
    void Setup(cEditorRigblock* part, float offsetX, float offsetY, float offsetZ, ISkinSurface* skin,
               bool allowPartSurface, bool previewAtPress);

    bool OnMouseDown(int32_t button, float x, float y, uint32_t modifiers) override;
    bool OnMouseMove(float x, float y, uint32_t modifiers) override;
    bool OnMouseUp(int32_t button, float x, float y, uint32_t modifiers) override;
    void Update(float) override {}
    cEditorRigblock* GetActivePart() override { return mpPart; }
    std::vector<cEditorRigblock*> GetTouchedParts() override { return mAttached; }
    void End() override {}

    const float* GetSpineFront() const { return mSpineFront; }
    const float* GetSpineBack() const { return mSpineBack; }
    // The point held to the spine's length: beyond an end, that end vertebra's position; between
    // them (or without vertebrae), the point on the centre line.
    void ClampToSpine(const float point[3], float out[3]) const;
    // The last ray after its x was kept off zero.
    const float* GetLastDirection() const { return mLastDirection; }
    // The preview's push of the skin, in the part's frame.
    const float* GetPreviewOffset() const { return mPreviewOffset; }

    // The part's type of block that shows the turned-cell hint when it is left turned.
    static constexpr uint32_t kTurnedHintModelType = 0xDFAD9F51u;
    static constexpr uint32_t kTurnedHintBlock = 0x3C2A2452u;
    static constexpr uint32_t kTurnedHint = 0x44F89E14u;
    // Parts with this flag go back to their rest orientation at the press and the release.
    static constexpr int kFlagRestOrientation = 56;

protected:
    ~cSkinPartTool() override;

private:
    void ReleaseAttached();
    void SetSnapSocket(cEditorRigblock* socket);
    void PlaceOnParent(const float point[3], bool skinHit);
    void FloatAroundSpine(const float point[3]);
    void ApplyRestOrientation();
    void DragPreview(float x, float y);
    void ApplyPreview();

    IPartEditOperations* mpOperations = nullptr;
    EditorPointerRay mRay;
    std::vector<cEditorRigblock*> mAttached; // counted
    cEditorRigblock* mpPart = nullptr;       // counted
    cEditorRigblock* mpSnapSocket = nullptr; // counted
    cEditorRigblock* mpPressParent = nullptr;
    float mGrabOffset[3] = {0, 0, 0};
    bool mbPreviewAtPress = false;
    float mPressPosition[3] = {0, 0, 0};
    ISkinSurface* mpSkin = nullptr; // counted
    bool mbHadParentAtPress = false;
    float mSpineFront[3] = {0, 0, 0};
    float mSpineBack[3] = {0, 0, 0};
    float mMouseX = 0;
    float mMouseY = 0;
    bool mbAllowPartSurface = false;
    float mLastDirection[3] = {0, 0, 0};
    SkinPartDeformation* mpDeform = nullptr; // the skin's
    float mPreviewOffset[3] = {0, 0, 0};
};
