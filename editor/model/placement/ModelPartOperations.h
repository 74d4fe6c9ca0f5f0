#pragma once
// Operations that walk every part of a model, a list of parts or a part's subtree and apply one
// step to each: the undo snapshot of transforms, home positions, showing and hiding parts by
// whether they are placed inside the build volume, moving the whole creature, measuring it, and
// the casts and link helpers the tools use around them. Those that change many parts switch the
// model's mirroring off for their duration so that no twin is changed twice.

#include "editor/model/EditorAllocation.h"

#include <cstdint>

class cEditorModel;
class cEditorRigblock;
class ICastRefCount;
class IPartSkins;
class cEditorPartHandle;

// The position and the three orientations into their saved copies: the part (when given), then
// every part of the list in order.
void SnapshotRigblockTransforms(cEditorRigblock* part, const tEditorVector<cEditorRigblock*>& parts);
// Every part's current position becomes its home position.
void ResetHomePositions(cEditorModel* model);
// Every part shown when its placement test passes, hidden otherwise (skins may be null).
void RefreshPlacementValidity(cEditorModel* model, IPartSkins* skins);
// The part (hidden outright when forceInvalid), then its twin when asked, then its list or, with
// recurse, its children with their subtrees and twins.
void RefreshPlacementValidity(cEditorRigblock* part, const tEditorVector<cEditorRigblock*>* list, IPartSkins* skins,
                              bool forceInvalid, bool recurseChildren, bool includeTwin);
// The lowest box bottom of the flag-7 parts; the largest float without any, 0 without a model.
float GetLowestFlag7Point(const cEditorModel* model);
// Flag bit 15 on the part and every descendant, depth first.
void SetFlag15InSubtree(cEditorRigblock* part, bool value);
// Breaks the twin links of the part and then of the list's parts (nothing for a null part).
void ClearTwinLinks(cEditorRigblock* part, const tEditorVector<cEditorRigblock*>* parts);
// Null for null; otherwise the object's cast to the part-handle family or to the part.
cEditorPartHandle* CastToPartHandle(ICastRefCount* object);
cEditorRigblock* CastToRigblock(ICastRefCount* object);
// The parts that count towards the creature's size: all of a building, else those in the body.
int32_t CountBodyParts(const cEditorModel* model);
// Over the counted parts: pi r^2 for a body part (r = max(0.04, 0.26461938 scale)), else its
// box volume.
float GetBodyMeasure(const cEditorModel* model);
// Adds the offset to every part's position (only those in the body when asked) and to its saved
// position, so that the move is no pending edit. A zero offset changes nothing.
void OffsetParts(cEditorModel* model, const float offset[3], bool onlyBodyParts);
// The part's position re-applied and every listed part moved by the part's change since the old
// position.
void CarryListWithPart(cEditorRigblock* part, const tEditorVector<cEditorRigblock*>& parts, const float oldPosition[3]);
// Every attached part (a parent, neither bit 7 nor bit 31) seated again on its parent's surface
// along its attach direction; true when every one of them succeeded (or none qualifies).
bool ReseatAttachedRigblocks(cEditorModel* model);
