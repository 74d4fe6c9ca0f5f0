#pragma once
// Doubles of the simulator's neighbours: a game world with a linear radius query and a marker
// map, and recording physics world, script system, replay writers and ability rules. Each
// records its calls as text lines, in order.

#include "gameplay/IAbilityEvents.h"
#include "gameplay/IGameWorld.h"
#include "ai/director/ILevelDirector.h"
#include "ai/physics/IPhysicsWorld.h"
#include "ai/replay/IReplayState.h"
#include "lua/IScriptSystem.h"
#include "simulator/core/SimulatorNeighbours.h"
#include "simulator/core/tests/support/TestNavigation.h"

#include <array>
#include <functional>
#include <optional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace Gameplay {
class IObjectManager;
}

namespace SimTest {

class cTestGameWorld : public Gameplay::IGameWorld
{
public:
    void Init(bool client) override { mLog.push_back(client ? "init client" : "init server"); }
    void LoadLevel(OV::cAsset* level, uint32_t seedLow, uint32_t seedHigh) override;
    void Clear() override { mLog.push_back("clear"); }
    void Destroy() override { mLog.push_back("destroy"); }
    void* GetObjectList() override { return &mLog; }
    // Every live object of the object manager within radius of centre (3D), in slot order,
    // leaving out those given a kind in mKinds that the mask does not hold.
    uint32_t GetObjectsInRadius(const float centre[3], float radius, uint32_t* out, uint32_t maxCount, uint32_t flags,
                                uint32_t kindMask) override;
    const void* FindMarker(uint32_t markerId) override;

    Gameplay::IObjectManager* mObjects = nullptr;
    std::unordered_map<uint32_t, const void*> mMarkers;
    std::unordered_map<uint32_t, uint32_t> mKinds; // object kind bits by handle
    // When set, places the level's markers (after the load is logged).
    std::function<void(OV::cAsset* level, uint32_t seedLow, uint32_t seedHigh)> mPlaceMarkers;
    std::vector<std::string> mLog;
};

class cRecordingPhysicsWorld : public IPhysicsWorld
{
public:
    void Shutdown() override { mLog.push_back("Shutdown"); }
    void Update() override
    {
        mLog.push_back("Update");
        UpdateTriggers();
    }
    void SetGravity(float gravity) override;
    void SetMode(int32_t mode) override { mLog.push_back("SetMode " + std::to_string(mode)); }
    void LoadLevel(OV::cAsset* level, int32_t flags) override;
    void UnloadLevel() override { mLog.push_back("UnloadLevel"); }
    void AddObject(cGameObject& object, int32_t physicsType, const Zo::ResourceKey& physicsKey, float density) override;
    void RemoveObject(cGameObject& object) override;
    void ActivateObject(cGameObject& object) override;
    void Init(bool client) override { mLog.push_back(client ? "Init client" : "Init server"); }
    void* GetPhysicsInterface() override { return &mInterface; }

    // Trigger shapes are analytic: an object is inside when its position is. Update reports
    // enter, stay and exit from the objects' positions, as the shape's contact flags ask.
    uint32_t CreateTriggerShape(const cTriggerShapeDesc& desc) override;
    void RemoveTriggerShape(uint32_t shape) override;
    void MoveTriggerShape(uint32_t shape, const float centre[3], const float orientation[4]) override;
    void RunTriggerOverlap(const cTriggerShapeDesc& desc) override;
    static bool ShapeContains(const cTriggerShapeDesc& desc, const float point[3]);
    const cTriggerShapeDesc* FindTriggerShape(uint32_t shape) const;
    // Keeps each box asked about (centre, half extents) and answers mBoxOverlaps.
    bool CheckBoxOverlap(const float centre[3], const float halfExtents[3], const float rotation[4]) const override;

    struct cShape
    {
        cTriggerShapeDesc mDesc;
        std::vector<uint32_t> mInside; // object handles
    };

    int mInterface = 0;
    Gameplay::IObjectManager* mObjects = nullptr;
    std::map<uint32_t, cShape> mShapes;
    uint32_t mNextShape = 1;
    std::vector<std::string> mLog;
    bool mBoxOverlaps = false;
    mutable std::vector<std::array<float, 6>> mBoxes;

private:
    std::vector<uint32_t> ObjectsInside(const cTriggerShapeDesc& desc) const;
    void UpdateTriggers();
};

class cRecordingScriptSystem : public IScriptSystem
{
public:
    void Init(uint32_t threadSlots, uint32_t creationValue, uint32_t heapBytes) override;
    void InitShared(uint32_t threadSlots, uint32_t creationValue, IScriptSystem& master) override;
    void RegisterSimulatorBindings() override { mLog.push_back("RegisterSimulatorBindings"); }
    void Shutdown() override { mLog.push_back("Shutdown"); }
    void CollectGarbage() override { mLog.push_back("CollectGarbage"); }
    void RunScheduler() override { mLog.push_back("RunScheduler"); }

    // Functions are the paths in mFunctions; threads those in mThreads. Calls and releases log
    // "call <thread> <reference> <handles>..." and "release <thread> <reference>".
    uint32_t ReferenceFunction(const char* path) override;
    uint32_t GetFirstThread() const override { return mFirstThread; }
    bool ThreadExists(uint32_t thread) const override;
    bool CallFunction(uint32_t thread, uint32_t reference, const uint32_t* handles, uint32_t count) override;
    // Logs the call like CallFunction; answers mReturnedHandle when it is set.
    bool CallFunctionForHandle(uint32_t thread, uint32_t reference, const uint32_t* handles, uint32_t count,
                               uint32_t& handle) override;
    void ReleaseReference(uint32_t thread, uint32_t reference) override;

    std::optional<uint32_t> mReturnedHandle;
    std::map<std::string, uint32_t> mFunctions;
    std::vector<uint32_t> mThreads;
    uint32_t mFirstThread = 0;
    std::vector<std::string> mLog;
};

// Writer states log into their factory's log; Release drops the stream and frees the state.
class cRecordingReplayWriters : public IReplayWriterFactory
{
public:
    IReplayState* CreateWriter(Zo::IO::FileStream& stream, cGameSimulator& simulator, uint32_t a, uint32_t b,
                               uint32_t levelId, uint32_t seedLow, uint32_t seedHigh) override;

    std::vector<std::string> mLog;
};

class cRecordingAbilityEvents : public Gameplay::IAbilityEvents
{
public:
    void SendAbilityEventToObject(uint32_t kind, uint32_t objectHandle) override;
    void EndAbilityInstances(cGameObject& object, uint32_t abilityId) override;
    uint32_t StartAbilityInstance(uint32_t abilityId, cGameObject& target, cGameObject& caster,
                                  const void* source) override;
    bool HasInstanceFromSource(cGameObject& object, const void* source) override;
    // Logs "start <id> <target> <caster> level <n>" and answers the next running handle
    // (0x100, 0x101, ...).
    uint32_t StartAbilityInstanceAtLevel(uint32_t abilityId, cGameObject& target, cGameObject& caster,
                                         uint32_t level) override;
    void EndAbilityInstance(uint32_t instanceHandle) override;
    // Logs "parameters <handle> <value>...".
    void SetAbilityInstanceParameters(uint32_t instanceHandle, const float* values, uint32_t count) override;
    // Logs "raise <kind> <object> <argument 1> <argument 2>" and answers mRaiseAnswer.
    bool RaiseAbilityEvent(uint32_t kind, uint32_t objectHandle, uint32_t argument1, float argument2) override;

    bool mRaiseAnswer = true;
    uint32_t mNextInstance = 0x100;
    std::vector<std::string> mLog;
    std::vector<const void*> mSources; // of the instances started, in order
};

// A level director that answers from its members and logs "start", "marker <owner>", "prune",
// "boss <id>" and "orb <answer>".
class cScriptedLevelDirector : public ILevelDirector
{
public:
    void StartLevel(OV::cAsset* level, bool buildSpawnSets) override;
    bool IsActive() const override { return mActive; }
    // Logs "marker <owner>" and answers mRegisterAnswer.
    bool RegisterMarker(const OV::cTarnMarker& marker, uint32_t owner) override;
    void PruneSpawnPoints() override;
    float GetKillPercent() override { return mKillPercent; }
    bool IsBossDead() const override { return mBossDead; }
    void SetBossId(uint32_t id) override;
    // The next answer of mOrbs (then kHealthOrb once they are used up).
    int32_t DecideOrbDrop() override;

    std::vector<int32_t> mOrbs;
    size_t mNextOrb = 0;
    bool mActive = false;
    bool mRegisterAnswer = true;
    float mKillPercent = 0.0f;
    bool mBossDead = false;
    std::vector<std::string> mLog;
};

// One of each, wired into a neighbour set.
struct cTestNeighbours
{
    cTestGameWorld mGameWorld;
    cRecordingPhysicsWorld mPhysics;
    cRecordingScriptSystem mScript;
    cScriptedLevelDirector mDirector;
    cRecordingReplayWriters mReplays;
    cFlatPlaneNavigation mNavigation;

    cSimulatorNeighbours Neighbours()
    {
        cSimulatorNeighbours n;
        mPhysics.mObjects = mGameWorld.mObjects;
        n.mPhysicsWorld = &mPhysics;
        n.mGameWorld = &mGameWorld;
        n.mScriptSystem = &mScript;
        n.mLevelDirector = &mDirector;
        n.mReplayWriters = &mReplays;
        n.mNavigation = &mNavigation;
        return n;
    }
};

// "0x" and eight lower-case hex digits.
std::string Hex(uint32_t value);

} // namespace SimTest
