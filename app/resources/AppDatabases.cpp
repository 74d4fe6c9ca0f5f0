/*
 * Opens the program's folder and package databases, registers them with the resource manager and
 * keeps them in a table from id to database and optional cache. An opener hands its caller one
 * reference and RegisterAppDatabase takes its own, so the caller releases after registering.
 * Lookups return pointers that the table still owns. The save functions find their target in this
 * table or take it from the caller, then write through the resource manager or the asynchronous
 * save. Closing shuts each database down once, even when it stands under two ids, before the
 * references go.
 */
#include "app/resources/AppDatabases.h"

#include "app/kernel/AppDirectories.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyManager.h"
#include "app/kernel/ResourceCache.h"
#include "app/resources/AsyncSave.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/LRUCache.h"
#include "app/resources/LRUCacheDatabase.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/package/DatabaseBigPackedFile.h"

#include "Core/AxlKernel/io/FileUtil.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/trace/TraceHelper.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using Zo::ResourceKey;

namespace {

// A non-null pointer here stands for one reference, taken by RegisterAppDatabase and given back by
// ReleaseEntry.
struct DatabaseEntry
{
    IDatabase* mDatabase = nullptr;
    LRUCache* mCache = nullptr;
};

// Built on first use, so it doesn't depend on the order of static initialisation. The map is
// ordered, so walks over it go by rising id.
std::map<uint32_t, DatabaseEntry>& Databases()
{
    static std::map<uint32_t, DatabaseEntry> databases;
    return databases;
}

// Tells that opening was tried, not that it worked.
bool gAppDatabasesOpened = false;

// Gives back the entry's references and empties it, so releasing it again does nothing. It neither
// closes nor unregisters the database.
void ReleaseEntry(DatabaseEntry& entry)
{
    if (entry.mCache)
        entry.mCache->Release();
    if (entry.mDatabase)
        entry.mDatabase->Release();
    entry = DatabaseEntry{};
}

// Undoes an opening that failed at some step, so it must cope with a database that was not
// registered. It is unregistered first, so that the manager no longer holds a database that is
// being closed, and the caller's pointer ends up null.
void DropDatabase(IDatabase*& database)
{
    if (!database)
        return;
    if (ResourceManager* manager = ResourceManager::Get())
        if (manager->IsDatabaseRegistered(database))
            manager->RegisterDatabase(false, database, 0);
    database->Close();
    database->Shutdown();
    database->Release();
    database = nullptr;
}

// Opens (read and write, with the disposition) and registers at priority 100.
bool OpenAndRegister(IDatabase* database, int32_t disposition)
{
    // A false result can mean that the open failed or that an open database could not be
    // registered. The caller drops the database in both cases.
    if (!database->Open(3, disposition, false))
        return false;
    ResourceManager* manager = ResourceManager::Get();
    // Without a resource manager there is nothing to register with, and the open database counts
    // as a success.
    return !manager || manager->RegisterDatabase(true, database, kAppDatabasePriority);
}

std::u16string FolderPath(uint32_t folderId)
{
    std::u16string folder;
    // The result is not looked at here: callers take an empty path as "no such folder".
    FindAppDirectory(folderId, folder);
    return folder;
}

// A name that stays inside its folder: not empty, no separator, not "." or "..".
bool IsPlainName(const std::u16string& name) { return DatabaseDirectoryFiles::IsPlainFileName(name); }

// A relative sub-folder path without "." or ".." components.
bool IsSafeSubFolder(const std::u16string& path)
{
    // A leading separator would make the path absolute. Both kinds count, whatever the platform.
    if (!path.empty() && (path[0] == u'/' || path[0] == u'\\'))
        return false;
    size_t start = 0;
    // Looks at the path part by part: "a/../b" gives "a" and then "..", which refuses it. An empty
    // path is one empty part and passes, meaning the folder itself.
    while (start <= path.size())
    {
        size_t end = path.find_first_of(u"/\\", start);
        if (end == std::u16string::npos)
            end = path.size();
        std::u16string part = path.substr(start, end - start);
        if (part == u"." || part == u"..")
            return false;
        start = end + 1;
    }
    return true;
}

// Makes the folder and its parents; true when it exists afterwards.
bool MakeFolders(const std::u16string& folder)
{
    // With an error code these calls report failure without throwing. create_directories also
    // returns false for a folder that already exists, so the answer comes from is_directory.
    std::error_code error;
    std::string path = ConvertToString8FromString16(folder);
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path, error);
}

// Does the work of the three package openers. On success the caller gets one reference to the
// database and, if it asked for a cache, one to that as well. On failure neither output is
// written.
bool OpenPackageKind(uint32_t folderId, const char16_t* subFolder, const char16_t* fileName, bool big,
                     IDatabase*& database, LRUCache** cache, uint32_t cacheId)
{
    std::u16string folder = FolderPath(folderId);
    std::u16string sub = subFolder ? subFolder : u"";
    std::u16string name = fileName ? fileName : u"";
    // The names are checked before any folder is made, so a refused name leaves nothing on disk.
    if (folder.empty() || !IsSafeSubFolder(sub) || !IsPlainName(name))
        return false;
    // No separator is put between folder and sub, so a non-empty sub needs a folder path that ends
    // in one. The separator before the file name is added when missing.
    std::u16string path = folder + sub;
    if (!path.empty() && path.back() != u'/')
        path += u'/';
    if (!MakeFolders(path))
        return false;
    DatabasePackedFile* package = big ? new DatabaseBigPackedFile() : new DatabasePackedFile();
    package->AddRef();
    // made is what gets opened, registered and, on failure, dropped: the package itself, or the
    // wrapper once there is one.
    IDatabase* made = package;
    bool ok = package->Init() && package->SetPath((path + name).c_str());
    package->SetOptions(DatabaseBigPackedFile::kDefaultOptions, 3.0f);
    package->SetCompressRecords(false);
    LRUCache* madeCache = nullptr;
    if (ok && cache)
    {
        // The cache and the wrapper are both built on the package. The package's first reference
        // is given up only after the wrapper has one of its own, and from then on the code opens
        // and closes through the wrapper.
        madeCache = new LRUCache(package, cacheId);
        madeCache->AddRef();
        IDatabase* wrapper = new LRUCacheDatabase(package, madeCache);
        wrapper->AddRef();
        package->Release();
        made = wrapper;
    }
    // When an earlier step failed, the open is skipped and DropDatabase gets a database that was
    // not opened.
    if (!ok || !OpenAndRegister(made, 6))
    {
        if (madeCache)
            madeCache->Release();
        DropDatabase(made);
        return false;
    }
    database = made;
    if (cache)
        *cache = madeCache;
    return true;
}

} // namespace

// Copies the settings of one group, type names and default group, into a folder database. Without
// a property manager or such a list the database stays as it is. OpenFolderDatabase calls it for
// the general group and then for the database's own, so the later values win.
void ApplyDatabaseSettings(uint32_t groupId, DatabaseDirectoryFiles* database)
{
    auto* properties = dynamic_cast<cPropertyManager*>(GetPropertyManager());
    if (!database || !properties)
        return;
    cPropertyList* list = nullptr;
    if (!properties->GetPropertyList(kDatabaseSettingsInstance, groupId, list) || !list)
        return;
    uint32_t count = 0;
    const std::u16string* strings = nullptr;
    if (cPropertyList::GetArrayString16(list, kDatabaseTypeNamesProperty, count, strings))
    {
        // The strings come in pairs, a type number in decimal and then its name: "100", "abc"
        // names type 100 "abc". Testing i + 1 leaves out an odd last string, and it holds for a
        // count of 0, where count - 1 would wrap.
        for (uint32_t i = 0; i + 1 < count; i += 2)
        {
            std::string digits = ConvertToString8FromString16(strings[i]);
            uint64_t type = 0;
            // Ten digits are enough for 4294967295, the largest type, and can't overflow the
            // 64-bit sum. The test after the loop then refuses 4294967296 and above. A pair with a
            // bad number is skipped and the rest still count.
            bool valid = !digits.empty() && digits.size() <= 10;
            for (char c : digits)
            {
                valid = valid && c >= '0' && c <= '9';
                type = type * 10 + uint32_t(c - '0');
            }
            if (valid && type <= 0xFFFFFFFFull)
                database->SetTypeName(strings[i + 1].c_str(), uint32_t(type));
        }
    }
    ResourceKey key;
    // The setting is stored as a whole key, but just its group is used.
    if (cPropertyList::GetKey(list, kDatabaseDefaultGroupProperty, key))
        database->SetDefaultGroup(key.mGroup);
    // Gives back the reference that came with the list.
    list->Release();
}

// Opens a folder of plain files as a database. On success the caller holds one reference, and on
// failure its pointer is not written. A groupId of 0 means the general settings alone apply.
bool OpenFolderDatabase(uint32_t folderId, const char16_t* name, IDatabase*& database, uint32_t groupId)
{
    std::u16string folder = FolderPath(folderId);
    std::u16string leaf = name ? name : u"";
    if (folder.empty() || !IsPlainName(leaf))
        return false;
    // The parent folder is made when missing; the database makes its own folder.
    if (!MakeFolders(folder))
        return false;
    auto* directory = new DatabaseDirectoryFiles((folder + leaf).c_str()); // starts with one reference
    IDatabase* made = directory;
    bool ok = directory->Init();
    if (ok)
    {
        ApplyDatabaseSettings(kDatabaseSettingsInstance, directory);
        if (groupId != 0)
        {
            // The group id is the default group unless the group's own settings, applied next,
            // name another.
            directory->SetDefaultGroup(groupId);
            ApplyDatabaseSettings(groupId, directory);
        }
        // As with packages, a missing resource manager is no failure, but a refused registration
        // is, and it closes the database again.
        ok = directory->Open(3, 4, false);
        if (ok)
            if (ResourceManager* manager = ResourceManager::Get())
                ok = manager->RegisterDatabase(true, directory, kAppDatabasePriority);
    }
    if (!ok)
    {
        DropDatabase(made);
        return false;
    }
    database = made;
    return true;
}

bool OpenPackageDatabase(uint32_t folderId, const char16_t* subFolder, const char16_t* fileName, IDatabase*& database)
{
    return OpenPackageKind(folderId, subFolder, fileName, false, database, nullptr, 0);
}

bool OpenBigPackageDatabase(uint32_t folderId, const char16_t* subFolder, const char16_t* fileName,
                            IDatabase*& database)
{
    return OpenPackageKind(folderId, subFolder, fileName, true, database, nullptr, 0);
}

bool OpenBigPackageDatabaseWithCache(uint32_t folderId, const char16_t* subFolder, const char16_t* fileName,
                                     IDatabase*& database, LRUCache*& cache, uint32_t cacheId)
{
    return OpenPackageKind(folderId, subFolder, fileName, true, database, &cache, cacheId);
}

// Picks the name from the string table when it has a usable one, else the literal name, so a
// localized folder name can replace "Pictures". A package gets ".package" added and lies directly
// in the folder.
bool OpenAppDatabaseByName(uint32_t folderId, const char16_t* literalName, IDatabase*& database,
                           uint32_t databaseId, bool package)
{
    std::u16string name = literalName ? literalName : u"";
    cLocalizedAssetString localized;
    if (localized.Set(kAppDatabaseNameTable, databaseId))
    {
        // A name from a string table only counts when it stays inside the folder.
        std::u16string text = localized.GetText();
        if (IsPlainName(text))
            name = text;
    }
    if (package)
        return OpenPackageDatabase(folderId, u"", (name + u".package").c_str(), database);
    // The database's id also serves as its settings group and as its first default group.
    return OpenFolderDatabase(folderId, name.c_str(), database, databaseId);
}

// Tries every database and returns how many opened. A failure is traced and doesn't stop the
// others. A repeated call returns 0 without trying again.
int32_t OpenAppDatabases()
{
    if (gAppDatabasesOpened)
        return 0;
    // Set before the first attempt, so databases that failed are not retried until
    // ResetAppDatabasesOnce is called.
    gAppDatabasesOpened = true;
    int32_t opened = 0;
    static const struct
    {
        uint32_t mId;
        const char16_t* mName;
        uint32_t mFolder;
    } kFolders[] = {
        {kAppDatabasePictures, u"Pictures", kAppDirUserData},
        {kAppDatabaseMovies, u"Movies", kAppDirUserData},
        {kAppDatabaseGames, u"Games", kAppDirUserAppData},
        {kAppDatabasePreferences, u"Preferences", kAppDirUserAppData},
    };
    for (const auto& folder : kFolders)
    {
        IDatabase* database = nullptr;
        if (OpenAppDatabaseByName(folder.mFolder, folder.mName, database, folder.mId, false))
        {
            RegisterAppDatabase(folder.mId, database, nullptr);
            // The table has its own reference now, so the one from the opener is given back. The
            // pointer must not be used after this without asking the table.
            database->Release();
            ++opened;
        }
        else
            ZO_TRACE("AppDatabases", 100, "The user-data folder database 0x%08x did not open\n", folder.mId);
    }
    IDatabase* server = nullptr;
    if (OpenBigPackageDatabase(kAppDirUserAppData, u"", u"Server.package", server))
    {
        // One package under two ids: what is saved, flushed or cleared through either id affects
        // the other. It adds one to the count, not two.
        RegisterAppDatabase(kAppDatabaseCache, server, nullptr);
        RegisterAppDatabase(kAppDatabaseServer, server, nullptr);
        server->Release();
        ++opened;
    }
    else
        ZO_TRACE("AppDatabases", 100, "Server.package did not open\n");
    IDatabase* graphics = nullptr;
    LRUCache* cache = nullptr;
    if (OpenBigPackageDatabaseWithCache(kAppDirUserAppData, u"", u"GraphicsCache.package", graphics, cache,
                                        kGraphicsCacheLimitProperty))
    {
        // The cache goes into the table with its database so that UpdateAppDatabaseCaches reaches
        // it.
        RegisterAppDatabase(kAppDatabaseGraphicsCache, graphics, cache);
        graphics->Release();
        cache->Release();
        ++opened;
    }
    else
        ZO_TRACE("AppDatabases", 100, "GraphicsCache.package did not open\n");
    return opened;
}

// Clears the flag and nothing else: databases still in the table stay open until they are closed
// or replaced.
void ResetAppDatabasesOnce() { gAppDatabasesOpened = false; }

// Puts a database and an optional cache under an id and takes a reference to each. What stood
// there before is released but not closed, so a caller that replaces an open database has to close
// it.
void RegisterAppDatabase(uint32_t id, IDatabase* database, LRUCache* cache)
{
    // The new references come before the old ones go. Registering the same database again under
    // its id could otherwise destroy it in between.
    if (database)
        database->AddRef();
    if (cache)
        cache->AddRef();
    // A new id gets an empty entry here, on which ReleaseEntry has no effect.
    DatabaseEntry& entry = Databases()[id];
    ReleaseEntry(entry);
    entry.mDatabase = database;
    entry.mCache = cache;
}

// Adds no reference. The pointer lasts as long as the entry does, so a caller that keeps it longer
// must add its own. An unknown id gives null.
IDatabase* GetAppDatabase(uint32_t id)
{
    auto found = Databases().find(id);
    return found == Databases().end() ? nullptr : found->second.mDatabase;
}

LRUCache* GetAppDatabaseCache(uint32_t id)
{
    auto found = Databases().find(id);
    return found == Databases().end() ? nullptr : found->second.mCache;
}

// Compares pointers, so a package behind a cache is known by its wrapper and not by the package
// inside it.
bool IsAppDatabase(IDatabase* database)
{
    if (!database)
        return false;
    for (const auto& [id, entry] : Databases())
        if (entry.mDatabase == database)
            return true;
    return false;
}

// The lowest id wins when several databases hold the key, because the map is walked in order.
// Without a resource manager nothing is found.
IDatabase* FindAppDatabaseHolding(const ResourceKey& key)
{
    ResourceManager* manager = ResourceManager::Get();
    if (!manager)
        return nullptr;
    for (const auto& [id, entry] : Databases())
        if (entry.mDatabase && manager->FindRecordKey(key, nullptr, entry.mDatabase))
            return entry.mDatabase;
    return nullptr;
}

// Flushes by entry, so a database under two ids is flushed twice.
void FlushAppDatabases()
{
    for (const auto& [id, entry] : Databases())
        if (entry.mDatabase)
            entry.mDatabase->Flush();
}

void UpdateAppDatabaseCaches()
{
    for (const auto& [id, entry] : Databases())
        if (entry.mCache)
            entry.mCache->Update();
}

DatabasePackedFile* AsPackedFile(IDatabase* database)
{
    if (!database)
        return nullptr;
    // The package, or its 64-bit twin (one class here).
    if (void* package = database->QueryInterface(DatabasePackedFile::kInterfaceId))
        return static_cast<DatabasePackedFile*>(package);
    return static_cast<DatabasePackedFile*>(database->QueryInterface(DatabaseBigPackedFile::kInterfaceId));
}

DatabaseDirectoryFiles* AsDirectoryDatabase(IDatabase* database)
{
    return database ? static_cast<DatabaseDirectoryFiles*>(database->QueryInterface(0x0226A1DEu)) : nullptr;
}

void ClearAppDatabase(uint32_t id)
{
    IDatabase* database = GetAppDatabase(id);
    if (!database)
        return;
    // The keys are gathered before the first delete, so that removing records can't disturb the
    // listing.
    std::vector<ResourceKey> keys;
    database->GetKeys(&keys, nullptr);
    for (const ResourceKey& key : keys)
        database->DeleteRecord(key);
}

// Closes first and releases in a second walk. A database under two ids would otherwise lose
// references while a later entry still has to be compared with it. The opened flag stays set, so
// opening again needs ResetAppDatabasesOnce first.
void CloseAppDatabases()
{
    std::vector<IDatabase*> closed;
    for (auto& [id, entry] : Databases())
    {
        IDatabase* database = entry.mDatabase;
        // The Server package is met under both of its ids, and this search keeps it from being
        // closed twice.
        if (database && std::find(closed.begin(), closed.end(), database) == closed.end())
        {
            if (ResourceManager* manager = ResourceManager::Get())
                if (manager->IsDatabaseRegistered(database))
                    manager->RegisterDatabase(false, database, 0);
            database->Close();
            database->Shutdown();
            closed.push_back(database);
        }
    }
    for (auto& [id, entry] : Databases())
        ReleaseEntry(entry);
    Databases().clear();
}

// Publishes the resource in memory and then writes it. Publishing comes first and is not undone,
// so the program sees the new object even when the save returns false.
bool SaveResourceToDatabase(IResourceObject* resource, IDatabase* database, bool asynchronous)
{
    if (!resource || !database)
        return false;
    ResourceKey key = resource->GetResourceKey();
    // Property lists are published through the property manager, which looks them up by instance
    // and group, and other types through the resource cache.
    if (key.mType == LRUCache::kPropertyListType)
    {
        auto* properties = dynamic_cast<cPropertyManager*>(GetPropertyManager());
        if (auto* list = dynamic_cast<cPropertyList*>(resource); list && properties)
            properties->SetPropertyList(list, key.mInstance, key.mGroup);
    }
    else
    {
        // Published under its key in the program's resource cache, when there is one.
        RegisterWithKey(key, resource);
    }
    if (asynchronous)
        return Resource::AsyncSave(resource, database, nullptr, &key);
    ResourceManager* manager = ResourceManager::Get();
    return manager && manager->SaveResource(resource, nullptr, database, nullptr, &key);
}

bool SaveResourceToCache(IResourceObject* resource, bool asynchronous)
{
    IDatabase* database = GetAppDatabase(kAppDatabaseCache);
    return database && SaveResourceToDatabase(resource, database, asynchronous);
}

// Unlike SaveResourceToCache, this only writes the record and doesn't publish the resource under
// its key.
bool SaveResourceToGraphicsCache(IResourceObject* resource, bool asynchronous)
{
    IDatabase* database = GetAppDatabase(kAppDatabaseGraphicsCache);
    if (!database || !resource)
        return false;
    ResourceKey key = resource->GetResourceKey();
    if (asynchronous)
        return Resource::AsyncSave(resource, database, nullptr, &key);
    ResourceManager* manager = ResourceManager::Get();
    return manager && manager->SaveResource(resource, nullptr, database, nullptr, &key);
}

// Saves a resource under a file name, from which its key is made. In a folder database the name
// must be plain, gets an extension when it has no dot, and must not collide with a record of
// another name. For other databases the name just goes through ParseKey.
bool SaveResourceAs(IResourceObject* resource, const char16_t* fileName, IDatabase* database)
{
    ResourceManager* manager = ResourceManager::Get();
    if (!resource || !database || !fileName || !manager)
        return false;
    ResourceKey key = resource->GetResourceKey();
    std::u16string name = fileName;
    // The type test comes before the cast, so any other kind of database leaves directory null and
    // skips the folder rules.
    DatabaseDirectoryFiles* directory =
        database->GetType() == DatabaseDirectoryFiles::kType ? static_cast<DatabaseDirectoryFiles*>(database) : nullptr;
    if (directory)
    {
        if (!IsPlainName(name))
            return false;
        key.mGroup = directory->GetDefaultGroup();
        if (name.find(u'.') == std::u16string::npos)
        {
            // The extension comes from the database, else from the resource manager, whose name is
            // then also given to the database so that both agree. Failing both, the type itself is
            // written as eight hex digits: type 0x1234 turns "a" into "a.0x00001234".
            name += u'.';
            if (const char16_t* extension = directory->GetTypeName(key.mType))
                name += extension;
            else if (const char16_t* known = manager->GetTypeName(key.mType))
            {
                name += known;
                directory->SetTypeName(known, key.mType);
            }
            else
            {
                static const char16_t kHex[] = u"0123456789abcdef";
                name += u"0x";
                for (int shift = 28; shift >= 0; shift -= 4)
                    name += kHex[(key.mType >> shift) & 0xF];
            }
        }
    }
    ResourceKey parsed = key;
    // A name that can't be parsed ends the save before the resource or the database has changed.
    if (!manager->ParseKey(parsed, name.c_str(), key.mType, key.mGroup))
        return false;
    key = parsed;
    if (directory)
    {
        // Two different names can lead to the same key. If the record's name differs from the new
        // one, the save is refused, as it would overwrite another file's content. A key without a
        // record gets its name registered instead.
        std::u16string existing;
        if (!directory->GetRecordName(key, existing))
            manager->SetKeyName(key, name.c_str());
        else
        {
            // Folds A to Z only, so "Photo.PNG" and "photo.png" count as the same file, while
            // letters beyond ASCII must match exactly.
            auto lower = [](std::u16string text) {
                for (char16_t& c : text)
                    if (c >= u'A' && c <= u'Z')
                        c = char16_t(c + 32);
                return text;
            };
            if (lower(existing) != lower(name))
                return false;
        }
    }
    // Comes after all the checks, so a refused name leaves the resource's key alone. If the write
    // below fails, the resource keeps the new key.
    resource->SetResourceKey(key);
    // The resource manager's save finds the type's factory and keeps the record's earlier
    // content when the write fails.
    return manager->SaveResource(resource, nullptr, database, nullptr, &key);
}
