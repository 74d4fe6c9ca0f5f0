#pragma once
// Orientation frames of placed parts: the frame of a surface normal or triangle, a frame kept
// upright on a side, a part's orientation on a surface, the orientations of parts on the mirror
// plane, and turning a frame into a plane. Frames are row-vector rotations stored row by row
// (a point p in a frame with origin O and rotation M is O + p M). Each writes out and returns it;
// out may not alias an input matrix unless it says so.

#include "editor/model/MirrorOrientation.h"

struct Matrix3;
class Transform;
class cEditorRigblock;

namespace Placement {

// Row 1 along -a, row 0 along -a x b; when a and b are (nearly) parallel, one of two fixed
// frames meant for a and b along the z axis.
Matrix3& FrameFromNormal(Matrix3& out, const float a[3], const float b[3]);
// The frame whose row 1 is the triangle's normal (c1 - c0) x (c2 - c0) and row 0 follows it.
Matrix3& FrameFromTriangle(Matrix3& out, const float c0[3], const float c1[3], const float c2[3]);
// Keeps m's row 1 (re-made orthogonal when it lies along the side) and picks row 0 by the side
// selector: 0 towards -X, 1 and others towards +X or -X tilted up, blended to Z as row 1 turns
// to X. out may be m.
Matrix3& FrameFromUpAndSide(Matrix3& out, const Matrix3& m, int side);
// The part's orientation on a surface of normal n: an exactly vertical normal keeps the part's
// heading; the identity for a null part, the part's own orientation for one that does not follow
// surfaces.
Matrix3& SurfaceOrientation(Matrix3& out, const cEditorRigblock* part, const float n[3]);
// The base orientation of a part that sits on the mirror plane, made from b; the second form uses
// the part's own base orientation.
Matrix3& SymmetricBaseOrientation(Matrix3& out, const cEditorRigblock* part, const Matrix3& b);
Matrix3& SymmetricBaseOrientation(Matrix3& out, const cEditorRigblock* part);
// m made symmetric about the mirror plane in the part's axis order (the two rows other than the
// first of the order lose their component along it); the identity when either becomes too short.
Matrix3& MakeOrientationSymmetric(Matrix3& out, const cEditorRigblock* part, const Matrix3& m);
// m turned so that row 0 follows the normal of the plane of a and b: about row 1 when row 0 lies
// in the plane, else rows 1 and 2 projected into it. out may be m.
Matrix3& AlignFirstRowToPlane(Matrix3& out, const Matrix3& m, const float a[3], const float b[3]);
// The part turned towards the target: by the horizontal direction to it with flag bit 49, else
// facing out of the slot the target lies at; the identity for a part without slots.
Matrix3& AimOrientation(Matrix3& out, const cEditorRigblock* part, const float target[3]);
// The three points (in place) placed by the transform.
void TransformTriangle(const Transform& transform, float p0[3], float p1[3], float p2[3]);
// The part's axis order (p, o, q): (0, 1, 2); (2, 1, 0) with flag 19 or 40 and not 17; (1, 0, 2)
// with flag 17 and 19 or 40.
void GetAxisOrder(const cEditorRigblock* part, int order[3]);

} // namespace Placement
