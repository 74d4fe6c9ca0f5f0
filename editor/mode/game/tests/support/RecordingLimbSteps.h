/*
 * Answers the limb tools with values a test sets beforehand and records what the tools asked for,
 * without moving or attaching any part. Five plain steps share one text log, so their relative
 * order can be checked. Other recorded calls go to lists of their own, which keep order only
 * within one kind of call.
 */
#pragma once
// The editor model's steps of the grasper, foot and weapon tools, scripted and recorded.

#include "editor/mode/game/ILimbToolSteps.h"
#include "editor/parts/EditorRigblock.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace gameeditortest {

struct cRecordingSteps final : ILimbToolSteps
{
    bool HasSocket(const cEditorRigblock* part, uint32_t socketId) override
    {
        // A part in the set has just this one socket; any other id is refused even for that part.
        return socketId == 0x6027FB5Au && mSockets.count(part) != 0;
    }
    void PrepareTwins(cEditorRigblock*, const Parts&) override { mLog.push_back("twins"); }
    void PlaceOnSupportPlane(cEditorRigblock*, const Parts&, const float*, const float*) override
    {
        mLog.push_back("support");
    }
    float EvaluatePlacement(cEditorRigblock*) override { return mPlacement; }
    // Notes the search, then returns the preset target, null by default.
    cEditorRigblock* FindSlotTarget(cEditorRigblock*, const Parts&, const float*, const float*, float outOffset[3],
                                    bool restricted, const Zo::ResourceKey* slotKey) override
    {
        // A missing key is recorded as 0, so it looks the same as a key whose instance is 0.
        mSlotSearches.push_back({restricted, slotKey ? slotKey->mInstance : 0});
        // Written even when no target is returned. The other two components keep whatever the
        // caller put there.
        outOffset[0] = 1.0f;
        return mpSlotTarget;
    }
    // Records the part being replaced, not the one that moves; GiveBack does the same, so the two
    // lists can be matched.
    void TakePlace(cEditorRigblock*, cEditorRigblock* replaced) override { mTaken.push_back(replaced); }
    void GiveBack(cEditorRigblock*, cEditorRigblock* replaced) override { mGivenBack.push_back(replaced); }
    void Detach(cEditorRigblock*) override { mLog.push_back("detach"); }
    float PlaceFloating(cEditorRigblock*, const float*, const float direction[3], bool) override
    {
        // The three numbers are copied because the caller's array may not outlive the call.
        mDirections.push_back({direction[0], direction[1], direction[2]});
        return mFloating;
    }
    void FinishMove(cEditorRigblock*, const Parts&) override { mLog.push_back("finish"); }
    // Unlike the slot search, this leaves no record and does not write its float output.
    cEditorRigblock* FindSocketTarget(cEditorRigblock*, const float*, const float*, const Zo::ResourceKey*,
                                      float*) override
    {
        return mpSocketTarget;
    }
    void SnapToSocket(cEditorRigblock*, cEditorRigblock* target) override { mSnapped.push_back(target); }
    // Makes a new holder on each call with a reference added for the caller. The recorder keeps no
    // pointer to it, so releasing it falls to the caller.
    cEditorRigblock* LoadHolderPart(const Zo::ResourceKey& key, cEditorRigblock*, cEditorRigblock* parent) override
    {
        mHolderLoads.push_back({key.mInstance, parent});
        auto* holder = new cEditorRigblock;
        holder->AddRef();
        return holder;
    }
    void EndPartEdit(cEditorRigblock*) override { mLog.push_back("end edit"); }
    void ShowHint(uint32_t hintId) override { mHints.push_back(hintId); }
    void PostAudioEvent(uint32_t id) override { mSounds.push_back(id); }

    // Parts are matched by address, and the set owns none of them.
    std::set<const cEditorRigblock*> mSockets;
    float mPlacement = -1.0f;
    float mFloating = 0.0f;
    // Both targets start null, so searches find nothing until a test supplies a part that outlives
    // the tool's use of it.
    cEditorRigblock* mpSlotTarget = nullptr;
    cEditorRigblock* mpSocketTarget = nullptr;
    std::vector<std::pair<bool, uint32_t>> mSlotSearches;
    std::vector<cEditorRigblock*> mTaken;
    std::vector<cEditorRigblock*> mGivenBack;
    std::vector<std::vector<float>> mDirections;
    std::vector<cEditorRigblock*> mSnapped;
    std::vector<std::pair<uint32_t, cEditorRigblock*>> mHolderLoads;
    std::vector<uint32_t> mHints;
    std::vector<uint32_t> mSounds;
    std::vector<std::string> mLog;
};

} // namespace gameeditortest
