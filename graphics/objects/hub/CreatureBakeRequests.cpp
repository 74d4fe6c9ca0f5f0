/*
 * Turns a creature asset id into its bake key and asks the block-data manager for, or about, the
 * data under that key. No state is kept here: the manager's answers decide each call. Requests
 * share one group, so they can be cancelled together without a list of ids.
 */
#include "graphics/objects/hub/CreatureBakeRequests.h"

#include "graphics/objects/hub/GameModelWorld.h"

#include "app/kernel/DirectPropertyList.h"
#include "bake/IBlockDataManager.h"
#include "graphics/core/renderer/targets/RenderTargetManager.h"
#include "graphics/core/system/services/GraphicsSystem.h"

namespace CreatureBakeRequests {

bool Request(IBlockDataManager* manager, uint64_t assetId, bool highQuality)
{
    if (!manager)
        return false;
    Zo::ResourceKey key;
    if (!GameModelWorld::GetCreatureBakeKey(key, assetId))
        return false; // the stand-in key of an unknown asset names nothing to bake
    // A repeated call ends here, so it queues neither quality a second time.
    if (manager->HasAssetData(key) || manager->IsAssetRequestPending(key))
        return true;
    if (!manager->RequestAssetData(key, kCreatureAssetRequestGroup, highQuality ? 0u : kLowQuality))
        return false;
    if (highQuality && AppPropertyList().GetBool(kBothQualitiesProperty))
        return manager->RequestAssetData(key, kCreatureAssetRequestGroup, kLowQuality);
    return true;
}

void CancelAll(IBlockDataManager* manager)
{
    if (manager)
        manager->CancelRequestGroup(kCreatureAssetRequestGroup);
}

bool IsPending(IBlockDataManager* manager, uint64_t assetId)
{
    Zo::ResourceKey key;
    if (!manager || !GameModelWorld::GetCreatureBakeKey(key, assetId))
        return false;
    // Data that is here wins over a pending request, so a second quality still on its way does not
    // count as pending.
    return !manager->HasAssetData(key) && manager->IsAssetRequestPending(key);
}

void PumpIdle(IBlockDataManager* manager, cGraphicsSystem* graphics)
{
    if (!graphics)
        return;
    if (!manager || !manager->HasQueuedWork())
        graphics->ReleaseBakeTargets();
    if (cRenderTargetManager* targets = graphics->GetRenderTargetManager())
        targets->FreeIdlePages();
}

} // namespace CreatureBakeRequests
