#pragma once
// The upload of a creation saved for publication: the web service's creature update, built
// from the creation's sharing metadata (its 64-bit id), the spent budget, the gear score of
// the loot parts, and the creature's stat list and ability values with that loot. Main thread
// only.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <vector>

class ISeedvaultCatalog;
namespace Zo::Messaging {
class MessageServer;
}
class LootInventory;
struct cCreatureUpload;
struct cSeedvaultKey;
namespace OV {
class cAsset;
}

// Fills the upload and the key of the creation's local records from the sharing metadata
// under the model key (its instance and group, metadata type); false, nothing filled, when the
// catalog holds no metadata there. The parts are the loot keys of the model's part records in
// order (0 for a part that is no loot part).
bool BuildCreatureUpload(ISeedvaultCatalog& catalog, const Zo::ResourceKey& modelKey, int32_t spentBudget,
                         const LootInventory* inventory, const std::vector<uint64_t>& partLootKeys,
                         cCreatureUpload& upload, cSeedvaultKey& key);

// The creature update of a saved creation over the content-sharing client's catalog and the web
// API: false, nothing sent, without a catalog or without the creation's sharing metadata;
// otherwise the catalog learns the creation's id under the model key and the answer is whether
// the request was queued.
bool SendCreatureUpdate(const Zo::ResourceKey& lastSaved, const Zo::ResourceKey& modelKey,
                        const OV::cAsset* creatureAsset, int32_t spentBudget);

// Asks the content-sharing client (listening on server) to upload the saved creation under the
// model key, with an id the service reserves for it. False when there is no server.
bool RequestCreationUpload(Zo::Messaging::MessageServer* server, const Zo::ResourceKey& modelKey);
