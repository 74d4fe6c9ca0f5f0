#pragma once
// Where a dragged part settles: next to the neighbours its block data relates it to (stacking
// height, alignment with a row, a plane grid and the parent's slots, the best combination
// winning), on the surface a pick ray meets (another part found by a ray into the model world
// that ignores the dragged parts, or the creature's skins), re-parented to what it lands on, or
// onto the pieces skin. Scores are floats, -1 for none; the smallest wins and the first in list
// order wins a tie. Main thread only.

#include "editor/model/EditorAllocation.h"

#include <cstdint>

struct Matrix3;
class cEditorRigblock;
class IPartSkins;

// Ray-query groups: the surfaces a part may land on, and the parts a ray must pass through.
inline constexpr uint32_t kSurfaceCollisionGroup = 0x9138FD8Du;
inline constexpr uint32_t kExcludedCollisionGroup = 0x900C6ADDu;
// Effects of a part landing on another and leaving it.
inline constexpr uint32_t kEffectPartAttach = 0x03F1BF58u;
inline constexpr uint32_t kEffectPartDetach = 0x03F1BF59u;

// The parts of the part's model (list order) that it relates to for the kind and that are
// valid targets of that relation, less the part and the excluded ones. References are taken.
void CollectRelatedParts(const cEditorRigblock* part, const tEditorVector<cEditorRigblock*>* exclude,
                         tEditorVector<cEditorRigblock*>& out, uint32_t kind);
// Lining up with a row of neighbours that face the same way: the lowest-scoring candidate within
// 0.2 radius sideways and facing within 0.95 gives the point and orientation; -1 for none.
float FindAlignedNeighbourSnap(const cEditorRigblock* part, const tEditorVector<cEditorRigblock*>& candidates,
                               float outPosition[3], Matrix3& outOrientation, float radius);
// The combined neighbour snap: stacking height, alignment, plane grid and parent slots. Sets
// the part's parent slot index (-2 unless the slot rule alone decides). -1 for none or no part.
float SnapToRelatedParts(cEditorRigblock* part, const tEditorVector<cEditorRigblock*>* exclude,
                         const Matrix3& orientation, float outPosition[3], Matrix3& outOrientation, bool socketOption);
// The part the ray from origin along direction (1000 long) meets, the dragged parts, their twins
// and the part's own asymmetric parts passed through; out point, normal and contact index
// untouched on a miss (a special-surface part averages the normals of four more rays). pickFlag
// is set when a part was found drawn in mode 2.
cEditorRigblock* CastSurfaceRay(cEditorRigblock* part, const tEditorVector<cEditorRigblock*>* moving,
                                const float origin[3], const float direction[3], float outPoint[3], float outNormal[3],
                                uint8_t* pickFlag, int32_t* contact);
// The skin of the surface kind the ray meets (for the main skin, 1, the nearer of it and the
// limb skins, 2): point, normal and distance of the hit and the index its owner is looked up by
// in FindPartInSkins. False on a miss.
bool PickSkinsOfKind(IPartSkins* skins, int32_t kind, const float origin[3], const float direction[3], float point[3],
                     float normal[3], float& distance, int32_t& index);
// Whether the ray from origin meets a skin (skinHit, at skinDistance along it) before the part
// hit at partPoint; with no part hit (partHit null), any skin hit does.
bool SkinHitComesFirst(bool skinHit, float skinDistance, const cEditorRigblock* partHit, const float origin[3],
                       const float partPoint[3]);
// The part that owns the surface the ray meets first: another part (unless the part is a
// segment, bit 11) or the skins of the part's surface kind. Null when neither was met.
cEditorRigblock* FindSurface(cEditorRigblock* part, const float origin[3], const float direction[3], IPartSkins* skins,
                             float outPoint[3], float outNormal[3], const tEditorVector<cEditorRigblock*>* moving,
                             int32_t* contact, uint8_t* pickFlag);
// FindSurface, with a second skin try from where the ray crosses the mirror plane towards the
// body chain when the skins were missed (near hits only, for parts on the body).
cEditorRigblock* FindSurfaceOrCentre(cEditorRigblock* part, const float origin[3], const float direction[3],
                                     IPartSkins* skins, float outPoint[3], float outNormal[3],
                                     const tEditorVector<cEditorRigblock*>* moving);
// Places the part on the surface the ray meets inside the build volume and re-parents it there
// (attach and detach effects); outside the volume the fallback point inside it takes the
// clamped coordinates of the hit. True when the part was left free.
bool PlaceOnSurface(cEditorRigblock* part, const tEditorVector<cEditorRigblock*>* moving, const float origin[3],
                    const float direction[3], IPartSkins* skins, float fallback[3], float* outNormal);
// The part onto the pieces skin along the ray (never in the mirror plane) when the hit lies
// nearer than maxDistance; centred parts keep to the centre plane. True when snapped.
bool SnapToSkin(cEditorRigblock* part, const float origin[3], float dx, float dy, float dz, IPartSkins* skins,
                bool align, float maxDistance);
// The build-volume class of a point: 3 inside, 2 below the floor, 0 above the ceiling, 1 beyond
// the radius (the last test wins).
int32_t ClassifyInBuildVolume(const float point[3], float width, float floor, float ceiling);
