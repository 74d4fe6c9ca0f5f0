#pragma once
// cCatalogAccess: the local asset catalog as the web API's creature calls (ISeedvaultCatalog)
// and the game client (ISharedAssetCache) reach it. A creature id is a server asset id; its
// key is the model key the catalog maps it to. A creature is pending while a web API call for
// it runs or while its feed downloads are not complete (the catalog's purge mark). A fetched
// creature card (a picture carrying the creature) is stored with its model, metadata and
// picture records under the key the caller chose. Main thread.

#include "sharing/ISeedvaultCatalog.h"
#include "sharing/ISharedAssetCache.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <functional>
#include <unordered_set>

class cLocalAssetCatalog;

class cCatalogAccess final : public ISeedvaultCatalog, public ISharedAssetCache
{
public:
    // refresh: asks the service again for an asset (the content-sharing client's asset
    // refresh); may be empty.
    cCatalogAccess(cLocalAssetCatalog& catalog, std::function<void(uint64_t)> refresh)
        : mCatalog(catalog), mRefresh(std::move(refresh))
    {
    }
    virtual ~cCatalogAccess() = default;
    cCatalogAccess(const cCatalogAccess&) = delete;
    cCatalogAccess& operator=(const cCatalogAccess&) = delete;

    // Both interfaces
    bool IsPending(uint64_t id) override;

    // ISeedvaultCatalog
    void SetPending(uint64_t id, bool pending) override;
    bool FindKey(uint64_t id, cSeedvaultKey& key) override;
    void RemoveKey(const cSeedvaultKey& key) override;
    // The id maps to key from now on (a key it mapped to before is forgotten).
    void AddMapping(uint64_t id, const cSeedvaultKey& key) override;
    // The value of the creature's metadata record.
    bool GetStoredVersion(const cSeedvaultKey& key, int32_t& version) override;
    cSeedvaultKey NewCreatureKey() override;
    bool StoreCreatureCard(const cSeedvaultKey& key, uint64_t id, int32_t version, Zo::IO::IStream& card) override;
    ISeedvaultAssetMetadata* OpenAssetMetadata(const cSeedvaultKey& key) override;
    void StoreAssetKey(uint64_t assetId, const cSeedvaultKey& key) override { AddMapping(assetId, key); }
    void RefreshAsset(uint64_t assetId) override;

    // ISharedAssetCache
    bool Lookup(uint64_t contentId, Zo::ResourceKey* out) override;
    // As Lookup, when the key's type is the kind (0: any).
    bool LookupByKey(uint64_t contentId, uint32_t kind, Zo::ResourceKey* out) override;
    void Store(uint64_t contentId, const Zo::ResourceKey& key) override;
    void Refresh(uint64_t contentId) override { RefreshAsset(contentId); }

private:
    cLocalAssetCatalog& mCatalog;
    std::function<void(uint64_t)> mRefresh;
    std::unordered_set<uint64_t> mPending;
};
