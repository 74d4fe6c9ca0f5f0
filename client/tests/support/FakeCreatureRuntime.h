#pragma once
// A creature animation runtime for tests: animations described by id, and an animated creature
// that keeps real track state (kind, weight, blend times, start time, started, ended, played
// fraction, the current main track, the track list's gait overlay and gait base) advanced by a
// test clock, so tests read the tracks back instead of counting calls.

#include "animation/runtime/creatures/CreatureAnimTracks.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class cFakeAnimManager final : public ICreatureAnimLookup
{
public:
    cFakeAnimManager();
    ~cFakeAnimManager() override;
    void Add(uint32_t animId, float duration, int32_t playMode = cCreatureAnimation::kPlayHolding);
    const cCreatureAnimation* FindAnimation(uint32_t animId) override;

private:
    std::map<uint32_t, cCreatureAnimation> mAnimations;
    ICreatureAnimLookup* mpPrevious;
};

class cFakeCreature final : public ICreatureAnimTracks
{
public:
    static constexpr float kRuntimeBlend = 0.3f; // the runtime's own blend times

    struct Track
    {
        uint32_t animId = 0;
        int32_t kind = -1;
        float weight = 1.0f;
        float blendIn = kRuntimeBlend;
        float blendOut = kRuntimeBlend;
        float time = 0.0f; // seconds into the animation
        uint32_t tag = 0;
        uint32_t flags = 0xFFFFFFFFu;
        bool playing = false;
        bool started = false;
        bool ended = false;
        bool registered = false;
        float duration = 0.0f;
        bool endless = false;
        bool holding = false;
    };

    explicit cFakeCreature(cFakeAnimManager& manager) : mManager(manager) {}
    ~cFakeCreature() override;
    cFakeCreature(const cFakeCreature&) = delete;
    cFakeCreature& operator=(const cFakeCreature&) = delete;

    // Moves every playing track on by the seconds.
    void Advance(float seconds);
    Track* Find(uint32_t track);
    // The track of the last main or base track played, or null.
    const Track* Latest(int32_t kind) const;
    std::vector<uint32_t> PlayingAnims() const;

    uint32_t CreateTrack(uint32_t animId) override;
    void SetTrackKind(uint32_t track, int32_t kind) override;
    void SetTrackBlendIn(uint32_t track, float seconds) override;
    void SetTrackBlendOut(uint32_t track, float seconds) override;
    void PlayTrack(uint32_t track) override;
    void SetTrackTag(uint32_t track, uint32_t animId) override;
    void ClearTrackFlags(uint32_t track) override;
    void SetTrackStartTime(uint32_t track, float seconds) override;
    void SetTrackWeight(uint32_t track, float weight) override;
    void StopOtherTracks() override;
    void RegisterOverlayTrack(uint32_t track) override;
    bool IsTrackKnown(uint32_t track) override;
    bool HasTrackStarted(uint32_t track) override;
    bool HasTrackEnded(uint32_t track) override;
    bool IsCurrentMainTrack(uint32_t track) override;
    bool IsTrackEndless(uint32_t track) override;
    float GetPlayedFraction(uint32_t track) override;
    uint32_t GetTrackAnimId(uint32_t track) override;
    void StopTrack(uint32_t track) override;
    uint32_t GetListCurrentTrack() override;
    uint32_t GetGaitOverlayTrack() override { return mGaitOverlayTrack; }
    void SetGaitOverlayTrack(uint32_t track) override { mGaitOverlayTrack = track; }
    uint32_t GetGaitBaseTrack() override { return mGaitBaseTrack; }
    void SetGaitBaseTrack(uint32_t track) override { mGaitBaseTrack = track; }
    void SetPlacementMode(int32_t mode) override { mPlacementMode = mode; }
    void SetPosition(const float position[3]) override;
    void AttachModel(ICreatureAnimTracks* other, int32_t slot) override;
    void SetRates(float rate, float scale) override;
    void SetInstanceFlag(bool flag) override { mInstanceFlag = flag; }
    bool GetBoneTransform(uint32_t boneId, float out[16], uint32_t flags) override;
    void ReleaseAttachedChild() override { mpChild = nullptr; }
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
    void SetLookPoint(const float point[3]) override
    {
        for (int i = 0; i < 3; ++i)
            mLookPoint[i] = point[i];
    }
    bool IsLookControlOn() override { return true; }
    bool GetCurrentAnimation(uint32_t&, float&) override { return false; }
    bool GetProgress(float, float&, float&) override { return false; }
    void RefreshPose(int32_t) override {}
    bool HasActiveAction() override { return false; }
    bool IsLookCapable(uint32_t) override { return true; }
    void SetControllerByte(uint8_t) override {}
    uint32_t GetFlagWord() override { return mFlagWord; }
    void SetFlagWord(uint32_t flags) override { mFlagWord = flags; }
    // What the game graphics read and set: scripted parts, detail word and body hit, and the
    // last detail assigned.
    int32_t GetPartCount() override { return int32_t(mParts.size()); }
    bool GetPart(int32_t index, cPartInfo& out) override
    {
        if (index < 0 || size_t(index) >= mParts.size())
            return false;
        out = mParts[size_t(index)];
        return true;
    }
    int32_t GetDetailWord() override { return mDetailWord; }
    void SetAnimationDetail(float timeStep, bool drawn, int32_t level) override
    {
        mDetailStep = timeStep;
        mDetailDrawn = drawn;
        mDetailLevel = level;
    }
    bool IsModelLoaded() override { return mModelLoaded; }
    // Its animation controls (their ranges, as the test gives them) and the values set, in order.
    bool GetAnimationControlRange(int32_t index, float range[2]) override
    {
        if (index < 0 || size_t(index) >= mControlRanges.size())
            return false;
        range[0] = mControlRanges[size_t(index)].first;
        range[1] = mControlRanges[size_t(index)].second;
        return true;
    }
    bool SetAnimationControl(int32_t index, float value) override
    {
        if (index < 0 || size_t(index) >= mControlRanges.size())
            return false;
        mControlsSet.emplace_back(index, value);
        return true;
    }
    std::vector<std::pair<float, float>> mControlRanges;
    std::vector<std::pair<int32_t, float>> mControlsSet;
    void SetGameOwner(uint32_t handle) override { mGameOwner = handle; }
    uint32_t GetGameOwner() override { return mGameOwner; }
    void SetFootstepHandler(CreatureFootstepHandler handler, void* context) override
    {
        mFootstepHandler = handler;
        mFootstepContext = context;
    }
    void SetAnimEventHandler(CreatureAnimEventHandler handler, void* context) override
    {
        mAnimEventHandler = handler;
        mAnimEventContext = context;
    }
    // Holds a reference to the info.
    cMaterialInfo* GetModelMaterialInfo() override { return mMaterialInfo; }
    void SetModelMaterialInfo(cMaterialInfo* info) override;
    void GetModelColour(float out[3]) override
    {
        for (int i = 0; i < 3; ++i)
            out[i] = mColour[i];
    }
    uint64_t GetLayerMask() override { return mLayerMask; }
    void SetLayerMask(uint64_t mask) override { mLayerMask = mask; }
    void SetOverrideMaterial(uint32_t materialId) override { mOverrideMaterial = materialId; }
    bool TestBodySegment(const float[3], const float[3], float, float tolerance, float& distance) override
    {
        mBodyTolerance = tolerance;
        if (mBodyDistance < 0.0f)
            return false;
        distance = mBodyDistance;
        return true;
    }

    std::map<uint32_t, Track> mTracks;
    uint32_t mNextHandle = 1;
    uint32_t mCurrentMain = 0; // a holding main track that reached its end and keeps its pose
    bool mGaitOverlayPlaying = true; // cleared when an overlay registration stops the gait overlay
    uint32_t mGaitOverlayTrack = 0;
    uint32_t mGaitBaseTrack = 0;
    int32_t mPlacementMode = 0;
    float mPosition[3] = {0, 0, 0};
    float mOrientation[4] = {0, 0, 0, 1};
    // When not empty: the bones by index, each unturned at its place in the world.
    std::vector<std::array<float, 3>> mBonePlaces;
    float mLookPoint[3] = {0, 0, 0};
    int32_t mLookMode = 0;
    uint32_t mFlagWord = 0;
    ICreatureAnimTracks* mpChild = nullptr;
    int32_t mAttachSlot = -2;
    float mRate = 0.0f;
    float mRateScale = 0.0f;
    bool mInstanceFlag = false;
    int32_t mRefCount = 1;
    std::vector<cPartInfo> mParts;
    int32_t mDetailWord = 0;
    float mDetailStep = -1.0f;
    bool mDetailDrawn = false;
    int32_t mDetailLevel = -1;
    bool mModelLoaded = false;
    float mBodyDistance = -1.0f; // below 0: the segment misses the body
    float mBodyTolerance = 0.0f;
    uint32_t mGameOwner = 0;
    CreatureFootstepHandler mFootstepHandler = nullptr;
    void* mFootstepContext = nullptr;
    CreatureAnimEventHandler mAnimEventHandler = nullptr;
    void* mAnimEventContext = nullptr;
    cMaterialInfo* mMaterialInfo = nullptr;
    float mColour[3] = {1, 1, 1};
    uint64_t mLayerMask = 0;
    uint32_t mOverrideMaterial = 0;

private:
    cFakeAnimManager& mManager;
};

// The animation runtime's creature factory for tests: installed while it lives, it makes fake
// creatures of the models it knows (all of them unless mKnown lists some) and keeps them.
class cFakeCreatureFactory final : public ICreatureFactory
{
public:
    explicit cFakeCreatureFactory(cFakeAnimManager& manager);
    ~cFakeCreatureFactory() override;
    ICreatureAnimTracks* CreateCreature(uint32_t instance, uint32_t group, const float position[3],
                                      const float rotation[4], float scale) override;

    struct Made
    {
        uint32_t instance;
        uint32_t group;
        float position[3];
        float rotation[4];
        float scale;
        cFakeCreature* creature;
    };
    std::vector<Made> mMade;
    std::vector<uint32_t> mKnown;
    // The animation controls every creature it makes has (their ranges).
    std::vector<std::pair<float, float>> mControlRanges;

private:
    cFakeAnimManager& mManager;
    ICreatureFactory* mPrevious;
    std::vector<std::unique_ptr<cFakeCreature>> mCreatures;
};
