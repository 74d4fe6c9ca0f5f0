#include "skinner/paint/SkinPaintParticle.h"

#include "app/kernel/AppServiceTables.h"
#include "effects/core/EffectCollection.h"
#include "effects/world/EffectsManager.h"

namespace Skinner {

SkinPaintParticleDescription* SkinPaintParticleDescription::GetChainedDescription(int32_t* count) const
{
    if (count)
        *count = 0;
    auto* manager = dynamic_cast<Plexa::cEffectsManager*>(GetEffectsManager());
    if (!manager || mChainIndex < 0 || mCollectionIndex < 0)
        return nullptr;
    const Plexa::cEffectCollection* collection = manager->GetCollection(mCollectionIndex);
    if (!collection)
        return nullptr;
    if (count)
        *count = int32_t(collection->DescriptionCount(kParticleComponentType));
    auto* next = dynamic_cast<SkinPaintParticleDescription*>(
        manager->GetComponentDescription(int32_t(kParticleComponentType), mChainIndex, mCollectionIndex));
    if (next)
        next->mCollectionIndex = mCollectionIndex;
    return next;
}

} // namespace Skinner
