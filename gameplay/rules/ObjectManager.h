#pragma once
// cObjectManager: the single authority over the game objects of one simulator. It creates an
// object in the simulator's object pool from a marker record (a level marker, or a zeroed one
// that code fills), finds it again by handle, walks the live objects in slot order and destroys
// them.
//
// Creation and destruction each run an ordered table of named steps that build and tear down
// the object's gameplay components. A step whose function is not set (its component is not
// built yet) is skipped; tests and later subsystems set or insert steps by name.
//   created:   blackboard, abilityContainer, behaviorTree, luaThread, attributes, brain,
//              combatData, doorsAndTeleporters, loot, triggerVolume, registeredComponents,
//              lifetime
//   destroyed: triggerVolume, loot, doorsAndTeleporters, attachment, beingDestroyed,
//              objectGoing, abilityInstances, behaviorReset, registeredComponents,
//              combatData, attributes, brain, blackboard, luaThread, behaviorTreeData,
//              locomotion, physicsAndNavigation, attributeSnapshot
// Every step runs with the object's noun read-locked. After the created steps the object
// enters the game world; after the destroyed steps it leaves it, and the free callback returns
// its slot. Simulation thread only.

#include "gameplay/IObjectManager.h"
#include "gameplay/rules/LootItem.h"

#include <functional>
#include <string>
#include <vector>

namespace OV {
struct cTarnMarker;
struct Noun;
struct ResourceKey;
} // namespace OV
namespace Zo {
struct ResourceKey;
}

namespace Gameplay {

class cObjectManager;

// What a step sees: the manager, the object, its noun record (null without a noun) and the
// marker or create data it came from (null when none).
struct cObjectStepContext
{
    cObjectManager& mManager;
    cGameObject& mObject;
    const OV::Noun* mNoun;
    const void* mMarker;
};

using ObjectStepFn = std::function<void(cObjectStepContext& context)>;

struct cObjectStep
{
    std::string mName;
    ObjectStepFn mRun; // empty: skipped
};

// Names of the steps.
namespace ObjectStep {
inline constexpr const char* kBlackboard = "blackboard";
inline constexpr const char* kAbilityContainer = "abilityContainer";
inline constexpr const char* kBehaviorTree = "behaviorTree";
inline constexpr const char* kLuaThread = "luaThread";
inline constexpr const char* kAttributes = "attributes";
inline constexpr const char* kBrain = "brain";
inline constexpr const char* kCombatData = "combatData";
inline constexpr const char* kDoorsAndTeleporters = "doorsAndTeleporters";
inline constexpr const char* kLoot = "loot";
inline constexpr const char* kTriggerVolume = "triggerVolume";
inline constexpr const char* kRegisteredComponents = "registeredComponents";
inline constexpr const char* kLifetime = "lifetime";
inline constexpr const char* kAttachment = "attachment";
inline constexpr const char* kBeingDestroyed = "beingDestroyed";
inline constexpr const char* kObjectGoing = "objectGoing";
inline constexpr const char* kAbilityInstances = "abilityInstances";
inline constexpr const char* kBehaviorReset = "behaviorReset";
inline constexpr const char* kBehaviorTreeData = "behaviorTreeData";
inline constexpr const char* kLocomotion = "locomotion";
inline constexpr const char* kPhysicsAndNavigation = "physicsAndNavigation";
inline constexpr const char* kAttributeSnapshot = "attributeSnapshot";
} // namespace ObjectStep

// The quaternion (x, y, z, w) of three angles in degrees: rotation about x, then y, then z in
// the fixed frame (q = qz qy qx).
void QuaternionFromDegrees(float outQuaternion[4], float xDegrees, float yDegrees, float zDegrees);

// An object's expiry time for a lifetime in seconds created at nowMs: nowMs + the lifetime in
// ms truncated toward zero; 0 (never) for a lifetime of 0.
uint64_t ExpiryTimeMs(uint64_t nowMs, float lifetimeSeconds);

class cObjectManager : public IObjectManager
{
public:
    cObjectManager();
    ~cObjectManager() override;

    // IObjectManager.
    void SetSimulator(cGameSimulator* simulator) override { mSimulator = simulator; }
    void RegisterPool(cObjectPoolT* pool, GameObjectAllocFn create, GameObjectFreeFn release) override;
    cGameObject* CreateObject(const cObjectCreateRequest& request) override;
    void DestroyObject(uint32_t handle) override;
    void DestroyAllObjects() override;
    void ReleasePool() override;
    cGameObject* FindObject(uint32_t handle) override;
    int32_t FirstIndex() override { return 0; }
    cGameObject* NextObject(int32_t& index) override;
    const void* GetSourceMarker(const cGameObject& object) override;
    float GetFootprintRadius(const cGameObject& object) override;
    void LobObject(cGameObject& object, const float target[3], float a, float b) override;

    cGameObject* CreateObject(const OV::cTarnMarker& marker, const void* markerset, int32_t markerIndex) override;
    // The number of live objects.
    int32_t GetObjectCount() const;
    // The handle of the first live object (slot order) placed by that marker id; 0 when none.
    uint32_t FindObjectByMarkerId(uint32_t markerId);
    // The marker that placed the object in the current level, or null.
    const OV::cTarnMarker* GetMarker(const cGameObject& object);
    // The object's model key: a shared zero key for creatures, else the noun's model key. A
    // per-object model variant has nothing to read: the Noun record (472 bytes, 63 fields) holds
    // no model-variant table and a game object no variant id, so the client, too, draws the
    // noun's key (what a variant lookup gives for variant 0).
    virtual const Zo::ResourceKey& GetModelKey(const cGameObject& object, const OV::Noun& noun);

    // The two hooks: run the step tables.
    virtual void OnObjectCreated(cGameObject& object, const void* marker);
    virtual void OnObjectDestroyed(cGameObject& object);

    std::vector<cObjectStep>& CreatedSteps() { return mCreatedSteps; }
    std::vector<cObjectStep>& DestroyedSteps() { return mDestroyedSteps; }
    // Sets the function of the named step of a table (empty: skip it); false when the table
    // has no step of that name.
    static bool SetStep(std::vector<cObjectStep>& table, const char* name, ObjectStepFn run);
    // Inserts a step before the named one (at the end when there is none of that name).
    static void InsertStepBefore(std::vector<cObjectStep>& table, const char* before, cObjectStep step);

    // The loot given to players of this simulation (cSimPlayer::AddLoot), each raised to the
    // party's level when that applies, in the order given.
    void RecordPlayerLoot(uint8_t playerIndex, const LootItem& item);
    std::vector<LootItem> GetPlayerLoot(uint8_t playerIndex) const;

    cGameSimulator* GetSimulator() const { return mSimulator; }

protected:
    cGameSimulator* mSimulator = nullptr;

private:
    void RunSteps(std::vector<cObjectStep>& table, cGameObject& object, const void* marker);

    cObjectPoolT* mPool = nullptr;
    GameObjectAllocFn mAlloc = nullptr;
    GameObjectFreeFn mFree = nullptr;
    std::vector<cObjectStep> mCreatedSteps;
    std::vector<cObjectStep> mDestroyedSteps;
    std::vector<std::pair<uint8_t, LootItem>> mPlayerLoot;
};

} // namespace Gameplay
