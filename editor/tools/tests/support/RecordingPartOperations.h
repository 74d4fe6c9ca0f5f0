#pragma once
// The editor model's part operations as the tool tests see them: every call is recorded by name
// in order, the ray query answers the part and point the test sets, and the symmetry test the
// next of its scripted answers (-1 once they run out).

#include "editor/parts/EditorRigblock.h"
#include "editor/tools/IPartEditOperations.h"

#include <deque>
#include <string>
#include <vector>

class RecordingPartOperations : public IPartEditOperations
{
public:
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
        mSnapshot = parts;
    }
    void PrepareUnmirroredMove(const std::vector<cEditorRigblock*>&) override
    {
        mCalls.push_back("PrepareUnmirroredMove");
    }
    void EndPartEdit(cEditorRigblock*) override { mCalls.push_back("EndPartEdit"); }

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

    // Recorded.
    std::vector<std::string> mCalls;
    float mRayOrigin[3] = {0, 0, 0};
    float mRayDirection[3] = {0, 0, 0};
    const cEditorRigblock* mIgnored = nullptr;
    std::vector<cEditorRigblock*> mAlsoIgnored;
    std::vector<cEditorRigblock*> mReattachedTo;
    float mFloatingFactor = 0;
    std::vector<std::vector<float>> mMoves;
    bool mbFloorClamp = true;
    std::vector<cEditorRigblock*> mSnapshot;
};
