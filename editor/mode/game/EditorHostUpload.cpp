/*
 * Builds and sends the web service's update for a saved creature, and separately posts the message
 * that asks for a creation's upload. SendCreatureUpdate gathers the catalog, loot keys and
 * inventory, has BuildCreatureUpload fill the identity, cost and gear figures, then adds
 * statistics and ability values before queuing the request.
 */
#include "editor/mode/game/EditorHostUpload.h"

#include "editor/mode/game/AbilityStatLineSource.h"
#include "editor/mode/game/EditorHost.h"
#include "editor/mode/game/LootCreatureStats.h"
#include "editor/mode/game/LootGearScore.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "sharing/ISeedvaultCatalog.h"
#include "sharing/ISeedvaultClient.h"
#include "sharing/client/SeedvaultMessages.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "web/api/WebApiCatalogue.h"

bool BuildCreatureUpload(ISeedvaultCatalog& catalog, const Zo::ResourceKey& modelKey, int32_t spentBudget,
                         const LootInventory* inventory, const std::vector<uint64_t>& partLootKeys,
                         cCreatureUpload& upload, cSeedvaultKey& key)
{
    // The metadata shares the model's instance and group; only the type differs.
    ISeedvaultAssetMetadata* metadata =
        catalog.OpenAssetMetadata({modelKey.mInstance, kSeedvaultAssetMetadataType, modelKey.mGroup});
    if (!metadata)
        return false;
    // Clears what an earlier use left behind; the stat and ability lists stay empty here for the
    // caller to fill.
    upload = {};
    upload.mCreatureId = metadata->GetAssetId();
    // The id is copied out first, since the metadata is not touched after its release.
    metadata->Release();
    upload.mCost = spentBudget;
    ComputeGearAndPoints(inventory, partLootKeys, upload.mGearScore, upload.mItemPoints);
    upload.mPartIds = partLootKeys;
    key = {modelKey.mInstance, modelKey.mType, modelKey.mGroup};
    return true;
}

bool SendCreatureUpdate(const Zo::ResourceKey& lastSaved, const Zo::ResourceKey& modelKey,
                        const OV::cAsset* creatureAsset, int32_t spentBudget)
{
    (void)lastSaved;
    auto* client = static_cast<ISeedvaultClient*>(GetSeedvaultClient());
    ISeedvaultCatalog* catalog = client ? client->GetCatalog() : nullptr;
    if (!catalog)
        return false;
    const sEditorHostGame& game = EditorHostGame();
    const std::vector<uint64_t> parts = game.mPartLootKeys ? game.mPartLootKeys() : std::vector<uint64_t>{};
    // Keeps two cases apart for the statistics: null when no hook can supply loot keys, and a
    // pointer to a possibly empty list when one can.
    const std::vector<uint64_t>* model = game.mPartLootKeys ? &parts : nullptr;
    LootInventory* inventory = EditorLootInventory();
    cCreatureUpload upload;
    cSeedvaultKey key;
    if (!BuildCreatureUpload(*catalog, modelKey, spentBudget, inventory, parts, upload, key))
    {
        AppLog("editor host: saved creation %08X has no sharing metadata; not uploaded", modelKey.mInstance);
        return false;
    }
    // The creature's statistics and its abilities' values, with the loot it wears.
    auto* creature = const_cast<OV::cAsset*>(creatureAsset);
    AppendCreatureStatList(inventory, model, creature, upload.mStats);
    AppendCreatureAbilityKeyValues(inventory, model, creature, upload.mAbilityValues);
    // Recorded before the request is queued, and not taken back if queuing fails.
    catalog->AddMapping(upload.mCreatureId, key);
    const bool queued = WebApi::UpdateCreature(upload, key);
    AppLog("editor host: creature %llu %s", static_cast<unsigned long long>(upload.mCreatureId),
           queued ? "sent for its update" : "update not queued");
    return queued;
}

bool RequestCreationUpload(Zo::Messaging::MessageServer* server, const Zo::ResourceKey& modelKey)
{
    if (!server)
        return false;
    auto* message = new cAssetKeyMessage();
    // The local reference keeps the message alive through Send, whatever handlers do with theirs,
    // and is dropped right after. True means the message was sent, not that an upload was
    // accepted.
    message->AddRef();
    message->mKey = modelKey;
    server->Send(SeedvaultMsg::kUploadRequest, message);
    message->Release();
    AppLog("editor host: creation 0x%08x!0x%08x asked for its upload", modelKey.mGroup, modelKey.mInstance);
    return true;
}
