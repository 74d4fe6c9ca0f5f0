#pragma once
// What the level states need of the game client while a level is loaded: the simulator's clock,
// players and objects, the ability definitions of the local player's creature, the navigation
// and physics queries, the pointer ray, the player commands and the level's own steps. The game
// client answers for the simulator, the gameplay rules and the navigation it holds. Handles are
// the simulator's object handles (0 = none).

#include <cstdint>
#include <string>
#include <vector>

class ILuaThread;

struct cPoint3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// The fields of a game object that the pointer rules read.
struct cLevelObjectInfo
{
    cPoint3 mPosition;
    uint8_t mTeam = 0;
    bool mTargetable = false;
    bool mHasCombatData = false;
    float mHitPoints = 0.0f;
    bool mHasAttributeData = false;
    float mAttribute29 = 0.0f;
    bool mHasBlackboard = false;
    bool mBlackboardActive = false;
    bool mBlackboardHidden = false;
    bool mHasLootData = false;
    float mPickUpLock = 0.0f;
    // The door interaction, else the interactable ability, else 0.
    uint32_t mInteractionId = 0;
    bool mInteractionAvailable = false;
    uint32_t mAssetType = 0;
    bool mHasPathFinder = false;
};

// An ability of a slot of the local player's active creature.
struct cSlotAbility
{
    uint32_t mId = 0;
    // The definition record, handed to scripts as a pointer argument.
    const void* mDefinition = nullptr;
    int32_t mRank = 0;
    // By rank; 0 means the default range.
    std::vector<float> mRanges;
    uint32_t mFlags = 0;
    int32_t mTargetingKind = 0;
    int32_t mTeamRule = 0;
};

struct cLevelPlayerInfo
{
    uint8_t mTeam = 255;
    uint8_t mSlot = 0;
    uint32_t mCreature = 0;
    std::u16string mDisplayName;
};

class ILevelClient
{
public:
    // The simulator's clock in milliseconds.
    virtual uint64_t GetSimTimeMs() = 0;

    // The local player and its current creature.
    virtual bool HasLocalPlayer() = 0;
    virtual uint8_t GetLocalPlayerIndex() = 0;
    virtual uint32_t GetLocalCreature() = 0;
    // The simulator's spawn point for the local player's team and slot; false without a player.
    virtual bool GetLocalSpawnPoint(cPoint3& out) = 0;

    // The players' gameplay indices in table order (observers left out when skipObservers).
    virtual std::vector<uint8_t> ListPlayerIndices(bool skipObservers) = 0;
    virtual bool GetPlayer(uint8_t index, cLevelPlayerInfo& out) = 0;

    // False for 0 or a stale handle.
    virtual bool GetObjectInfo(uint32_t handle, cLevelObjectInfo& out) = 0;
    // At most maxCount objects along the segment.
    virtual std::vector<uint32_t> GetObjectsAlongLine(const cPoint3& start, const cPoint3& end, uint32_t maxCount) = 0;
    // Tests the segment against the object's collision shape; true with the distance from start.
    virtual bool RayHitsObjectShape(uint32_t handle, const cPoint3& start, const cPoint3& end, float& distance) = 0;
    // The first physics hit of a ray from start along the unit direction.
    virtual bool RaycastPhysics(const cPoint3& start, const cPoint3& direction, cPoint3& hit) = 0;
    // The path length from the object to the point; negative when it cannot be reached.
    virtual float GetPathDistance(uint32_t handle, const cPoint3& point, int32_t budget) = 0;
    // The walkable position closest to the point.
    virtual bool FindClosestNavPosition(uint32_t handle, const cPoint3& point, cPoint3& out) = 0;
    virtual bool FindPathPoints(uint32_t handle, const cPoint3& target, std::vector<cPoint3>& out) = 0;
    // The start and end of the ray under the pointer, from the current mode's viewer.
    virtual bool GetPointerRay(cPoint3& start, cPoint3& end) = 0;
    virtual bool IsPointerInEdgeMargin() = 0;
    // The object's definition file under the data folder (UTF-8 path); false when none.
    virtual bool GetDefinitionFilePath(uint32_t handle, std::string& path) = 0;

    // The ability of the slot; false without one.
    virtual bool GetSlotAbility(int32_t slot, cSlotAbility& out) = 0;
    virtual bool IsAbilitySlotUsable(int32_t slot) = 0;

    // Player commands of the local creature.
    virtual void MoveTo(const cPoint3& point, bool follow) = 0;
    virtual void StopMove() = 0;
    virtual void UseAbility(int32_t slot, const cPoint3& point, const cPoint3& targetPoint, uint32_t target,
                            bool repeat, bool clamp, bool final) = 0;
    virtual void StopAbility() = 0;
    virtual void PickUp(uint32_t handle, const cPoint3& position, uint8_t value) = 0;
    virtual void Interact(uint32_t handle) = 0;
    virtual void HandleClientEvent(uint32_t eventId) = 0;
    virtual void RequestOverdrive() = 0;
    virtual void SelectSquadCreature(int32_t index) = 0;

    // The UI's reticle script thread, or null.
    virtual ILuaThread* GetReticleThread() = 0;

    // Per-frame steps and the level's life.
    virtual void Update(int32_t argument) = 0;
    virtual void ApplyCameraHudValues() = 0;
    virtual void ToggleGameMenuOnEscape() = 0;
    virtual void PollChatTriggers() = 0;
    virtual void ResetLevelFeedback() = 0;
    virtual void ResetGameAudio() = 0;
    virtual void EndLevel() = 0;
    virtual void SelectListener(uint32_t listenerId) = 0;
    // The position of the first object of the level's marker lists of the type.
    virtual bool FindMarkerObject(uint32_t type, cPoint3& out) = 0;
    // The level's camera values: first angle, second angle, distance (negative = keep).
    virtual void GetLevelCameraValues(float out[3]) = 0;
    virtual std::string GetLocaleName() = 0;
    // The tutorial's end: the experience stored in the progress record with its level.
    virtual void CompleteTutorial(uint32_t experience) = 0;

protected:
    ~ILevelClient() = default;
};
