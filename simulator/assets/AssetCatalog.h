#pragma once
// The process-wide asset catalog: one entry (cAsset) per data asset, found by its id, the
// lower-case FNV-1 hash of its whole name ("HealthOrb.Noun"); the type id is the same hash of
// the text after the first ".", which must name a registered record type. Two names whose ids
// collide are told apart by comparing names without regard to case: the later name gets no
// entry (and the collision is logged once), so no entry is ever read as the wrong type.
// Main thread only.

#include <cstdint>
#include <string>

namespace OV {

class cAsset;
class cAssetLock;
class cAssetRef;
class cTypeRegistry;

namespace AssetCatalog {

struct Options
{
    bool mLoadAll = false;
    bool mScanXml = false;
    bool mWatchFiles = false;
    bool mProcessAll = false;
    std::u16string mRoot;
    // The record types entries may have; the process-wide registry when null.
    const cTypeRegistry* mTypes = nullptr;
};

// Creates the catalog: the record block registry, then binds every pending asset reference;
// with loadAll, makes every entry's data. A catalog that runs is shut down first.
void Init(const Options& options);
// Frees every data record, every entry and the block registry.
void Shutdown();
bool IsRunning();

// The entry of an id; null when unknown.
cAsset* FindAsset(uint32_t id);
// The entry of the name; null when unknown or when the id belongs to another name.
cAsset* FindAssetByName(const char* name);
// A new entry; null without a catalog, for a name without "." or of an unknown type, and
// for a name whose id another name holds.
cAsset* CreateAsset(const char* name);
// Finds or creates; a new entry takes the creator, a source of 0, 1 or 2 takes source, a
// load state of 0 or 1 takes loadState, and one of 3 becomes 2 when 2 is given.
cAsset* FindOrCreateAsset(const char* name, int32_t creator, int32_t source, int32_t loadState);
// What an asset reference of the name binds to: found or created (creator 3), marked
// referenced and wanted; null when none can be made.
cAsset* BindAssetName(const char* name);

// The arena offset stored in an "asset" slot for an entry (0 for null), and back.
uint32_t SlotOf(const cAsset* asset);
cAsset* AssetAt(uint32_t slot);
// The entry a reference is bound to.
cAsset* AssetOf(const cAssetRef& reference);

// Read-locks the asset a reference is bound to (as cAsset::LockForRead); null, the lock left
// empty, for a reference bound to nothing.
void* LockForRead(const cAssetRef& reference, cAssetLock& lock);

// The number of id collisions logged (each colliding id once).
uint32_t CollisionsLogged();
const std::u16string& GetRoot();
bool NeedsSave();

} // namespace AssetCatalog
} // namespace OV
