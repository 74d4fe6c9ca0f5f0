/*
 * Keeps one entry per asset name and finds it by a hash of the name or by its arena offset.
 * Entries come from the catalog file, XML folder scans, references in code and asset slots in
 * loaded images, which share the same find-or-create path so that a later source does not lower an
 * entry's state. Init sets up the shared tables before it loads anything, and Shutdown saves first
 * and then takes them down in reverse. File changes pass through the message server, whose handler
 * drops outdated records so that the next use loads them again. The functions work on one global
 * state that exists between Init and Shutdown.
 */
#include "simulator/assets/AssetCatalog.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/trace/TraceHelper.h"
#include "data/descriptors/AssetRef.h"
#include "data/descriptors/RecordArena.h"
#include "data/descriptors/TypeRegistry.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/RecordBlockRegistry.h"
#include "simulator/assets/RecordStorage.h"
#include "simulator/assets/AssetBinary.h"
#include "simulator/assets/AssetDataFile.h"
#include "simulator/assets/AssetFiles.h"
#include "simulator/assets/AssetQuery.h"
#include "simulator/assets/ParseTree.h"

#include "Core/AxlKernel/io/CaseInsensitivePath.h"
#include "Core/AxlKernel/io/DirectoryIterator.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "app/script/linescript/DirectoryWatcher.h"
#include "data/descriptors/tables/CatalogRecords.h"

#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <strings.h>
#include <unistd.h>
#include <unordered_map>

namespace OV::AssetCatalog {
namespace {

// Its address is handed to the watcher callback as user data, so it is held through a unique_ptr
// and stays put when the list grows.
struct WatchedFolder
{
    std::unique_ptr<LineScript::DirectoryWatcher> mWatcher;
    std::string mPrefix; // the folder relative to the XML folder, with a final '/'
};

// The list and the two maps refer to the same entries, which lie in the record arena and are not
// freed by deleting this object; Shutdown destroys them first.
struct AssetGlobals
{
    std::vector<cAsset*> mAssets;
    Options mOptions;
    std::unordered_map<uint32_t, cAsset*> mById;
    std::unordered_map<uint32_t, cAsset*> mBySlot; // arena offset to entry
    bool mNeedsSave = false;
    bool mScanned = false;
    bool mDataInPackage = false;
    std::vector<std::unique_ptr<WatchedFolder>> mWatched;
    // Changes still to be skipped per file, keyed by the case-insensitive hash of the file name
    // without ".xml".
    std::map<uint32_t, int32_t> mIgnoreCounts;
    std::set<uint32_t> mCollisions;
};

AssetGlobals* gCatalog = nullptr;

// Needs a running catalog, as it reads the options without testing gCatalog.
const cTypeRegistry& Types() { return gCatalog->mOptions.mTypes ? *gCatalog->mOptions.mTypes : GetTypeRegistry(); }

// The entry of the id when it carries this name (letter case aside); a collision with
// another name is logged once per id.
cAsset* Lookup(const char* name, uint32_t id, bool* collided)
{
    *collided = false;
    // Null has two meanings that collided tells apart: the id is free, or another name holds it.
    // In the second case the caller must not make an entry, because an id maps to one entry.
    auto it = gCatalog->mById.find(id);
    if (it == gCatalog->mById.end())
        return nullptr;
    if (strcasecmp(it->second->mName.c_str(), name) == 0)
        return it->second;
    *collided = true;
    // The insert succeeds once per id, which limits the log to one line however often the name is
    // looked up.
    if (gCatalog->mCollisions.insert(id).second)
        ZO_TRACE("AssetCatalog", 100, "Asset \"%s\" has the id 0x%08x of \"%s\": it gets no entry\n", name,
                 unsigned(id), it->second->mName.c_str());
    return nullptr;
}

void BindReference(cAssetRef& reference) { reference.Resolve(BindAssetName(reference.Name())); }

uint32_t ResolveDefaultAsset(const char* name) { return SlotOf(BindAssetName(name)); }

} // namespace

void Init(const Options& options)
{
    if (gCatalog)
        Shutdown();
    // Must exist before the calls below, because Types, ReadWholeFile and the entry functions read
    // their state from it.
    gCatalog = new AssetGlobals;
    gCatalog->mOptions = options;
    // Decided once per run: it selects where files are read from and whether the catalog file may
    // be written.
    gCatalog->mDataInPackage = HasAssetDataPackage();
    CreateRecordBlockRegistry(&Types());
    CreateParseTreeGlobals();
    CreateAssetDataFileTable();
    SetAssetDefaultResolver(&ResolveDefaultAsset);
    // Comes before references are bound and folders are scanned, so these meet entries that
    // already carry their stored times, checksums and source files. A missing catalog file is not
    // an error here.
    LoadCatalogFile();
    // References made from now on bind at once; those made before wait on the list.
    SetAssetRefBinder(&BindReference);
    // Binds the references that were made before a catalog was running.
    for (cAssetRef* reference : TakePendingAssetRefs())
        reference->JoinPending();
    if (options.mScanXml)
    {
        if (options.mProcessAll)
        {
            // The top folder is scanned without its sub-folders, "_Generated/" with them. Both are
            // compiled here, while the other branch just makes the entries.
            ScanXmlFolder("", "*.xml", true, false);
            ScanXmlFolder("_Generated/", "*.xml", true, true);
        }
        else
        {
            ScanXmlFolder("", "*.Library.Xml", false, false);
            ScanXmlFolder("_Generated/", "*.Library.Xml", false, true);
        }
        if (options.mWatchFiles)
            StartWatching();
    }
    // Loading an image can add entries for the assets it names, so the loop goes by index and
    // reads the size anew each time; iterators could be invalidated by the growth.
    if (options.mLoadAll)
        for (size_t i = 0; i < gCatalog->mAssets.size(); ++i)
            if (!gCatalog->mAssets[i]->mData)
                gCatalog->mAssets[i]->LoadData(cAsset::kLoadNormal);
}

// Returns whether the catalog file was written, so false is also the answer without a root folder
// or with packaged data.
bool Shutdown()
{
    if (!gCatalog)
        return false;
    // Stops file events first, so no change is handled while the entries are being torn down.
    StopWatching();
    // Saving reads the entries and their source files, so it has to precede the freeing below.
    const bool saved = SaveCatalogFile();
    // Cleared before the references are unbound, so that none of them binds again to an entry
    // about to go.
    SetAssetRefBinder(nullptr);
    // The references bound to the entries freed below wait for the next catalog instead.
    UnbindAssetRefs();
    SetAssetDefaultResolver(nullptr);
    // Data records can hold the slots of other entries, so all records are freed while all entries
    // still stand; the entries follow in a second loop.
    for (cAsset* asset : gCatalog->mAssets)
    {
        asset->FreeData();
        FreeParseTree(asset->mParseNode);
    }
    for (cAsset* asset : gCatalog->mAssets)
    {
        const uint32_t slot = SlotOf(asset);
        // The entry was built by placement new in an arena block, so destructor and release are
        // separate steps.
        asset->~cAsset();
        cRecordArena::Global().Free(slot);
    }
    DestroyAssetDataFileTable();
    DestroyParseTreeGlobals();
    DestroyRecordBlockRegistry();
    delete gCatalog;
    gCatalog = nullptr;
    return saved;
}

bool IsRunning() { return gCatalog != nullptr; }

cAsset* FindAsset(uint32_t id)
{
    if (!gCatalog)
        return nullptr;
    auto it = gCatalog->mById.find(id);
    return it == gCatalog->mById.end() ? nullptr : it->second;
}

cAsset* FindAssetByName(const char* name)
{
    if (!gCatalog || !name)
        return nullptr;
    bool collided;
    return Lookup(name, Zo::StdC::FNV1HashString8NoCase(name), &collided);
}

// Makes an entry without setting its creator, source or load state; a name that already has an
// entry gets that one back. Null when the name has no dot, its type is not registered, its id is
// taken by another name or the arena has no memory.
cAsset* CreateAsset(const char* name)
{
    if (!gCatalog || !name)
        return nullptr;
    const char* dot = std::strchr(name, '.');
    if (!dot)
        return nullptr;
    // The type is everything after the first dot: "_Generated/Props.Library" has the type
    // "Library", while "a.b.c" would ask for a type "b.c".
    const uint32_t type = Zo::StdC::FNV1HashString8NoCase(dot + 1);
    const TypeDescriptor* descriptor = Types().Find(type);
    if (!descriptor)
        return nullptr;
    // The id covers the full name with folder and type, letter case aside, so "Props.Library" and
    // "props.library" share one entry.
    const uint32_t id = Zo::StdC::FNV1HashString8NoCase(name);
    bool collided;
    if (cAsset* existing = Lookup(name, id, &collided))
        return existing;
    if (collided)
        return nullptr;
    // Taken from the record arena because asset fields hold the entry's arena offset in a 32-bit
    // slot.
    const uint32_t slot = cRecordArena::Global().Allocate(sizeof(cAsset));
    void* memory = cRecordArena::Global().Resolve(slot);
    if (!memory)
        return nullptr;
    auto* asset = new (memory) cAsset(name, id, type, descriptor->mLayoutHash);
    // The list and both maps must be extended together: an entry missing from mBySlot would read
    // as null through every asset field.
    gCatalog->mAssets.push_back(asset);
    gCatalog->mById.emplace(id, asset);
    gCatalog->mBySlot.emplace(slot, asset);
    return asset;
}

namespace {

// The entry of the name, or a new one made by creator; null on a collision or when none
// can be made.
cAsset* FindOrCreate(const char* name, int32_t creator)
{
    if (!gCatalog || !name)
        return nullptr;
    bool collided;
    cAsset* asset = Lookup(name, Zo::StdC::FNV1HashString8NoCase(name), &collided);
    if (asset || collided)
        return asset;
    asset = CreateAsset(name);
    // Set for a new entry alone, so mCreator keeps telling who made it first.
    if (asset)
        asset->mCreator = creator;
    return asset;
}

} // namespace

cAsset* FindOrCreateAsset(const char* name, int32_t creator, int32_t source, int32_t loadState)
{
    cAsset* asset = FindOrCreate(name, creator);
    if (!asset)
        return nullptr;
    // States are raised, not lowered: a source of 3 or 4 stays. The load state follows the same
    // idea, so an entry already loaded (4) that is met again in an image with kAssetLoadWanted
    // stays at 4.
    if (asset->mSource <= kAssetSourceMissing)
        asset->mSource = source;
    if (asset->mLoadState <= kAssetLoadWanted)
        asset->mLoadState = loadState;
    else if (asset->mLoadState == kAssetLoadDefaulted && loadState == kAssetLoadRequested)
        asset->mLoadState = kAssetLoadRequested;
    return asset;
}

cAsset* BindAssetName(const char* name)
{
    cAsset* asset = FindOrCreate(name, kAssetCreatorReference);
    if (!asset)
        return nullptr;
    asset->MarkReferenced();
    asset->MarkWanted();
    return asset;
}

uint32_t SlotOf(const cAsset* asset) { return cRecordArena::Global().OffsetOf(asset); }

cAsset* AssetAt(uint32_t slot)
{
    if (!gCatalog || !slot)
        return nullptr;
    // Only an entry's own offset gives an entry, whatever a slot from outside data holds.
    auto it = gCatalog->mBySlot.find(slot);
    return it == gCatalog->mBySlot.end() ? nullptr : it->second;
}

cAsset* AssetOf(const cAssetRef& reference) { return static_cast<cAsset*>(reference.Entry()); }

void* LockForRead(const cAssetRef& reference, cAssetLock& lock)
{
    cAsset* asset = AssetOf(reference);
    return asset ? asset->LockForRead(lock) : nullptr;
}

uint32_t CollisionsLogged() { return gCatalog ? uint32_t(gCatalog->mCollisions.size()) : 0; }

// The reference points into the catalog's options and ends with Shutdown; without a catalog it is
// a lasting empty string.
const std::u16string& GetRoot()
{
    static const std::u16string kNone;
    return gCatalog ? gCatalog->mOptions.mRoot : kNone;
}

bool NeedsSave() { return gCatalog && gCatalog->mNeedsSave; }

void SetNeedsSave()
{
    if (gCatalog)
        gCatalog->mNeedsSave = true;
}

bool DataInPackage() { return gCatalog && gCatalog->mDataInPackage; }

// The list grows as entries are made, so a caller that may load or bind assets while looping
// should go by index.
const std::vector<cAsset*>& Assets()
{
    static const std::vector<cAsset*> kNone;
    return gCatalog ? gCatalog->mAssets : kNone;
}

bool HasAssetDataPackage()
{
    ResourceManager* manager = GetResourceManager();
    if (!manager)
        return false;
    std::vector<IDatabase*> databases;
    manager->GetDatabases(databases, nullptr);
    for (IDatabase* database : databases)
    {
        // Skips databases that are not packed files, so a plain folder does not count as a
        // package.
        if (!database || !database->QueryInterface(DatabasePackedFile::kInterfaceId))
            continue;
        std::string location;
        const char16_t* path = database->GetPath();
        // "AssetData" may occur anywhere in the path, in any letter case.
        if (path && Zo::IO::PathToNative(path, location) && strcasestr(location.c_str(), "AssetData"))
            return true;
    }
    return false;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out)
{
    out.clear();
    // Qualified on purpose: without OV:: the call would find this function and recurse.
    if (!DataInPackage())
        return OV::ReadWholeFile(path, out);
    ResourceManager* manager = GetResourceManager();
    std::u16string wide;
    Zo::ResourceKey key{}, actual{};
    // A package is addressed by resource key, so the path is parsed into one first; a path that
    // gives no key counts as unreadable.
    if (!manager || !Zo::IO::PathFromNative(path, wide) || !manager->ParseKey(key, wide.c_str(), 0, 0))
        return false;
    IDatabase* database = manager->FindRecordKey(key, &actual, nullptr);
    IDatabaseRecord* record = nullptr;
    if (!database || !database->OpenRecord(actual, &record, 1, 3, true, nullptr) || !record)
        return false;
    Zo::IO::IStream* stream = record->GetStream();
    bool ok = stream != nullptr;
    if (ok)
    {
        out.resize(stream->GetSize());
        // A short read fails as a whole, and out is then cleared so that no partial file reaches
        // the caller.
        ok = stream->Read(out.data(), uint32_t(out.size())) == out.size();
    }
    // Reached with or without a stream, so the opened record is given back on both paths.
    record->Close();
    record->Release();
    if (!ok)
        out.clear();
    return ok;
}

// ---- the catalog file ----

namespace {

uint32_t CatalogTypeId() { return Zo::StdC::FNV1HashString8NoCase("Catalog"); }

const FieldDescriptor* FieldOf(uint32_t typeId, const char* name)
{
    const TypeDescriptor* type = Types().Find(typeId);
    // Null when the type or the field is not registered, which SaveCatalogFile uses to refuse a
    // catalog it cannot describe.
    return type ? type->FindField(Zo::StdC::FNV1HashString8NoCase(name)) : nullptr;
}

void ApplyCatalogEntry(const CatalogEntry& row)
{
    const char* name = row.mAssetNameWType.Get();
    const char* source = row.mSourceFileNameWType.Get();
    // Names from the file become paths: a row naming anything outside the data folders is
    // refused whole.
    if (!name || !IsSafeAssetPathName(name) || (source && *source && !IsSafeAssetPathName(source)))
        return;
    cAsset* asset = FindOrCreateAsset(name, kAssetCreatorCatalogFile, kAssetSourceFound, kAssetLoadWanted);
    if (!asset)
        return;
    asset->MarkFound();
    asset->MarkWanted();
    asset->mVersion = uint32_t(row.mVersion);
    asset->mDataCrc = row.mDataCrc;
    // Replaces the current layout hash given to the constructor with the stored one, which belongs
    // to the saved compile time and data checksum.
    asset->mTypeCrc = row.mTypeCrc;
    asset->mCompileTime = row.mCompileTime;
    const tArenaPointer<char>* tags = row.mTags.Get();
    for (uint32_t i = 0; tags && i < row.mTagsCount; ++i)
        if (const char* tag = tags[i].Get())
            asset->mTags.emplace_back(tag);
    // The first link to a source file wins; a row without a source leaves the entry without a
    // file.
    if (!asset->mFile && source && *source)
        AddAssetToDataFile(GetAssetDataFile(source), asset);
}

} // namespace

bool LoadCatalogFile()
{
    // Without a root folder, or without the catalog's record type, nothing was ever compiled.
    if (!Types().Find(CatalogTypeId()) || MakeCatalogPath().empty())
        return false;
    std::vector<uint8_t> bytes;
    void* image = nullptr;
    if (ReadWholeFile(MakeCatalogPath(), bytes))
        image = LoadAssetImage(bytes.data(), bytes.size(), CatalogTypeId());
    // Without a readable catalog the stored times and checksums of the images are lost, so loose
    // .bin files are deleted and get compiled again. Packaged images are left alone.
    if (!image)
    {
        if (!DataInPackage())
            DeleteBinaryFiles("", true);
        return false;
    }
    const auto* catalog = static_cast<const Catalog*>(image);
    const CatalogEntry* rows = catalog->mEntries.Get();
    for (uint32_t i = 0; rows && i < catalog->mEntriesCount; ++i)
        ApplyCatalogEntry(rows[i]);
    // The rows and their texts lie in the image, so it is freed after the last row was applied,
    // with the length it was loaded with.
    FreeAssetImage(image, bytes.size(), CatalogTypeId());
    return true;
}

bool SaveCatalogFile()
{
    if (!gCatalog || gCatalog->mDataInPackage || MakeCatalogPath().empty())
        return false;
    const uint32_t entryType = Zo::StdC::FNV1HashString8NoCase("CatalogEntry");
    const FieldDescriptor* entries = FieldOf(CatalogTypeId(), "entries");
    const FieldDescriptor* nameField = FieldOf(entryType, "assetNameWType");
    const FieldDescriptor* sourceField = FieldOf(entryType, "sourceFileNameWType");
    const FieldDescriptor* tagsField = FieldOf(entryType, "tags");
    // The descriptors are checked before anything is allocated, because the array and text helpers
    // below take the field that owns the storage.
    if (!entries || !nameField || !sourceField || !tagsField)
        return false;
    std::vector<cAsset*> listed;
    // Lists entries whose source file has a time and that are referenced, found or defaulted. An
    // entry marked missing (2) is left out even when loaded, unless its load state is
    // kAssetLoadDefaulted.
    for (cAsset* asset : gCatalog->mAssets)
        if (asset->mFile &&
            (asset->mSource == kAssetSourceReferenced || asset->mSource == kAssetSourceFound ||
             asset->mLoadState == kAssetLoadDefaulted) &&
            GetAssetDataFileTime(asset->mFile) != 0)
            listed.push_back(asset);
    // Made even when nothing is listed, so an empty catalog still writes a readable file and the
    // next start keeps the images.
    void* record = CreateDefaultRecord(CatalogTypeId());
    if (!record)
        return false;
    auto* catalog = static_cast<Catalog*>(record);
    bool ok = true;
    if (!listed.empty())
    {
        auto* rows = static_cast<CatalogEntry*>(AllocateArrayStorage(&catalog->mEntries, *entries, uint32_t(listed.size())));
        ok = rows != nullptr;
        // A failed allocation ends both loops through ok; nothing is written then, but the partly
        // filled record is still freed below.
        for (size_t i = 0; ok && i < listed.size(); ++i)
        {
            const cAsset* asset = listed[i];
            CatalogEntry& row = rows[i];
            SetTextField(&row.mAssetNameWType, asset->mName.c_str(), *nameField);
            row.mCompileTime = asset->mCompileTime;
            row.mVersion = int32_t(asset->mVersion);
            row.mTypeCrc = asset->mTypeCrc;
            row.mDataCrc = asset->mDataCrc;
            SetTextField(&row.mSourceFileNameWType, asset->mFile->mName.c_str(), *sourceField);
            if (!asset->mTags.empty())
            {
                auto* tags = static_cast<tArenaPointer<char>*>(
                    AllocateArrayStorage(&row.mTags, *tagsField, uint32_t(asset->mTags.size())));
                ok = tags != nullptr;
                for (size_t t = 0; ok && t < asset->mTags.size(); ++t)
                    SetTextField(&tags[t], asset->mTags[t].c_str(), *tagsField);
            }
        }
    }
    ok = ok && WriteAssetBinaryFile(MakeCatalogPath(), record, CatalogTypeId());
    FreeRecord(record);
    return ok;
}

void SaveCatalogIfNeeded()
{
    if (!gCatalog || !gCatalog->mNeedsSave)
        return;
    SaveCatalogFile();
    // Cleared whatever the save returned, so another attempt here needs a new SetNeedsSave.
    // Shutdown saves without looking at the flag.
    gCatalog->mNeedsSave = false;
}

// ---- folders ----

namespace {

std::u16string Wide(const std::string& text)
{
    std::u16string out;
    Zo::IO::PathFromNative(text, out);
    return out;
}

std::string Narrow(const std::u16string& text)
{
    std::string out;
    Zo::IO::PathToNative(text.c_str(), out);
    return out;
}

bool EndsWith(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    // The size test comes first, because the subtraction would wrap for a text shorter than the
    // suffix. The comparison respects letter case.
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

} // namespace

// Takes the sub-folder without a final '/', unlike ScanXmlFolder, and adds it itself.
void DeleteBinaryFiles(const std::string& subFolder, bool recursive)
{
    // An empty root would make the folder relative to the working directory, and an unsafe name
    // could lead out of the image folder, so neither gets as far as deleting.
    if (!gCatalog || GetAssetRootUtf8().empty() || (!subFolder.empty() && !IsSafeAssetPathName(subFolder)))
        return;
    std::string folder = GetAssetRootUtf8() + kBinaryAssetFolder;
    if (!subFolder.empty())
        folder += subFolder + "/";
    Zo::IO::EntryList entries;
    Zo::IO::DirectoryIterator::Read(Wide(folder).c_str(), entries, u"*", Zo::IO::DirectoryIterator::kReadDirectories |
                                                                           Zo::IO::DirectoryIterator::kReadFiles);
    std::string resolved;
    // unlink needs the letter case used on disk, so the folder's real spelling is looked up first.
    Zo::IO::CaseInsensitivePath::Resolve(folder, resolved);
    for (const Zo::IO::DirectoryEntry& entry : entries)
    {
        std::string name = Narrow(entry.mName);
        if (entry.mType == Zo::IO::kEntryTypeFile)
        {
            if (EndsWith(name, ".bin"))
                ::unlink((resolved + (resolved.empty() || resolved.back() == '/' ? "" : "/") + name).c_str());
        }
        else if (recursive && !entry.mIsLink && !name.empty() && name[0] != '.')
        {
            if (name.back() == '/')
                name.pop_back();
            DeleteBinaryFiles(subFolder.empty() ? name : subFolder + "/" + name, true);
        }
    }
}

// The sub-folder must end with '/', as names are appended directly: "_Generated/" and
// "Props.Library.xml" give the asset "_Generated/Props.Library".
void ScanXmlFolder(const std::string& subFolder, const char* pattern, bool compile, bool recursive)
{
    if (!gCatalog || (!subFolder.empty() && !IsSafeAssetPathName(subFolder)))
        return;
    // Set before the root is checked, so a catalog without a root does not start a new scan for
    // each query.
    gCatalog->mScanned = true;
    if (GetAssetRootUtf8().empty())
        return;
    const std::string folder = GetAssetRootUtf8() + kXmlAssetFolder + subFolder;
    const std::u16string wideFolder = Wide(folder);
    Zo::IO::EntryList files, folders;
    Zo::IO::DirectoryIterator::Read(wideFolder.c_str(), files, Wide(pattern ? pattern : "*.xml").c_str(),
                                    Zo::IO::DirectoryIterator::kReadFiles);
    if (recursive)
        Zo::IO::DirectoryIterator::Read(wideFolder.c_str(), folders, u"*", Zo::IO::DirectoryIterator::kReadDirectories);
    for (const Zo::IO::DirectoryEntry& entry : folders)
    {
        const std::string name = Narrow(entry.mName);
        if (!entry.mIsLink && !name.empty() && name[0] != '.')
            ScanXmlFolder(subFolder + name, pattern, compile, recursive);
    }
    for (const Zo::IO::DirectoryEntry& entry : files)
    {
        const std::string name = Narrow(entry.mName);
        // The name is cut by four characters below, which is valid for names with exactly this
        // ending.
        if (!EndsWith(name, ".xml"))
            continue;
        const std::string assetName = subFolder + name.substr(0, name.size() - 4);
        cAsset* asset = FindOrCreateAsset(assetName.c_str(), kAssetCreatorFolderScan, kAssetSourceFound, kAssetLoadWanted);
        if (!asset)
            continue;
        asset->MarkFound();
        asset->MarkWanted();
        // Also overrides kAssetSourceDefaultOnly, which MarkFound leaves alone, because the XML
        // file has just been seen.
        asset->mSource = kAssetSourceFound;
        // A file already linked, for instance by the catalog, is kept; otherwise the asset is
        // taken to live in the file of its own name.
        if (!asset->mFile)
            AddAssetToDataFile(GetAssetDataFile(assetName.c_str()), asset);
        std::string path;
        // Refreshes the time before the freshness check, so an edit made since the last scan is
        // noticed.
        if (MakeXmlAssetPath(asset->mFile->mName, path))
            asset->mFile->mXmlTime = GetFileWriteTime(path);
        if (!compile)
            continue;
        const int fresh = asset->CheckFreshness();
        // With no XML to read, a default record is made and stored as the image. A fresh image
        // needs no work at all.
        if (fresh == cAsset::kSourceMissing)
        {
            asset->LoadData(cAsset::kLoadDefault);
            asset->WriteBinary();
        }
        else if (fresh == cAsset::kSourceNewer)
        {
            ReloadFile(asset->mFile);
            // The reload covers the whole file, which need not contain this asset; it then gets a
            // default record so that an image can still be written.
            if (!asset->mData)
                asset->LoadData(cAsset::kLoadDefault);
            asset->WriteBinary();
            // The record was needed just for compiling, so a scan of many files does not keep them
            // all in memory.
            asset->Unload();
        }
    }
}

// ---- watching ----

namespace {

// Carries its own copy of the file name, because the watcher's text may be gone when the message
// is handled.
class cAssetFileMessage : public Zo::Messaging::MessageRC
{
public:
    explicit cAssetFileMessage(std::string name) : mName(std::move(name)) {}
    std::string mName;
};

bool OnAssetFileMessage(uint32_t, Zo::Messaging::IMessageRC* message, void*)
{
    // A message of another class under the same id is ignored.
    if (auto* file = dynamic_cast<cAssetFileMessage*>(message))
        OnAssetFileChanged(file->mName.c_str());
    return true;
}

void OnWatcherChange(LineScript::DirectoryWatcher*, const char16_t*, const char16_t* name, uint32_t, void* user)
{
    const auto* folder = static_cast<const WatchedFolder*>(user);
    // The watcher reports names relative to its folder, so the prefix is put in front to get the
    // name relative to the XML folder.
    std::string narrow;
    if (name && Zo::IO::PathToNative(name, narrow))
        OnFileChanged((folder->mPrefix + narrow).c_str());
}

void WatchFolder(const std::string& prefix, uint32_t depth)
{
    const std::string folder = GetAssetRootUtf8() + kXmlAssetFolder + prefix;
    std::string resolved;
    if (depth > 32 || GetAssetRootUtf8().empty() || !Zo::IO::CaseInsensitivePath::Resolve(folder, resolved))
        return;
    auto watched = std::make_unique<WatchedFolder>();
    watched->mPrefix = prefix;
    watched->mWatcher = std::make_unique<LineScript::DirectoryWatcher>();
    LineScript::DirectoryWatcher& w = *watched->mWatcher;
    w.Begin();
    // The pointer stays valid when the unique_ptr is moved into the list below, since the object
    // itself does not move.
    w.SetCallback(&OnWatcherChange, watched.get());
    w.SetEventMask(LineScript::DirectoryWatcher::kEventNames | LineScript::DirectoryWatcher::kEventLastWrite);
    w.SetOptions(LineScript::DirectoryWatcher::kOptionSubFolders);
    // A folder that cannot be watched is dropped along with its sub-folders, which are not
    // visited.
    if (!w.SetPathUtf8(resolved.c_str()) || !w.Start())
        return;
    gCatalog->mWatched.push_back(std::move(watched));
    Zo::IO::EntryList folders;
    Zo::IO::DirectoryIterator::Read(Wide(resolved).c_str(), folders, u"*", Zo::IO::DirectoryIterator::kReadDirectories);
    for (const Zo::IO::DirectoryEntry& entry : folders)
    {
        const std::string name = Narrow(entry.mName);
        if (!entry.mIsLink && !name.empty() && name[0] != '.')
            WatchFolder(prefix + name, depth + 1);
    }
}

} // namespace

bool StartWatching()
{
    if (!gCatalog || !gCatalog->mWatched.empty())
        return false;
    Zo::Messaging::MessageServer* server = GetMessageManager();
    if (!server)
    {
        ZO_TRACE("AssetCatalog", 100, "No message server: asset files are not watched\n");
        return false;
    }
    WatchFolder("", 0);
    if (gCatalog->mWatched.empty())
        return false;
    // Added once at least one folder is watched. StopWatching returns early without watched
    // folders, so adding the handler sooner could leave it behind.
    server->AddHandlerFunction(&OnAssetFileMessage, nullptr, kMsgAssetFileChanged, false, 0);
    return true;
}

void StopWatching()
{
    if (!gCatalog || gCatalog->mWatched.empty())
        return;
    if (Zo::Messaging::MessageServer* server = GetMessageManager())
        server->RemoveHandler(&OnAssetFileMessage, kMsgAssetFileChanged, Zo::Messaging::kPriorityAny);
    // Each watcher is ended before its folder object is destroyed, because the callback still
    // reads the prefix from it.
    for (auto& watched : gCatalog->mWatched)
        watched->mWatcher->End();
    gCatalog->mWatched.clear();
    gCatalog->mIgnoreCounts.clear();
}

bool IsWatching() { return gCatalog && !gCatalog->mWatched.empty(); }

// Posts the name without its ending: "Props.Library.xml" becomes "Props.Library". The entries are
// not touched here; that happens when the message is handled.
void OnFileChanged(const char* relativeName)
{
    const size_t length = relativeName ? std::strlen(relativeName) : 0;
    if (length < 4 || std::strcmp(relativeName + length - 4, ".xml") != 0)
        return;
    Zo::Messaging::MessageServer* server = GetMessageManager();
    if (!server)
        return;
    auto* message = new cAssetFileMessage(std::string(relativeName, length - 4));
    // This reference keeps the message alive through Post and is given up right after it.
    message->AddRef();
    server->Post(kMsgAssetFileChanged, message, 0);
    message->Release();
}

void IgnoreNextChanges(const char* fileName, int32_t count)
{
    // Sets the count instead of adding to it, so a second call replaces what was left. A count of
    // 2 swallows two change messages and the third one takes effect.
    if (gCatalog && fileName)
        gCatalog->mIgnoreCounts[Zo::StdC::FNV1HashString8NoCase(fileName)] = count;
}

void OnAssetFileChanged(const char* fileName)
{
    if (!gCatalog || !fileName)
        return;
    int32_t& ignore = gCatalog->mIgnoreCounts[Zo::StdC::FNV1HashString8NoCase(fileName)];
    if (ignore > 0)
    {
        --ignore;
        return;
    }
    cAssetDataFile* file = GetAssetDataFile(fileName);
    // Forgets the known time, so a comparison with the old one cannot make the changed file look
    // current.
    file->mXmlTime = cAssetDataFile::kTimeUnknown;
    for (cAsset* asset : file->mAssets)
    {
        // Someone may hold a pointer into the record of a locked or held entry, so that entry
        // keeps its present data.
        if (asset->mReaders || asset->mWriters || asset->mHolds)
            continue;
        asset->FreeData();
        // Lets HasChanged report the new state to anyone who remembered the old count; the data is
        // loaded again at the next read lock.
        ++asset->mChangeCount;
        asset->mBinaryState = 0;
        asset->mLoadState = kAssetLoadStale;
        FreeParseTree(asset->mParseNode);
    }
}

// ---- queries ----

uint32_t ListAssetsOfType(const char* query, std::vector<AssetQueryResult>& out)
{
    out.clear();
    if (!gCatalog)
        return 0;
    std::vector<AssetQueryTerm> terms;
    AssetQuery::Parse(query, terms);
    // The first query scans the folders if nothing has yet, without compiling, so it adds entries
    // but no images.
    if (!gCatalog->mScanned)
    {
        ScanXmlFolder("", "*.xml", false, false);
        ScanXmlFolder("_Generated/", "*.xml", false, true);
    }
    for (cAsset* asset : gCatalog->mAssets)
    {
        if (!asset->mFile || !AssetQuery::Matches(terms, *asset))
            continue;
        // Names the first asset of the same file, or null when the result is that asset itself.
        // For a file with A and B the results are {A, null} and {B, A}.
        cAsset* first = asset->mFile->mAssets.empty() ? nullptr : asset->mFile->mAssets.front();
        out.push_back({asset, first != asset ? first : nullptr});
    }
    return uint32_t(out.size());
}

} // namespace OV::AssetCatalog
