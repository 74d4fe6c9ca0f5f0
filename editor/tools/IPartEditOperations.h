#pragma once
// The placement and link operations of the editor model that the part tools call: ray queries
// against the creature's parts, re-attachment, the symmetry-plane fit and test, moving attached
// parts along with a dragged one, and the bookkeeping around an edit. The editor model provides
// the real set; the tools only fix the order of the calls and the values they pass.

#include <vector>

struct Matrix3;
class cEditorRigblock;

class IPartEditOperations
{
public:
    virtual ~IPartEditOperations() = default;

    // The nearest part hit by the ray, not the ignored part nor one of the ignored parts, with
    // the hit point; null when the ray hits none.
    virtual cEditorRigblock* FindPartUnderRay(const float origin[3], const float direction[3],
                                              const cEditorRigblock* ignored,
                                              const std::vector<cEditorRigblock*>& alsoIgnored, float hit[3]) = 0;
    // Re-attaches the part (and the parts that hang on it) to the new parent at the point.
    virtual void ReattachPart(cEditorRigblock* part, const std::vector<cEditorRigblock*>& attached,
                              cEditorRigblock* newParent, const float point[3]) = 0;
    // Clears the snapped state (flag bit 12) of a part that left its surface.
    virtual void ClearFlag12State(cEditorRigblock* part) = 0;
    // Fits a part without a surface onto the symmetry plane with the tolerance factor; whether
    // it fitted (and then moved) the part.
    virtual bool PlaceFloating(cEditorRigblock* part, float factor) = 0;
    // The symmetry test of the part: -1 when it is not near the symmetry plane, otherwise its
    // distance measure. It may change the point (the position it proposes), the target and
    // the floating answer.
    virtual float SymmetryTest(cEditorRigblock* part, float point[3], const Matrix3& orientation, float target[3],
                               bool& floating) = 0;
    // Moves the parts by the displacement, with or without the floor clamp.
    virtual void MoveAlongRay(const std::vector<cEditorRigblock*>& parts, const float displacement[3],
                              bool floorClamp) = 0;
    virtual void UpdateLinks(const std::vector<cEditorRigblock*>& parts) = 0;
    // Updates the placement of the parts (towards the target when one is given).
    virtual void UpdatePlacement(const std::vector<cEditorRigblock*>& parts, const float* target) = 0;
    // Keeps the transforms of the parts, for the undo step and the unmirrored move.
    virtual void SnapshotTransforms(cEditorRigblock* part, const std::vector<cEditorRigblock*>& parts) = 0;
    // Breaks the mirrored links of the parts for a move that the model does not mirror.
    virtual void PrepareUnmirroredMove(const std::vector<cEditorRigblock*>& parts) = 0;
    // Ends the edit of the part (the model's bookkeeping after a gesture).
    virtual void EndPartEdit(cEditorRigblock* part) = 0;
};
