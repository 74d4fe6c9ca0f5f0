#pragma once
// Symmetric twins of parts across the plane x = 0: making a part's twin (with its children's),
// keeping the twin's visibility and the asymmetric parts' below it in step with the part's
// side, and giving an asymmetric part on a symmetric parent its mirrored copy on the parent's
// twin. Main thread only.

#include <cstdint>

class cEditorRigblock;

// The part's boolean property that keeps the twin of a part on the plane shown.
inline constexpr uint32_t kPropertyShowTwinOnPlane = 0x7BD0CA3Eu;

// A mirrored twin of the part (and of its children) on side -side, the part taking side; the
// children on the other side of the plane move under the twin. Nothing with a twin present,
// without a model, with mirroring off or for an asymmetric part (bit 57). Sends the twin-created
// message for each twin made.
void CreateTwin(cEditorRigblock* part, int32_t side);
// Shows or hides the part's twin (and the asymmetric parts below either) by the part's side, then
// the same for each child; nothing with mirroring off or for an asymmetric part (bit 57).
// allowSegment lets a segment part on the plane keep its twin shown.
void UpdateTwinVisibility(cEditorRigblock* part, bool allowSegment);
// For an asymmetric part on a symmetric parent with a twin: both parent halves made explicitly
// asymmetric and a new part of the part's linked block docked at the parent twin's end point.
void CreateMirrorOnParentTwin(cEditorRigblock* part);
