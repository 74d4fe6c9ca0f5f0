/*
 * Three fakes cover the level client, the level UI and the cursor manager, and they can share one
 * call log. The test sets their public fields, runs the code it checks, then reads the log and the
 * fields. Calls that act are mostly logged, while UI settings such as the hover handle or arena
 * values just overwrite a field, so only the latest one can be seen. The fakes borrow the log and
 * must not outlive it.
 */
#pragma once
// The game client's level side as a fake world: the test places objects (team, hit points,
// flags, position; whether the pointer ray meets their shape and where; how far the path to
// them is), players and ability slots, scripts the pointer ray, the physics ray, the walkable
// ground and the clock, and reads the player commands back from the call log
// ("cmd.move 1.00 2.00 0.00 follow", "cmd.use 0 p(..) t(..) target 7 repeat 0 clamp 1 final 1").

#include "app/kernel/assets/ICursorManager.h"
#include "app/shell/states/tests/support/CallLog.h"
#include "client/ILevelClient.h"
#include "ui/flash/ILevelUI.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

std::string DescribePoint(const cPoint3& p);

class cFakeLevelClient final : public ILevelClient
{
public:
    // Pairs the info handed to callers with the scripted ray result, which callers get only
    // through RayHitsObjectShape.
    struct cObject
    {
        cLevelObjectInfo mInfo;
        // Where the pointer ray meets the object's shape (distance from the ray's start); < 0: missed.
        float mRayHit = -1.0f;
    };

    explicit cFakeLevelClient(cCallLog& log) : mLog(log) {}

    // An attackable creature of the team at the position.
    cLevelObjectInfo& AddCreature(uint32_t handle, uint8_t team, const cPoint3& position, float rayHit = -1.0f);

    uint64_t GetSimTimeMs() override { return mTimeMs; }
    bool HasLocalPlayer() override { return mHasLocalPlayer; }
    uint8_t GetLocalPlayerIndex() override { return mLocalIndex; }
    // Clearing mHasLocalPlayer makes this 0 while mLocalCreature keeps its value. The path queries
    // read mLocalCreature directly, so they still work from that creature.
    uint32_t GetLocalCreature() override { return mHasLocalPlayer ? mLocalCreature : 0; }
    bool GetLocalSpawnPoint(cPoint3& out) override
    {
        // The point is written even when the result is false, so callers must go by the return
        // value.
        out = mSpawn;
        return mHasLocalPlayer;
    }
    std::vector<uint8_t> ListPlayerIndices(bool skipObservers) override;
    bool GetPlayer(uint8_t index, cLevelPlayerInfo& out) override;
    bool GetObjectInfo(uint32_t handle, cLevelObjectInfo& out) override;
    std::vector<uint32_t> GetObjectsAlongLine(const cPoint3&, const cPoint3&, uint32_t maxCount) override;
    bool RayHitsObjectShape(uint32_t handle, const cPoint3&, const cPoint3&, float& distance) override;
    bool RaycastPhysics(const cPoint3& start, const cPoint3& direction, cPoint3& hit) override;
    float GetPathDistance(uint32_t, const cPoint3& point, int32_t budget) override;
    bool FindClosestNavPosition(uint32_t, const cPoint3& point, cPoint3& out) override;
    bool FindPathPoints(uint32_t, const cPoint3& target, std::vector<cPoint3>& out) override;
    bool GetPointerRay(cPoint3& start, cPoint3& end) override
    {
        // Both ends are filled in even when mHasRay is false; the return value alone tells whether
        // there is a ray.
        start = mRayStart;
        end = mRayEnd;
        return mHasRay;
    }
    bool IsPointerInEdgeMargin() override { return mInEdgeMargin; }
    bool GetDefinitionFilePath(uint32_t handle, std::string& path) override;
    bool GetSlotAbility(int32_t slot, cSlotAbility& out) override;
    // The key alone makes a slot unusable, even with false stored under it. A slot that is not
    // listed counts as usable, whether or not it has an entry in mAbilities.
    bool IsAbilitySlotUsable(int32_t slot) override { return mUnusableSlots.count(slot) == 0; }

    void MoveTo(const cPoint3& point, bool follow) override
    {
        // A plain move has no suffix and no trailing space, so an exact text match tells the two
        // kinds apart.
        mLog.Add("cmd.move " + DescribePoint(point) + (follow ? " follow" : ""));
    }
    void StopMove() override { mLog.Add("cmd.stop"); }
    void UseAbility(int32_t slot, const cPoint3& point, const cPoint3& targetPoint, uint32_t target, bool repeat,
                    bool clamp, bool final) override;
    void StopAbility() override { mLog.Add("cmd.stopAbility"); }
    void PickUp(uint32_t handle, const cPoint3&, uint8_t value) override
    {
        // The position is left out of the line. The byte is widened to int by to_string, so a
        // value of 3 is logged as the digit 3, not as a character.
        mLog.Add("cmd.pickup " + std::to_string(handle) + " " + std::to_string(value));
    }
    void Interact(uint32_t handle) override { mLog.Add("cmd.interact " + std::to_string(handle)); }
    void HandleClientEvent(uint32_t eventId) override;
    void RequestOverdrive() override { mLog.Add("client.overdrive"); }
    void SelectSquadCreature(int32_t index) override { mLog.Add("client.squad " + std::to_string(index)); }
    // Whatever thread the test put in mpReticle, null by default; this class does not own or
    // release it.
    ILuaThread* GetReticleThread() override { return mpReticle; }
    void Update(int32_t argument) override { mLog.Add("client.update " + std::to_string(argument)); }
    // This call and the next two leave no trace, so a test cannot tell from this fake whether they
    // were made.
    void ApplyCameraHudValues() override {}
    void ToggleGameMenuOnEscape() override {}
    void PollChatTriggers() override {}
    void ResetLevelFeedback() override { mLog.Add("client.resetFeedback"); }
    void ResetGameAudio() override { mLog.Add("client.resetAudio"); }
    void EndLevel() override { mLog.Add("client.endLevel"); }
    void SelectListener(uint32_t listenerId) override;
    bool FindMarkerObject(uint32_t type, cPoint3& out) override
    {
        out = mObjectivePoint;
        // One marker type is known, and it is found only while mHasObjective is set. The point is
        // written in either case.
        return type == 0xD12A4EFE && mHasObjective;
    }
    void GetLevelCameraValues(float out[3]) override
    {
        for (int i = 0; i < 3; ++i)
            out[i] = mCameraValues[i];
    }
    std::string GetLocaleName() override { return mLocale; }
    void CompleteTutorial(uint32_t experience) override { mLog.Add("client.tutorial " + std::to_string(experience)); }

    std::map<uint32_t, cObject> mObjects;
    std::map<uint8_t, cLevelPlayerInfo> mPlayers;
    std::map<uint8_t, bool> mObserverPlayers;
    std::map<int32_t, cSlotAbility> mAbilities;
    std::map<int32_t, bool> mUnusableSlots;
    // Keyed by object handle, not by point. An entry has an effect only when that object is also
    // in mObjects and the path is asked for its exact position.
    std::map<uint32_t, float> mPathDistances;
    std::map<uint32_t, std::string> mDefinitionFiles;
    // The walkable ground: a point is its own closest walkable position when accept says so.
    std::function<bool(const cPoint3&)> mWalkable = [](const cPoint3&) { return true; };
    // Physics hits: the ground plane z = mGroundZ when set.
    bool mHasGround = true;
    float mGroundZ = 0.0f;
    // Time stands still until the test changes this value.
    uint64_t mTimeMs = 0;
    bool mHasLocalPlayer = true;
    uint8_t mLocalIndex = 0;
    // No creature exists under this handle until the test adds one; until then GetPathDistance can
    // only return scripted distances or -1.
    uint32_t mLocalCreature = 1;
    cPoint3 mSpawn;
    bool mHasRay = true;
    cPoint3 mRayStart;
    cPoint3 mRayEnd;
    bool mInEdgeMargin = false;
    ILuaThread* mpReticle = nullptr;
    bool mHasObjective = false;
    cPoint3 mObjectivePoint;
    float mCameraValues[3] = {-1.0f, -1.0f, -1.0f};
    std::string mLocale = "en-us";
    // Each FindPathPoints call appends its start and target here, so the size is the number of
    // path queries made.
    std::vector<std::vector<cPoint3>> mPathQueries;

    // Points the pointer at ground point p from 10 above it.
    void PointAt(const cPoint3& p)
    {
        // The ray is vertical and 20 long. For p = (1, 2, 0) it runs from z 10 to z -10, and a
        // RaycastPhysics call with end minus start as direction meets ground 0 at t = 0.5, back at
        // p. mHasRay is not touched.
        mRayStart = {p.x, p.y, p.z + 10.0f};
        mRayEnd = {p.x, p.y, p.z - 10.0f};
    }

private:
    cCallLog& mLog;
};

// Screens and one-time actions go to the log, while display values are kept in fields that a test
// reads directly.
class cFakeLevelUI final : public ILevelUI
{
public:
    explicit cFakeLevelUI(cCallLog& log) : mLog(log) {}
    void EnsureGameplayScreen() override { mLog.Add("ui.gameplay"); }
    void ReleaseGameplayScreen() override { mLog.Add("ui.releaseGameplay"); }
    void ResetGameplayModeDisplay() override { mLog.Add("ui.resetModeDisplay"); }
    void UpdateScoreboard(const uint8_t record[7]) override
    {
        std::string line = "ui.scoreboard";
        // Reads exactly seven bytes, so the caller's array must hold that many. Each is printed as
        // a number after a space.
        for (int i = 0; i < 7; ++i)
            line += " " + std::to_string(record[i]);
        mLog.Add(line);
    }
    void UpdateHoverPanel(uint32_t handle) override { mHover = handle; }
    void SetChatMode(int32_t mode) override { mLog.Add("ui.chat " + std::to_string(mode)); }
    void ResetChatMode() override { mLog.Add("ui.chatReset"); }
    void ToggleInventory() override { mLog.Add("ui.inventory"); }
    void SetWatching(bool watching) override { mWatching = watching; }
    void SetExtendedInformation(bool shown) override { mExtended = shown; }
    // Masking with 1 keeps the write inside the two elements: index 2 lands in 0 and index 3 in 1.
    void SetArenaValue(int32_t index, uint32_t value) override { mArena[index & 1] = value; }
    void SetJuggernautValues(uint8_t first, uint16_t a, uint16_t b, uint16_t c) override
    {
        // One statement joined by commas; the values are widened to 32 bits and stored in
        // parameter order.
        mJuggernaut[0] = first, mJuggernaut[1] = a, mJuggernaut[2] = b, mJuggernaut[3] = c;
    }
    void CreateLetterbox() override { mLog.Add("ui.letterbox"); }
    void CloseLetterbox() override { mLog.Add("ui.letterboxClose"); }
    void CreateGameOverScreen() override { mLog.Add("ui.gameOver"); }
    // CloseGameOverScreen does not change this answer. The test plays the closing of the screen by
    // setting mGameOverClosed.
    bool IsGameOverScreenClosed() override { return mGameOverClosed; }
    void CloseGameOverScreen() override { mLog.Add("ui.gameOverClose"); }

    bool mGameOverClosed = false;

    uint32_t mHover = 0;
    bool mWatching = false;
    bool mExtended = false;
    uint32_t mArena[2] = {0, 0};
    uint32_t mJuggernaut[4] = {0, 0, 0, 0};

private:
    cCallLog& mLog;
};

// The cursor manager: the cursors made current, in order.
class cFakeCursors final : public ICursorManager
{
public:
    // With a log, each change is also recorded as "cursor <hex id>".
    explicit cFakeCursors(cCallLog* log = nullptr) : mLog(log) {}
    bool SetActiveCursor(uint32_t cursorId) override
    {
        // The same cursor set twice is stored twice, so the size counts calls, not changes of
        // cursor.
        mCursors.push_back(cursorId);
        // The log is optional here, unlike in the other two fakes, hence a pointer that may be
        // null.
        if (mLog)
        {
            char text[24];
            std::snprintf(text, sizeof text, "cursor %x", cursorId);
            mLog->Add(text);
        }
        return true;
    }
    // 0 is returned both when no cursor was set and when the last id was 0; mCursors.empty()
    // separates the two cases.
    uint32_t Last() const { return mCursors.empty() ? 0 : mCursors.back(); }

    std::vector<uint32_t> mCursors;

private:
    cCallLog* mLog;
};
