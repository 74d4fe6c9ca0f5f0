#pragma once
// The effects system's one service object (App service slot 24): the loaded collections (a
// collection's slot is the top byte of its effects' indices), the worlds by key (key 0, the
// default world, made by Init), the master settings, the statistics, the 32 application flags
// effects depend on, the decal managers and the links to the resource registry (the graphics
// host, whose two maps hold the surfaces and the shared objects under (id, group)) and to the
// view provider. Every frame Update applies the registered types' frame hooks, updates the
// worlds and moves the particle density towards the budget.
//
// Effect names: a collection's effects are found by (name id, group id) through its id table
// (the 64-bit value: group high, name id low; the key: the effect index) and through its name
// table (the name's case-folded FNV-1 id, group 0), the id table first. External references
// (top byte 0x7F) index the collection's import table (64-bit ids, group high).

#include "effects/IMapInfo.h"
#include "effects/ResourceTypes.h"
#include "effects/world/CountedRef.h"
#include "effects/world/EffectsWorld.h"
#include "effects/world/GlobalEffectSettings.h"

#include "app/kernel/effects/EffectsManager.h"
#include "graphics/objects/IEffectsViewProvider.h"
#include "graphics/renderers/IDecalManager.h"

#include "Core/AxlKernel/time/Stopwatch.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Plexa
{

class cDescription;
class cEffectCollection;
class IGraphicsHost;
class IEffectsGroundQuery;
class ISurface;

struct EffectsOptions
{
    float mMaxDensity = 1.0f;
    float mSecondValue = 1.0f; // into the settings' second group-1 float
    float mDensityGain = 0.9f;
    float mLodScale = 1.0f;
    uint8_t mSoftStarts = 1; // 0: starts and stops are hard unless a description says otherwise
    float mMaxTimeStep = 0.4f; // seconds; 0 none
    int32_t mDistributionBudget = 0;
};

class cEffectsManager final : public EffectsManager, public IMapSource
{
public:
    static constexpr int32_t kDecalManagerCount = 12;
    static constexpr int32_t kMaxCollections = 127; // slots 0 to 126; 0x7F marks external references
    static constexpr uint32_t kQuadSurfaceId = 0x8E88FAB0;
    static constexpr uint32_t kSphereSurfaceId = 0xCE9F4D94;
    static constexpr uint32_t kTwinSphereSurfaceId = 0xAE88FAC6;
    static constexpr uint32_t kRandomLevelSurfaceId = 0xEE8A4494;

    cEffectsManager();
    cEffectsManager(const cEffectsManager&) = delete;
    cEffectsManager& operator=(const cEffectsManager&) = delete;

    // The registry must be set first (the built-in surfaces are registered through it).
    bool Init();
    bool Shutdown();
    int32_t AddRef() { return ++mRefs; }
    int32_t Release();

    // Holds it and its query interface (the graphics host's effects context).
    void SetResourceRegistry(IGraphicsHost* registry);
    IGraphicsHost* GetResourceRegistry() const { return mRegistry; }
    // Held, and passed to the default world when one exists.
    void SetViewProvider(IEffectsViewProvider* provider);
    IEffectsViewProvider* GetViewProvider() const { return mViewProvider.Get(); }
    // The effects renderer's draw interface, handed to every world (those made later too).
    void SetEffectsDraw(IEffectsDraw* draw);
    IEffectsDraw* GetEffectsDraw() const { return mDraw; }
    // index < 0: the default; 0 to 11 one of the twelve; 12 and above: ignored.
    void SetDecalManager(IDecalManager* manager, int32_t index);
    // The one at index when set, else the default.
    IDecalManager* GetDecalManager(int32_t index) const;
    bool HasEffect(uint32_t nameId, uint32_t groupId) const;
    // Forwarded to the default world.
    bool CreateEffect(uint32_t nameId, uint32_t groupId, cVisualEffect** out);
    void SetState(WorldState state);
    WorldState GetState() const;
    void SetTimeSource(int32_t source);
    void Update(float gameDt, float realDt) override;
    void UpdateMs(uint32_t gameMs, uint32_t realMs) { Update(float(gameMs) * 0.001f, float(realMs) * 0.001f); }
    void ResetDensity() { mSettings.mQuality.mDensity = mMaxDensity; }
    // A new initialised world under key; one already there is shut down and released (and when
    // it was the default world, the new one is the default). The pointer carries no reference
    // of its own.
    cEffectsWorld* CreateWorld(uint32_t key, const char* debugName);
    bool DestroyWorld(uint32_t key);
    cEffectsWorld* GetWorld(uint32_t key) const;
    // Null: the world under key 0.
    void SetDefaultWorld(cEffectsWorld* world);
    cEffectsWorld* GetDefaultWorld() const { return mDefaultWorld.Get(); }
    void GetWorldKeys(std::vector<uint32_t>& out) const;
    // Fills the first free slot of 0 to 126 (true when already held; false when all are
    // taken), attaches the collection's resource descriptions and rebuilds every instance.
    bool AddCollection(cEffectCollection* collection);
    bool RemoveCollection(cEffectCollection* collection);
    cEffectCollection* GetCollection(int32_t slot) const;
    // The resources the effect may use (out null: only counted); 0 when no collection knows it.
    int32_t QueryEffectResources(uint32_t nameId, uint32_t groupId, ResourceListElement* out, int32_t capacity);
    // Null outside the collection's lists.
    cDescription* GetComponentDescription(int32_t type, int32_t index, int32_t collection) const;
    cDescription* GetSectionObject(int32_t sectionType, int32_t index, int32_t collection) const;
    // Null clears the entry.
    void RegisterSurface(uint32_t id, uint32_t group, ISurface* surface);
    ISurface* FindSurface(uint32_t id, uint32_t group) const;
    void RegisterSharedObject(uint32_t id, uint32_t group, Zo::COM::IRefCount* object);
    Zo::COM::IRefCount* FindSharedObject(uint32_t id, uint32_t group) const;
    // Flags 32 and above are ignored (false).
    void SetAppFlag(int32_t flag, bool on);
    bool GetAppFlag(int32_t flag) const;
    uint32_t GetAppFlags() const { return mAppFlags; }
    GlobalEffectSettings* GetSettings() { return &mSettings; }
    void SetOptions(const EffectsOptions* options);
    const char* GetStatsText();
    EffectCounters* GetStats() { return &mStats; }
    // Emptied, then every world appends its matching instances.
    void ListEffects(std::vector<EffectListEntry>& out, const char* pattern, int32_t level);
    // Collections keep no source locations: false.
    bool FindEffectSource(EffectListEntry* out, const char* name);
    // Emptied, then each collection's names matching the pattern.
    void ListEffectNames(std::vector<EffectListEntry>& out, const char* pattern) const;
    // Editors are never started for a location from data: false.
    bool OpenEffectSource(const EffectListEntry* entry) const;
    bool GetExportName(uint32_t nameId, uint32_t groupId, std::string* out) const;

    // The level's ground (not owned; null: none).
    void SetGroundQuery(IEffectsGroundQuery* ground) { mGround = ground; }
    IEffectsGroundQuery* GetGroundQuery() const { return mGround; }
    // Names of resources (kind: the description parser's resource kinds, 19 an effect, 17 a
    // collection) to their 64-bit ids: through the resolver when one is set, otherwise the
    // lower-case FNV-1 of the name, the way effects, collections, models and textures are
    // keyed here. False for a null or empty name or when the resolver does not know it.
    using NameResolver = bool (*)(void* context, uint32_t kind, const char* name, uint64_t& id);
    void SetNameResolver(NameResolver resolver, void* context);
    bool ResolveName(uint32_t kind, const char* name, uint64_t& id) const;

    // Null text: the default world; a text not starting with a digit: null; otherwise the key
    // read as decimal, 0x hexadecimal or leading-zero octal.
    cEffectsWorld* GetWorldByName(const char* text) const;
    void StopOrphansInAllWorlds();
    // (slot << 24) | index of the first collection that knows the pair, else -1.
    int32_t FindEffect(uint32_t nameId, uint32_t groupId) const;
    // The description of an effect index; null when the slot or the index is outside.
    const EffectRecord* GetEffectDescription(int32_t effectIndex) const;
    // A reference inside collection's descriptions: top byte 0x7F through its import table
    // (FindEffect), otherwise local to it. -1 when it resolves to nothing.
    int32_t ResolveReference(int32_t reference, int32_t collection) const;
    int32_t GetDefaultHard() const { return mDefaultHard; }
    float GetLodScale() const { return mLodScale; }
    float GetMaxDensity() const { return mMaxDensity; }
    uint32_t GetDensitySampleCount() const { return mDensitySamples; }
    bool IsInitialised() const { return mInitialised; }
    size_t GetWorldCount() const { return mWorlds.size(); }

    // The kernel's view.
    void SetEffectFlag(int32_t index, bool on) override { SetAppFlag(index, on); }
    int32_t ListDependencies(uint32_t instance, uint32_t group, PreloadItem* items, int32_t capacity) override;
    void SetParticleMotionCallback(int32_t slot, ParticleMotionCallback callback) override;
    ParticleMotionCallback GetParticleMotionCallback(int32_t slot) const;
    bool HasEffect(uint32_t keyInstance) override { return HasEffect(keyInstance, 0); }
    IEffectsWorld* FindEffectsWorld(uint32_t keyInstance) override { return GetWorld(keyInstance); }
    IEffectsWorld* GetDefaultEffectsWorld() override { return GetDefaultWorld(); }
    bool CreateEffect(uint32_t effectId, IEffectInstance*& out) override;

    // The maps of the added collections, registered by their descriptions under their ids;
    // their images come from the resource registry (none without one).
    bool FindImage(int32_t kind, uint64_t id, int32_t& handle) override;
    bool GetImage(int32_t handle, MapImage& out) override;
    void ReleaseImage(int32_t handle) override;
    IMapInfo* FindMap(uint64_t id) override;
    void RegisterMap(uint64_t id, IMapInfo* map) override;
    // The maps registered, and how many of them are image maps whose image was found.
    size_t GetMapCount() const { return mMaps.size(); }
    size_t CountMapsWithImages() const;

private:
    using NameMap = std::unordered_map<uint64_t, int32_t>;

    ~cEffectsManager();
    cEffectsWorld* MakeWorld();
    void ControlDensity();
    void RunFrameHooks(int32_t phase, float gameDt, float realDt);
    static NameMap BuildNameMap(const cEffectCollection& collection);
    int32_t FindCollectionIndex(uint32_t nameId, uint32_t groupId, int32_t* slot) const;

    int32_t mRefs = 1;
    bool mInitialised = false;
    Zo::StdC::Stopwatch mStopwatch{Zo::StdC::Stopwatch::kUnitsMicroseconds};
    float mSimulationMs = 0.0f;
    std::vector<cEffectCollection*> mCollections; // one reference each; null: a removed slot
    std::vector<NameMap> mNameMaps;               // beside the collections
    tCountedRef<IEffectsViewProvider> mViewProvider;
    IEffectsDraw* mDraw = nullptr;
    IEffectsGroundQuery* mGround = nullptr;
    NameResolver mResolver = nullptr;
    void* mResolverContext = nullptr;
    IGraphicsHost* mRegistry = nullptr; // one reference
    tCountedRef<Zo::COM::IRefCount> mQuery;
    int32_t mDefaultHard = 0;
    float mMaxTimeStep = 0.0f;
    int32_t mDistributionBudget = 0;
    float mMaxDensity = 1.0f;
    float mDensityGain = 0.9f;
    float mLodScale = 1.0f;
    uint32_t mAppFlags = 0;
    uint32_t mDensitySamples = 0;
    EffectCounters mStats;
    std::string mStatsText;
    GlobalEffectSettings mSettings;
    tCountedRef<IDecalManager> mDefaultDecals;
    tCountedRef<IDecalManager> mDecals[kDecalManagerCount];
    std::unordered_map<uint32_t, tCountedRef<cEffectsWorld>> mWorlds;
    tCountedRef<cEffectsWorld> mDefaultWorld;
    ParticleMotionCallback mMotionCallbacks[kMotionCallbackSlots] = {};
    std::unordered_map<uint64_t, IMapInfo*> mMaps; // one reference each
};

} // namespace Plexa
