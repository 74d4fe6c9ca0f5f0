#pragma once
// cSurfaceDragTool: moves one part of the creature, with everything attached below it, by the
// mouse: the part slides over the creature's body along the pointer ray, leaves it into free
// space in front of the creature (snapping there to the symmetry plane, with a sound on each
// change), may land on a new parent, and at the release tells the editor's user interface what
// became of it (the editor event kMsgEditorEvent, which the mode keeps). The press is the tool's begin, every move past the drag threshold
// a drag step and the release its end. The editor mode creates it with SetUp and may extend it.

#include "editor/parts/RigblockCollections.h"
#include "editor/tools/EditorPointerRay.h"
#include "editor/tools/EditorTool.h"

#include <cstdint>
#include <vector>

struct Matrix3;
class IPartDragSteps;
class IPartMarker;

class cSurfaceDragTool : public cEditorTool
{
public:
    // The markers' id on the creature model.
    static constexpr uint32_t kMarkerId = 0x6027FB5Au;
    // Hints: how to place a part on the body, and the two taken away once a part found a place.
    static constexpr uint32_t kHintPlacePart = 0x0F49E842u;
    static constexpr uint32_t kHintPlaceFlag44Part = 0x7918A61Cu;
    static constexpr uint32_t kHintPlaceFlag45Part = 0x25180EF4u;
    // Editor UI events of the release.
    static constexpr uint32_t kEventReattached = 0xDA95BAA5u;
    static constexpr uint32_t kEventDetached = 0x0428E920u;
    static constexpr uint32_t kEventAttached = 0x8E04CE1Au;
    // The sounds of snapping to the symmetry plane and leaving it: the name ids of
    // "editor_sym_snap" and "editor_sym_unsnap".
    static constexpr uint32_t kSoundSymSnap = 0x5AA050E9u;
    static constexpr uint32_t kSoundSymUnsnap = 0x25BAF398u;
    // Flag bits of the part the tool reads.
    static constexpr int kFlagOnEnd = 12;
    static constexpr int kFlagBodyMarkerA = 44;
    static constexpr int kFlagBodyMarkerB = 45;

    // steps and ray are kept (the steps not owned).
    cSurfaceDragTool(IPartDragSteps* steps, EditorPointerRay ray);

    // Holds the part (letting a previous one go), takes (x, y, z) as the offset and the initial
    // offset, remembers the part's parent as the starting parent and clears re-parented.
    void SetUp(cEditorRigblock* part, float x, float y, float z);

    // Begin (the press, through MouseDown), a drag step (each move past the threshold, through
    // MouseMove) and the end (the release). Each answers true.
    bool OnMouseDown(int32_t button, float x, float y, uint32_t modifiers) override;
    bool OnMouseMove(float x, float y, uint32_t modifiers) override;
    bool OnMouseUp(int32_t button, float x, float y, uint32_t modifiers) override;
    bool EndDrag();
    void Update(float) override {}
    cEditorRigblock* GetActivePart() override { return mpPart; }
    std::vector<cEditorRigblock*> GetTouchedParts() override;
    void End() override {}

    // Active: a drag step ran since the set-up (the model changed).
    bool IsActive() const { return mbChanged; }
    void SetActive(bool active) { mbChanged = active; }
    bool IsReparented() const { return mbReparented; }
    bool IsSnapped() const { return mbSnapped; }
    cEditorRigblock* GetStartParent() const { return mpStartParent; }
    const float* GetOffset() const { return mOffset; }
    const std::vector<IPartMarker*>& GetMarkers() const { return mMarkers; }
    float GetMouseX() const { return mMouseX; }
    float GetMouseY() const { return mMouseY; }

protected:
    ~cSurfaceDragTool() override;

private:
    void RefillMarkers();
    void SwitchMarkersOff();
    // The snap search at the part's current pose; -1 when nothing snaps.
    float SearchSnap(float outPosition[3], Matrix3& outOrientation, bool& outPlacedOnPart);

    IPartDragSteps* mpSteps = nullptr;
    EditorPointerRay mRay;
    cEditorRigblock* mpPart = nullptr; // counted
    bool mbReparented = false;
    cEditorRigblock* mpStartParent = nullptr;
    cRigblockList mMoved;
    std::vector<IPartMarker*> mMarkers;
    float mOffset[3] = {0, 0, 0};
    float mMouseX = 0;
    float mMouseY = 0;
    float mInitialOffset[3] = {0, 0, 0};
    bool mbSnapped = false;
};
