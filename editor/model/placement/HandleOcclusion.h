#pragma once
// Screen projection through the current viewer, and which size handles hide behind other parts
// of the creature (the occluded ones are hidden, the others shown).

class cEditorPartHandle;
class cEditorRigblock;
class IPartSkins;
struct EditorRayHit;

// The point through the mode manager's viewer into the main window's area; false (outputs
// untouched) without a viewer or a window manager.
bool ProjectToScreen(const float point[3], float& x, float& y);
// Whether the first skin the eye's ray to the handle meets belongs to another part than the
// handle's own, its parent (unless the parent is a body part) or a sibling; false without skins.
bool IsSizeHandleOccluded(cEditorPartHandle* handle, IPartSkins* skins);
// Shows (state 3) every size handle of the subtree that is not occluded; the walk ends at a part
// without a size handle and without bit 8.
void RefreshSizeHandleOcclusion(cEditorRigblock* part, IPartSkins* skins);
// Hides every size handle of the same walk but the spared part's.
void ResetSizeHandles(cEditorRigblock* part, const cEditorRigblock* spared);
void RefreshSizeHandleOcclusionFromTop(cEditorRigblock* part, IPartSkins* skins);
void ResetSizeHandlesFromTop(cEditorRigblock* part, bool spareThisPart);
// The part behind a picked handle model: for a size handle shared with the twin, the part on the
// side of the pick point.
cEditorRigblock* ResolveHandleHit(const EditorRayHit& hit, const float pickPoint[3]);
