#pragma once
// The content-sharing client's local catalog of shared creatures, as the web API's creature
// calls reach it: creatures marked pending while a fetch or an upload runs, the mapping between
// a creature's 64-bit id and the key of its local records, and the records themselves.

#include <cstdint>

namespace Zo::IO {
class IStream;
}

// The key of a creature's local records.
struct cSeedvaultKey
{
    uint32_t mInstance = 0;
    uint32_t mType = 0;
    uint32_t mGroup = 0;
};

// A creature's asset-metadata record (resource type 0x030BDEE3), opened through the catalog.
class ISeedvaultAssetMetadata
{
public:
    virtual uint64_t GetAssetId() = 0;
    // The record's 32-bit value that goes with an upload's result.
    virtual uint32_t GetAssetValue() = 0;
    virtual void SetVersion(int32_t version) = 0;
    // Saves the record (without waiting) into the user folder's databases.
    virtual void Save() = 0;
    virtual void Release() = 0;

protected:
    ~ISeedvaultAssetMetadata() = default;
};

inline constexpr uint32_t kSeedvaultAssetMetadataType = 0x030BDEE3u;

class ISeedvaultCatalog
{
public:
    virtual bool IsPending(uint64_t id) = 0;
    virtual void SetPending(uint64_t id, bool pending) = 0;
    // False when the id has no key.
    virtual bool FindKey(uint64_t id, cSeedvaultKey& key) = 0;
    // Forgets the id mapped to key.
    virtual void RemoveKey(const cSeedvaultKey& key) = 0;
    virtual void AddMapping(uint64_t id, const cSeedvaultKey& key) = 0;
    // The version stored in the creature's metadata record; false when there is no record.
    virtual bool GetStoredVersion(const cSeedvaultKey& key, int32_t& version) = 0;
    // A new key for a creature model (type 0x2B978C46).
    virtual cSeedvaultKey NewCreatureKey() = 0;
    // Stores a fetched creature card (a PNG with the creature inside) under key, with the
    // creature's id and version. False when the card could not be stored or holds no creature.
    virtual bool StoreCreatureCard(const cSeedvaultKey& key, uint64_t id, int32_t version, Zo::IO::IStream& card) = 0;

    // The asset-metadata record under key (its type kSeedvaultAssetMetadataType); null when
    // there is none. The caller releases it.
    virtual ISeedvaultAssetMetadata* OpenAssetMetadata(const cSeedvaultKey& key)
    {
        (void)key;
        return nullptr;
    }
    // An upload of the creature ended: its pending state ends.
    virtual void MarkUploaded(uint64_t creatureId) { SetPending(creatureId, false); }
    // Keeps the key of an asset id.
    virtual void StoreAssetKey(uint64_t assetId, const cSeedvaultKey& key)
    {
        (void)assetId;
        (void)key;
    }
    // Refreshes what the catalog shows of an asset id.
    virtual void RefreshAsset(uint64_t assetId) { (void)assetId; }

protected:
    ~ISeedvaultCatalog() = default;
};
