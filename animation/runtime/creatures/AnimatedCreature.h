#pragma once
// cAnimatedCreature: the game-facing handle of one animated creature. The animation world
// creates it with its body (cCreatureInstance), its animation player and, when the world has a
// model factory, its model binding (cCreatureModelInstance); the game graphics, the game
// client and the editor hold it by reference. It keeps the creature's world transform and its
// settings (scale, speed factor, tint, look target, animation level), forwards play requests to
// the player and, every world frame, has its settings copied into the body and its models placed.
//
// Counted: the world hands it out with one reference; Release at zero (or below 1) destroys it
// through the world. The client's and the editor's track calls reach it through
// ICreatureAnimTracks.

#include "animation/runtime/creatures/CreatureAnimTracks.h"
#include "animation/runtime/creatures/IAnimatedCreatureHost.h"
#include "animation/runtime/bodies/CreatureBodyCallbacks.h"

#include <cstdint>

class cCreatureAnimPlayer;
class cCreatureInstance;
class cCreatureModelInstance;
class IFactoryModel;
class cCreatureRig;
struct AnimSlot;
struct BlockSelector;
using AnimSlotStartCallback = void (*)(uintptr_t, uintptr_t, cCreatureAnimPlayer*, uint32_t);

// Display flag bits.
constexpr uint32_t kCreatureShowBlocks = 0x1;      // blocks shown when the display is per creature
constexpr uint32_t kCreatureAlwaysBlocks = 0x2;    // no model binding: blocks always shown
constexpr uint32_t kCreatureShowLookTarget = 0x4;  // the look-target marker
constexpr uint32_t kCreaturePlayerDisplay = 0x8;   // handed to the player's body pass

// The built-in null model (FNV-1 of "null" in the group FNV-1 of "builtins").
constexpr uint32_t kNullModelInstance = 0x2EBCD6A6u;
constexpr uint32_t kNullModelGroup = 0xD94352EDu;
// The boolean tuning property: colour by animation level.
constexpr uint32_t kColourByLevelProperty = 0xE0E98B25u;

struct CreatureEventRecord
{
    int32_t a = -1;
    int32_t b = -1;
    int32_t c = 0;
};
static_assert(sizeof(CreatureEventRecord) == 12);

class cAnimatedCreature final : public ICreatureAnimTracks
{
public:
    static constexpr int32_t kNoLevelOverride = 4;

    cAnimatedCreature(const float position[3], const float orientation[4]);
    cAnimatedCreature(const cAnimatedCreature&) = delete;
    cAnimatedCreature& operator=(const cAnimatedCreature&) = delete;
    // The world's teardown: the body and the look target are let go.
    ~cAnimatedCreature() override;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;

    // --- Play requests (a handle is the player's slot handle, 0 none) ---
    void SetModelFlag(uint32_t bit, bool on);
    uint32_t PlayAnimation(uint32_t listId, int32_t* choiceIndex);
    uint32_t StartAnimation(uint32_t listId, int32_t* choiceIndex);
    bool SetPlayMode(uint32_t handle, int32_t mode);
    bool SetIsMain(uint32_t handle, int32_t value);
    bool SetBlendInTime(uint32_t handle, float seconds);
    bool TriggerAnimation(uint32_t handle);
    bool SetWeight(uint32_t handle, float weight);
    bool SetLayerParam(uint32_t handle, float value);
    bool SetLooping(uint32_t handle, int32_t flag);
    bool SetLoopCount(uint32_t handle, float count);
    bool SetStartTime(uint32_t handle, float seconds);
    bool SetBlendOutTime(uint32_t handle, float seconds);
    bool SetDuration(uint32_t handle, float seconds);
    bool SetDurationScale(uint32_t handle, float scale);
    bool SetStartFlags(uint32_t handle, uint32_t flags);
    bool SetRequestId(uint32_t handle, uint32_t id);
    bool SetStartDelay(uint32_t handle, float seconds);
    bool SetStartCallback(uint32_t handle, AnimSlotStartCallback callback);
    bool SetStartCallbackArgs(uint32_t handle, uintptr_t word1, uintptr_t word2);
    bool IsPrimaryFinished();
    // Clears the body's per-frame accumulations once per world frame (always when forced).
    void BeginFrame(bool force);
    void GetPrimaryAnimation(uint32_t* requestId, float* playTime, int32_t* loopsDone, uint32_t* handle);
    bool GetAnimationTimes(uint32_t handle, float* duration, float* playTime);
    // The list entry's length on this creature's rig (0 when it cannot tell).
    float GetListAnimationDuration(uint32_t listId);
    bool ForceResolveAnimation(uint32_t handle);
    IAnimatedCreatureHost* GetWorld() const { return mWorld; }
    // The rig's joint search (the creature itself is not used).
    static int32_t FindJoints(int32_t* out, int32_t maxCount, const cCreatureRig& rig, const BlockSelector& selector);
    // The primary slot of the player (the creature itself is not used).
    static AnimSlot* GetPrimarySlot(cCreatureAnimPlayer* player);

    bool StopAnimation(uint32_t handle);
    bool IsMainAnimation(uint32_t handle);
    bool IsRequestActive(uint32_t requestId);
    void ClearQueuedAnimations();
    bool IsBlendingOut(uint32_t handle);
    bool LoopsForever(uint32_t handle);
    float GetPlayPosition(uint32_t handle);

    // --- Look target, transform, colours, model ---
    void LookAtPoint(const float point[3], bool marked);
    void LookAtCreature(cAnimatedCreature* target);
    void LookAtCreatureJoint(cAnimatedCreature* target, uint32_t value);
    void ClearLookTarget();
    void SetSpeedScale(float factor) { mSpeedFactor = factor; }
    void SyncTransform(bool settle);
    void MoveTo(const float position[3], bool settle);
    const float* GetInstancePosition() const;
    void SetCreatureColor(int32_t index, const float colour[3]);
    bool IsModelReady() const;
    void SetModelOwner(void* owner);
    void SetGaitEnabled(bool enabled);
    // Keeps the gait suffix (null or empty: none) and loads every gait row of the body with it;
    // false without a body or when the last row found no gait.
    bool LoadGaitRows(const char* suffix);
    // The body setters (nothing without a body).
    void SetFollowGround(uint8_t value);
    void SetGroundFeet(uint8_t value);
    void SetFootStepSound(int32_t id, uint8_t enabled, uint8_t second, int32_t value, int32_t last);
    void SetEventCallback(CreatureStepCallback callback);
    void SetGameplayCallback(CreatureGameplayCallback callback);
    void EnsureModel();
    void ApplyModelState(bool colourByLevel, bool hide);
    // The level that counts: the override unless it is 4, else the requested level.
    int32_t EffectiveLevel() const { return mLevelOverride == kNoLevelOverride ? mRequestedLevel : mLevelOverride; }
    // Red, magenta and blue for levels 0, 1 and 2; any other level leaves colour as it is.
    static void LevelColor(int32_t level, float colour[4]);
    cCreatureModelInstance* ModelBinding() const;

    // --- ICreatureAnimTracks: the client's and the editor's calls ---
    // A track is a slot handle. Create, kind, play, tag, clear flags, time, weight, blend times,
    // stop others, current main, endless and played fraction are the play requests above;
    // the gait overlay and base tracks are the player's moving and standing handles. The others:
    // the placement mode is kept; a position moves the creature keeping the body's offset; an
    // attached model is another creature held by this one (released with the attached child);
    // the instance flag turns the body's gaits off; a bone's transform is its joint record in
    // world space (row vectors), the bone named by a capability of its block, its prop instance
    // id or its index; the flag word is the display flags.
    uint32_t CreateTrack(uint32_t animId) override { return StartAnimation(animId, nullptr); }
    void SetTrackKind(uint32_t track, int32_t kind) override { SetPlayMode(track, kind); }
    void SetTrackBlendIn(uint32_t track, float seconds) override { SetBlendInTime(track, seconds); }
    void SetTrackBlendOut(uint32_t track, float seconds) override { SetBlendOutTime(track, seconds); }
    void PlayTrack(uint32_t track) override { TriggerAnimation(track); }
    void SetTrackTag(uint32_t track, uint32_t animId) override { SetRequestId(track, animId); }
    void ClearTrackFlags(uint32_t track) override { SetStartFlags(track, 0); }
    void SetTrackStartTime(uint32_t track, float seconds) override { SetStartTime(track, seconds); }
    void SetTrackWeight(uint32_t track, float weight) override { SetLayerParam(track, weight); }
    void StopOtherTracks() override { ClearQueuedAnimations(); }
    void RegisterOverlayTrack(uint32_t track) override;
    bool IsTrackKnown(uint32_t track) override;
    bool HasTrackStarted(uint32_t track) override;
    bool HasTrackEnded(uint32_t track) override;
    bool IsCurrentMainTrack(uint32_t track) override { return IsMainAnimation(track); }
    bool IsTrackEndless(uint32_t track) override { return LoopsForever(track); }
    float GetPlayedFraction(uint32_t track) override { return GetPlayPosition(track); }
    uint32_t GetTrackAnimId(uint32_t track) override;
    void StopTrack(uint32_t track) override { StopAnimation(track); }
    uint32_t GetListCurrentTrack() override;
    uint32_t GetGaitOverlayTrack() override;
    void SetGaitOverlayTrack(uint32_t track) override;
    uint32_t GetGaitBaseTrack() override;
    void SetGaitBaseTrack(uint32_t track) override;
    void SetPlacementMode(int32_t mode) override { mPlacementMode = mode; }
    void SetPosition(const float position[3]) override { MoveTo(position, false); }
    // Up to kWalkJump away the creature's place moves on and the body walks after it in the
    // next update; further, it is placed there (MoveTo).
    void MoveWith(const float position[3]) override;
    static constexpr float kWalkJump = 2.0f;
    void AttachModel(ICreatureAnimTracks* other, int32_t slot) override;
    void SetRates(float rate, float scale) override;
    // The flag the client raises for objects without locomotion: the body then runs no gaits.
    void SetInstanceFlag(bool flag) override { SetGaitEnabled(!flag); }
    bool GetBoneTransform(uint32_t boneId, float out[16], uint32_t flags) override;
    void ReleaseAttachedChild() override;
    void GetPosition(float out[3]) override;
    void GetOrientation(float out[4]) override;
    void SetOrientation(const float q[4]) override;
    void SetLookMode(int32_t mode) override { mLookMode = mode; }
    void GetLookPoint(float out[3]) override;
    void SetLookPoint(const float point[3]) override;
    bool IsLookControlOn() override { return mLookMode != 0 || mLookTarget != nullptr; }
    bool GetCurrentAnimation(uint32_t& animId, float& time) override;
    bool GetProgress(float time, float& part, float& total) override;
    void RefreshPose(int32_t mode) override { SyncTransform(mode != 0); }
    bool HasActiveAction() override;
    bool IsLookCapable(uint32_t animId) override;
    void SetControllerByte(uint8_t value) override { mControllerByte = value; }
    uint32_t GetFlagWord() override { return mDisplayFlags; }
    void SetFlagWord(uint32_t flags) override { mDisplayFlags = flags; }
    // The game graphics' view: the owner is the game object's handle; the model is loaded when
    // the creature has one and every part of it is ready; the bounds are the rig's box at the
    // creature's scale.
    void SetGameOwner(uint32_t handle) override { mGameOwner = handle; }
    uint32_t GetGameOwner() override { return mGameOwner; }
    bool IsModelLoaded() override;
    // The controls are its player's: the deform channels of its model binding's main model.
    bool GetAnimationControlRange(int32_t index, float range[2]) override;
    bool SetAnimationControl(int32_t index, float value) override;
    bool GetModelBounds(float box[6]) override;
    // The layer mask is the models' mask of named flags (every model of the creature gets it;
    // the main model, else the first part, answers); the colour is the tint's.
    uint64_t GetLayerMask() override;
    void SetLayerMask(uint64_t mask) override;
    void GetModelColour(float out[3]) override { out[0] = mTint[0], out[1] = mTint[1], out[2] = mTint[2]; }
    // The game's footstep and animation-event handlers (null: none). The body's foot detection
    // and event dispatch report through ReportFootstep (the footstep names this creature) and
    // ReportAnimEvent; each answers the handler's result, false without one.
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
    bool ReportFootstep(cCreatureFootstep& footstep);
    bool ReportAnimEvent(uint32_t assetId, float kind, float damageKind);
    // The body's callbacks the world installs on every creature's body. A foot step names the
    // joint's offset from the body (its own frame), its part's full width (x) and length (y),
    // the body's scale, planted (each of the three ways a foot meets the ground plants it);
    // when the handler takes the step over, no effect is chosen and the sound value is the
    // surface kind it found (0 when none). A callback event reports its id and parameters.
    static bool BodyFootStep(cCreatureInstance* body, int32_t joint, float value, int32_t one, int32_t crossing,
                             uint32_t* effect, int32_t* footValue);
    static void BodyGameplayEvent(cCreatureInstance* body, uint32_t id, float parameter1, float parameter2);

    // --- State (written by the world and read by its tests) ---
    float mPosition[3];
    float mOrientation[4];
    float mMotionPosition[3] = {0, 0, 0};
    float mMotionRotation[4] = {0, 0, 0, 1};
    float mScale = 1.0f;
    float mDisplacement[4] = {0, 0, 0, 0};
    int32_t mRequestedLevel = 0;
    int32_t mLevelOverride = kNoLevelOverride;
    int32_t mLevel = 0;
    int32_t mVisible = 0;
    float mScreenSize = 0;
    uint8_t mSkipUpdate = 0;
    uint8_t mEnabled = 1;
    int32_t mLevelMasks[3] = {4, -1, -1};
    float mTint[4] = {1, 1, 1, 1};
    uint8_t mTintFlag = 0;
    uint32_t mDisplayFlags = 9;
    CreatureEventRecord mEvents[16];
    int32_t mEventCount = 0;
    uint8_t mBodySwitches[3] = {1, 0, 0};
    float mSpeedFactor = 1.0f;
    int32_t mLookMode = 1;
    int32_t mLookTargetKind = 0;
    cAnimatedCreature* mLookTarget = nullptr; // held
    uint32_t mLookTargetValue = 0;
    float mLookPoint[3] = {0, -10, 1};
    int32_t mBodyValues[2] = {0, -1};
    int32_t mLastPoseFrame = 0;
    CreatureFootstepHandler mFootstepHandler = nullptr;
    void* mFootstepContext = nullptr;
    CreatureAnimEventHandler mAnimEventHandler = nullptr;
    void* mAnimEventContext = nullptr;
    cCreatureInstance* mInstance = nullptr;  // held
    IFactoryModel* mModel = nullptr;         // held unless it is the binding's
    cCreatureAnimPlayer* mPlayer = nullptr;  // owned (the world destroys it)
    IAnimatedCreatureHost* mWorld = nullptr; // the world that made it (through what the creature asks of it)
    int32_t mWorldIndex = 0;
    int32_t mRefCount = 0;

    // Kept for the track view.
    int32_t mPlacementMode = 0;
    uint8_t mControllerByte = 0;
    cAnimatedCreature* mAttachedChild = nullptr; // held
    int32_t mAttachedSlot = -2;
    uint32_t mGameOwner = 0;

private:
    void LookAt(cAnimatedCreature* target, int32_t kind, uint32_t value);
    AnimSlot* SlotOrPrimary(uint32_t handle);
};
