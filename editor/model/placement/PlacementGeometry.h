#pragma once
// Point and vector geometry of part placement: the model's build volume (a vertical cylinder
// about the z axis) and the frame of the face that stops a point, the ray's hit on the ground
// plane, barycentric weights, the segment radii and centres of round body parts, the lift of a
// part above its support and the snap of a vector to a lattice of directions. Model space has z
// up; nothing here keeps state between calls.

struct Matrix3;
class cEditorRigblock;

namespace Placement {

// The unit axes and the zero vector.
inline constexpr float kAxisX[3] = {1, 0, 0};
inline constexpr float kAxisY[3] = {0, 1, 0};
inline constexpr float kAxisZ[3] = {0, 0, 1};
inline constexpr float kZero[3] = {0, 0, 0};

// Faces that ClampToBuildVolume reports.
inline constexpr int kClampTop = 0;
inline constexpr int kClampSide = 1;
inline constexpr int kClampBottom = 2;
inline constexpr int kClampInside = 3;

// -1 below 0, otherwise 1 (0 and NaN give 1).
float SignOf(float x);
// Any component a NaN (infinities are not).
bool HasNanComponent(const float v[3]);
float* MirrorPoint(float out[3], const float point[3]);
// v M for a row vector v (out may be v).
float* RowTimesMatrix(float out[3], const float v[3], const Matrix3& m);

// Radii of a round body segment of the given length (its scale), never below 0.04.
float GetSegmentRadiusA(float length);
float GetSegmentRadiusA(const cEditorRigblock* part);
float GetSegmentRadiusB(float length);
float GetSegmentRadiusB(const cEditorRigblock* part);
// point + direction x (length x -0.15993178).
float* OffsetAlongSegment(float out[3], const float point[3], const float direction[3], float length);
// The centre of a round segment part: behind its position along its orientation's third row.
float* GetSegmentCentre(float out[3], const cEditorRigblock* part);
// The two model-space boxes overlap (touching counts) with other's box grown by 1.1 about its
// centre; false for a null other.
bool BoxesOverlapInflated(const cEditorRigblock* part, const cEditorRigblock* other);

// Clamps the point (in place) into the cylinder of the diameter between the two heights and
// returns the face that stopped it (kClampInside when nothing changed). With a frame, its row 1
// is the inward normal of that face (the frame is untouched for a point inside). A point outside
// the wall reports the side even when the floor or roof also moved it.
int ClampToBuildVolume(float point[3], float diameter, float minZ, float maxZ, Matrix3* frame);
// The ray's hit on z = 0: false (out untouched) for a horizontal ray or a plane behind it.
bool IntersectGroundPlane(const float start[3], const float direction[3], float out[3]);
// Area weights of the point for the three corners, summing to 1 (positive outside the triangle
// too); (0.33, 0.33, 0.33) for a triangle with a zero edge or no area.
float* BarycentricWeights(float out[3], const float c0[3], const float c1[3], const float c2[3], const float point[3]);
// The unit direction from the part to the nearest position of another part (not its twin, nor a
// descendant of either), or towards the origin when there is none; zero without a part or model.
float* GetDirectionToNearestPart(float out[3], const cEditorRigblock* part);
// Where a part placed while looking along the view direction is anchored and which way it faces:
// a part on the mirror plane of a mirroring model, looked at from the side, faces X from the
// origin; a part resting on a surface faces away from the view at its own position; a floating
// part anchors at the nearest box point of the other parts on the ground plane (or at the edge
// of the build volume towards the viewer).
void GetPlacementNormal(const cEditorRigblock* part, const float viewDirection[3], float anchor[3], float normal[3]);
// The offset of a part above the point it stands on: a lift of 5% of the build width for
// stacking parts (flag 20), the position above the box floor for chain members (flag 31).
float* GetStackOffset(float out[3], const cEditorRigblock* part);
// The vector turned to the nearest direction of the lattice {-1, -1 + step, ..., 1}^3 (less the
// centre and the (1, 1, 1) corner) within 0.1 of its own direction, keeping its length. False
// and out untouched when none is that near, or the step is not a positive finite number that
// moves 1.
bool SnapDirectionToGrid(const float v[3], float out[3], float step);

} // namespace Placement
