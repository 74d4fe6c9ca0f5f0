#pragma once
// An effects world: a pool of playing effects made from the manager's collections, advanced
// once a frame with a chosen time step, each at the level of detail its distance to the view
// selects; finished instances nobody holds are reset and reused.
//
// The pool's position of an instance is its slot number. New instances wait on the pending
// list until the next merge into the active list (in creation order); the free list holds
// reset instances, reused last in first out. Slots are never removed before KillAll.
//
// States: active, paused (instances paused, still updated), suspended (components dropped,
// rebuilt at the old level on leaving), hidden (pruned, then hidden and paused; not updated),
// manual (not updated by the manager), shutdown (emptied for good; CreateEffect refuses, the
// system's CreateEffectByIndex still works).
//
// Component activation (ActivateLevel and the operations after it) is in ComponentActivation.cpp.

#include "effects/IEffectsWorld.h"
#include "effects/world/CountedRef.h"
#include "effects/world/GlobalEffectSettings.h"
#include "effects/core/VisualEffect.h"

#include "graphics/objects/IEffectsViewProvider.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Plexa
{

class cEffectsManager;
class EffectParams;
class IEffectsDraw;

enum class WorldState : int32_t
{
    kActive = 0,
    kPaused = 1,
    kSuspended = 2,
    kHidden = 3,
    kManual = 4,
    kShutdown = 5,
};

// One element of an effect listing: the display name, the source location (empty here) and
// the instance.
struct EffectListEntry
{
    std::string mName;
    std::string mLocation;
    tCountedRef<cVisualEffect> mEffect;
};

class cEffectsWorld final : public IEffectsWorld, public IEffectHost
{
public:
    static constexpr uint32_t kOverrideQuality = 0x01; // also leaves the density control
    static constexpr uint32_t kOverrideOwnView = 0x06;

    // Made by the manager; the settings are copied.
    cEffectsWorld(cEffectsManager* manager, const GlobalEffectSettings& settings);
    cEffectsWorld(const cEffectsWorld&) = delete;
    cEffectsWorld& operator=(const cEffectsWorld&) = delete;

    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override;

    // False for a null out, in shutdown, or when no collection knows the pair; otherwise a new,
    // not started instance with one reference for the caller.
    bool CreateEffect(uint32_t nameId, uint32_t groupId, cVisualEffect** out);
    // The model worlds' form: the effect (key, group 0), the instance itself.
    bool CreateEffect(uint32_t keyInstance, IEffectInstance*& out) override;
    // An instance of this world was moved: its frames are recomputed at once (others, and
    // instances taken out, are ignored).
    void UpdateEffect(IEffectInstance* instance) override;
    // The instance is stopped hard and marked taken out: the model worlds' side of it does
    // nothing from then on. Unless the world is walking its lists (then the next prune does
    // it), it is reset and its slot freed at once; while the caller or anyone else still holds
    // it, the slot gets a fresh instance and the old one stays reset until its last release.
    void RemoveEffect(IEffectInstance* instance) override;
    void SetState(WorldState state);
    WorldState GetState() const { return mState; }
    // 1 game time, 0 real time.
    void SetTimeSource(int32_t source) { mTimeSource = source; }
    int32_t GetTimeSource() const { return mTimeSource; }
    // A provider already set first kills every instance.
    void SetViewProvider(IEffectsViewProvider* provider);
    IEffectsViewProvider* GetViewProvider() const { return mViewProvider.Get(); }
    // The effects renderer's draw interface the components of this world draw through (null:
    // nothing is drawn). Components attached before it was set keep what they had.
    void SetEffectsDraw(IEffectsDraw* draw) { mDraw = draw; }
    // The name the console and the listings show (empty for the manager's default world).
    void SetDebugName(const char* name) { mDebugName = name ? name : ""; }
    const std::string& GetDebugName() const { return mDebugName; }
    IEffectsDraw* GetEffectsDraw() const { return mDraw; }
    void SetOverrideMask(uint32_t mask) { mOverrideMask = mask; }
    uint32_t GetOverrideMask() const { return mOverrideMask; }
    GlobalEffectSettings* GetSettings() { return mSettings.get(); }
    cEffectsManager* GetManager() const { return mManager; }
    void SetNamedObject(uint32_t key, Zo::COM::IRefCount* object);
    Zo::COM::IRefCount* GetNamedObject(uint32_t key) const;
    // Every instance stopped hard, reset and released; the pool and its lists are empty.
    void KillAll();
    // Every active instance only the world holds is stopped hard.
    void StopOrphans();
    // Update with override bits 1 and 2 set for the call: the world's own provider gives the view.
    void UpdateWithOwnView(float gameDt, float realDt, EffectCounters* counters);
    // Level 0: started, not internal, not children; 1: started, not children; 2: all active.
    // Names are "0x%08x" of the name id; a pattern ('*', '?', any case) filters them.
    void ListEffects(std::vector<EffectListEntry>& out, const char* pattern, int32_t level);
    void ForEachEffect(void (*fn)(cVisualEffect*, void*), void* user, int32_t level);
    bool Init();
    bool Shutdown();
    void Update(float gameDt, float realDt, EffectCounters* counters);

    // A reset instance from the free list, or a new one; on the pending list; no reference added.
    cVisualEffect* AllocateInstance();
    // The system's effect: index with collection as its top byte (top byte 0x7F: through the
    // collection's external table); internal, an orphan from the start. Null when unresolved.
    cVisualEffect* CreateEffectByIndex(int32_t index, int32_t collection, const EffectParams* params);
    // Type 0: a nested effect by index; otherwise the registered type's component with its
    // description (null without a factory). One reference for the caller.
    IComponent* CreateComponent(int32_t type, int32_t descIndex, int32_t collection, const EffectParams* params);
    void PruneFinished();

    // What its instances ask of it: the view from the world's settings, its state, and the
    // entries of the manager's effects.
    const EffectViewData* GetEffectView() override;
    int32_t GetHostState() const override { return int32_t(mState); }
    const EffectComponentEntry* GetComponentEntry(int32_t effectRef, int32_t entryIndex) override;

    // Component activation.
    int32_t ActivateLevel(cVisualEffect* instance, int32_t level, int32_t startArg);
    void CreateSlotComponent(const EffectComponentEntry& entry, ComponentSlot& slot, IComponent*& chain,
                             const EffectParams* params, int32_t effectIndex);
    void SetLevelParams(const EffectComponentEntry& entry, ComponentSlot& slot, int32_t level);
    void KillComponents(cVisualEffect* instance);
    void KillComponentsOfCollection(int32_t collection);
    int32_t Restart(cVisualEffect* instance);
    void RestartCollection(int32_t collection);
    void RebuildCollection(int32_t collection);

    // What the console and the tests look at.
    size_t GetPoolSize() const { return mInstances.size(); }
    cVisualEffect* GetInstance(uint32_t slot) const
    {
        return slot < mInstances.size() ? mInstances[slot].Get() : nullptr;
    }
    const std::vector<uint32_t>& GetActive() const { return mActive; }
    const std::vector<uint32_t>& GetPending() const { return mPending; }
    const std::vector<uint32_t>& GetFree() const { return mFree; }
    uint32_t GetActiveCount() const { return uint32_t(mActive.size()); }
    uint32_t GetCachedAppFlags() const { return mCachedAppFlags; }

private:
    ~cEffectsWorld() override;

    void Merge();
    // The instance, when this world made it and has not taken it out; null for anything else.
    cVisualEffect* OwnEffect(IEffectInstance* instance) const;
    // Resets the instance of a slot taken out of the lists and frees the slot.
    void Recycle(uint32_t slot);
    // Placement from the attachments, or the frames again when they changed.
    // The view record's environment vectors and fixed direction from the directional fields as
    // they stand (turned for the effect being updated, or their bases).
    void RefreshViewDirections();
    void RefreshPlacement(cVisualEffect& instance);
    void SelectLevel(cVisualEffect& instance);
    // The start argument of a level change: 1 with description bit 20, 0 with bit 21, else
    // the manager's default.
    int32_t ChangeStartArg(const cVisualEffect& instance) const;
    bool PassesLevel(const cVisualEffect& instance, int32_t level) const;
    bool InCollection(const cVisualEffect& instance, int32_t collection) const;

    int32_t mRefs = 0;
    bool mInitialised = false;
    uint32_t mOverrideMask = 0;
    cEffectsManager* mManager;
    std::unique_ptr<GlobalEffectSettings> mSettings;
    tCountedRef<IEffectsViewProvider> mViewProvider;
    IEffectsDraw* mDraw = nullptr;
    std::string mDebugName;
    WorldState mState = WorldState::kActive;
    bool mBusy = false;
    bool mUpdating = false; // inside Update
    int32_t mTimeSource = 1;
    uint32_t mCachedAppFlags = 0;
    std::vector<tCountedRef<cVisualEffect>> mInstances;
    std::vector<uint32_t> mPending;
    std::vector<uint32_t> mActive;
    std::vector<uint32_t> mFree;
    EffectViewData mEffectView;
    std::unordered_map<uint32_t, tCountedRef<Zo::COM::IRefCount>> mNamedObjects;
};

} // namespace Plexa
