#pragma once
// cGameWorld: a simulator's spatial view of its level.
//
// Loading a level picks its marker sets (conditions, forced group, one set per weighted group
// drawn from the match's seed, as SelectMarkersets does) and places their markers: each enters
// the marker map by markerId; markers ignored on this platform, client-side animators,
// invisible ground markers and markers of the other side's creation mode are passed over;
// a marker is created at once when activation is disabled or it is always active, else it
// waits as an inactive record until the view reaches it.
//
// Every live object has a leaf (its bounding sphere, its category bit, its handle) in the
// active tree. UpdateActivation stamps what the view volume and the player sphere reach,
// re-creates the inactive records they reach, and turns every live object the pass did not
// stamp into an inactive record (by its deactivation kind) or destroys it. Records keep what
// the object needs to come back: its marker, or asset, place, hit points and loot.
//
// Two trees of 16,384 nodes: the inactive one is separate only when the App asks for it;
// records carry bit 0 in their leaf mask. Query results are object handles that may be stale.
// Simulation thread only.

#include "gameplay/IGameWorld.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class cGameSimulator;
namespace OV {
struct cTarnMarker;
struct Markerset;
} // namespace OV

namespace Gameplay {

class SphereTree;
struct SphereTreeNode;
struct SphereTreePlane;

// App properties read by the world.
namespace GameWorldProperty {
inline constexpr uint32_t kSeparateInactiveTreeClient = 0x2cf3feedu;
inline constexpr uint32_t kSeparateInactiveTreeServer = 0xf587ddf1u;
inline constexpr uint32_t kActivationDisabledClient = 0xe8369a08u;
inline constexpr uint32_t kActivationDisabledServer = 0xf342f8acu;
} // namespace GameWorldProperty

// A remembered object.
struct cInactiveObject
{
    enum : uint32_t
    {
        kMarker = 0,
        kLoot = 1,
        kCreature = 2,
        kSwitchable = 3,
    };
    struct cSavedModifier
    {
        uint32_t mAbilityId;
        uint32_t mRank;
        OV::cAsset* mCallerAsset;
    };

    uint32_t mHandle;
    uint32_t mType;
    OV::cAsset* mAsset;
    float mHitPoints;
    float mPosition[3];
    float mOrientation[4];
    float mScale;
    bool mCanDropLoot;
    uint32_t mSwitchState;
    const OV::Markerset* mMarkerset;
    int32_t mMarkerIndex;
    int32_t mCrystalLevel;
    float mDNAAmount;
    uint8_t mLootItem[32]; // the loot data's item block, as it lies there
    SphereTreeNode* mLeaf;
    uint32_t mLastStamp;
    uint32_t mCategory;
    cSavedModifier mSavedModifiers[4];
};

class cGameWorld final : public IGameWorld
{
public:
    static constexpr uint32_t kTreeNodes = 16384;
    static constexpr uint32_t kInactiveRecords = 8192;
    static constexpr uint32_t kActiveQueryMask = 0x0f1a;
    static constexpr uint32_t kActiveSphereMask = 0x12;
    static constexpr uint32_t kInactiveQueryMask = 0x0f1b;
    static constexpr uint32_t kInactiveSphereMask = 0x13;

    cGameWorld();
    ~cGameWorld() override;
    cGameWorld(const cGameWorld&) = delete;
    cGameWorld& operator=(const cGameWorld&) = delete;

    // IGameWorld: Init creates the trees and the record pool, Clear unloads the level,
    // Destroy frees everything. LoadLevel takes the low seed word and the condition flags set
    // by SetConditionFlags.
    void SetSimulator(cGameSimulator* simulator) override { mSimulator = simulator; }
    void Init(bool client) override;
    void LoadLevel(OV::cAsset* level, uint32_t seedLow, uint32_t seedHigh) override;
    void Clear() override { UnloadLevel(); }
    void Destroy() override;
    void* GetObjectList() override { return this; }
    // flags is not read; a kind mask of 0 means every object category.
    uint32_t GetObjectsInRadius(const float centre[3], float radius, uint32_t* out, uint32_t maxCount, uint32_t flags,
                                uint32_t kindMask) override;
    const void* FindMarker(uint32_t markerId) override;
    void AddObject(cGameObject& object) override;
    void RemoveObject(cGameObject& object) override;

    // Ignored while a level is loaded.
    void LoadLevelWithFlags(OV::cAsset* level, uint32_t seed, uint32_t conditionFlags);
    void UnloadLevel();
    void SetConditionFlags(uint32_t flags) { mConditionFlags = flags; }

    void UpdateObjectBounds(cGameObject& object);
    // Every live object whose bounds-changed byte is set.
    void UpdateMovedObjects();
    // planes: the six view-volume planes; a sphere of radius 0 reaches nothing.
    void UpdateActivation(const SphereTreePlane planes[6], const float sphereCentre[3], float sphereRadius);
    // True when the object's activation stamp plus frames equals the activation counter.
    bool WasActivated(const cGameObject& object, uint32_t frames) const override;
    uint32_t GetObjectsInRadius(const float centre[3], float radius, uint32_t* out, uint32_t maxCount, uint32_t mask);
    // From start toward end; a segment of zero length gives the objects whose spheres hold start.
    uint32_t GetObjectsAlongLine(const float start[3], const float end[3], uint32_t* out, uint32_t maxCount,
                                 uint32_t mask);

    SphereTree* GetActiveTree() const { return mActiveTree; }
    SphereTree* GetInactiveTree() const { return mInactiveTree; }
    OV::cAsset* GetLevel() const { return mLevel; }
    int32_t GetInactiveLivingCount() const { return mInactiveLivingCount; }
    uint32_t GetActivationCounter() const { return mActivationCounter; }
    const std::vector<OV::cAsset*>& GetLoadedMarkersets() const { return mLoadedSets; }
    // The inactive record of a handle, or null.
    const cInactiveObject* FindInactiveObject(uint32_t handle) const;
    uint32_t GetInactiveObjectCount() const { return mInactiveCount; }

private:
    void LoadMarkerset(OV::cAsset* asset, const OV::Markerset& set);
    cInactiveObject* TakeRecord();
    void FreeRecord(cInactiveObject& record);
    void Deactivate(cGameObject& object);
    void Reactivate(cInactiveObject& record);
    bool InsertRecordLeaf(cInactiveObject& record, const float centre[3], float radius);
    void ReleaseHolds();
    cInactiveObject* RecordOfHandle(uint32_t handle);

    cGameSimulator* mSimulator = nullptr;
    bool mClient = true;
    bool mActivationDisabled = false;
    OV::cAsset* mLevel = nullptr;
    SphereTree* mActiveTree = nullptr;
    SphereTree* mInactiveTree = nullptr; // the active tree when not separate
    std::unique_ptr<std::vector<cInactiveObject>> mRecords;
    std::vector<uint32_t> mFreeRecords;
    uint32_t mInactiveCount = 0;
    uint16_t mSerial = 0;
    std::vector<cInactiveObject*> mReactivation;
    uint32_t mActivationCounter = 0;
    uint32_t mStamp = 0; // of the last pass (the counter, or 1 when it wrapped to 0)
    std::vector<OV::cAsset*> mLoadedSets;
    std::vector<OV::cAsset*> mHeld;
    std::unordered_map<uint32_t, const OV::cTarnMarker*> mMarkers;
    int32_t mInactiveLivingCount = 0;
    uint32_t mConditionFlags = 0;
};

// The program's game worlds: every simulator made without one gets a cGameWorld.
void InstallGameWorlds();

} // namespace Gameplay
