#pragma once
// Stretching a segment part to a length along its axis and scaling a part, with the parts
// attached to it following: end-docked children to the new end point, the others keeping their
// place along the axis (own-skin segments) or their offsets scaled (body segments keep the
// offset along their own axis). Main thread only.

class cEditorRigblock;

#include "editor/model/EditorAllocation.h"

// The children moved for a segment whose end goes from oldEnd to newEnd: end-docked ones (bit
// 12) to the new end; with bit 10 the others keep their share of the axis. With the old end on
// the part's position the others stay.
void StretchChildren(cEditorRigblock* part, const float oldEnd[3], const float newEnd[3]);
// The stretch parameter for the length (0 below the shortest length, capped at 1 unless bit
// 10) on the size handle, mirrored, with the children following; the length used, -1 for a
// null or non-segment part. Equal shortest and longest lengths give parameter 0 and that length.
float SetStretchFromLength(cEditorRigblock* part, float length, bool refresh);
// The listed parts moved from their saved places for the part's scale going from oldScale to
// newScale, the chains over the part and its twin solved again when asked.
void CarryChildrenOnScale(cEditorRigblock* part, float newScale, float oldScale,
                          const tEditorVector<cEditorRigblock*>& parts, bool rebuildChain);
void SetScaleWithChildren(cEditorRigblock* part, float scale, bool clamp, bool rebuildChain);
void AddScale(cEditorRigblock* part, float delta, bool clamp, bool rebuildChain);
