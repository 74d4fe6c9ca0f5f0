#pragma once
// The placement and link operations of the editor model that the part tools call: ray queries
// against the creature's parts, re-attachment, the symmetry-plane fit and test, moving attached
// parts along with a dragged one, and the bookkeeping around an edit. The editor model provides
// the real set; the tools only fix the order of the calls and the values they pass.

#include <vector>

struct Matrix3;
class cEditorRigblock;
class ISpineSkinSet;
class IRigblockChain;

// A child of a chain's root kept in the root's frame while the chain moves.
struct RecordedChildPose
{
    cEditorRigblock* mpPart = nullptr;
    float mPosition[3] = {0, 0, 0};
    float mOrientation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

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

    // ---- placement over the body surface
    // Moves the part (mirrored) to the pose: position and effective orientation.
    virtual void MoveTo(cEditorRigblock* part, const float position[3], const Matrix3& orientation) = 0;
    // The part whose surface (or baked skin) the ray meets first, ignoring the part and the
    // ignored parts, with the point; null when none.
    virtual cEditorRigblock* PickSurfaceUnderRay(cEditorRigblock* part, const float origin[3],
                                                 const float direction[3], ISpineSkinSet* skins,
                                                 const std::vector<cEditorRigblock*>& ignored, float point[3]) = 0;
    // Places the part on the surface under the ray (attaching it there); whether it found one.
    // point is where the part belongs when it did not, normal the surface normal when it did.
    virtual bool PlaceRigblockOnSurface(cEditorRigblock* part, const std::vector<cEditorRigblock*>& attached,
                                        const float origin[3], const float direction[3], ISpineSkinSet* skins,
                                        float point[3], float normal[3]) = 0;
    // The plane a part without a parent slides on, for the view direction.
    virtual void ComputeSupportPlane(cEditorRigblock* part, const float direction[3], float normal[3],
                                     float point[3]) = 0;
    virtual void PlaceOnSupportPlane(cEditorRigblock* part, const float origin[3], const float direction[3],
                                     const float normal[3], const float point[3]) = 0;
    // Casts from the point along the direction against the part's parent; the hit when there is one.
    virtual bool ProbeSurface(cEditorRigblock* part, const float from[3], const float direction[3],
                              float hit[3]) = 0;
    // Binds the part to the parent's surface socket at the point.
    virtual void BindToSurfacePoint(cEditorRigblock* part, const float point[3]) = 0;
    // Whether the part takes other parts placed on its top.
    virtual bool TakesPartsOnTop(const cEditorRigblock* part) = 0;
    // Fits the part onto its parent's surface (on top of it when asked).
    virtual void FitOnParent(cEditorRigblock* part, bool onTop) = 0;
    // The part's transform fitted to the symmetry plane with the tolerance factor: the
    // orientation it should take (it may set or clear flag bit 15).
    virtual void SetTransformScaled(cEditorRigblock* part, float tolerance, Matrix3& orientation) = 0;
    virtual void AlignUpright(cEditorRigblock* part) = 0;
    // The nearest other part (not the twin) that takes the part into a socket at the position.
    virtual cEditorRigblock* FindSocketPart(cEditorRigblock* part, const float position[3]) = 0;
    // Puts the part in the socket part's place, hung on its parent and linked to it; null lets
    // the part out of its socket, which a tool does when the part leaves it.
    virtual void SnapToSocket(cEditorRigblock* part, cEditorRigblock* socket) = 0;
    // The effect of arriving on or leaving the centre line, against the flag before the move.
    virtual void PlayCentreEffect(cEditorRigblock* part, bool wasOnCentreLine) = 0;
    // Turns a part without a parent to face the way free parts face.
    virtual void GetFreeFacing(cEditorRigblock* part) = 0;
    // The orientation (unit quaternion) of a part that has come off its parent, for the ray.
    virtual void FreeOrientation(cEditorRigblock* part, const float origin[3], const float direction[3],
                                 float rotation[4]) = 0;
    // Moves the part to the other side (its variant for the side it now stands on).
    virtual void ChangeSide(cEditorRigblock* part) = 0;
    // Updates the part's attachment record on its parent.
    virtual void UpdateAttachment(cEditorRigblock* part) = 0;
    // Lets the part refresh its facing on its parent after a release.
    virtual void RefreshFacingOnParent(cEditorRigblock* part) = 0;

    // ---- limb chains
    // A new chain over the part: the part is its root, or (findLimbRoot) the root of its limb.
    // The caller owns it; null when none can be built.
    virtual IRigblockChain* BuildChain(cEditorRigblock* part, bool findLimbRoot) = 0;
    // Every part's placement state re-applied (mirrored edits off meanwhile).
    virtual void ReapplyPlacementStates(cEditorRigblock* part, ISpineSkinSet* skins) = 0;
    // Rebuilds the twin of a one-sided part below its parent's twin.
    virtual void RebuildTwinBelowParent(cEditorRigblock* part) = 0;
    // The children of the root with flag bit 57 or 58 and no handle object, in its frame.
    virtual void RecordChildPoses(cEditorRigblock* root, std::vector<RecordedChildPose>& out) = 0;
    virtual void RestoreChildPoses(const std::vector<RecordedChildPose>& poses) = 0;
    virtual void MirrorChildPoses(const std::vector<RecordedChildPose>& from,
                                  const std::vector<RecordedChildPose>& onto) = 0;
    // The part's offset above the floor it slides on.
    virtual void GetGroundOffset(cEditorRigblock* part, float offset[3]) = 0;
    // Where the ray enters and leaves the room the part may take; false when it misses.
    virtual bool RayThroughPart(cEditorRigblock* part, const float origin[3], const float direction[3],
                                float nearPoint[3], float farPoint[3]) = 0;
    // Whether the side moved from one value to the other in a way that flips the part.
    virtual bool SideChanged(int32_t before, int32_t after) = 0;
    virtual bool IsLimbRoot(cEditorRigblock* part) = 0;

    // ---- parts on the skin
    // Moves the part and the parts that hang on it to the pose.
    virtual void MoveWithAttached(cEditorRigblock* part, const std::vector<cEditorRigblock*>& attached,
                                  const float position[3], const Matrix3& orientation) = 0;
    // The surface of the parent met from the point along the direction: the point, the
    // orientation there and the surface slot (-1 when none); false when it is missed.
    virtual bool SurfaceFrame(cEditorRigblock* parent, const float from[3], const float direction[3], float point[3],
                              Matrix3& orientation, int32_t& slot) = 0;
    // Fits the part onto its parent at the pose (it may change both).
    virtual void FitOnParentAt(cEditorRigblock* part, float point[3], Matrix3& orientation) = 0;
    // Binds the part to the surface slot of its parent.
    virtual void BindToSlot(cEditorRigblock* part, int32_t slot) = 0;
    // The radius of a vertebra along the spine.
    virtual float GetPartRadius(const cEditorRigblock* part) = 0;
    // The part's rotation handle: the ring of the index (0 to 2), or the ball for -1; null when
    // it has none.
    virtual class IRotationHandle* FindRotationHandle(cEditorRigblock* part, int32_t ringIndex) = 0;
    // The text the manipulation sound names for the part (empty: no sound).
    virtual const char* GetSoundText(const cEditorRigblock* part) = 0;
    // The axis the part turns freely about with its ball handle (need not be unit length).
    virtual void GetFreeRotationAxis(const cEditorRigblock* part, float axis[3]) = 0;
    // The free axis of a part on the symmetry plane: the part clears the component its rule
    // names.
    virtual void FlattenFreeAxis(const cEditorRigblock* part, float axis[3]) = 0;
    // Turns a limb part so that its link point moves from the old point to the new one.
    virtual void RealignToLinkPoint(cEditorRigblock* part, const float from[3], const float to[3]) = 0;
};
