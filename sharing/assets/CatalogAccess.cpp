/*
 * Answers creature look-ups, changes id-to-key mappings and stores fetched cards, all on top of
 * the one asset catalog it is given. Look-ups of both interfaces end in FindModelKey, and a new
 * mapping goes through Store, whichever interface it came by. Storing a card reads the stream into
 * memory, takes the creation out of the picture and passes both to StoreCreation.
 * StoreCreatureCard itself adds no mapping for the id; that takes a call of AddMapping,
 * StoreAssetKey or Store.
 */
#include "sharing/assets/CatalogAccess.h"

#include "sharing/assets/CreationFromThumbnail.h"
#include "sharing/assets/LocalAssetCatalog.h"
#include "sharing/feeds/ContentTagId.h"
#include "sharing/metadata/AssetMetadata.h"
#include "sharing/metadata/MetadataLookups.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/resources/AsyncSave.h"
#include "app/resources/ResourceKeyGenerator.h"
#include "app/resources/image/cImagePayload.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"

#include <vector>

namespace {

// A key from NewCreatureKey carries this type, and StoreCreatureCard refuses a card whose header
// names another type than its key.
constexpr uint32_t kCreatureType = 0x2B978C46u;
// A card larger than this is no creature picture.
constexpr uint32_t kMaxCard = 64u << 20;

Zo::ResourceKey ToKey(const cSeedvaultKey& key)
{
    return {key.mInstance, key.mType, key.mGroup};
}

// A creature's metadata record as the web API holds it; saved in the background.
class cHeldMetadata final : public ISeedvaultAssetMetadata
{
public:
    // Takes over the reference the caller got from FindAssetMetadata, so nothing is added here.
    // The pointer must not be null: the getters use it unchecked.
    explicit cHeldMetadata(cAssetMetadata* metadata) : mMetadata(metadata) {}
    cHeldMetadata(const cHeldMetadata&) = delete;
    cHeldMetadata& operator=(const cHeldMetadata&) = delete;
    uint64_t GetAssetId() override { return mMetadata->mAssetId; }
    uint32_t GetAssetValue() override { return mMetadata->mRecordValue; }
    // Changes the record in memory only; Save must follow for the new version to be written.
    void SetVersion(int32_t version) override { mMetadata->mRecordValue = uint32_t(version); }
    void Save() override { Resource::AsyncSave(mMetadata); }
    void Release() override
    {
        // The handle has no count of its own: the first Release gives the record back and deletes
        // the handle, so each handle takes exactly one.
        mMetadata->Release();
        delete this;
    }

private:
    ~cHeldMetadata() = default;
    cAssetMetadata* mMetadata; // counted
};

} // namespace

bool cCatalogAccess::IsPending(uint64_t id)
{
    // Two independent sources: SetPending(id, false) clears only the first, so an id with the
    // catalog's mark stays pending after it.
    return mPending.count(id) != 0 || mCatalog.IsMarked(id);
}

void cCatalogAccess::SetPending(uint64_t id, bool pending)
{
    // A set, not a count: two calls with true are undone by a single call with false.
    if (pending)
        mPending.insert(id);
    else
        mPending.erase(id);
}

bool cCatalogAccess::FindKey(uint64_t id, cSeedvaultKey& key)
{
    Zo::ResourceKey found;
    if (!mCatalog.FindModelKey(id, &found))
        return false;
    key = {found.mInstance, found.mType, found.mGroup};
    return true;
}

void cCatalogAccess::RemoveKey(const cSeedvaultKey& key)
{
    mCatalog.RemoveKey(ToKey(key));
}

void cCatalogAccess::AddMapping(uint64_t id, const cSeedvaultKey& key)
{
    Store(id, ToKey(key));
}

bool cCatalogAccess::GetStoredVersion(const cSeedvaultKey& key, int32_t& version)
{
    cAssetMetadata* metadata = FindAssetMetadata(ToKey(key));
    if (metadata == nullptr)
        return false;
    // Read before the Release, which may drop the last reference. The casts here and in SetVersion
    // keep the bits, so -1 is held as 0xFFFFFFFF and comes back as -1.
    version = int32_t(metadata->mRecordValue);
    metadata->Release();
    return true;
}

cSeedvaultKey cCatalogAccess::NewCreatureKey()
{
    Zo::ResourceKey key{0, kCreatureType, ResourceKeyGenerator::kDefaultGroup};
    // Without a generator the key keeps instance 0.
    if (auto* generator = static_cast<ResourceKeyGenerator*>(GetResourceKeyGenerator()))
        generator->GetNextKey(key, kCreatureType, ResourceKeyGenerator::kDefaultGroup);
    return {key.mInstance, key.mType, key.mGroup};
}

bool cCatalogAccess::StoreCreatureCard(const cSeedvaultKey& key, uint64_t id, int32_t version, Zo::IO::IStream& card)
{
    const auto refuse = [&](const char* why) {
        AppLog("content sharing: the creature card of %llu was not stored: %s", static_cast<unsigned long long>(id), why);
        return false;
    };
    // The whole card, as far as it is one.
    std::vector<uint8_t> picture;
    for (;;) {
        uint8_t chunk[16384];
        const uint32_t got = card.Read(chunk, sizeof(chunk));
        // 0 is the end of the stream, and a count above the chunk's size can only be an error
        // value. Both end the loop, and what arrived until then is still tried as a picture.
        if (got == 0 || got > sizeof(chunk))
            break;
        // Checked before the insert, so picture never grows past the limit; a card of exactly 64
        // MiB passes.
        if (picture.size() + got > kMaxCard)
            return refuse("it is too large");
        picture.insert(picture.end(), chunk, chunk + got);
    }
    auto* image = new Zo::IO::MemoryStream(picture.data(), uint32_t(picture.size()), true, false);
    image->AddRef();
    cImagePayload payload;
    cCreationHeader header;
    std::vector<uint8_t> model;
    // The model is made once, when the store reads its written record back.
    const bool loaded = !picture.empty() && ReadCreationFromThumbnail(image, header, payload, model);
    // Released before the result is looked at, so the refusals below have nothing to clean up.
    image->Release();
    if (!loaded)
        return refuse("it carries no creation");
    // Compared before anything is written: a picture of a building (0x2399BE55) offered under a
    // creature key (0x2B978C46) leaves the database as it was.
    if (header.mModelType != key.mType)
        return refuse("it carries no creature");
    cStoredCreation stored;
    stored.mAssetId = id;
    stored.mRecordValue = uint32_t(version);
    stored.mFeedId = MakeContentTagId("ImportedContent");
    const Zo::ResourceKey stores = ToKey(key);
    if (!StoreCreation(picture, header, model, stores, stored))
        return refuse("its records could not be written");
    AppLog("content sharing: the creature card of %llu stored as %08x!%08x", static_cast<unsigned long long>(id),
           key.mGroup, key.mInstance);
    return true;
}

ISeedvaultAssetMetadata* cCatalogAccess::OpenAssetMetadata(const cSeedvaultKey& key)
{
    cAssetMetadata* metadata = FindAssetMetadata(ToKey(key));
    return metadata != nullptr ? new cHeldMetadata(metadata) : nullptr;
}

void cCatalogAccess::RefreshAsset(uint64_t assetId)
{
    // Calling an empty std::function would throw, and the constructor allows an empty one.
    if (mRefresh)
        mRefresh(assetId);
}

bool cCatalogAccess::Lookup(uint64_t contentId, Zo::ResourceKey* out)
{
    return mCatalog.FindModelKey(contentId, out);
}

bool cCatalogAccess::LookupByKey(uint64_t contentId, uint32_t kind, Zo::ResourceKey* out)
{
    Zo::ResourceKey found;
    // On a mismatch out stays untouched, which is why the key goes into a local first.
    if (!mCatalog.FindModelKey(contentId, &found) || (kind != 0 && found.mType != kind))
        return false;
    if (out != nullptr)
        *out = found;
    return true;
}

void cCatalogAccess::Store(uint64_t contentId, const Zo::ResourceKey& key)
{
    Zo::ResourceKey old;
    // An id keeps one key. With id 7 mapped to A, Store(7, B) removes A and then adds B; a second
    // Store(7, B) returns without touching the catalog.
    if (mCatalog.FindModelKey(contentId, &old)) {
        if (old == key)
            return;
        mCatalog.RemoveKey(old);
    }
    mCatalog.Add(contentId, key);
}
