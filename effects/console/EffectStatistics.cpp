/*
 * Walks an effect's component slots and adds them up by kind, going into nested effects through
 * the same function. A component's kind comes from the effect's record, matched through the slot's
 * entry index, and not from the component object itself.
 */
#include "effects/console/EffectStatistics.h"

#include "effects/ComponentRegistry.h"
#include "effects/components/EmitterDescriptions.h"
#include "effects/components/ParticlesDescription.h"
#include "effects/components/SmallDescriptions.h"
#include "effects/core/EffectRecord.h"
#include "effects/core/VisualEffect.h"
#include "effects/world/EffectsManager.h"

#include <cstring>

namespace Plexa
{

namespace
{

// Ribbon types are recognised by their registered keyword; an unregistered type or one without a
// keyword is not a ribbon.
bool IsRibbonType(uint32_t type)
{
    const ComponentTypeRegistration* registration = FindComponentType(type);
    const char* keyword = registration ? registration->keyword : nullptr;
    return keyword && (std::strcmp(keyword, "ribbon") == 0 || std::strcmp(keyword, "fastRibbon") == 0);
}

} // namespace

// Adds to out without clearing it, so several effects can be summed into one result and the caller
// must start from zero.
void CollectEffectStatistics(const cVisualEffect& effect, const cEffectsManager& manager, EffectStatistics& out)
{
    ++out.mEffects;
    const EffectRecord* record = effect.mDescription;
    // The top byte of the effect index is the collection number: 0x03000005 gives 3. A negative
    // index falls back to 0.
    const int32_t collection = effect.mEffectIndex >= 0 ? effect.mEffectIndex >> 24 : 0;
    for (const ComponentSlot& slot : effect.mSlots) {
        if (!slot.mComponent)
            continue;
        // A nested effect raises mEffects in its own call, not mComponents.
        if (auto* nested = dynamic_cast<const cVisualEffect*>(slot.mComponent)) {
            CollectEffectStatistics(*nested, manager, out);
            continue;
        }
        ++out.mComponents;
        // Already counted in mComponents, so the counts by kind can add up to less than that
        // total.
        if (!record || slot.mEntryIndex < 0 || size_t(slot.mEntryIndex) >= record->mComponents.size())
            continue;
        const EffectComponentEntry& entry = record->mComponents[size_t(slot.mEntryIndex)];
        switch (entry.mType) {
        case MetaParticlesDescription::kComponentType:
            ++out.mMetaParticles;
            break;
        case FastParticlesDescription::kComponentType:
            ++out.mQuadParticles;
            break;
        case ParticlesDescription::kComponentType: {
            const auto* particles = dynamic_cast<const ParticlesDescription*>(
                manager.GetComponentDescription(int32_t(entry.mType), entry.mDescriptionIndex, collection));
            // The type alone doesn't tell models from quads, so the description decides; if none
            // is found, the component counts as quads.
            if (particles && particles->Has(ParticlesDescription::kModels))
                ++out.mModelParticles;
            else
                ++out.mQuadParticles;
            break;
        }
        case DecalDescription::kComponentType:
            ++out.mDecals;
            break;
        default:
            if (IsRibbonType(entry.mType))
                ++out.mRibbons;
            break;
        }
    }
}

} // namespace Plexa
