#include "effects/components/ComponentHost.h"

#include "effects/IMapInfo.h"
#include "effects/world/EffectsManager.h"
#include "effects/world/EffectsWorld.h"

namespace Plexa
{

IMapInfo* cWorldComponentHost::GetMap(uint64_t key)
{
    IMapInfo* map = mManager ? static_cast<IMapSource*>(mManager)->FindMap(key) : nullptr;
    if (map)
        map->AddRef();
    return map;
}

IComponent* cWorldComponentHost::CreateComponent(int32_t type, int32_t index, int32_t creationValue)
{
    return mWorld ? mWorld->CreateComponent(type, index, creationValue, nullptr) : nullptr;
}

cDescription* cWorldComponentHost::FindDescription(int32_t type, int32_t index, int32_t creationValue)
{
    return mManager ? mManager->GetComponentDescription(type, index, creationValue) : nullptr;
}

} // namespace Plexa
