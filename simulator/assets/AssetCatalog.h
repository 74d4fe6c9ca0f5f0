#pragma once
// The process-wide asset catalog: one entry (cAsset) per data asset, found by its id, the
// lower-case FNV-1 hash of its whole name ("HealthOrb.Noun"); the type id is the same hash of
// the text after the first ".", which must name a registered record type. Two names whose ids
// collide are told apart by comparing names without regard to case: the later name gets no
// entry (and the collision is logged once), so no entry is ever read as the wrong type.
//
// Asset data lives under one root folder: XML sources in "AssetData/Xml/", compiled images and
// the catalog file catalog_131.bin (a "Catalog" image listing what was compiled) in
// "AssetData/Binary/"; or, when a package whose location contains "AssetData" is registered,
// the images and the catalog file come from the packages and nothing is compiled or written.
// A catalog without a root folder reads and writes no files. Main thread only, except the
// folder watcher's thread, which only posts messages.

#include <cstdint>
#include <string>
#include <vector>

namespace OV {

class cAsset;
class cAssetLock;
class cAssetRef;
class cTypeRegistry;
class cAssetDataFile;
class cParseTreeNode;
class cRefString;

namespace AssetCatalog {

// The message id of a changed XML source file.
inline constexpr uint32_t kMsgAssetFileChanged = 0x5A4E97E;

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

// Creates the catalog: the record block registry, the parse-tree pool and the source-file
// table; reads the catalog file (a missing or unreadable one deletes every ".bin" below
// "AssetData/Binary/"); binds every pending asset reference; with scanXml scans the XML
// folder (compiling stale assets with processAll) and with watchFiles watches it; with
// loadAll makes every entry's data. A catalog that runs is shut down first.
void Init(const Options& options);
// Stops watching, saves the catalog file, unbinds the asset references it bound (they wait
// for the next catalog), frees every data record, every entry and the tables. Whether the
// catalog file was written.
bool Shutdown();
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
void SetNeedsSave();
bool DataInPackage();
// Whether a registered database is a package whose location contains "AssetData" (any case).
bool HasAssetDataPackage();
// Every entry, in creation order.
const std::vector<cAsset*>& Assets();

// Writes the catalog file (nothing while data comes from a package); false when it failed.
bool SaveCatalogFile();
// Saves when needed and clears the flag; the game mode calls it once per frame.
void SaveCatalogIfNeeded();
// Reads the catalog file and applies its rows; false (every ".bin" deleted) when unreadable.
bool LoadCatalogFile();
// Deletes every ".bin" file of the binary folder (or of its sub-folder), with recursion into
// folders whose names do not begin with ".".
void DeleteBinaryFiles(const std::string& subFolder, bool recursive);
// Scans "AssetData/Xml/<subFolder>" for files matching pattern ending exactly in ".xml",
// making or finding the entry of each and, with compile, compiling stale ones.
void ScanXmlFolder(const std::string& subFolder, const char* pattern, bool compile, bool recursive);
// Re-reads one XML source file and recompiles its assets.
void ReloadFile(cAssetDataFile* file);
// Replaces tags with the values of the element's children named "_tag".
void ReadTags(const cParseTreeNode* element, std::vector<cRefString>& tags);
// Frees every entry's data record and parse tree.
void FreeAllAssetData();
// The whole file: from the packages while data comes from one, else from disk.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);

// Watching the XML folder and its sub-folders; a change of a ".xml" file posts a message
// whose handler drops the data of that file's assets that nobody holds.
bool StartWatching();
void StopWatching();
bool IsWatching();
// What the watcher's thread calls, and the handler of the posted message.
void OnFileChanged(const char* relativeName);
void OnAssetFileChanged(const char* fileName);
// The number of coming notifications of a source file to ignore.
void IgnoreNextChanges(const char* fileName, int32_t count);

// The XML folder scans, then every entry whose query matches and that has a source file,
// in catalog order: the entry and the first entry of the same file when that is another.
struct AssetQueryResult
{
    cAsset* mAsset = nullptr;
    cAsset* mFirstOfFile = nullptr;
};
uint32_t ListAssetsOfType(const char* query, std::vector<AssetQueryResult>& out);

} // namespace AssetCatalog
} // namespace OV
