/*
 * Stands in for the client in front-end tests by turning calls into log lines and answering
 * queries from public fields that the test sets. The game client hands out the camera controller
 * and the simulator through plain pointers, which are null until a test assigns them, and it owns
 * neither. All three write through a reference to a call log, so the log must outlive them, and
 * giving them the same one puts their lines in a single order. Time moves only when the client's
 * scene view is updated, which ticks the simulator and so runs down a started spline camera.
 */
#pragma once
// A game client that records what the front end asks of it, with a scripted local index, game
// phase, state machine and camera controller.

#include "app/shell/states/StateMachine.h"
#include "app/shell/states/tests/support/CallLog.h"
#include "client/cameras/IGameCameraController.h"
#include "client/IClientSimulator.h"
#include "client/IGameClient.h"
#include "client/account/TarnAccountCatalogs.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

// Setters mostly log and change nothing a getter reports. The exceptions are the focus point and
// the view values, which are also stored so a test can read them back.
class cFakeCameraController final : public IGameCameraController
{
public:
    explicit cFakeCameraController(cCallLog& log) : mLog(log) {}
    // Logs the request but leaves mMode alone, so GetCameraMode keeps giving the scripted value
    // even after a mode was set here.
    void SetCameraMode(int32_t mode) override { mLog.Add("camera.mode " + std::to_string(mode)); }
    void Advance(uint64_t milliseconds) override { mLog.Add("camera.advance " + std::to_string(milliseconds)); }

    void Activate() override { mLog.Add("camera.activate"); }
    // All three vectors are read without a null check. The %g format keeps the text short and
    // drops trailing zeros, so an eye of 1, 2.5, 0 is logged as "1 2.5 0", which is the form an
    // expected line has to use.
    void PlaceCamera(const float eye[3], const float target[3], const float view[3]) override
    {
        char text[256];
        std::snprintf(text, sizeof text, "camera.place %g %g %g / %g %g %g / %g %g %g", double(eye[0]), double(eye[1]),
                      double(eye[2]), double(target[0]), double(target[1]), double(target[2]), double(view[0]),
                      double(view[1]), double(view[2]));
        mLog.Add(text);
    }
    // The level's follow camera: the mode is scripted, the rest recorded.
    int32_t GetCameraMode() override { return mMode; }
    void SetFollowTarget(uint32_t handle) override { mLog.Add("camera.follow " + std::to_string(handle)); }
    // The log line carries no coordinates. A test reads the latest point from mFocus and the
    // number of calls from mFocusCount.
    void SetFocusPoint(const float point[3]) override
    {
        mFocus[0] = point[0], mFocus[1] = point[1], mFocus[2] = point[2];
        ++mFocusCount;
        mLog.Add("camera.focus");
    }
    // The cast to int cuts toward zero, so 12.9 is logged as "camera.pitch 12" and -0.5 as
    // "camera.pitch 0". Yaw and distance are logged the same way, so a change smaller than one
    // unit may not show.
    void SetPitch(float degrees) override { mLog.Add("camera.pitch " + std::to_string(int(degrees))); }
    void SetYaw(float degrees) override { mLog.Add("camera.yaw " + std::to_string(int(degrees))); }
    void SetDistance(float distance) override { mLog.Add("camera.distance " + std::to_string(int(distance))); }
    void Reset() override { mLog.Add("camera.reset"); }
    void SetCameraName(const char* name) override { mLog.Add(std::string("camera.name ") + name); }

    int32_t mMode = 0;
    float mFocus[3] = {0, 0, 0};
    int mFocusCount = 0;

    // The replay's camera: the follow controller's activity is scripted.
    bool IsFollowActive() override { return mFollowActive; }
    void SetActive(bool active) override { mLog.Add(active ? "camera.on" : "camera.off"); }

    bool mFollowActive = true;

    // What the client scripts ask: recorded, with the view values kept as set.
    void SetFollowObject(uint32_t handle, bool force) override
    {
        mLog.Add("camera.followObject " + std::to_string(handle) + (force ? " force" : ""));
    }
    // The goal is stored at once whether or not immediate is set, so GetViewValue returns it on
    // the very next call with no easing in between. The flag shows only in the log, as a trailing
    // " now".
    void SetViewValue(ViewValue which, float goal, bool immediate) override
    {
        mViewValues[which] = goal;
        char text[64];
        std::snprintf(text, sizeof text, "camera.view %d %g%s", int(which), double(goal), immediate ? " now" : "");
        mLog.Add(text);
    }
    // Uses find rather than operator[] so that asking for a value never set gives 0 without adding
    // an entry to mViewValues.
    float GetViewValue(ViewValue which) override
    {
        auto found = mViewValues.find(which);
        return found == mViewValues.end() ? 0.0f : found->second;
    }
    void SetTargetPoint(const float point[3], bool immediate) override
    {
        char text[96];
        std::snprintf(text, sizeof text, "camera.target %g %g %g%s", double(point[0]), double(point[1]),
                      double(point[2]), immediate ? " now" : "");
        mLog.Add(text);
    }
    // The last goal set for each view value, keyed by the number of the ViewValue.
    std::map<int32_t, float> mViewValues;

private:
    cCallLog& mLog;
};

// Answers come from public members with defaults that suit a plain test. A few calls also change
// those members, such as the phase and the loading hold, so a later query sees the effect of an
// earlier call.
class cFakeGameClient final : public IGameClient
{
public:
    explicit cFakeGameClient(cCallLog& log) : mLog(log) {}

    void OnGameObjectCreated(cGameObject&) override { mLog.Add("client.objectCreated"); }
    void OnGameObjectDestroyed(cGameObject&) override { mLog.Add("client.objectDestroyed"); }

    cStateMachine* GetStateMachine() override { return mpMachine; }
    // The machine's state, or mStateId without one.
    int32_t GetCurrentStateId() override { return mpMachine ? mpMachine->GetCurrentId() : mStateId; }
    // Kept in mWatchModes instead of the log, so the order among modes can be checked but not
    // their order against logged calls.
    void SetConnectionWatchMode(int32_t mode) override { mWatchModes.push_back(mode); }
    void ResetConnectionWatch() override { mLog.Add("client.resetWatch"); }
    void CheckOnlineConnection() override { ++mConnectionChecks; }
    // Mix mode calls succeed whatever the id. Ids are logged as eight hex digits, while the flag
    // in DeactivateMixMode is logged in decimal.
    bool ActivateMixMode(uint32_t id) override
    {
        mLog.Add("client.mixOn " + Hex(id));
        return true;
    }
    void DeactivateMixMode(uint32_t id, uint32_t flag) override
    {
        mLog.Add("client.mixOff " + Hex(id) + " " + std::to_string(flag));
    }
    int32_t GetOnlineGamePhase() override { return mPhase; }
    // Changes the scripted phase as well as logging it, which also decides what GetOnlineGameType
    // returns afterwards.
    void SetOnlineGamePhase(int32_t phase) override
    {
        mPhase = phase;
        mLog.Add("client.phase " + std::to_string(phase));
    }
    void MarkPlayerActivity() override { mLog.Add("client.activity"); }
    void UpdateVisibleSet() override { mLog.Add("client.visibleSet"); }
    void RestartIdleStopwatch() override { mLog.Add("client.idle"); }
    // Counts the check and returns mIdleAnswer. Neither RestartIdleStopwatch nor
    // MarkPlayerActivity alters that answer; only the test does.
    int32_t CheckIdle() override
    {
        ++mIdleChecks;
        return mIdleAnswer;
    }
    // Logged in whole milliseconds, cut toward zero: 0.25 seconds gives "client.feedback 250".
    void UpdateClientFeedback(float seconds) override { mLog.Add("client.feedback " + std::to_string(int(seconds * 1000.0f))); }
    int32_t PostClientFeedbackEvent(uint32_t eventId, uint32_t allowance, uint32_t cooldown) override
    {
        mLog.Add("client.cue " + Hex(eventId) + " " + std::to_string(allowance) + " " + std::to_string(cooldown));
        return 0;
    }
    uint8_t GetLocalTeamIndex() override { return mLocalIndex; }
    void LateUpdate() override { mLog.Add("client.late"); }
    bool HandOnRecord(uint32_t a, uint32_t b, uint32_t c) override
    {
        mLog.Add("client.record " + Hex(a) + " " + Hex(b) + " " + Hex(c));
        return true;
    }
    IGameCameraController* GetGameCameraController() override { return mpCamera; }

    // The account side: the catalogs, their rebuilds and the loading hold, the game's type,
    // end and squad, and the simulator's players by user id.
    cTarnAccountCatalogs* GetItemCatalogs() override { return &mCatalogs; }
    void RebuildUnlockList() override { mLog.Add("client.rebuildUnlocks"); }
    void RebuildPartCatalog() override { mLog.Add("client.rebuildParts"); }
    // Clears the flag that IsLoadingReleased reports; ReleaseLoading sets it again. It starts out
    // released, so code that waits for the release goes straight on unless a hold came first.
    void HoldLoading() override
    {
        mLoadingReleased = false;
        mLog.Add("client.holdLoading");
    }
    bool IsLoadingReleased() override { return mLoadingReleased; }
    // Writes mGameType in any phase, but returns true only while mPhase is kGamePhaseInGame, so a
    // caller has to check the result before using the type.
    bool GetOnlineGameType(int32_t& type) override
    {
        type = mGameType;
        return mPhase == kGamePhaseInGame;
    }
    bool IsEndOfGame() override { return mEndOfGame; }
    bool HasCompleteSquad() override { return mCompleteSquad; }
    // Looks in mSimPlayers, which is separate from the simulator's mPlayers; a test that needs
    // both views has to fill both. The index is left untouched when the user id is unknown.
    bool FindPlayerIndexByUserId(uint64_t userId, uint8_t& index) override
    {
        auto found = mSimPlayers.find(userId);
        if (found == mSimPlayers.end())
            return false;
        index = found->second;
        return true;
    }
    // The reverse lookup walks the whole map, which is sorted by user id. If two users share an
    // index the lower id wins: with 100 and 200 both mapped to 1, index 1 gives 100.
    bool FindUserIdOfPlayer(uint8_t index, uint64_t& userId) override
    {
        for (const auto& [id, playerIndex] : mSimPlayers)
            if (playerIndex == index)
            {
                userId = id;
                return true;
            }
        return false;
    }
    IClientSimulator* GetClientSimulator() override { return mpSimulator; }
    // Only whether an asset was given is logged, not which one.
    void LoadLevel(OV::cAsset* level) override { mLog.Add(level ? "client.loadLevel" : "client.loadLevel none"); }
    void UnloadSpaceshipLevel() override { mLog.Add("client.unloadSpaceship"); }
    void SaveDecksIfChanged() override { mLog.Add("client.saveDecks"); }
    bool IsLoadingLevel() override { return mLoadingLevel; }
    void PollChatTriggers() override { mLog.Add("client.chatTriggers"); }
    void ApplyGameCameraSettings(IGameCameraController*) override { mLog.Add("client.cameraSettings"); }
    // Defined at the end of the file because it calls Tick on cFakeClientSimulator, which is not
    // yet declared at this point.
    void UpdateSceneView() override;
    const AccountCreature& FindCachedEntry(uint32_t creatureKey) override { return mCatalogs.FindCachedEntry(creatureKey); }
    // Returns the address of mSharedInfo as a token that OpenCreatureEditor can recognise; the int
    // behind it carries no data.
    const void* LookupSharedAssetInfo(uint64_t creatureId) override
    {
        mLog.Add("client.sharedInfo " + std::to_string(creatureId));
        return &mSharedInfo;
    }
    // Adds " noinfo" when sharedInfo is not the token from LookupSharedAssetInfo, which shows
    // whether the caller passed the looked-up info on. Mode 1 for creature 42 with the token and
    // no asset gives "client.openEditor 1 42 none".
    void OpenCreatureEditor(int32_t mode, const void* sharedInfo, uint64_t creatureId, OV::cAsset* asset) override
    {
        mLog.Add("client.openEditor " + std::to_string(mode) + " " + std::to_string(creatureId) +
                 (asset ? " asset" : " none") + (sharedInfo == &mSharedInfo ? "" : " noinfo"));
    }
    bool HasPendingRewards() override { return mPendingRewards; }
    cObjectiveTracker* GetObjectiveTracker() override { return mpObjectives; }
    // Replaces the PvE squads by unlocked squads holding these creature keys.
    void SetSquads(const std::vector<std::array<uint32_t, 3>>& creatures)
    {
        mCatalogs.mPveSquads.clear();
        for (const auto& slots : creatures)
        {
            // emplace_back adds the squad and returns it, so the lock is cleared on the new entry
            // and back() below refers to that same squad.
            mCatalogs.mPveSquads.emplace_back().mLocked = 0;
            std::copy(slots.begin(), slots.end(), mCatalogs.mPveSquads.back().mCreatures);
        }
    }

    // Pads to eight lower-case digits, so 0x1A2B becomes "00001a2b". The buffer holds those eight
    // and the terminator with room to spare. It is static so that the simulator fake can write its
    // ids in the same form.
    static std::string Hex(uint32_t value)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%08x", value);
        return text;
    }

    cStateMachine* mpMachine = nullptr;
    int32_t mStateId = 0;
    IGameCameraController* mpCamera = nullptr;
    int32_t mPhase = kGamePhaseNone;
    uint8_t mLocalIndex = 0;
    std::vector<int32_t> mWatchModes;
    int mConnectionChecks = 0;
    int mIdleChecks = 0;
    int32_t mIdleAnswer = 0;
    cTarnAccountCatalogs mCatalogs;
    bool mLoadingReleased = true;
    int32_t mGameType = 0;
    bool mEndOfGame = false;
    bool mCompleteSquad = true;
    // Each user id has one index, but nothing stops two users from having the same one.
    std::map<uint64_t, uint8_t> mSimPlayers; // user id -> gameplay index
    IClientSimulator* mpSimulator = nullptr;
    bool mLoadingLevel = false;
    cObjectiveTracker* mpObjectives = nullptr;
    bool mPendingRewards = false;
    int mSharedInfo = 0;


    // The map room, the spaceship state and the pre-dungeon stage: the party manager and deck
    // scores as set, the loading hold, replay and level calls recorded, scripted downloads.
    PartyManager* GetPartyManager() override { return mpParty; }
    // A score that can be worked out from the deck id, so tests can tell squads apart: deck 3
    // scores 300.
    int32_t GetDeckScore(const AccountDeck& squad) override { return squad.mDeckId * 100; }
    void ReleaseLoading() override
    {
        mLoadingReleased = true;
        mLog.Add("client.releaseLoading");
    }
    bool IsReplaying() override { return mReplaying; }
    void RequestReplayCreatureAssets() override { mLog.Add("client.replayAssets"); }
    // Returns the number still pending and puts the full number in total. Both are scripted, and
    // RequestReplayCreatureAssets does not change them.
    int32_t CountReplayCreatureAssets(int32_t& total) override
    {
        total = mReplayCreatures;
        return mReplayCreaturesPending;
    }
    int32_t UpdateCreatureDownloads() override { return mDownloadStatus; }
    bool IsCreatureDownloadPending(uint64_t creatureId) override { return mPendingDownloads.count(creatureId) != 0; }
    // The level is always null, and 7 and 8 are fixed marks. Passing them on to StartLevel logs
    // "client.startLevel 7 8", which shows that the pending values arrived unchanged and in order.
    // The call does not use up the pending level; it stays until the test clears mHasPendingLevel.
    bool GetPendingLevel(OV::cAsset*& level, int32_t& first, int32_t& second) override
    {
        if (!mHasPendingLevel)
            return false;
        level = nullptr;
        first = 7;
        second = 8;
        return true;
    }
    void StartLevel(OV::cAsset*, int32_t first, int32_t second) override
    {
        mLog.Add("client.startLevel " + std::to_string(first) + " " + std::to_string(second));
    }
    void StartReplayLevel() override { mLog.Add("client.startReplayLevel"); }
    void RunGameStart() override { mLog.Add("client.gameStart"); }
    void UpdateGame() override { mLog.Add("client.update"); }
    PartyManager* mpParty = nullptr;
    bool mReplaying = false;
    int32_t mReplayCreatures = 0;
    int32_t mReplayCreaturesPending = 0;
    int32_t mDownloadStatus = 2;
    std::set<uint64_t> mPendingDownloads;
    bool mHasPendingLevel = false;

private:
    cCallLog& mLog;

public:
    // Sign-in.
    void SignOut() override { mLog.Add("client.signOut"); }
    // The player's position for telemetry, when mHasPlayerPosition.
    bool GetTelemetryPlayerPosition(float& x, float& y, float& z) override
    {
        x = mPlayerPosition[0], y = mPlayerPosition[1], z = mPlayerPosition[2];
        return mHasPlayerPosition;
    }
    bool mHasPlayerPosition = false;
    float mPlayerPosition[3] = {};

    // The planet screen: shared-asset keys and creature levels as the test sets them.
    bool LookupSharedAssetKey(uint64_t creatureId, Zo::ResourceKey& key) override
    {
        auto found = mSharedKeys.find(creatureId);
        if (found == mSharedKeys.end())
            return false;
        key = found->second;
        return true;
    }
    // A creature that is not in the map has level 0, the same answer as one stored with level 0.
    int32_t GetCreatureLevel(uint64_t creatureId) override
    {
        auto found = mCreatureLevels.find(creatureId);
        return found == mCreatureLevels.end() ? 0 : found->second;
    }
    std::map<uint64_t, Zo::ResourceKey> mSharedKeys;
    std::map<uint64_t, int32_t> mCreatureLevels;

    // What the client simulator's scripts reach: the local player and its object as the test
    // sets them, admission checks recorded and answered with mAbilityCheckCode, agent summaries,
    // the displayed creature, the catalog's weapon damage, the mouse ray and the feedback.
    cSimPlayer* GetLocalPlayer() const override { return mpLocalPlayer; }
    cGameObject* GetLocalPlayerObject() const override { return mpLocalObject; }
    // The first object is not logged, and for the target only its presence is. The point is read
    // without a null check. Ability 0x2a on a target at 1, 2, 3 with rank 1 and flag 0 gives
    // "client.checkAbility 0000002a target 1 2 3 1 0".
    int32_t CheckAbilityUse(uint32_t abilityId, cGameObject*, cGameObject* target, const float point[3], uint32_t rank,
                            uint32_t flag) override
    {
        char text[128];
        std::snprintf(text, sizeof text, "client.checkAbility %08x %s %g %g %g %u %u", abilityId,
                      target ? "target" : "none", double(point[0]), double(point[1]), double(point[2]), rank, flag);
        mLog.Add(text);
        return mAbilityCheckCode;
    }
    // Takes the first entry that matches both the object and the modifier, so a later duplicate is
    // never reached and stack counts are not added up.
    bool FindAgentModifier(uint32_t object, uint32_t modifierId, int32_t& stackCount) override
    {
        for (const auto& [owner, id, count] : mAgentModifiers)
            if (owner == object && id == modifierId)
            {
                stackCount = count;
                return true;
            }
        return false;
    }
    // The result follows mEditorModeActive and not the pointer, so a test that turns the mode on
    // without setting mpDisplayedAttributes makes this return true with null attributes.
    bool GetDisplayedCreatureAttributes(const cAttributeData*& attributes) override
    {
        attributes = mpDisplayedAttributes;
        return mEditorModeActive;
    }
    bool GetCatalogWeaponDamage(uint32_t assetId, float& minimum, float& maximum) override
    {
        auto found = mCatalogDamage.find(assetId);
        if (found == mCatalogDamage.end())
            return false;
        minimum = found->second.first;
        maximum = found->second.second;
        return true;
    }
    // Both arrays must hold three floats. They are left untouched when there is no ray.
    bool GetCameraMouseRay(float origin[3], float direction[3]) override
    {
        if (!mHasMouseRay)
            return false;
        std::copy(mRayOrigin, mRayOrigin + 3, origin);
        std::copy(mRayDirection, mRayDirection + 3, direction);
        return true;
    }
    // Both values are filled in even when mHasFeedback is false; the result alone says whether
    // they count.
    bool GetFeedbackLearning(bool& learned, uint64_t& lastResistMs) override
    {
        learned = mLearnedToAttack;
        lastResistMs = mLastResistMs;
        return mHasFeedback;
    }
    cSimPlayer* mpLocalPlayer = nullptr;
    cGameObject* mpLocalObject = nullptr;
    int32_t mAbilityCheckCode = 1;
    struct AgentModifier
    {
        uint32_t mObject;
        uint32_t mModifier;
        int32_t mStackCount;
    };
    std::vector<AgentModifier> mAgentModifiers;
    bool mEditorModeActive = false;
    const cAttributeData* mpDisplayedAttributes = nullptr;
    // The minimum and maximum damage by asset id, in that order.
    std::map<uint32_t, std::pair<float, float>> mCatalogDamage;
    bool mHasMouseRay = false;
    float mRayOrigin[3] = {};
    float mRayDirection[3] = {0.0f, 0.0f, -1.0f};
    bool mHasFeedback = true;
    bool mLearnedToAttack = false;
    uint64_t mLastResistMs = 0;
};

// The spaceship level as a fake client simulator: named spline cameras that, once played and
// started, stay active for their number of frames (counted by the game client's scene view
// update), a scripted random number and an end pose for skips.
class cFakeClientSimulator final : public IClientSimulator
{
public:
    explicit cFakeClientSimulator(cCallLog& log) : mLog(log) {}
    // A camera exists once its id has an entry in mCameraFrames, whatever the number of frames
    // stored there.
    bool FindSplineCamera(uint32_t id) override { return mCameraFrames.count(id) != 0; }
    // Replaces any active camera without logging a stop. The new one is active at once but not
    // started, so its frames do not run until StartActiveSplineCamera.
    bool PlaySplineCamera(uint32_t id) override
    {
        if (!FindSplineCamera(id))
            return false;
        mLog.Add("spline.play " + cFakeGameClient::Hex(id));
        mActive = id;
        // Without this a camera played after a started one would count as started already and lose
        // frames before its own start call.
        mStarted = false;
        mFramesLeft = mCameraFrames[id];
        return true;
    }
    // An id of 0 stands for no camera, so a camera registered under 0 would never count as active.
    bool HasActiveSplineCamera() override { return mActive != 0; }
    bool IsActiveSplineCameraStarted() override { return mActive != 0 && mStarted; }
    void StartActiveSplineCamera() override
    {
        mLog.Add("spline.start " + cFakeGameClient::Hex(mActive));
        mStarted = true;
    }
    // Only mActive is cleared. mStarted may stay true, which is why IsActiveSplineCameraStarted
    // tests both.
    void StopActiveSplineCamera() override
    {
        mLog.Add("spline.stop");
        mActive = 0;
    }
    // The call is logged even when no camera is active; in that case it returns false and
    // finalPose keeps its value. Otherwise the camera ends and the pose is mEndPose, whichever
    // camera it was.
    bool SkipActiveSplineCamera(cCameraPose& finalPose) override
    {
        mLog.Add("spline.skip");
        if (mActive == 0)
            return false;
        mActive = 0;
        finalPose = mEndPose;
        return true;
    }
    // mRandom is the fraction of the way from low to high, so 0 gives low and 1 gives high. With
    // 0.25 the range 2 to 6 gives 3.
    float RandomRange(float low, float high) override { return low + (high - low) * mRandom; }
    bool FindLastObjectPosition(uint32_t nounId, float position[3]) override
    {
        auto found = mObjectPositions.find(nounId);
        if (found == mObjectPositions.end())
            return false;
        std::copy(found->second.begin(), found->second.end(), position);
        return true;
    }
    // One frame of the simulator's clock: a started camera plays on and ends after its frames.
    void Tick()
    {
        // The order of the tests matters: frames are counted down only for an active, started
        // camera. With 3 frames the count goes 2, 1, 0 and the camera ends on the third tick. A
        // count of 0 or 1 ends on the first tick. The end is not logged and shows only through
        // HasActiveSplineCamera.
        if (mActive != 0 && mStarted && --mFramesLeft <= 0)
            mActive = 0;
    }

    // The party panel's view of the match players, by online user id.
    bool GetPartyMember(uint64_t userId, cPartyMember& member) override
    {
        auto found = mPartyMembers.find(userId);
        if (found == mPartyMembers.end())
            return false;
        member = found->second;
        return true;
    }
    std::map<uint64_t, cPartyMember> mPartyMembers;

    // The number of frames each camera runs, by id.
    std::map<uint32_t, int> mCameraFrames;
    std::map<uint32_t, std::array<float, 3>> mObjectPositions;
    float mRandom = 0.0f;
    cCameraPose mEndPose;
    uint32_t mActive = 0;


    // The players with their ready flags, creature slots and stored progress.
    struct Player
    {
        uint8_t mIndex = 0;
        bool mReady = false;
        uint64_t mCreatureIds[3] = {};
        OV::cAsset* mAssets[3] = {};
        float mProgress = 0.0f;
        int32_t mProgressValue = 0;
        // The arena lobby's view of the player.
        uint8_t mStatusByte = 0;
        uint64_t mUserId = 0;
        uint8_t mTeam = 0;
        uint32_t mDeckScore = 0;
    };
    // Replaces the caller's list with the indices in the order of mPlayers, which need not be
    // sorted.
    void ListPlayerIndices(std::vector<uint8_t>& indices) override
    {
        indices.clear();
        for (const Player& player : mPlayers)
            indices.push_back(player.mIndex);
    }
    // Returns the first player with the index, or null. The pointer leads into mPlayers, so it
    // must not be kept across a change to that vector.
    Player* FindPlayer(uint8_t index)
    {
        for (Player& player : mPlayers)
            if (player.mIndex == index)
                return &player;
        return nullptr;
    }
    // An unknown player counts as not ready.
    bool IsPlayerReady(uint8_t index) override
    {
        const Player* player = FindPlayer(index);
        return player && player->mReady;
    }
    // Slots run from 0 to 2, and the check keeps other values from reading past the arrays. A
    // valid slot returns true even if it was never filled, giving id 0 and a null asset.
    bool GetPlayerCreature(uint8_t index, int32_t slot, uint64_t& creatureId, OV::cAsset*& asset) override
    {
        const Player* player = FindPlayer(index);
        if (!player || slot < 0 || slot > 2)
            return false;
        creatureId = player->mCreatureIds[slot];
        asset = player->mAssets[slot];
        return true;
    }
    bool GetPlayerLoadProgress(uint8_t index, float& progress) override
    {
        const Player* player = FindPlayer(index);
        if (!player)
            return false;
        progress = player->mProgress;
        return true;
    }
    // Stored as given, without clamping or a log line, and read back by GetPlayerLoadProgress. An
    // unknown index is ignored and no player is added.
    void SetPlayerLoadProgress(uint8_t index, float progress) override
    {
        if (Player* player = FindPlayer(index))
            player->mProgress = progress;
    }
    std::vector<Player> mPlayers;


    bool GetLobbyPlayer(uint8_t index, cLobbyPlayer& lobbyPlayer) override
    {
        const Player* player = FindPlayer(index);
        if (!player)
            return false;
        // The values are matched by position, so their order has to follow that of cLobbyPlayer.
        lobbyPlayer = {player->mStatusByte, player->mUserId, player->mTeam, player->mDeckScore};
        return true;
    }
    // Reads mProgressValue, which is independent of the mProgress that SetPlayerLoadProgress
    // changes.
    bool GetPlayerProgressValue(uint8_t index, int32_t& value) override
    {
        const Player* player = FindPlayer(index);
        if (!player)
            return false;
        value = player->mProgressValue;
        return true;
    }

private:
    cCallLog& mLog;
    bool mStarted = false;
    int mFramesLeft = 0;
};

// Marked inline because a function defined outside its class in a header would otherwise be
// defined again in every source file that includes it.
inline void cFakeGameClient::UpdateSceneView()
{
    mLog.Add("client.sceneView");
    // The cast is unchecked, so any simulator set on this client must be a cFakeClientSimulator;
    // another IClientSimulator would be undefined behaviour here. A null pointer stays null and
    // the tick is skipped.
    if (auto* simulator = static_cast<cFakeClientSimulator*>(mpSimulator))
        simulator->Tick();
}
