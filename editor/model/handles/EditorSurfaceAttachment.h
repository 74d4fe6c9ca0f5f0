#pragma once
// cEditorSurfaceAttachment: a point and an orientation pinned to one triangle of a part's
// display model, so that they follow the triangle when the model deforms. The triangle is
// tracked by a tracker object of the part's model world (counted here, released with the
// record); the record keeps the surface point's barycentric weights, the pinned point's offset
// from it in the triangle's frame (per unit of the part's scale) and the pinned orientation
// relative to that frame. Corners are taken in model space (the tracker's corners placed by the
// part's world transform). Main thread only.

#include "editor/model/EditorAllocation.h"

#include "graphics/core/maths/Matrix.h"

#include <cstdint>

class cEditorRigblock;
class IEditorTriangleTracker;

class cEditorSurfaceAttachment : public cEditorAllocated
{
public:
    cEditorSurfaceAttachment() = default;
    ~cEditorSurfaceAttachment();
    cEditorSurfaceAttachment(const cEditorSurfaceAttachment&) = delete;
    cEditorSurfaceAttachment& operator=(const cEditorSurfaceAttachment&) = delete;

    // Takes the part and, when it has a display instance and a model world, a new tracker of the
    // triangle (the old one let go); the triangle and flag are kept when the world makes one.
    bool Bind(cEditorRigblock* part, int32_t triangle, int32_t flag);
    // Pins p (or q, when given, as an offset from p) and the orientation r (or the triangle's own
    // frame) to the tracker's triangle of the part, then evaluates once.
    void Attach(cEditorRigblock* part, IEditorTriangleTracker* tracker, const float p[3], const float* q = nullptr,
                const Matrix3* r = nullptr);
    // The pinned point and orientation for the triangle as it is now; false with the outputs
    // untouched without a part or tracker, or when the tracker cannot report its corners.
    bool Evaluate(float point[3], Matrix3& orientation) const;
    // The tracked triangle's corners in model space; false when there are none.
    bool GetCorners(float corners[9]) const;

    IEditorTriangleTracker* GetTracker() const { return mpTracker; }
    // Stores the tracker (a reference taken, the old one released).
    void SetTracker(IEditorTriangleTracker* tracker);
    // Forgets the part and lets the tracker go.
    void Reset();

    cEditorRigblock* mpPart = nullptr; // not counted
    float mOffset[3] = {0, 0, 0};
    float mWeights[3] = {0, 0, 0};
    Matrix3 mRelOrientation;
    int32_t mTriangle = -1;
    int32_t mTriangleFlag = 0;

private:
    IEditorTriangleTracker* mpTracker = nullptr; // counted
};
