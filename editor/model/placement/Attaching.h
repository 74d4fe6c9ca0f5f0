#pragma once
// Docking parts at a segment's end point and taking them off: attaching a dragged part over the
// parts docked there (hidden until it leaves again), detaching a part with its replacement or the
// docked part shown again, the default end part of a bare segment, one part taking another's
// place while the other is set aside, and the removal and refund of parts left in invalid places.
// The editor mode hears of each through the placement messages. Main thread only.

#include "editor/model/EditorAllocation.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

struct Matrix3;
class cEditorModel;
class cEditorRigblock;

// The block of the end part a segment gets when nothing docks at its end.
inline constexpr uint32_t kDefaultEndPartInstance = 0xA077208Cu;
inline constexpr uint32_t kDefaultEndPartGroup = 0x40626000u;
const Zo::ResourceKey& DefaultEndPartKey();

// Docks the part at the parent's end point (a parent without an end point changes nothing).
void AttachTo(cEditorRigblock* part, cEditorRigblock* parent);
// Takes the part off its parent: a docked part there shown again, else a replacement (from the
// key, or the part's linked block) when the parent asks for one. The part shown or made (no
// reference kept), or null; the detach message is sent whenever the part had a parent.
cEditorRigblock* Detach(cEditorRigblock* part, const Zo::ResourceKey* key);
// The part moved onto the end point the pick ray passes nearest (out the offset from the grab
// point), or detached when it finds none (a part made then goes into made). The new parent or
// null.
cEditorRigblock* ReattachToPick(cEditorRigblock* part, tEditorVector<cEditorRigblock*>& made,
                                const tEditorVector<cEditorRigblock*>& excluded, const float start[3],
                                const float direction[3], bool parentOnly, bool requireEndFlags,
                                const Zo::ResourceKey* key, float outOffset[3]);
// The default end part on a segment (and, first, on its children) whose end carries nothing.
void EnsureEndPart(cEditorRigblock* part);
// The part placed where source is (out position and base orientation), under its parent, with
// source set aside; without a source the set-aside parts come back. True with a source.
bool TakePlaceOf(cEditorRigblock* part, cEditorRigblock* source, float outPosition[3], Matrix3& outBase);
// How far source must move along its axis to clear the part's subtree, in model space.
float* GetClearanceOffset(float out[3], const cEditorRigblock* part, const cEditorRigblock* source);
void SetAside(cEditorRigblock* source);
bool RestoreSetAside(cEditorRigblock* source);
bool RestoreSetAsideParts(cEditorModel* model);
// Removes every part left hidden or invalid (bit 1), refunding each symmetric pair once; the
// mirror switch is restored after.
void RemoveInvalidParts(cEditorModel* model);
void RemoveInvalidPartsOfModel(cEditorRigblock* part);
// The chains of the body chain's limbs built, solved and cleared again.
void RebuildChainLimbLinks(cEditorRigblock* part, bool onePerPair);
