#pragma once
// cCreatureAnimManager: the single owner of the creature animation runtime. Made once at
// start-up, published in the UI service table and initialised with the App property "demo":
// it brings the animation globals up, loads the animation-list table, keeps the shared rig
// cache, runs the background loads of animation files and hands their bytes to the animation
// reader once a frame, and reloads lists, gaits and animations when their resources change.
// It answers the game client's animation look-ups from the list table.
//
// Counted by the shared rule (Zo::tCounted): a new manager has count 0, the first holder takes
// the first reference and the Release of the last deletes it; the message server's references
// to it as a handler are the same count.

#include "animation/runtime/creatures/CreatureAnimLookup.h"
#include "animation/runtime/creatures/CreatureAnimWorld.h"
#include "animation/runtime/globals/IAnimationSource.h"
#include "animation/runtime/lists/AnimList.h"

#include "Core/AxlKernel/messaging/HandlerRegistration.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class cAnimation;
class cCreatureAnimWorld;
class cCreatureRig;
class cJob;
class cPropertyList;
class IDatabase;
class IDatabaseRecord;
namespace Zo::IO {
class IStream;
class MemoryStream;
}
namespace LineScript {
class Command;
}
namespace Materials {
struct cMaterial;
}

// The runtime's tuning property list and the properties the manager reads from it.
constexpr uint32_t kCreatureAnimPropertyList = 0x1347BA4Du;
constexpr uint32_t kDefaultAnimationProperty = 0x213EB74Fu;
constexpr uint32_t kRigTrimCountProperty = 0xCE55AEB1u;
// The material manager's material of the debugging views (the blocks display, the debug switch).
constexpr uint32_t kDebugMaterialId = 0xB660F636u;
// The demo list and its array of animation-list ids made resident at start-up.
constexpr uint32_t kDemoPropertyList = 0x5DE9BCFFu;
constexpr uint32_t kDemoAnimListsProperty = 0xACDAB823u;

// Messages.
constexpr uint32_t kMsgResourceReloaded = 0x00F62ADDu;
constexpr uint32_t kMsgAppModeChanged = 0x022D1ADCu;

// The deformation-table cache.
constexpr uint32_t kDeformationCacheMagic = 0x70637470u; // "pctp"
constexpr uint32_t kDeformationCacheVersion = 4;

class cCreatureAnimManager final : public Zo::tCounted<ICreatureAnimWorldOwner, int32_t>,
                                   public ICreatureAnimLookup,
                                   public IAnimationSource,
                                   public Zo::Messaging::IHandler
{
public:
    cCreatureAnimManager();
    cCreatureAnimManager(const cCreatureAnimManager&) = delete;
    cCreatureAnimManager& operator=(const cCreatureAnimManager&) = delete;

    // One count for its holders and for the message server, which holds it as a handler.
    int32_t AddRef() override { return tCounted::AddRef(); }
    int32_t Release() override { return tCounted::Release(); }
    int32_t GetRefCount() const { return RefCount(); }

    // False only when the animation globals cannot be brought up; a missing service skips
    // its step.
    bool Init(bool demo);
    bool Shutdown();
    // Once a frame: finished background loads, the block library's time, the rig cache trim.
    void Update();
    float GetBlockTimeBudget() const { return mBlockTimeBudget; }
    void SetBlockTimeBudget(float seconds) { mBlockTimeBudget = seconds; }
    // Caches the rig under the key unless the key is taken (the rig gains a reference when it
    // goes in); false for a null rig or a taken key.
    bool AddRigToCache(uint64_t key, cCreatureRig* rig);
    size_t GetRigCacheSize() const { return mRigCache.size(); }
    // The rig cached under the key (not counted), or null.
    cCreatureRig* FindCachedRig(uint64_t key) const override;
    // Caches the rig under the key, replacing (and releasing) what the key held.
    void PutRigInCache(uint64_t key, cCreatureRig* rig) override;

    // A new animation world of the name: the manager keeps a reference and the caller gets one.
    cCreatureAnimWorld* CreateWorld(const char16_t* name);
    // Drops the manager's reference to the world (Shutdown of the world).
    void RemoveWorld(cCreatureAnimWorld* world) override;
    const std::vector<cCreatureAnimWorld*>& GetWorlds() const { return mWorlds; }
    // The runtime's tuning property list (not counted), or null before Init.
    cPropertyList* GetProperties() const override { return mProperties; }
    // The material the blocks display and the debug switch use (the material manager's, not
    // owned; Init looks it up), or null.
    const Materials::cMaterial* GetDebugMaterial() const override { return mDebugMaterial; }
    void SetDebugMaterial(const Materials::cMaterial* material) { mDebugMaterial = material; }
    // With the demo flag: the animation lists named by the demo list made resident.
    void PreloadDemoAnimations();

    // Animation requests and background loading.
    void FlushAnimations();
    void RequestListAnimations(uint32_t listId, const uint32_t* choiceIndex);
    void RequestAnimation(uint32_t id) override;
    void CancelAnimationRequest(uint32_t id) override;
    void ProcessFinishedLoads();
    cAnimation* LoadListAnimations(uint32_t listId);
    // The finished bytes of a pending load (not counted), waiting for them with wait; null
    // without a pending load, without its result, or unfinished without wait.
    Zo::IO::MemoryStream* GetPendingLoadData(uint32_t id, bool wait) override;
    bool HasPendingLoad(uint32_t id) const override { return mPendingLoads.count(id) != 0; }
    size_t GetPendingLoadCount() const { return mPendingLoads.size(); }

    // Animation lists.
    void LoadAnimLists(bool force);
    bool SetDefaultAnimation(uint32_t listId);
    cAnimation* GetDefaultAnimation() const override { return mDefaultAnimation; }
    const AnimListEntry* FindAnimList(uint32_t listId) const override;
    // Null while the table is empty.
    const AnimListTable* GetAnimListTable() const { return mAnimLists.empty() ? nullptr : &mAnimLists; }
    uint32_t GetCurrentMode() const { return mCurrentMode; }
    bool SaveAnimListCache(IDatabase* database);

    // Tools that rewrite data in the current format.
    bool SaveRegistryCache(IDatabase* database);
    bool ResaveGaits(IDatabase* database);
    bool ResaveAnimations(IDatabase* database, const std::vector<std::u16string>& excludedFolders);

    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    const cCreatureAnimation* FindAnimation(uint32_t animId) override;

    // How often the list table was (re)read: tests and the start-up line.
    uint32_t GetAnimListLoadCount() const { return mAnimListLoads; }

private:
    struct PendingLoad
    {
        cJob* job = nullptr;
        IDatabaseRecord* record = nullptr;
    };

    ~cCreatureAnimManager() override;
    void RemovePending(std::map<uint32_t, PendingLoad>::iterator entry);
    void ClearGaitCaches();
    void TrimRigCache();
    void ReleaseRigs();

    float mBlockTimeBudget = 0.002f;
    cAnimation* mDefaultAnimation = nullptr;
    std::map<uint64_t, cCreatureRig*> mRigCache;
    std::map<uint32_t, PendingLoad> mPendingLoads;
    cPropertyList* mProperties = nullptr;
    Zo::Messaging::HandlerRegistration mRegistration;
    uint32_t mCurrentMode = 0;
    AnimListTable mAnimLists;
    uint32_t mAnimListLoads = 0;
    cCreatureAnimation mLookup;
    std::vector<cCreatureAnimWorld*> mWorlds;
    const Materials::cMaterial* mDebugMaterial = nullptr;
    LineScript::Command* mBlocksModeCommand = nullptr;
};

// The console command name of the blocks display switch.
constexpr const char* kBlocksModeCommandName = "blocksmode";

// Allocates a manager (count 0).
cCreatureAnimManager* CreateCreatureAnimManager();
// The manager between its Init and its Shutdown, or null.
cCreatureAnimManager* GetRunningCreatureAnimManager();

// Starts a job that reads the whole stream into memory; the job's result, once it has
// finished, is a Zo::IO::MemoryStream of every byte (none after a short read or an unknown
// size). The stream must stay open until the job has finished or been cancelled. *job gets a
// reference (releasing what it held). False when no job can be had.
bool StartBackgroundLoad(Zo::IO::IStream* stream, cJob** job);
