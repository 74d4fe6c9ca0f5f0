/*
 * Runs the effect instances of one world: creates, places, updates and recycles them. mInstances
 * owns the instances, and its positions, the slots, are what mPending, mActive and mFree hold. A
 * slot from AllocateInstance waits in mPending until Merge moves it to mActive, and Recycle later
 * puts it in mFree. Update refreshes the world's own settings from the manager's, then works
 * through mActive in passes, so that effects spawned by one pass can still run in the same frame.
 * While mUpdating or mBusy is set, RemoveEffect leaves the lists alone and PruneFinished collects
 * the slot.
 */
#include "effects/world/EffectsWorld.h"

#include "effects/ComponentRegistry.h"
#include "effects/core/EffectParams.h"
#include "effects/world/EffectsManager.h"

#include "Core/AxlKernel/text/TextUtil.h"

#include <cmath>
#include <cstdio>

namespace Plexa
{

namespace
{

// Bits of EffectRecord::mFlags. Where two of a pair are set, the code below lets game time win
// over real time and hard win over soft.
constexpr uint32_t kDescriptionWantsPointerRay = 1u << 8;
constexpr uint32_t kDescriptionGameTime = 1u << 12;
constexpr uint32_t kDescriptionRealTime = 1u << 13;
constexpr uint32_t kDescriptionViewWeighted = 1u << 19;
constexpr uint32_t kDescriptionHardLod = 1u << 20;
constexpr uint32_t kDescriptionSoftLod = 1u << 21;

// NaN fails both comparisons and comes back unchanged, so SelectLevel tests for it afterwards.
float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

} // namespace

// Gives null for a null pointer, for another implementation of the interface and for an instance
// of another world, so callers need just one test.
cVisualEffect* cEffectsWorld::OwnEffect(IEffectInstance* instance) const
{
    auto* effect = dynamic_cast<cVisualEffect*>(instance);
    // A reset instance (no record) is no longer any world's, whatever it last played in.
    return effect && effect->mWorld == this && effect->mDescription && !effect->IsRemoved() ? effect : nullptr;
}

// An attached instance takes its placement from its attachments whether or not its transform is
// dirty; the dirty flag counts only for unattached ones.
void cEffectsWorld::RefreshPlacement(cVisualEffect& instance)
{
    if (instance.mFlags & cVisualEffect::kFlagAttached)
        instance.RefreshFromAttachments();
    else if (instance.mFlags & cVisualEffect::kFlagTransformDirty)
        instance.RefreshTransform();
}

void cEffectsWorld::UpdateEffect(IEffectInstance* instance)
{
    if (cVisualEffect* effect = OwnEffect(instance))
        RefreshPlacement(*effect);
}

void cEffectsWorld::RemoveEffect(IEffectInstance* instance)
{
    cVisualEffect* effect = OwnEffect(instance);
    if (!effect)
        return;
    // Stopped hard and marked first, so that even on the deferred path PruneFinished may recycle
    // it while others still hold references.
    effect->Stop(1);
    effect->MarkRemoved();
    // While the lists are walked the stopped instance waits for the next prune.
    if (mUpdating || mBusy)
        return;
    uint32_t slot = 0;
    while (slot < mInstances.size() && mInstances[slot].Get() != effect)
        ++slot;
    if (slot == mInstances.size())
        return;
    // The slot can be in either list, depending on whether a Merge has run since it was allocated.
    // It must leave both before Recycle makes it available again, or two owners would share one
    // slot.
    std::erase(mPending, slot);
    std::erase(mActive, slot);
    Recycle(slot);
}

// The slot must already be out of mPending and mActive, or be dropped by the caller as
// PruneFinished does. A count of 1 is the slot's own reference: the detached instance then stays
// in place for reuse.
void cEffectsWorld::Recycle(uint32_t slot)
{
    cVisualEffect* effect = mInstances[slot].Get();
    effect->Detach();
    // Whoever still holds it keeps a reset instance of its own; the slot gets a fresh one.
    if (effect->RefCount() != 1)
        mInstances[slot].Reset(new cVisualEffect());
    mFree.push_back(slot);
}

// The world keeps its own copy of the settings, because Update writes view data and per-instance
// directions into it that must not reach the manager's master.
cEffectsWorld::cEffectsWorld(cEffectsManager* manager, const GlobalEffectSettings& settings)
    : mManager(manager), mSettings(std::make_unique<GlobalEffectSettings>(settings))
{
    mNamedObjects.max_load_factor(1.0f);
}

cEffectsWorld::~cEffectsWorld()
{
    KillAll();
}

int32_t cEffectsWorld::Release()
{
    if (--mRefs > 0)
        return mRefs;
    // Back to 1 before the delete, so that a balanced AddRef and Release during destruction cannot
    // reach zero and delete the world a second time.
    mRefs = 1;
    delete this;
    return 0;
}

// The caller receives one reference of its own besides the slot's. An unknown name gives index -1
// and thus no description, so failure comes before a slot is taken and leaves out untouched.
bool cEffectsWorld::CreateEffect(uint32_t nameId, uint32_t groupId, cVisualEffect** out)
{
    if (!out || mState == WorldState::kShutdown || !mManager)
        return false;
    const int32_t index = mManager->FindEffect(nameId, groupId);
    const EffectRecord* description = mManager->GetEffectDescription(index);
    if (!description)
        return false;
    cVisualEffect* instance = AllocateInstance();
    instance->Attach(this, mManager, nullptr);
    instance->Init(this);
    instance->mEffectIndex = index;
    instance->mNameId = nameId;
    instance->mGroupId = groupId;
    instance->BindDescription(description);
    instance->AddRef();
    *out = instance;
    return true;
}

// Looks the name up under group 0, and unlike the overload above sets out to null on failure.
bool cEffectsWorld::CreateEffect(uint32_t keyInstance, IEffectInstance*& out)
{
    out = nullptr;
    cVisualEffect* instance = nullptr;
    if (!CreateEffect(keyInstance, 0, &instance))
        return false;
    out = instance;
    return true;
}

// Instances made under an earlier provider are killed before the switch; setting the first
// provider keeps the existing ones.
void cEffectsWorld::SetViewProvider(IEffectsViewProvider* provider)
{
    if (mViewProvider)
        KillAll();
    mViewProvider.Reset(provider);
}

// Null removes the key, so a stored entry is never null; otherwise an object already under the key
// is replaced.
void cEffectsWorld::SetNamedObject(uint32_t key, Zo::COM::IRefCount* object)
{
    if (!object) {
        mNamedObjects.erase(key);
        return;
    }
    mNamedObjects[key].Reset(object);
}

Zo::COM::IRefCount* cEffectsWorld::GetNamedObject(uint32_t key) const
{
    const auto found = mNamedObjects.find(key);
    return found == mNamedObjects.end() ? nullptr : found->second.Get();
}

void cEffectsWorld::KillAll()
{
    // The instances move to a local list first, so a call back into RemoveEffect while they stop
    // finds no slots and returns without touching the lists.
    std::vector<tCountedRef<cVisualEffect>> instances;
    instances.swap(mInstances);
    for (tCountedRef<cVisualEffect>& instance : instances) {
        instance->Stop(1);
        instance->Detach();
    }
    instances.clear();
    mPending.clear();
    mActive.clear();
    mFree.clear();
}

void cEffectsWorld::StopOrphans()
{
    mBusy = true;
    for (uint32_t slot : mActive) {
        cVisualEffect* instance = mInstances[slot].Get();
        // A count of 1 means that just the slot still refers to it. The stopped instance keeps its
        // slot until a later prune.
        if (instance->RefCount() == 1)
            instance->Stop(1);
    }
    mBusy = false;
}

// The extra bit makes Update ask the view provider for the view; the caller's mask is put back
// afterwards, so the setting lasts for this one call.
void cEffectsWorld::UpdateWithOwnView(float gameDt, float realDt, EffectCounters* counters)
{
    const uint32_t mask = mOverrideMask;
    mOverrideMask |= kOverrideOwnView;
    Update(gameDt, realDt, counters);
    mOverrideMask = mask;
}

// Level 0 and below passes started effects that are neither internal nor children, level 1 also
// the internal ones, and level 2 and above everything with an effect index, started or not.
bool cEffectsWorld::PassesLevel(const cVisualEffect& instance, int32_t level) const
{
    if (instance.mEffectIndex < 0)
        return false;
    const uint32_t flags = instance.mFlags;
    if (level <= 0)
        return (flags & cVisualEffect::kFlagStarted) && !(flags & (cVisualEffect::kFlagInternal | cVisualEffect::kFlagChild));
    if (level == 1)
        return (flags & cVisualEffect::kFlagStarted) && !(flags & cVisualEffect::kFlagChild);
    return true;
}

// Appends without emptying out, and matches the pattern against the name id as text, such as
// 0x0012ab34, not against the effect's real name. Each entry holds a reference, so the instance
// outlives its slot's use.
void cEffectsWorld::ListEffects(std::vector<EffectListEntry>& out, const char* pattern, int32_t level)
{
    for (uint32_t slot : mActive) {
        cVisualEffect* instance = mInstances[slot].Get();
        if (!PassesLevel(*instance, level))
            continue;
        char name[16];
        std::snprintf(name, sizeof(name), "0x%08x", instance->mNameId);
        if (pattern && !Zo::TextUtil::WildcardMatch(name, pattern, false))
            continue;
        out.push_back({name, {}, tCountedRef<cVisualEffect>(instance)});
    }
}

void cEffectsWorld::ForEachEffect(void (*fn)(cVisualEffect*, void*), void* user, int32_t level)
{
    if (!fn)
        return;
    for (uint32_t slot : mActive) {
        cVisualEffect* instance = mInstances[slot].Get();
        if (PassesLevel(*instance, level))
            fn(instance, user);
    }
}

bool cEffectsWorld::Init()
{
    mInitialised = true;
    return true;
}

// Calling it without Init, or twice, succeeds and does nothing.
bool cEffectsWorld::Shutdown()
{
    if (!mInitialised)
        return true;
    SetState(WorldState::kShutdown);
    mInitialised = false;
    // SetState returns early when the state is already kShutdown, so this call covers that case;
    // otherwise the lists are empty by now.
    KillAll();
    return true;
}

// Reuses the slot freed last, or appends one. Growing mInstances moves the counted references but
// not the instances, so pointers and references to instances held by Update stay valid.
cVisualEffect* cEffectsWorld::AllocateInstance()
{
    if (mFree.empty()) {
        const uint32_t slot = uint32_t(mInstances.size());
        mInstances.emplace_back(new cVisualEffect());
        mPending.push_back(slot);
        return mInstances.back().Get();
    }
    const uint32_t slot = mFree.back();
    mFree.pop_back();
    mPending.push_back(slot);
    return mInstances[slot].Get();
}

// Returns an internal instance without adding a reference for the caller. A negative index is
// allowed and gives an instance with no description, while an index of 0 or more that does not
// resolve gives null and takes no slot.
cVisualEffect* cEffectsWorld::CreateEffectByIndex(int32_t index, int32_t collection, const EffectParams* params)
{
    if (!mManager)
        return nullptr;
    const int32_t resolved = mManager->ResolveReference(index, collection);
    if (index >= 0 && resolved < 0)
        return nullptr;
    cVisualEffect* instance = AllocateInstance();
    instance->Attach(this, mManager, nullptr);
    instance->Init(this);
    instance->mFlags |= cVisualEffect::kFlagInternal;
    // The instance gets its own copy, so the caller's parameters need not outlive the call.
    if (params)
        instance->mParams = new EffectParams(*params);
    instance->mEffectIndex = resolved;
    if (resolved >= 0)
        instance->BindDescription(mManager->GetEffectDescription(resolved));
    return instance;
}

// Type 0 is an effect and comes from the world's slots with a reference added for the caller;
// other types come from the registry, which must offer one of the two creation functions.
IComponent* cEffectsWorld::CreateComponent(int32_t type, int32_t descIndex, int32_t collection,
                                           const EffectParams* params)
{
    if (type == 0) {
        cVisualEffect* effect = CreateEffectByIndex(descIndex, collection, params);
        if (effect)
            effect->AddRef();
        return effect;
    }
    const ComponentTypeRegistration* registration = FindComponentType(uint32_t(type));
    if (!registration || !(registration->createInstance || registration->createInstanceInCollection) || !mManager)
        return nullptr;
    cDescription* description = mManager->GetComponentDescription(type, descIndex, collection);
    IComponent* component = CreateRegisteredInstance(*registration, description, collection);
    if (!component)
        return nullptr;
    component->Attach(this, mManager, params);
    // The view pointer is to a member of this world, so the component sees each later refresh of
    // that record without being attached again.
    component->AttachDrawing(mDraw, GetEffectView());
    ApplyParams(params, component);
    return component;
}

// Kept apart from GetEffectView because Update repeats it for each instance after evaluating the
// directions at that instance's position.
void cEffectsWorld::RefreshViewDirections()
{
    const GlobalEffectSettings::Directions& fields = mSettings->mDirections;
    for (int i = 0; i < 3; ++i) {
        mEffectView.mEnvironment[0][i] = fields.mWind.mBase[i];
        mEffectView.mEnvironment[1][i] = fields.mSun.mBase[i];
        mEffectView.mFixedDirection[i] = fields.mSecond.mBase[i];
    }
}

// Refills the one record this world owns and returns the same address each time; components hold
// on to it.
const EffectViewData* cEffectsWorld::GetEffectView()
{
    const GlobalEffectSettings::View& view = mSettings->mView;
    mEffectView.mViewProjection = view.mViewer;
    mEffectView.mCameraRows = view.mCameraRows;
    for (int i = 0; i < 3; ++i)
        mEffectView.mCameraPosition[i] = view.mCameraPosition[i];
    mEffectView.mButtons = mSettings->mPointer.mButtons;
    mEffectView.mButtonsChanged = mSettings->mPointer.mButtonsChanged;
    RefreshViewDirections();
    mEffectView.mEmitScale = mSettings->mQuality.mDensity;
    mEffectView.mSizeScale = mSettings->mQuality.mTuningValue;
    mEffectView.mMinimumBurst = mSettings->mQuality.mTuningCount;
    return &mEffectView;
}

const EffectComponentEntry* cEffectsWorld::GetComponentEntry(int32_t effectRef, int32_t entryIndex)
{
    const EffectRecord* record = mManager ? mManager->GetEffectDescription(effectRef) : nullptr;
    if (!record || entryIndex < 0 || size_t(entryIndex) >= record->mComponents.size())
        return nullptr;
    return &record->mComponents[size_t(entryIndex)];
}

// Compacts mActive in place, keeping its order: with slots 4, 7, 2 and 7 finished and unheld, 4
// and 2 remain and 7 goes to mFree. A finished instance that someone still holds stays active
// unless it was removed.
void cEffectsWorld::PruneFinished()
{
    // Makes a RemoveEffect triggered by detaching just mark its instance, since mActive is half
    // compacted here.
    mBusy = true;
    size_t kept = 0;
    for (size_t i = 0; i < mActive.size(); ++i) {
        const uint32_t slot = mActive[i];
        cVisualEffect* instance = mInstances[slot].Get();
        if (instance->IsFinished() && (instance->RefCount() == 1 || instance->IsRemoved())) {
            Recycle(slot);
        } else {
            mActive[kept++] = slot;
        }
    }
    mActive.resize(kept);
    mBusy = false;
}

void cEffectsWorld::SetState(WorldState state)
{
    if (state == mState)
        return;
    const WorldState old = mState;
    if (state == WorldState::kShutdown) {
        KillAll();
        mState = state;
        return;
    }
    if (state == WorldState::kSuspended) {
        for (uint32_t slot : mActive)
            KillComponents(mInstances[slot].Get());
    } else if (old == WorldState::kSuspended) {
        // Both loops run over copies, because an effect created during a restart adds its slot to
        // mPending.
        for (uint32_t slot : std::vector<uint32_t>(mPending))
            Restart(mInstances[slot].Get());
        for (uint32_t slot : std::vector<uint32_t>(mActive))
            Restart(mInstances[slot].Get());
    }
    if (state == WorldState::kHidden) {
        // Finished instances are recycled first; the loop then covers every slot, pending and free
        // ones included.
        PruneFinished();
        for (tCountedRef<cVisualEffect>& instance : mInstances) {
            instance->SetHidden(true);
            instance->SetPaused(true);
        }
    } else if (old == WorldState::kHidden) {
        for (tCountedRef<cVisualEffect>& instance : mInstances) {
            instance->SetHidden(false);
            instance->SetPaused(false);
        }
    }
    if (state == WorldState::kPaused) {
        for (tCountedRef<cVisualEffect>& instance : mInstances)
            instance->SetPaused(true);
    } else if (old == WorldState::kPaused) {
        for (tCountedRef<cVisualEffect>& instance : mInstances)
            instance->SetPaused(false);
    }
    mState = state;
}

void cEffectsWorld::Merge()
{
    mActive.insert(mActive.end(), mPending.begin(), mPending.end());
    mPending.clear();
}

// The start argument for switching a running effect's level: 1 is hard, 0 soft. The description
// decides first, then the manager's default. A first activation uses the instance's own mStartArg
// instead.
int32_t cEffectsWorld::ChangeStartArg(const cVisualEffect& instance) const
{
    const uint32_t flags = instance.mDescription ? instance.mDescription->mFlags : 0;
    if (flags & kDescriptionHardLod)
        return 1;
    if (flags & kDescriptionSoftLod)
        return 0;
    return mManager ? mManager->GetDefaultHard() : 0;
}

// Turns the distance to the LOD reference into a level and a fade within its band. With distances
// 0, 10, 30, 60 and a scaled distance of 20, level 2 is chosen, the band is 10 to 30 and the fade
// is 0.5. Levels count from 1; 0 means none is active yet.
void cEffectsWorld::SelectLevel(cVisualEffect& instance)
{
    const EffectRecord& description = *instance.mDescription;
    const float* P = mSettings->mView.mLodReference;
    const float d[3] = {P[0] - instance.mPosition[0], P[1] - instance.mPosition[1], P[2] - instance.mPosition[2]};
    const float L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    float m = L;
    if (description.mFlags & kDescriptionViewWeighted) {
        // The small term keeps the division finite when the effect sits exactly on the reference
        // point.
        const float k = 1.0f / (L + 1e-6f);
        const float* dir = instance.mDirection;
        const float* axis = mSettings->mView.mCameraRows.Row(1);
        const float facing = dir[0] * d[0] + dir[1] * d[1] + dir[2] * d[2];
        const float along = axis[0] * d[0] + axis[1] * d[1] + axis[2] * d[2];
        const float wCam = description.mLodWeights[0], wFace = description.mLodWeights[1],
                    wDist = description.mLodWeights[2];
        // The facing term runs from 0, pointing at the reference, to 1, pointing away; the camera
        // term from 0 to 1 as the axis turns towards the reference. For L 20, distance weight 1,
        // facing weight 10 and camera weight 0, an effect pointing away measures 30.
        m = wDist * (k * L * L) + wFace * (0.5f - 0.5f * k * facing) + wCam * 0.5f * (k * along + 1.0f);
    }
    const float s = (mManager ? mManager->GetLodScale() : 1.0f) * instance.mLodDistanceScale * m;
    float fade;
    // Still inside the band of the last choice: just the fade changes, and neither the search nor
    // a level change is needed.
    if (instance.mBandLower <= s && s < instance.mBandUpper) {
        fade = Clamp01((s - instance.mBandLower) / (instance.mBandUpper - instance.mBandLower));
    } else {
        const std::vector<float>& D = description.mLodDistances;
        const int32_t n = int32_t(D.size());
        if (n < 2) {
            // One distance makes no band: the instance stays at level 1 with fade 0.
            if (instance.mLodLevel != 1)
                ActivateLevel(&instance, 1, instance.mLodLevel == 0 ? instance.mStartArg : ChangeStartArg(instance));
            instance.mLodFade = 0.0f;
            return;
        }
        // The last level is the default, so it also takes distances beyond the end: at 75 with a
        // last band of 30 to 60, the fade of 1.5 is clamped to 1.
        int32_t k = n - 1;
        for (int32_t i = 1; i <= n - 2; ++i)
            if (D[size_t(i)] > s) {
                k = i;
                break;
            }
        if (k != instance.mLodLevel)
            ActivateLevel(&instance, k, instance.mLodLevel == 0 ? instance.mStartArg : ChangeStartArg(instance));
        fade = Clamp01((s - D[size_t(k - 1)]) / (D[size_t(k)] - D[size_t(k - 1)]));
        instance.mBandLower = D[size_t(k - 1)];
        instance.mBandUpper = D[size_t(k)];
    }
    // Two equal distances with s on them divide zero by zero; the resulting NaN becomes 0 here.
    instance.mLodFade = std::isnan(fade) ? 0.0f : fade;
}

void cEffectsWorld::Update(float gameDt, float realDt, EffectCounters* counters)
{
    // A paused world still goes on, since paused instances can ask for zero-length updates.
    if (mState == WorldState::kSuspended || mState == WorldState::kHidden || mState == WorldState::kShutdown)
        return;
    mUpdating = true;
    // The override bit is set here, so the mask is not 0 and the plain assignment below, which
    // would overwrite the view just filled in, is not taken.
    if (mViewProvider && (mOverrideMask & kOverrideOwnView))
        mViewProvider->FillViewSettings(*mSettings);
    if (mManager) {
        const GlobalEffectSettings& master = *mManager->GetSettings();
        if (mOverrideMask == 0)
            *mSettings = master;
        else
            mSettings->CopyNonOverridden(master, mOverrideMask);
        const uint32_t appFlags = mManager->GetAppFlags();
        // The bits that differ: going from 0101 to 0110 gives 0011, so an effect depending on 0010
        // is activated again at its present level and one depending on 0100 is not.
        const uint32_t changed = appFlags ^ mCachedAppFlags;
        if (changed) {
            for (uint32_t slot : std::vector<uint32_t>(mActive)) {
                cVisualEffect* instance = mInstances[slot].Get();
                if (instance->mDescription && (instance->mDescription->mAppFlagMask & changed))
                    ActivateLevel(instance, instance->mLodLevel, ChangeStartArg(*instance));
            }
            mCachedAppFlags = appFlags;
        }
    }
    GetEffectView(); // the view record the components hold, refreshed for this frame
    Merge();
    const float dt = mTimeSource == 1 ? gameDt : realDt;
    const int32_t limit = mSettings->mQuality.mMaxEffectsPerUpdate;
    // A limit of 0 or less means no limit. With 500 active and a limit of 300, the first 300 in
    // list order are handled.
    auto countOf = [&] {
        size_t count = mActive.size();
        if (limit > 0 && size_t(limit) < count)
            count = size_t(limit);
        return count;
    };
    size_t count = countOf();
    size_t i = 0;
    GlobalEffectSettings::Directions& fields = mSettings->mDirections;
    // One pass per generation: if 10 effects spawn 3, the next pass covers positions 10 to 12, and
    // the loop ends when a pass adds none or the limit is reached. Positions stay valid because
    // RemoveEffect does not shrink mActive while mUpdating is set.
    while (i < count) {
        // Placement and level are settled for the whole batch before any of it is updated.
        for (size_t p = i; p < count; ++p) {
            cVisualEffect& instance = *mInstances[mActive[p]].Get();
            if (!instance.mDescription)
                continue;
            RefreshPlacement(instance);
            if (instance.mWorldFlags & cVisualEffect::kFlagUsesLod)
                SelectLevel(instance);
            else if (instance.mLodLevel == 0)
                ActivateLevel(&instance, 1, instance.mStartArg);
        }
        // Each instance overwrites the shared directions with the values at its own position.
        // Evaluating from this copy keeps one instance's result from feeding into the next.
        const GlobalEffectSettings::Directions saved = fields;
        for (size_t p = i; p < count; ++p) {
            cVisualEffect& instance = *mInstances[mActive[p]].Get();
            // Children had their placement and level handled above, but this loop does not update
            // them.
            if (!instance.mDescription || (instance.mFlags & cVisualEffect::kFlagChild) || !instance.IsRunning())
                continue;
            if (instance.IsPaused()) {
                if (instance.mWorldFlags & cVisualEffect::kFlagZeroUpdateWhilePaused)
                    instance.Update(0.0f, 0.0f, counters);
                continue;
            }
            saved.mWind.DirectionAt(instance.mPosition, fields.mWind.mBase);
            saved.mSecond.DirectionAt(instance.mPosition, fields.mSecond.mBase);
            saved.mSun.DirectionAt(instance.mPosition, fields.mSun.mBase);
            RefreshViewDirections();
            const uint32_t flags = instance.mDescription->mFlags;
            if (mSettings->mPointer.mValid && (flags & kDescriptionWantsPointerRay)) {
                float ray[6];
                for (int c = 0; c < 3; ++c) {
                    ray[c] = mSettings->mPointer.mOrigin[c];
                    ray[3 + c] = mSettings->mPointer.mDirection[c];
                }
                // Two vectors of three floats: the pointer's origin, then its direction.
                instance.SetVectorParams(EffectParams::kFloatParamViewRay, ray, 2);
            }
            const float step = (flags & kDescriptionGameTime) ? gameDt : (flags & kDescriptionRealTime) ? realDt : dt;
            instance.Update(step, 0.0f, counters);
        }
        // Puts the undisturbed directions back, in the settings and in the view record, before the
        // next pass takes its copy.
        fields = saved;
        RefreshViewDirections();
        Merge();
        i = count;
        count = countOf();
    }
    // Runs while mUpdating is still set, and before the counter below, which therefore adds just
    // the instances that remain active.
    PruneFinished();
    mUpdating = false;
    if (counters)
        counters->mWords[0] += uint32_t(mActive.size());
}

} // namespace Plexa
