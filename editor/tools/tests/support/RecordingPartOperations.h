/*
 * Replaces the part operations with a script and a log, so tool code can be driven without real
 * geometry. Calls that act on parts append their name to mCalls, which gives one order across all
 * of them, and some also store their arguments in fields of their own. Answers come from public
 * fields that the test fills in beforehand. A few operations do change the part passed in, its
 * parent, position or orientation, because the caller may read these back later. The parts, chains
 * and handles it points to belong to others; nothing here frees them.
 */
#pragma once
// The editor model's part operations as the tool tests see them: every call is recorded by name
// in order, the ray query answers the part and point the test sets, and the symmetry test the
// next of its scripted answers (-1 once they run out).

#include "editor/parts/EditorRigblock.h"
#include "editor/tools/IPartEditOperations.h"
#include "graphics/core/maths/Vector.h"

#include <deque>
#include <functional>
#include <utility>
#include <string>
#include <vector>

class RecordingPartOperations : public IPartEditOperations
{
public:
    // The two ignore arguments are recorded but not applied: mpHitPart comes back even if it is
    // among the ignored parts. The hit point is written on a miss too, so a null return still
    // leaves mHit in the caller's array.
    cEditorRigblock* FindPartUnderRay(const float origin[3], const float direction[3], const cEditorRigblock* ignored,
                                      const std::vector<cEditorRigblock*>& alsoIgnored, float hit[3]) override
    {
        mCalls.push_back("FindPartUnderRay");
        for (int i = 0; i < 3; ++i)
        {
            mRayOrigin[i] = origin[i];
            mRayDirection[i] = direction[i];
            hit[i] = mHit[i];
        }
        mIgnored = ignored;
        mAlsoIgnored = alsoIgnored;
        return mpHitPart;
    }
    // The new parent is logged even when the move is switched off. With mbReattachMoves on,
    // newParent must not be null, and the part leaves its old parent before it joins the new one,
    // so that it isn't listed as a child of both. The position is set last, once the part has its
    // new parent.
    void ReattachPart(cEditorRigblock* part, const std::vector<cEditorRigblock*>&, cEditorRigblock* newParent,
                      const float point[3]) override
    {
        mCalls.push_back("ReattachPart");
        mReattachedTo.push_back(newParent);
        if (mbReattachMoves)
        {
            if (part->GetParent())
                part->GetParent()->RemoveChild(part);
            newParent->AddChild(part);
            part->SetPosition(point);
        }
    }
    void ClearFlag12State(cEditorRigblock*) override { mCalls.push_back("ClearFlag12State"); }
    bool PlaceFloating(cEditorRigblock*, float factor) override
    {
        mCalls.push_back("PlaceFloating");
        mFloatingFactor = factor;
        return mbPlaceFloating;
    }
    // Each call takes one answer off the front of the queue. With answers 0.5 and 0.2, three calls
    // return 0.5, 0.2 and then -1. The point is overwritten whenever mbSymmetryMovesPoint is set,
    // even after the answers have run out; the target and the flag are left as the caller had
    // them.
    float SymmetryTest(cEditorRigblock*, float point[3], const Matrix3&, float target[3], bool&) override
    {
        mCalls.push_back("SymmetryTest");
        if (mbSymmetryMovesPoint)
            for (int i = 0; i < 3; ++i)
                point[i] = mSymmetryPoint[i];
        (void)target;
        if (mSymmetryAnswers.empty())
            return -1.0f;
        const float answer = mSymmetryAnswers.front();
        mSymmetryAnswers.pop_front();
        return answer;
    }
    void MoveAlongRay(const std::vector<cEditorRigblock*>&, const float displacement[3], bool floorClamp) override
    {
        mCalls.push_back("MoveAlongRay");
        // One entry of three numbers per call, so repeated drags can be checked step by step. The
        // parts themselves stay where they are, and mbFloorClamp keeps just the latest call's
        // value.
        mMoves.push_back({displacement[0], displacement[1], displacement[2]});
        mbFloorClamp = floorClamp;
    }
    void UpdateLinks(const std::vector<cEditorRigblock*>&) override { mCalls.push_back("UpdateLinks"); }
    void UpdatePlacement(const std::vector<cEditorRigblock*>&, const float*) override
    {
        mCalls.push_back("UpdatePlacement");
    }
    void SnapshotTransforms(cEditorRigblock*, const std::vector<cEditorRigblock*>& parts) override
    {
        mCalls.push_back("SnapshotTransforms");
        // A copy of the list, so later changes to the caller's vector don't alter what was
        // recorded.
        mSnapshot = parts;
    }
    void PrepareUnmirroredMove(const std::vector<cEditorRigblock*>&) override
    {
        mCalls.push_back("PrepareUnmirroredMove");
    }
    void EndPartEdit(cEditorRigblock*) override { mCalls.push_back("EndPartEdit"); }

    void MoveTo(cEditorRigblock* part, const float position[3], const Matrix3& orientation) override
    {
        mCalls.push_back("MoveTo");
        part->SetPosition(position);
        part->mOrientation = orientation;
    }
    // With mbSurfaceUnderRay on, mSurfacePoint is recomputed from the ray's origin and replaces
    // whatever the test had put there. The point is handed out even when mpSurfacePart is null,
    // and unlike PlaceRigblockOnSurface no part is touched.
    cEditorRigblock* PickSurfaceUnderRay(cEditorRigblock*, const float* origin, const float*, ISpineSkinSet*,
                                         const std::vector<cEditorRigblock*>&, float point[3]) override
    {
        mCalls.push_back("PickSurfaceUnderRay");
        if (mbSurfaceUnderRay)
            SurfaceUnder(origin);
        for (int i = 0; i < 3; ++i)
            point[i] = mSurfacePoint[i];
        return mpSurfacePart;
    }
    // Over no surface the part comes off its parent and is placed in free space.
    bool PlaceRigblockOnSurface(cEditorRigblock* part, const std::vector<cEditorRigblock*>&, const float* origin,
                                const float*, ISpineSkinSet*, float point[3], float normal[3]) override
    {
        mCalls.push_back("PlaceRigblockOnSurface");
        if (!mpSurfacePart)
        {
            if (part->GetParent())
                part->GetParent()->RemoveChild(part);
            return true;
        }
        if (mbSurfaceUnderRay)
        {
            // Must run before the copy below, or the caller would get the point of the previous
            // ray.
            SurfaceUnder(origin);
            if (part->GetParent() != mpSurfacePart)
                mpSurfacePart->AddChild(part);
        }
        for (int i = 0; i < 3; ++i)
        {
            point[i] = mSurfacePoint[i];
            normal[i] = mSurfaceNormal[i];
        }
        part->SetPosition(mSurfacePoint);
        return true;
    }
    void ComputeSupportPlane(cEditorRigblock*, const float*, float normal[3], float point[3]) override
    {
        mCalls.push_back("ComputeSupportPlane");
        for (int i = 0; i < 3; ++i)
        {
            // The support plane faces straight up the z axis, normal (0, 0, 1), whatever part or
            // ray is given.
            normal[i] = i == 2 ? 1.0f : 0.0f;
            point[i] = mSupportPoint[i];
        }
    }
    void PlaceOnSupportPlane(cEditorRigblock* part, const float*, const float*, const float*,
                             const float point[3]) override
    {
        mCalls.push_back("PlaceOnSupportPlane");
        part->SetPosition(point);
    }
    // Reports no surface on each call and leaves hit unwritten, so the caller runs its path for a
    // failed probe and must not read hit.
    bool ProbeSurface(cEditorRigblock*, const float*, const float*, float hit[3]) override
    {
        mCalls.push_back("ProbeSurface");
        (void)hit;
        return false;
    }
    void BindToSurfacePoint(cEditorRigblock*, const float*) override { mCalls.push_back("BindToSurfacePoint"); }
    // Plain queries like this one, FindSocketPart, IsLimbRoot, SideChanged and GetPartRadius add
    // nothing to mCalls: Count gives 0 for them, and they don't disturb a comparison of the call
    // order.
    bool TakesPartsOnTop(const cEditorRigblock*) override { return false; }
    void FitOnParent(cEditorRigblock*, bool) override { mCalls.push_back("FitOnParent"); }
    void SetTransformScaled(cEditorRigblock*, float tolerance, Matrix3&) override
    {
        mCalls.push_back("SetTransformScaled");
        mScaledTolerance = tolerance;
    }
    void AlignUpright(cEditorRigblock*) override { mCalls.push_back("AlignUpright"); }
    // The same socket is offered for any part and position until the test changes mpSocket; null
    // means that there is no socket to snap to.
    cEditorRigblock* FindSocketPart(cEditorRigblock*, const float*) override { return mpSocket; }
    void SnapToSocket(cEditorRigblock*, cEditorRigblock* socket) override
    {
        mCalls.push_back("SnapToSocket");
        mSnaps.push_back(socket);
    }
    void PlayCentreEffect(cEditorRigblock*, bool) override { mCalls.push_back("PlayCentreEffect"); }
    void GetFreeFacing(cEditorRigblock*) override { mCalls.push_back("GetFreeFacing"); }
    // Answers the part's present orientation as a quaternion, so a caller that applies the result
    // leaves the part turned as it was.
    void FreeOrientation(cEditorRigblock* part, const float*, const float*, float rotation[4]) override
    {
        mCalls.push_back("FreeOrientation");
        Matrix3ToQuaternion(rotation, part->mOrientation, 0.0f);
    }
    void ChangeSide(cEditorRigblock*) override { mCalls.push_back("ChangeSide"); }
    void UpdateAttachment(cEditorRigblock*) override { mCalls.push_back("UpdateAttachment"); }
    void RefreshFacingOnParent(cEditorRigblock*) override { mCalls.push_back("RefreshFacingOnParent"); }
    IRigblockChain* BuildChain(cEditorRigblock* part, bool findLimbRoot) override
    {
        mCalls.push_back("BuildChain");
        mChainsBuilt.emplace_back(part, findLimbRoot);
        // An empty std::function throws when called, so it is tested first, and without a builder
        // the caller gets null. The request is logged before the builder runs, so it is counted in
        // either case.
        return mBuildChain ? mBuildChain(part, findLimbRoot) : nullptr;
    }
    void ReapplyPlacementStates(cEditorRigblock*, ISpineSkinSet*) override
    {
        mCalls.push_back("ReapplyPlacementStates");
    }
    void RebuildTwinBelowParent(cEditorRigblock*) override { mCalls.push_back("RebuildTwinBelowParent"); }
    // The caller's list is left as it came in, so a later restore or mirror call receives no poses
    // from here.
    void RecordChildPoses(cEditorRigblock*, std::vector<RecordedChildPose>&) override
    {
        mCalls.push_back("RecordChildPoses");
    }
    void RestoreChildPoses(const std::vector<RecordedChildPose>&) override { mCalls.push_back("RestoreChildPoses"); }
    void MirrorChildPoses(const std::vector<RecordedChildPose>&, const std::vector<RecordedChildPose>&) override
    {
        mCalls.push_back("MirrorChildPoses");
    }
    void GetGroundOffset(cEditorRigblock*, float offset[3]) override
    {
        for (int i = 0; i < 3; ++i)
            offset[i] = mGroundOffset[i];
    }
    bool RayThroughPart(cEditorRigblock*, const float*, const float*, float nearPoint[3], float farPoint[3]) override
    {
        mCalls.push_back("RayThroughPart");
        for (int i = 0; i < 3; ++i)
        {
            nearPoint[i] = mNear[i];
            farPoint[i] = mFar[i];
        }
        return true;
    }
    // A side of 0 never takes part in a change: 1 to 2 is true, while 0 to 1, 2 to 0 and 1 to 1
    // are false.
    bool SideChanged(int32_t before, int32_t after) override { return before != after && before != 0 && after != 0; }
    bool IsLimbRoot(cEditorRigblock*) override { return mbLimbRoot; }
    // The list of attached parts is ignored here; the position and orientation are given to the
    // named part alone.
    void MoveWithAttached(cEditorRigblock* part, const std::vector<cEditorRigblock*>&, const float position[3],
                          const Matrix3& orientation) override
    {
        mCalls.push_back("MoveWithAttached");
        part->SetPosition(position);
        part->mOrientation = orientation;
    }
    // Notes the probe ray and then reports failure, with slot -1 and with point and matrix
    // untouched. Only the latest ray is kept.
    bool SurfaceFrame(cEditorRigblock*, const float from[3], const float direction[3], float point[3], Matrix3&,
                      int32_t& slot) override
    {
        mCalls.push_back("SurfaceFrame");
        for (int i = 0; i < 3; ++i)
        {
            mProbeFrom[i] = from[i];
            mProbeDirection[i] = direction[i];
        }
        (void)point;
        slot = -1;
        return false;
    }
    void FitOnParentAt(cEditorRigblock*, float*, Matrix3&) override { mCalls.push_back("FitOnParentAt"); }
    void BindToSlot(cEditorRigblock*, int32_t) override { mCalls.push_back("BindToSlot"); }
    float GetPartRadius(const cEditorRigblock*) override { return mPartRadius; }
    IRotationHandle* FindRotationHandle(cEditorRigblock*, int32_t ringIndex) override
    {
        // Logs the ring index alone, in a list separate from mCalls; the same handle is returned
        // for any index.
        mRotationHandleAsked.push_back(ringIndex);
        return mpRotationHandle;
    }
    const char* GetSoundText(const cEditorRigblock*) override { return mSoundText; }
    void GetFreeRotationAxis(const cEditorRigblock*, float axis[3]) override
    {
        for (int i = 0; i < 3; ++i)
            axis[i] = mFreeAxis[i];
    }
    void FlattenFreeAxis(const cEditorRigblock*, float axis[3]) override
    {
        mCalls.push_back("FlattenFreeAxis");
        // The index must be 0, 1 or 2. The axis isn't brought back to unit length: (0, -1, 0) with
        // component 1 flattened becomes (0, 0, 0), while with component 0 it stays as it is.
        axis[mFlattenedComponent] = 0.0f;
    }
    void RealignToLinkPoint(cEditorRigblock*, const float*, const float*) override
    {
        mCalls.push_back("RealignToLinkPoint");
    }

    // Compares whole names, case included, so a misspelt name quietly counts as 0.
    int Count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& call : mCalls)
            n += call == name ? 1 : 0;
        return n;
    }

    // Set by the test.
    cEditorRigblock* mpHitPart = nullptr;
    float mHit[3] = {0, 0, 0};
    bool mbReattachMoves = true;
    bool mbPlaceFloating = false;
    std::deque<float> mSymmetryAnswers;
    bool mbSymmetryMovesPoint = false;
    float mSymmetryPoint[3] = {0, 0, 0};
    cEditorRigblock* mpSurfacePart = nullptr;
    float mSurfacePoint[3] = {0, 0, 0};
    // The surface lies under the ray's origin (its x and y at 100 to the unit, at z 0), and a
    // part placed on it is attached to the surface part.
    bool mbSurfaceUnderRay = false;
    // Drops the ray's origin straight down to z 0 and ignores its direction. An origin of (250,
    // -100, 500) gives the surface point (2.5, -1, 0).
    void SurfaceUnder(const float* origin)
    {
        mSurfacePoint[0] = origin[0] * 0.01f;
        mSurfacePoint[1] = origin[1] * 0.01f;
        mSurfacePoint[2] = 0.0f;
    }
    float mSurfaceNormal[3] = {0, 0, 1};
    float mSupportPoint[3] = {0, 0, 0};
    cEditorRigblock* mpSocket = nullptr;
    std::vector<cEditorRigblock*> mSnaps; // the socket of each snap (null: let out)
    std::function<IRigblockChain*(cEditorRigblock*, bool)> mBuildChain;
    float mGroundOffset[3] = {0, 0, 0};
    float mNear[3] = {0, 0, 0};
    float mFar[3] = {0, 0, 0};
    bool mbLimbRoot = false;
    float mPartRadius = 0.25f;
    class IRotationHandle* mpRotationHandle = nullptr;
    std::vector<int32_t> mRotationHandleAsked;
    // Just a pointer, so the text must outlive its use; string literals do.
    const char* mSoundText = "";
    float mFreeAxis[3] = {0, -1, 0};
    int mFlattenedComponent = 0;
    float mProbeFrom[3] = {0, 0, 0};
    float mProbeDirection[3] = {0, 0, 0};

    // Recorded.
    std::vector<std::string> mCalls;
    float mRayOrigin[3] = {0, 0, 0};
    float mRayDirection[3] = {0, 0, 0};
    const cEditorRigblock* mIgnored = nullptr;
    std::vector<cEditorRigblock*> mAlsoIgnored;
    std::vector<cEditorRigblock*> mReattachedTo;
    float mFloatingFactor = 0;
    float mScaledTolerance = 0;
    std::vector<std::vector<float>> mMoves;
    // Starts as true, so a true value alone doesn't show that MoveAlongRay was called; check
    // mCalls or mMoves as well.
    bool mbFloorClamp = true;
    std::vector<cEditorRigblock*> mSnapshot;
    std::vector<std::pair<cEditorRigblock*, bool>> mChainsBuilt;
};
