#pragma once
// Turning mouse rays into parts: the part under a ray, the part a dragged part snaps or attaches
// to and where it lands, snapping to the body chain, to a local grid, to a stacking height and to
// the parent's slots or centre line. Each is a query: it changes nothing but the temporary layer
// bits and draw modes of the ray pick. Scores are floats, -1 for none; the smallest wins and the
// first in list order wins a tie.

#include "editor/model/EditorAllocation.h"

#include <cstdint>

struct Matrix3;
class cEditorRigblock;
class IPartSkins;

// The collision group whose layer bit the ray pick sets on the listed parts.
inline constexpr uint32_t kPickCollisionGroup = 0x02CDFCBDu;

// The part of the list hit by the ray from start to start + 1000 direction (null for none or a
// hit on something else), with the hit point, normal and the world's second hit index; mode2 is
// set when the hit instance draws in mode 2. drawMode, when given, is forced on every listed part
// for the query; every part's layer bit and draw mode are put back after, hit or miss.
cEditorRigblock* PickPartAlongRay(const tEditorVector<cEditorRigblock*>& parts, const float start[3],
                                  const float direction[3], float hitPoint[3], float hitNormal[3], int32_t* hitIndex,
                                  bool* mode2, const uint8_t* drawMode);
// A child part: itself when the ray passes near it (out its position); a free part: the nearest
// related shown part the ray passes near (out that part's position).
cEditorRigblock* FindSnapPartOnRay(cEditorRigblock* part, const cEditorRigblock* other, const float start[3],
                                   const float direction[3], float out[3]);
bool CanSnapTogether(const cEditorRigblock* part, const cEditorRigblock* other, float distance);
cEditorRigblock* FindNearestSnapPart(const cEditorRigblock* part, const float point[3]);
// The part whose end point the ray passes nearest (out that point), by the attach rules.
cEditorRigblock* FindAttachTargetAlongRay(cEditorRigblock* part, bool parentOnly,
                                          const tEditorVector<cEditorRigblock*>& excluded, const float start[3],
                                          const float direction[3], float out[3], bool requireEndFlags);
// Where the ray enters and leaves the creature's body near the part (the body's line test from
// the ray's point nearest the part, both ways, the part's half size off each hit); without both
// hits or without a body test the start and the point just short of the ground (or 1000 along a
// level ray).
void GetBodySpanAlongRay(const cEditorRigblock* part, const float start[3], const float direction[3], float nearOut[3],
                         float farOut[3]);
// The part of the body chain from part whose segment centre is nearest the point.
cEditorRigblock* FindNearestSegmentCentre(const float point[3], cEditorRigblock* part);
// The point on the body chain's centre line nearest p (p itself off the body).
void SnapToSegmentChain(float out[3], const float p[3], IPartSkins* skins);
float SnapToLocalGrid(const cEditorRigblock* part, const tEditorVector<cEditorRigblock*>& candidates, float out[3],
                      float tolerance);
float SnapToStackHeight(const cEditorRigblock* part, const tEditorVector<cEditorRigblock*>& candidates, float out[3],
                        float tolerance);
// The distance to the parent's centre line (bit 28, within 0.08 tolerance of the parent's
// horizontal diagonal) or to the slot the part lies at (bit 29), with the point (and for a slot
// the orientation and index) the part takes there; -1 for neither or without a parent.
float FindParentAttachment(const cEditorRigblock* part, float outPoint[3], Matrix3& outOrientation, int32_t& outSlot,
                           float tolerance, bool allowCentreLine);
// The position and orientation a part takes at a slot of its parent (slot -1: the centre line).
void GetSlotAttachment(const cEditorRigblock* parent, const float position[3], const Matrix3& m, float outPosition[3],
                       Matrix3& outOrientation, int32_t slot);
