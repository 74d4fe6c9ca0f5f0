/*
 * Stands in for an animated creature and for the animation lookup, so walk code can run with no
 * real animation behind it. The creature stores what the pose, look, controller-byte and flag
 * setters hand it in plain public fields, and its getters read those same fields, so a test can
 * set an answer before a call and inspect the result after it. The track calls are inert: they
 * keep nothing and answer 0 or false. The lookup puts itself in the global slot for as long as it
 * lives and then puts the earlier one back.
 */
#pragma once
// An animated creature that keeps what the walk controller gives it and answers what the test
// sets, and an animation manager with hand-made records.

#include "animation/runtime/creatures/CreatureAnimTracks.h"
#include "animation/runtime/creatures/CreatureAnimLookup.h"

#include <map>
#include <set>

class RecordingCreature final : public ICreatureAnimTracks
{
public:
    uint32_t CreateTrack(uint32_t) override { return 0; }
    void SetTrackKind(uint32_t, int32_t) override {}
    void SetTrackBlendIn(uint32_t, float) override {}
    void SetTrackBlendOut(uint32_t, float) override {}
    void PlayTrack(uint32_t) override {}
    void SetTrackTag(uint32_t, uint32_t) override {}
    void ClearTrackFlags(uint32_t) override {}
    void SetTrackStartTime(uint32_t, float) override {}
    void SetTrackWeight(uint32_t, float) override {}
    void StopOtherTracks() override {}
    void RegisterOverlayTrack(uint32_t) override {}
    bool IsTrackKnown(uint32_t) override { return false; }
    bool HasTrackStarted(uint32_t) override { return false; }
    bool HasTrackEnded(uint32_t) override { return false; }
    bool IsCurrentMainTrack(uint32_t) override { return false; }
    bool IsTrackEndless(uint32_t) override { return false; }
    float GetPlayedFraction(uint32_t) override { return 0; }
    uint32_t GetTrackAnimId(uint32_t) override { return 0; }
    void StopTrack(uint32_t) override {}
    uint32_t GetListCurrentTrack() override { return 0; }
    uint32_t GetGaitOverlayTrack() override { return 0; }
    void SetGaitOverlayTrack(uint32_t) override {}
    uint32_t GetGaitBaseTrack() override { return 0; }
    void SetGaitBaseTrack(uint32_t) override {}
    void SetPlacementMode(int32_t) override {}
    void SetPosition(const float p[3]) override
    {
        for (int i = 0; i < 3; ++i)
            mPosition[i] = p[i];
    }
    void AttachModel(ICreatureAnimTracks*, int32_t) override {}
    void SetRates(float, float) override {}
    void SetInstanceFlag(bool) override {}
    bool GetBoneTransform(uint32_t, float[16], uint32_t) override { return false; }
    void ReleaseAttachedChild() override {}
    // The count starts at 1 and is only a number here: reaching 0 deletes nothing. The object can
    // therefore live on the stack, and a test can compare the count before and after to check that
    // references balance, for example 1, then 2 after AddRef, then 1 after Release.
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    void GetPosition(float out[3]) override
    {
        for (int i = 0; i < 3; ++i)
            out[i] = mPosition[i];
    }
    void GetOrientation(float out[4]) override
    {
        for (int i = 0; i < 4; ++i)
            out[i] = mOrientation[i];
    }
    void SetOrientation(const float q[4]) override
    {
        for (int i = 0; i < 4; ++i)
            mOrientation[i] = q[i];
    }
    void SetLookMode(int32_t mode) override { mLookMode = mode; }
    void GetLookPoint(float out[3]) override
    {
        for (int i = 0; i < 3; ++i)
            out[i] = mLookPoint[i];
    }
    void SetLookPoint(const float p[3]) override
    {
        for (int i = 0; i < 3; ++i)
            mLookPoint[i] = p[i];
    }
    bool IsLookControlOn() override { return mbLookControl; }
    // Both outputs are written even when the answer is false. An id of 0 means that nothing plays,
    // so with the defaults the caller gets id 0, time 0 and false.
    bool GetCurrentAnimation(uint32_t& id, float& time) override
    {
        id = mAnimId;
        time = mAnimTime;
        return mAnimId != 0;
    }
    // The success flag is independent of the numbers: part and total are filled in either way, and
    // mbCanTell alone decides whether the caller is told to use them.
    bool GetProgress(float, float& part, float& total) override
    {
        part = mPart;
        total = mTotal;
        return mbCanTell;
    }
    void RefreshPose(int32_t) override { ++mRefreshes; }
    bool HasActiveAction() override { return mbAction; }
    bool IsLookCapable(uint32_t) override { return mbLookCapable; }
    void SetControllerByte(uint8_t value) override { mControllerByte = value; }
    uint32_t GetFlagWord() override { return mFlagWord; }
    void SetFlagWord(uint32_t flags) override { mFlagWord = flags; }

    int32_t mRefCount = 1;
    float mPosition[3] = {0, 0, 0};
    float mOrientation[4] = {0, 0, 0, 1};
    float mLookPoint[3] = {0, 0, 0};
    int32_t mLookMode = 0;
    bool mbLookControl = true;
    bool mbLookCapable = true;
    uint32_t mAnimId = 0;
    float mAnimTime = 0;
    float mPart = 0, mTotal = 0;
    bool mbCanTell = false;
    int mRefreshes = 0;
    bool mbAction = false;
    uint8_t mControllerByte = 0;
    uint32_t mFlagWord = 0;
};

class ScriptedAnimManager final : public ICreatureAnimLookup
{
public:
    // The current lookup has to be read before this one is installed, or the destructor would have
    // nothing earlier to restore. When two of these overlap they must be destroyed in reverse
    // order of creation, since each puts back what it found.
    ScriptedAnimManager() : mpPrevious(CurrentCreatureAnimLookup()) { InstallCreatureAnimLookup(this); }
    ~ScriptedAnimManager() override { InstallCreatureAnimLookup(mpPrevious); }
    // A copy would restore the earlier lookup in its own destructor while the first object still
    // expects to be installed.
    ScriptedAnimManager(const ScriptedAnimManager&) = delete;
    ScriptedAnimManager& operator=(const ScriptedAnimManager&) = delete;

    // The pointer goes straight into the map, whose entries don't move when others are added, so
    // it holds until that record is erased or this object ends. An unknown id gives null.
    const cCreatureAnimation* FindAnimation(uint32_t id) override
    {
        auto found = mRecords.find(id);
        return found == mRecords.end() ? nullptr : &found->second;
    }
    bool PacesMovement(uint32_t id) override { return mPaced.count(id) != 0; }

    std::map<uint32_t, cCreatureAnimation> mRecords;
    // Kept apart from mRecords: an id can pace movement without having a record, and a record
    // doesn't make its id paced.
    std::set<uint32_t> mPaced;

private:
    ICreatureAnimLookup* mpPrevious;
};
