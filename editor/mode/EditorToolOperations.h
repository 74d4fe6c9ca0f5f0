#pragma once
// The editor model's part operations as the part tools reach them: ray queries against the
// creature's parts, re-parenting, the symmetry-plane fit, carrying attached parts, the twin
// and placement refreshes around an edit, and the steps of a part dragged over the body. Each
// call stands on the model's placement code; what the model has no counterpart for yet answers
// "nothing" (no part, no chain, no change), so that a tool goes on as over empty space.

#include "editor/tools/IPartDragSteps.h"
#include "editor/tools/IPartEditOperations.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class IPartSkins;

class cEditorToolOperations final : public IPartEditOperations, public IPartDragSteps
{
public:
    // The live skins of the creature as they stand at each call (null: none).
    using SkinsSource = std::function<IPartSkins*()>;
    explicit cEditorToolOperations(SkinsSource skins = {});
    cEditorToolOperations(const cEditorToolOperations&) = delete;
    cEditorToolOperations& operator=(const cEditorToolOperations&) = delete;

    // The socket every grasper and foot carries, the one weapons and held parts go into, and
    // the flags of the parts that carry it.
    static constexpr uint32_t kLimbEndSocket = 0x6027FB5Au;
    static constexpr int kFlagGrasper = 44;
    static constexpr int kFlagFoot = 45;
    // Whether the part carries a socket of the kind.
    static bool HasSocket(const cEditorRigblock* part, uint32_t kind);
    // Whether the socket part takes the part: another shown part of its model, not its twin,
    // of a type the part's rule list 43 names, with a limb-end socket.
    static bool TakesIntoSocket(const cEditorRigblock* part, const cEditorRigblock* socket);
    // Whether the point lies within the socket part's reach (its edge size at its scale), with
    // its distance from the socket part.
    static bool SocketReaches(const cEditorRigblock* socket, const float point[3], float& distance);
    // The part goes into the socket where it stands: it takes the socket part's centre-line
    // flag and is linked to it, the effect playing only when the link is new; null lets the
    // part out of its socket. SnapToSocket moves the part there and hangs it on the socket
    // part's parent first.
    void SeatInSocket(cEditorRigblock* part, cEditorRigblock* socket);
    // Drops the links of parts (or socket parts) that are no longer in the model.
    void ForgetRemovedSocketLinks(const cEditorModel& model);

    // The fit tolerance of a part: its scale held to [0.01, 0.13].
    static float PlaneTolerance(const cEditorRigblock* part);

    // ---- IPartEditOperations
    cEditorRigblock* FindPartUnderRay(const float origin[3], const float direction[3], const cEditorRigblock* ignored,
                                      const std::vector<cEditorRigblock*>& alsoIgnored, float hit[3]) override;
    void ReattachPart(cEditorRigblock* part, const std::vector<cEditorRigblock*>& attached,
                      cEditorRigblock* newParent, const float point[3]) override;
    void ClearFlag12State(cEditorRigblock* part) override;
    bool PlaceFloating(cEditorRigblock* part, float factor) override;
    float SymmetryTest(cEditorRigblock* part, float point[3], const Matrix3& orientation, float target[3],
                       bool& floating) override;
    void MoveAlongRay(const std::vector<cEditorRigblock*>& parts, const float displacement[3],
                      bool floorClamp) override;
    void UpdateLinks(const std::vector<cEditorRigblock*>& parts) override;
    void UpdatePlacement(const std::vector<cEditorRigblock*>& parts, const float* target) override;
    void SnapshotTransforms(cEditorRigblock* part, const std::vector<cEditorRigblock*>& parts) override;
    void PrepareUnmirroredMove(const std::vector<cEditorRigblock*>& parts) override;
    void EndPartEdit(cEditorRigblock* part) override;
    void MoveTo(cEditorRigblock* part, const float position[3], const Matrix3& orientation) override;
    cEditorRigblock* PickSurfaceUnderRay(cEditorRigblock* part, const float origin[3], const float direction[3],
                                         ISpineSkinSet* skins, const std::vector<cEditorRigblock*>& ignored,
                                         float point[3]) override;
    bool PlaceRigblockOnSurface(cEditorRigblock* part, const std::vector<cEditorRigblock*>& attached,
                                const float origin[3], const float direction[3], ISpineSkinSet* skins, float point[3],
                                float normal[3]) override;
    void ComputeSupportPlane(cEditorRigblock* part, const float direction[3], float normal[3],
                             float point[3]) override;
    void PlaceOnSupportPlane(cEditorRigblock* part, const float origin[3], const float direction[3],
                             const float normal[3], const float point[3]) override;
    bool ProbeSurface(cEditorRigblock* part, const float from[3], const float direction[3], float hit[3]) override;
    void BindToSurfacePoint(cEditorRigblock* part, const float point[3]) override;
    bool TakesPartsOnTop(const cEditorRigblock* part) override;
    void FitOnParent(cEditorRigblock* part, bool onTop) override;
    void SetTransformScaled(cEditorRigblock* part, float tolerance, Matrix3& orientation) override;
    void AlignUpright(cEditorRigblock* part) override;
    cEditorRigblock* FindSocketPart(cEditorRigblock* part, const float position[3]) override;
    void SnapToSocket(cEditorRigblock* part, cEditorRigblock* socket) override;
    void PlayCentreEffect(cEditorRigblock* part, bool wasOnCentreLine) override;
    void GetFreeFacing(cEditorRigblock* part) override;
    void FreeOrientation(cEditorRigblock* part, const float origin[3], const float direction[3],
                         float rotation[4]) override;
    void ChangeSide(cEditorRigblock* part) override;
    void UpdateAttachment(cEditorRigblock* part) override;
    void RefreshFacingOnParent(cEditorRigblock* part) override;
    IRigblockChain* BuildChain(cEditorRigblock* part, bool findLimbRoot) override;
    void ReapplyPlacementStates(cEditorRigblock* part, ISpineSkinSet* skins) override;
    void RebuildTwinBelowParent(cEditorRigblock* part) override;
    void RecordChildPoses(cEditorRigblock* root, std::vector<RecordedChildPose>& out) override;
    void RestoreChildPoses(const std::vector<RecordedChildPose>& poses) override;
    void MirrorChildPoses(const std::vector<RecordedChildPose>& from,
                          const std::vector<RecordedChildPose>& onto) override;
    void GetGroundOffset(cEditorRigblock* part, float offset[3]) override;
    bool RayThroughPart(cEditorRigblock* part, const float origin[3], const float direction[3], float nearPoint[3],
                        float farPoint[3]) override;
    bool SideChanged(int32_t before, int32_t after) override;
    bool IsLimbRoot(cEditorRigblock* part) override;
    void MoveWithAttached(cEditorRigblock* part, const std::vector<cEditorRigblock*>& attached,
                          const float position[3], const Matrix3& orientation) override;
    bool SurfaceFrame(cEditorRigblock* parent, const float from[3], const float direction[3], float point[3],
                      Matrix3& orientation, int32_t& slot) override;
    void FitOnParentAt(cEditorRigblock* part, float point[3], Matrix3& orientation) override;
    void BindToSlot(cEditorRigblock* part, int32_t slot) override;
    float GetPartRadius(const cEditorRigblock* part) override;
    IRotationHandle* FindRotationHandle(cEditorRigblock* part, int32_t ringIndex) override;
    const char* GetSoundText(const cEditorRigblock* part) override;
    // Parts carry no free axis of their own: the ball turns them about the model's down axis,
    // and on the symmetry plane that axis keeps to the plane (its x cleared).
    void GetFreeRotationAxis(const cEditorRigblock* part, float axis[3]) override;
    void FlattenFreeAxis(const cEditorRigblock* part, float axis[3]) override;
    void RealignToLinkPoint(cEditorRigblock* part, const float from[3], const float to[3]) override;

    // ---- IPartDragSteps
    void SnapshotUnmirrored(cEditorRigblock* part, const Parts& moved) override;
    void PreMove(cEditorRigblock* part, const Parts& moved) override;
    void PostMoveUpdate(cEditorRigblock* part, const Parts& moved) override;
    void EndMove(cEditorRigblock* part, const Parts& moved) override;
    void Flag58FollowUp(cEditorRigblock* part, const Parts& moved) override;
    void Recompute(cEditorRigblock* part, const Parts& moved) override;
    float FindSnapPlacement(cEditorRigblock* part, const float position[3], const Matrix3& orientation,
                            const Parts& moved, bool placedOnPart, float outPosition[3], Matrix3& outOrientation,
                            bool& outPlacedOnPart) override;
    bool PlaceOnBodySurface(cEditorRigblock* part, const float origin[3], const float direction[3],
                            const Parts& moved, float outOffsetChange[3]) override;
    void PlaceFree(cEditorRigblock* part, const float origin[3], const float direction[3], const float offset[3],
                   const float side[3]) override;
    void CollectMarkers(cEditorModel* model, std::vector<IPartMarker*>& out) override;
    float GetModelRadius(const cEditorModel* model) override;
    void DetachFromParent(cEditorRigblock* part) override;
    void SetSideMirrored(cEditorRigblock* part, int32_t side) override;
    void PostAudioEvent(uint32_t id) override;

private:
    IPartSkins* Skins() const { return mSkins ? mSkins() : nullptr; }
    // The fit of the pose onto the plane x = 0 within the factor times the part's tolerance;
    // whether it fitted (and then changed the pose). Flag 15 follows the answer.
    bool FitToPlane(cEditorRigblock* part, float factor, float position[3], Matrix3& orientation);

    SkinsSource mSkins;
    // Each part seated in a socket and its socket part. Not counted and never followed, only
    // compared with the parts a call names, so that a part let go is deleted all the same; the
    // links of parts an edit removes are dropped at its end.
    struct SocketLink
    {
        const cEditorRigblock* mpPart;
        const cEditorRigblock* mpSocket;
    };
    std::vector<SocketLink> mSocketLinks;
};
