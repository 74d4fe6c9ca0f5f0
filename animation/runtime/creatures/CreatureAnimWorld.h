#pragma once
// cCreatureAnimWorld: a named animation world of the creature animation manager. It creates
// animated creatures (from a model resource key, a loaded creature model or a rig file) with
// their body, player, optional model binding and the effects of their rig's attachment points,
// keeps them in a list, and once a frame prepares them (tuning, culling, ordering, budgeted
// animation levels, hand-over of their settings to the body, player evaluation), moves them by
// their root motion and evaluates them; it destroys them when their last reference goes. The
// game graphics own "GameAnimWorld", the editor its own worlds.
//
// Counted by the shared rule (Zo::tCounted): a new world has count 0, the first holder takes the
// first reference and the Release of the last deletes it. Main thread only.

#include "animation/runtime/creatures/IAnimatedCreatureHost.h"
#include "graphics/world/ICreatureModelFactory.h"

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <string>
#include <vector>

class cAnimatedCreature;
class cCreatureAnimWorld;
class cCreatureRig;
class cPropertyList;
class cViewer;
struct CreatureGroundQuery;
class ICreatureModel;
class IEffectsWorld;
namespace Materials {
struct cMaterial;
}

// The horizon test of a spherical world: (context, creature, 0, 0, 0, 1) -> the planet radius.
using CreatureCullCallback = float (*)(void* context, cAnimatedCreature* creature, int32_t, int32_t, int32_t, int32_t);

// Tuning properties of the world's frame.
namespace CreatureWorldProperty {
constexpr uint32_t kTimeScale = 0xF29F5604u;
constexpr uint32_t kBodySwitch = 0xF113323Du;
constexpr uint32_t kGaitValue = 0xCBB76B7Au;
constexpr uint32_t kSolverValueA = 0x1EA25555u;
constexpr uint32_t kSolverValueB = 0x051E19BDu;
constexpr uint32_t kSolverValueC = 0xF585405Fu;
constexpr uint32_t kLevel2Size = 0xA22260B1u;
constexpr uint32_t kLevel1Size = 0x18C01E40u;
constexpr uint32_t kDebugMaterial = 0xE0E98B25u;
constexpr uint32_t kLevel2Budget = 0x17128238u;
constexpr uint32_t kLevel1Budget = 0xF2F23C29u;
constexpr uint32_t kLevel0Budget = 0xF987C782u;
constexpr uint32_t kSettleTime = 0xB9A5E29Cu;
constexpr uint32_t kFadeTime = 0xEE48FD58u;
constexpr uint32_t kAnimationBudget = 0x52451E18u;
constexpr uint32_t kBlockBudget = 0x71AE0CEBu;
constexpr uint32_t kBlockDisplayMode = 0x0DA61D1Cu;
constexpr uint32_t kDistanceScale = 0xE60E8CE2u;
// The blocks display.
constexpr uint32_t kBoxMode = 0xC2DAFABBu;
constexpr uint32_t kGroundMarker = 0x567AD0F2u;
constexpr uint32_t kLookMarker = 0xCAEA3820u;
constexpr uint32_t kUnreadyOnly = 0x3D781D85u;
constexpr uint32_t kHorizonCulling = 0xE536DE74u;
constexpr uint32_t kShowBlocksSwitch = 0xF0A16BFCu;
} // namespace CreatureWorldProperty

// The process-wide values the frame publishes for the body runtime, the gaits and the solver;
// they hold their built-in values until the first preparation.
struct CreatureWorldTuning
{
    bool bodySwitch = true;
    int32_t gaitValue = 5;
    int32_t solverValues[3] = {0, 0, 0};
    float settleTime = 0.4f;
    float fadeTime = 0.2f;
    uint32_t animationBudget = 0xF00000u;
    uint32_t blockBudget = 0x1400000u;
};
const CreatureWorldTuning& GetCreatureWorldTuning();
// The values as the world's preparation writes them.
CreatureWorldTuning& MutableCreatureWorldTuning();
// Back to the built-in values (tests).
void ResetCreatureWorldTuning();

// The rig cache key of a creature source (low word, high word).
uint64_t RigKeyOfModel(uint32_t instance, uint32_t group);
uint64_t RigKeyOfPath(const char* utf8Path);
// The UTF-8 form of a 16-bit rig path cut to at most 260 bytes on a character boundary,
// followed by ".blocks".
std::string RigFilePath(const char16_t* path);

// What a world asks of the creature animation manager that made it: its tuning, the debugging
// views' material, the shared rig cache and the world list. The world holds a reference.
class ICreatureAnimWorldOwner : public Zo::COM::IRefCount
{
public:
    // The runtime's tuning property list (not counted), or null.
    virtual cPropertyList* GetProperties() const = 0;
    // The material of the debugging views (not owned), or null.
    virtual const Materials::cMaterial* GetDebugMaterial() const = 0;
    // The rig cached under the key (not counted), or null.
    virtual cCreatureRig* FindCachedRig(uint64_t key) const = 0;
    // Caches the rig under the key, replacing (and releasing) what the key held.
    virtual void PutRigInCache(uint64_t key, cCreatureRig* rig) = 0;
    // Drops the owner's reference to the world (Shutdown of the world).
    virtual void RemoveWorld(cCreatureAnimWorld* world) = 0;

protected:
    ~ICreatureAnimWorldOwner() override = default;
};

class cCreatureAnimWorld final : public Zo::tCounted<Zo::COM::IRefCount, int32_t>, public IAnimatedCreatureHost
{
public:
    static constexpr int32_t kScratchTransforms = 255;

    cCreatureAnimWorld(ICreatureAnimWorldOwner* manager, const char16_t* name);
    cCreatureAnimWorld(const cCreatureAnimWorld&) = delete;
    cCreatureAnimWorld& operator=(const cCreatureAnimWorld&) = delete;

    // The number of references held.
    int32_t GetRefCount() const { return RefCount(); }

    void DrawCreatureBlocks(uint8_t pass, int32_t colourSource, cViewer* const* viewer, void* drawContext);
    void SetCullCallback(bool enabled, CreatureCullCallback callback, void* context);
    bool SetMakeModelBinding(bool flag);
    void SetEffectsWorld(IEffectsWorld* world);
    // The ground under the world's creatures: every creature made from now on, and every listed
    // one now, asks it (null: a flat world at height 0). Not copied: the owner keeps it alive.
    void SetGroundQuery(const CreatureGroundQuery* query);
    const CreatureGroundQuery* GetGroundQuery() const { return mGroundQuery; }
    bool SetModelFactory(ICreatureModelFactory* factory, bool makeBinding, int32_t unused, bool registerRigs,
                         bool modelDataFlag);
    bool Shutdown();
    void Update(float dt, cViewer* viewer);
    void PrepareCreatures(float dt, cViewer* viewer);
    void EvaluateCreatures(float dt, cViewer* viewer);
    cAnimatedCreature* CreateCreatureFromKey(uint32_t instance, uint32_t type, uint32_t group, int32_t level,
                                             const float position[3], const float orientation[4], bool cache);
    cAnimatedCreature* CreateCreatureFromModel(ICreatureModel* model, int32_t level, const float position[3],
                                               const float orientation[4], bool cache);
    cAnimatedCreature* CreateCreatureFromRigFile(const char16_t* path, int32_t level, const float position[3],
                                                 const float orientation[4], int32_t ignored, bool cache);
    void DestroyCreature(cAnimatedCreature* creature) override;
    int32_t AssignLevel(cAnimatedCreature* creature, int32_t level, bool force);
    std::vector<cAnimatedCreature*>* GetCreatureList() { return &mCreatures; }
    void SetLevelBudget(int32_t level, int32_t count);
    int32_t GetLevelCount(int32_t level) const;
    bool SetShowBlocks(bool flag);
    bool BlockRegistrationEnabled() const { return mRegisterRigsWithBlocks != 0; }
    bool ModelDataFlag() const { return mModelDataFlag != 0; }

    // The manager's tuning properties (built-in default when absent or of another type).
    bool ReadBool(uint32_t id, bool fallback = false) const;
    int32_t ReadInt(uint32_t id, int32_t fallback = 0) const;
    float ReadFloat(uint32_t id, float fallback = 0.0f) const;
    uint32_t ReadUInt(uint32_t id, uint32_t fallback = 0) const;
    ICreatureAnimWorldOwner* GetManager() const { return mManager; }
    // What its creatures ask of it.
    int32_t CurrentFrame() const override { return mFrameNumber; }
    bool TuningSwitch(uint32_t id) const override { return ReadBool(id); }
    ICreatureModelFactory* ModelFactory() const override { return mModelFactory; }
    ModelBoneTransform* ScratchTransforms() override { return mScratchTransforms; }
    const std::u16string& GetName() const { return mName; }
    // One creature's root-motion step (run for every creature between preparation and
    // evaluation).
    void RootMotion(cAnimatedCreature& creature);

    std::u16string mName;
    ICreatureAnimWorldOwner* mManager = nullptr; // held
    int32_t mFrameNumber = 1;
    std::vector<cAnimatedCreature*> mCreatures;
    uint8_t mCullEnabled = 0;
    CreatureCullCallback mCullCallback = nullptr;
    void* mCullContext = nullptr;
    ICreatureModelFactory* mModelFactory = nullptr; // held
    uint8_t mMakeModelBinding = 1;
    IEffectsWorld* mEffectsWorld = nullptr; // held
    const CreatureGroundQuery* mGroundQuery = nullptr; // the owner's
    int32_t mLevelBudgets[3] = {0, 0, 0};
    int32_t mLevelCounts[3] = {0, 0, 0};
    ModelBoneTransform mScratchTransforms[kScratchTransforms];
    uint8_t mShowBlocks = 1;
    uint8_t mRegisterRigsWithBlocks = 1;
    uint8_t mModelDataFlag = 0;
    // Set once a refused time step has been reported.
    bool mBadStepLogged = false;

private:
    struct Source
    {
        const uint32_t* key = nullptr; // instance, type, group
        ICreatureModel* model = nullptr;
        const char* path = nullptr;
    };
    ~cCreatureAnimWorld() override;
    cAnimatedCreature* CreateCreature(const Source& source, int32_t level, const float position[3],
                                      const float orientation[4], bool cache);
    void HandOver(cAnimatedCreature& creature);
};
