#pragma once
// cPlacePartTool: carries an ordinary part over the body while the button is held. Every move
// works out a target pose: on the surface under the pointer (attached to the part it lands
// on), snapped to the symmetry plane or into a socket, or on the support plane in empty space;
// each frame the visible part glides towards it. With the warp flag the pointer jumps onto the
// part at the first move, and a quick release puts it back on the grab point.

#include "editor/tools/EditorPointerRay.h"
#include "editor/tools/EditorTool.h"

#include <cstdint>
#include <vector>

class IPartEditOperations;
class ISpineSkinSet;
class IUIWindowManager;

class cPlacePartTool : public cEditorTool
{
public:
    static constexpr uint32_t kKindId = 0xA9910288u;
    // The kept effects: the part's highlight and the effect that follows a warped part.
    static constexpr uint32_t kHighlightEffect = 0x03F1BF5Du;
    static constexpr uint32_t kFollowEffect = 0x03F1BF5Eu;

    // The window manager (for the cursor warp) may be null: the warp is then skipped.
    cPlacePartTool(IPartEditOperations* operations, EditorPointerRay ray, EditorScreenProjection project,
                   IUIWindowManager* windows);

    // The part is counted; the skin set is the mode's and outlives the tool.
    void Setup(cEditorRigblock* part, float offsetX, float offsetY, float offsetZ, ISpineSkinSet* skins,
               bool warpToPart);

    bool OnMouseDown(int32_t button, float x, float y, uint32_t modifiers) override;
    bool OnMouseMove(float x, float y, uint32_t modifiers) override;
    bool OnMouseUp(int32_t button, float x, float y, uint32_t modifiers) override;
    void Update(float elapsedMs) override;
    cEditorRigblock* GetActivePart() override { return mpPart; }
    std::vector<cEditorRigblock*> GetTouchedParts() override { return mAttached; }
    void End() override {}

    const float* GetTargetPosition() const { return mTargetPosition; }
    const float* GetTargetRotation() const { return mTargetRotation; }
    bool IsSymmetrySnapped() const { return mbSymmetrySnapped; }
    bool IsWarpCheckActive() const { return mbWarpCheck; }

protected:
    ~cPlacePartTool() override;

private:
    void ReleaseAttached();
    void SetSnapSocket(cEditorRigblock* socket);
    void MoveToTarget();
    void SnapshotPose(float position[3], float rotation[4]) const;
    void ShadeParent(cEditorRigblock* parent);
    void RestoreParent(cEditorRigblock* parent);
    // Places the part on its parent's surface; whether the symmetry or a socket snapped it.
    bool PlaceOnParent(const float normal[3], bool& reparented);

    IPartEditOperations* mpOperations = nullptr;
    EditorPointerRay mRay;
    EditorScreenProjection mProject;
    IUIWindowManager* mpWindows = nullptr;

    cEditorRigblock* mpPart = nullptr;        // counted
    cEditorRigblock* mpSnapSocket = nullptr;  // counted
    cEditorRigblock* mpStartParent = nullptr;
    std::vector<cEditorRigblock*> mAttached;  // counted
    ISpineSkinSet* mpSkins = nullptr;
    bool mbCursorOffsetActive = true;
    float mScreenOffsetX = 0;
    float mScreenOffsetY = 0;
    float mLocalGrabPoint[3] = {0, 0, 0};
    float mWarpTimer = 0;
    int32_t mMouseX = 0;
    int32_t mMouseY = 0;
    float mEffectScale = 1.0f;
    bool mbWarpCheck = false;
    uint32_t mParentState = 0;
    float mTargetRotation[4] = {0, 0, 0, 1};
    float mTargetPosition[3] = {0, 0, 0};
    float mSupportNormal[3] = {0, 0, 1};
    float mSupportPoint[3] = {0, 0, 0};
    bool mbPlacedOnSurface = false;
    bool mbWarpToPart = false;
    bool mbWarpDone = false;
    bool mbSymmetrySnapped = false;
};
