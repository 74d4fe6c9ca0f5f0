// Component activation: the components of an instance's description entries made, kept,
// placed and stopped as its LOD level and the application flags change.

#include "effects/ComponentRegistry.h"
#include "effects/core/EffectParams.h"
#include "effects/world/EffectsManager.h"
#include "effects/world/EffectsWorld.h"

#include "app/kernel/assets/RandomHelpers.h"

#include "Core/AxlKernel/time/RandomLCG.h"

namespace Plexa
{

namespace
{

// How components that leave their range are stopped: either of the first two bits makes the stop
// hard, the third makes it soft, and a hard bit wins when both are set. With none of them, the
// manager's default applies.
constexpr uint32_t kDescriptionHardStop = 1u << 5;
constexpr uint32_t kDescriptionHardLod = 1u << 20;
constexpr uint32_t kDescriptionSoftLod = 1u << 21;

// Links the component to the chained one before it. The end bit only counts together with this
// one, as CreateSlotComponent reads it inside the chain branch.
constexpr uint32_t kEntryChain = 0x2;
constexpr uint32_t kEntryEndChain = 0x4;
// Marks entries that share one component; the run goes on until an entry with the last-of-sequence
// bit.
constexpr uint32_t kEntrySequence = 0x8;
constexpr uint32_t kEntryLastOfSequence = 0x10;
constexpr uint32_t kEntryParentSpace = 0x40;

// The level range is half open: mLodMin 1 and mLodMax 3 accept levels 1 and 2. The flags under the
// mask must equal the value exactly, so mask 6 with value 2 needs bit 1 set and bit 2 clear, while
// mask 0 with value 0 accepts any flags.
bool InRange(const EffectComponentEntry& entry, int32_t level, uint32_t appFlags)
{
    return entry.mLodMin <= level && level < entry.mLodMax && (appFlags & entry.mAppFlagMask) == entry.mAppFlagValue;
}

// A roll in [0, 65536) by the bounded step of the shared random state.
uint32_t RollGroup()
{
    // A reference to the program's state, so the value written back below makes the next roll
    // continue the sequence instead of repeating this one.
    uint32_t& state = ProgramRandomState();
    Zo::StdC::RandomLCG generator(state);
    const uint32_t roll = generator.RandomLimit(65536);
    state = generator.GetState();
    return roll;
}

} // namespace

// Moves an instance to a level in two passes: first the present slots are kept, left to finish or
// released, then components are made for entries that the old level and flags did not cover.
// Returns the level, or the negative effect index when the instance has no effect.
int32_t cEffectsWorld::ActivateLevel(cVisualEffect* instance, int32_t level, int32_t startArg)
{
    if (instance->mEffectIndex < 0)
        return instance->mEffectIndex;
    const EffectRecord* description = instance->mDescription;
    const uint32_t appFlags = mManager ? mManager->GetAppFlags() : 0;
    // Without a description there is nothing to create, but the level is remembered.
    if (!description) {
        instance->mLodLevel = level;
        return level;
    }
    const std::vector<EffectComponentEntry>& entries = description->mComponents;

    // Prune the slots that no longer belong.
    int32_t hardness = mManager ? mManager->GetDefaultHard() : 0;
    if (description->mFlags & (kDescriptionHardStop | kDescriptionHardLod))
        hardness = 1;
    else if (description->mFlags & kDescriptionSoftLod)
        hardness = 0;
    std::vector<ComponentSlot> kept;
    kept.reserve(instance->mSlots.size());
    for (ComponentSlot& slot : instance->mSlots) {
        // A slot may carry an index that the description no longer has, so it is checked before it
        // is used to reach an entry.
        const bool known = slot.mEntryIndex >= 0 && size_t(slot.mEntryIndex) < entries.size();
        // A slot already finishing is not taken back even if its entry is in range again; it goes
        // down the stop path once more and is dropped when its component is no longer active.
        if (known && !(slot.mFlags & ComponentSlot::kFlagFinishing) &&
            InRange(entries[size_t(slot.mEntryIndex)], level, appFlags)) {
            // mLodLevel still holds the old level here, so unchanged levels send nothing.
            if (level != instance->mLodLevel)
                SetLevelParams(entries[size_t(slot.mEntryIndex)], slot, level);
            kept.push_back(std::move(slot));
            continue;
        }
        slot.mComponent->Stop(hardness);
        // After a soft stop the component may still have something to play out, so its slot stays
        // until IsActive turns false. A later call of this method then releases it.
        if (hardness == 0 && slot.mComponent->IsActive()) {
            if (!(slot.mFlags & ComponentSlot::kFlagFinishing)) {
                slot.mFlags |= ComponentSlot::kFlagFinishing;
                // Decided once, when the slot starts finishing, from how far the fade is at that
                // moment; later calls leave the choice alone.
                if (instance->mLodFade < 0.5f)
                    slot.mFlags |= ComponentSlot::kFlagFinishAtZero;
                else
                    slot.mFlags &= ~ComponentSlot::kFlagFinishAtZero;
            }
            kept.push_back(std::move(slot));
            continue;
        }
        // Detach has to come first, because Release may free the component.
        slot.mComponent->Detach();
        slot.mComponent->Release();
    }
    instance->mSlots = std::move(kept);

    // Add the components of the new level.
    uint32_t group = 0, roll = 0, accumulated = 0;
    bool groupChosen = false, skip = false;
    IComponent* chain = nullptr;
    for (size_t i = 0; i < entries.size(); ++i) {
        const EffectComponentEntry& entry = entries[i];
        const bool inNew = InRange(entry, level, appFlags);
        // The old state is the previous level with the cached application flags. Entries in range
        // both before and now were handled earlier, so making them here would double them.
        const bool inOld = InRange(entry, instance->mLodLevel, mCachedAppFlags);
        if (entry.mDescriptionIndex < 0 || inOld || !inNew)
            continue;
        // Neighbouring entries with the same group share one roll, and at most one of them is
        // made. With probabilities 20000, 30000 and 15536 and a roll of 40000, the sums are 20000
        // (too small) and 50000 (taken), and the third is skipped. If the sum stays below the
        // roll, none is made. Entries out of range have already been passed over and add nothing
        // to the sum.
        if (entry.mChoiceGroup != 0) {
            if (entry.mChoiceGroup != group) {
                group = entry.mChoiceGroup;
                roll = RollGroup();
                accumulated = 0;
                groupChosen = false;
            }
            if (groupChosen)
                continue;
            accumulated += entry.mProbability;
            if (accumulated < roll)
                continue;
            groupChosen = true;
        } else {
            // Forgetting the group means that a later run with the same number rolls afresh.
            group = 0;
        }
        // Inside a sequence only the first entry makes a component. For entries 4, 5 and 6, with 6
        // marked last, 4 is created and all three indices end up in its slot's mSequence; skip is
        // set after 4 and cleared after 6.
        if (!skip) {
            ComponentSlot slot;
            slot.mEntryIndex = int32_t(i);
            CreateSlotComponent(entry, slot, chain, instance->mParams, instance->mEffectIndex);
            if (slot.mComponent) {
                // Level points, transforms, visibility and parameters are all given before Start,
                // so the component begins with its full state.
                SetLevelParams(entry, slot, level);
                slot.mPlacement.Copy(entry.mPlacement);
                Transform local, parent;
                // The instance's placement is always applied once, on one side or the other. With
                // the flag it goes into the parent and local holds just the entry's placement;
                // without it, it goes into local and the parent is the instance's own.
                if (entry.mFlags & kEntryParentSpace) {
                    local.Copy(entry.mPlacement);
                    Transform::Compose(parent, instance->mPlacement, instance->mParent);
                } else {
                    Transform::Compose(local, entry.mPlacement, instance->mPlacement);
                    parent.Copy(instance->mParent);
                }
                slot.mComponent->SetTransforms(local, parent);
                if (instance->IsHidden())
                    slot.mComponent->SetVisible(false);
                ApplyParams(instance->mParams, slot.mComponent);
                // In an instance that is not started, or is already stopping, the component is
                // made and placed but not started.
                if ((instance->mFlags & cVisualEffect::kFlagStarted) && !(instance->mFlags & cVisualEffect::kFlagStopping)) {
                    slot.mComponent->Start(startArg);
                    if (startArg == 1)
                        instance->mWorldFlags |= cVisualEffect::kFlagZeroUpdateWhilePaused;
                }
                // The slot is stored only when a component was made, and it takes over the
                // component's reference.
                instance->mSlots.push_back(std::move(slot));
            }
        }
        if (entry.mFlags & kEntrySequence) {
            if (!instance->mSlots.empty())
                instance->mSlots.back().mSequence.push_back(int32_t(i));
            skip = !(entry.mFlags & kEntryLastOfSequence);
        }
    }
    // Written last, since both passes compare against the old level.
    instance->mLodLevel = level;
    return level;
}

// Fills the slot for one entry: a registered component for a type other than 0, a nested effect
// for type 0. An unknown type or a failed creation leaves mComponent as it was, which
// ActivateLevel sees as null. chain carries the last chained component from one call to the next.
void cEffectsWorld::CreateSlotComponent(const EffectComponentEntry& entry, ComponentSlot& slot, IComponent*& chain,
                                        const EffectParams* params, int32_t effectIndex)
{
    // The top byte of an effect index is its collection's slot: 0x02000005 lies in collection 2.
    const int32_t collection = effectIndex >> 24;
    if (entry.mType != 0) {
        const ComponentTypeRegistration* registration = FindComponentType(entry.mType);
        if (registration && (registration->createInstance || registration->createInstanceInCollection) &&
            mManager) {
            cDescription* description = mManager->GetComponentDescription(int32_t(entry.mType),
                                                                          entry.mDescriptionIndex, collection);
            if (IComponent* component = CreateRegisteredInstance(*registration, description, collection)) {
                if (slot.mComponent)
                    slot.mComponent->Release();
                slot.mComponent = component; // the creator's reference
            }
        }
        if (slot.mComponent) {
            slot.mComponent->Attach(this, mManager, params);
            slot.mComponent->AttachDrawing(mDraw, GetEffectView());
            // For chained entries A, B and C, with C also ending the chain, A gets B as partner
            // and B gets C, then the chain is empty again. An entry without the bit breaks the
            // chain. chain itself holds no reference.
            if (entry.mFlags & kEntryChain) {
                if (chain)
                    chain->SetPartner(slot.mComponent);
                chain = (entry.mFlags & kEntryEndChain) ? nullptr : slot.mComponent;
            } else {
                chain = nullptr;
            }
        }
    } else {
        cVisualEffect* child = AllocateInstance();
        child->Attach(this, mManager, params);
        child->Init(this);
        if (entry.mDescriptionIndex >= 0 && mManager) {
            // The reference is resolved against the collection of the parent effect, as it may be
            // local to it or go through its imports. A failed lookup leaves the child without a
            // description.
            child->mEffectIndex = mManager->ResolveReference(entry.mDescriptionIndex, collection);
            if (child->mEffectIndex >= 0)
                child->BindDescription(mManager->GetEffectDescription(child->mEffectIndex));
        }
        child->mFlags |= cVisualEffect::kFlagChild;
        // This is the slot's reference, given back by the Release in ActivateLevel or when the
        // slots are released.
        child->AddRef();
        slot.mComponent = child;
    }
    slot.mTimeScale = entry.mTimeScale;
    slot.mFlags = entry.mFlags;
}

// Sends the points of this level and of the next as six floats. With three points, mLodMin 1 and
// level 2, k is 1 and points 1 and 2 are sent; at level 3 both are point 2. A single point is sent
// twice.
void cEffectsWorld::SetLevelParams(const EffectComponentEntry& entry, ComponentSlot& slot, int32_t level)
{
    const std::vector<Float3>& points = entry.mPoints;
    if (points.empty() || !slot.mComponent)
        return;
    // Points past a short list repeat its last one.
    const size_t last = points.size() - 1;
    size_t first = 0, second = 0;
    if (points.size() > 1) {
        const int32_t k = level - int32_t(entry.mLodMin);
        // Levels below the entry's minimum use the first point: k = -1 gives index 0 for both
        // halves.
        first = k < 0 ? 0 : std::min(size_t(k), last);
        second = k + 1 < 0 ? 0 : std::min(size_t(k + 1), last);
    }
    float values[6];
    for (int c = 0; c < 3; ++c) {
        values[c] = points[first][size_t(c)];
        values[3 + c] = points[second][size_t(c)];
    }
    slot.mComponent->SetFloatParam(EffectParams::kFloatParamLevelPoints, values, 6);
}

void cEffectsWorld::KillComponents(cVisualEffect* instance)
{
    instance->ReleaseSlots();
}

// A negative collection matches any instance, even one without an effect; otherwise the top byte
// of the effect index decides.
bool cEffectsWorld::InCollection(const cVisualEffect& instance, int32_t collection) const
{
    return collection < 0 || (instance.mEffectIndex >= 0 && (instance.mEffectIndex >> 24) == collection);
}

void cEffectsWorld::KillComponentsOfCollection(int32_t collection)
{
    for (uint32_t slot : mActive)
        if (InCollection(*mInstances[slot].Get(), collection))
            KillComponents(mInstances[slot].Get());
}

// Looks the effect up again by name and group, because its index may point into a collection that
// was added, removed or replaced, then activates the level the instance had.
int32_t cEffectsWorld::Restart(cVisualEffect* instance)
{
    int32_t index = -1;
    // The AND equals ~0 only when both ids are ~0; such an instance has no name to look up and
    // keeps index -1.
    if ((instance->mNameId & instance->mGroupId) != ~0u && mManager)
        index = mManager->FindEffect(instance->mNameId, instance->mGroupId);
    instance->mEffectIndex = index;
    const EffectRecord* description = mManager ? mManager->GetEffectDescription(index) : nullptr;
    if (!description) {
        // A negative index is kept, and one that leads to no description becomes -1, so the index
        // is never left pointing at nothing.
        instance->mEffectIndex = index < 0 ? index : -1;
        instance->ReleaseSlots();
        instance->mDescription = nullptr;
    } else {
        instance->RebindDescription(description);
    }
    const int32_t level = instance->mLodLevel;
    // With 0 as the old level, ActivateLevel treats an entry for levels 1 to 3 as newly entered
    // and makes it; keeping the old level would pass it over as already present.
    instance->mLodLevel = 0;
    return ActivateLevel(instance, level, 1);
}

void cEffectsWorld::RestartCollection(int32_t collection)
{
    // A copy of the list is walked, so the loop stays valid if a restart adds or removes
    // instances.
    for (uint32_t slot : std::vector<uint32_t>(mPending))
        if (InCollection(*mInstances[slot].Get(), collection))
            Restart(mInstances[slot].Get());
    for (uint32_t slot : std::vector<uint32_t>(mActive))
        if (InCollection(*mInstances[slot].Get(), collection))
            Restart(mInstances[slot].Get());
}

// Like RestartCollection, except that active instances lose their components first, so none made
// from the old description is carried over by the restart. The manager calls it with -1 after
// adding a collection and with the slot after removing one.
void cEffectsWorld::RebuildCollection(int32_t collection)
{
    for (uint32_t slot : std::vector<uint32_t>(mPending))
        if (InCollection(*mInstances[slot].Get(), collection))
            Restart(mInstances[slot].Get());
    for (uint32_t slot : std::vector<uint32_t>(mActive)) {
        cVisualEffect* instance = mInstances[slot].Get();
        if (InCollection(*instance, collection)) {
            KillComponents(instance);
            Restart(instance);
        }
    }
}

} // namespace Plexa
