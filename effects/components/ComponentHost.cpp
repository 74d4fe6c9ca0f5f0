/*
 * Answers the components' requests through an effect world, which makes children, and its manager,
 * which finds maps and descriptions. Either may be null, and the request then yields null or the
 * fallback.
 */
#include "effects/components/ComponentHost.h"

#include "effects/IMapInfo.h"
#include "effects/core/EffectCollection.h"
#include "effects/world/EffectsManager.h"
#include "effects/world/EffectsWorld.h"

namespace Plexa
{

IMapInfo* cWorldComponentHost::GetMap(uint64_t key)
{
    IMapInfo* map = mManager ? static_cast<IMapSource*>(mManager)->FindMap(key) : nullptr;
    // FindMap adds no reference, so one is added here for the caller to release.
    if (map)
        map->AddRef();
    return map;
}

IComponent* cWorldComponentHost::CreateComponent(int32_t type, int32_t index, int32_t creationValue)
{
    return CreateComponentWith(type, index, creationValue, nullptr);
}

IComponent* cWorldComponentHost::CreateComponentWith(int32_t type, int32_t index, int32_t creationValue,
                                                     const EffectParams* params)
{
    return mWorld ? mWorld->CreateComponent(type, index, creationValue, params) : nullptr;
}

cDescription* cWorldComponentHost::FindDescription(int32_t type, int32_t index, int32_t creationValue)
{
    return mManager ? mManager->GetComponentDescription(type, index, creationValue) : nullptr;
}

// Searches by pointer identity, not content, through every description of the type in each loaded
// collection. Empty slots are skipped and the lowest matching slot wins: with slot 0 empty and the
// description second in slot 2, the result is 2.
int32_t cWorldComponentHost::CreationValueOf(uint32_t type, const cDescription* description, int32_t fallback)
{
    if (!mManager || !description)
        return fallback;
    for (int32_t slot = 0; slot < cEffectsManager::kMaxCollections; ++slot) {
        const cEffectCollection* collection = mManager->GetCollection(slot);
        if (!collection)
            continue;
        const uint32_t count = collection->DescriptionCount(type);
        for (uint32_t i = 0; i < count; ++i)
            if (collection->GetDescription(int32_t(i), type) == description)
                return slot;
    }
    return fallback;
}

} // namespace Plexa
