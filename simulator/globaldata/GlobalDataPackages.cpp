/*
 * Keeps a table of in-memory packages in step with the resource manager. OpenPackage is where
 * packages enter: it drops the one already held under the path, reads the file, registers and
 * stores the new package, then evicts cached records. OpenPackages feeds it the listed files or
 * two fallback names, and CloseAll undoes it. The table is one shared static without a lock, so
 * calls must not overlap across threads.
 */
#include "simulator/globaldata/GlobalDataPackages.h"

#include "app/kernel/AppDirectories.h"
#include "app/resources/IResourceFactory.h"
#include "app/resources/PackageDiscovery.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/package/DatabasePackedFile.h"

#include <unordered_map>
#include <vector>

namespace OV {

namespace {

constexpr size_t kMaxListedPackages = 1048576;

// Path id -> package; an entry stays, empty, while its package is being replaced.
std::unordered_map<uint32_t, DatabasePackedFile*>& Table()
{
    static std::unordered_map<uint32_t, DatabasePackedFile*> table;
    return table;
}

uint32_t PathId(const std::u16string& path) { return HashNameLower(path.c_str(), path.size()); }

// Takes the table's own pointer by reference, so the slot is null afterwards and a second call
// does nothing. Without a resource manager the package is still closed and released.
void Drop(DatabasePackedFile*& package)
{
    if (!package)
        return;
    package->Close();
    if (ResourceManager* manager = ResourceManager::Get())
        manager->RegisterDatabase(false, package, kGlobalDataPackagePriority);
    package->Release();
    package = nullptr;
}

// Drops from the record cache every record the package provides.
void EvictProvidedRecords(ResourceManager& manager, DatabasePackedFile& package)
{
    std::vector<Zo::ResourceKey> keys;
    package.GetKeys(&keys, nullptr);
    // Each key is a copy because its type is rewritten to the aliased type before the cache
    // lookup.
    for (Zo::ResourceKey key : keys)
    {
        key.mType = manager.GetAliasedType(key.mType);
        IResourceObject* object = nullptr;
        if (!manager.FindCachedResource(key, &object) || !object)
            continue;
        if (IResourceCache* cache = manager.FindCache(key))
            cache->AddResource(object, false);
        object->Release();
    }
}

} // namespace

DatabasePackedFile* GlobalDataPackages::OpenPackage(const std::u16string& path, bool openIfNew)
{
    ResourceManager* manager = ResourceManager::Get();
    if (!manager)
        return nullptr;
    const uint32_t id = PathId(path);
    auto found = Table().find(id);
    // The old package goes before the file is read. If the read fails, the entry stays null: Find
    // reports none, yet the path still counts as known, so a later call with openIfNew false tries
    // again.
    if (found != Table().end())
        Drop(found->second);
    else if (!openIfNew)
        return nullptr;

    std::vector<char> data;
    if (!ReadWholePackageFile(path, data))
        return nullptr;
    DatabasePackedFile* package = RegisterMemoryPackage(manager, data, path, kGlobalDataPackagePriority,
                                                        "Resource/TarnGlobalData/MemoryStream");
    Table()[id] = package;
    EvictProvidedRecords(*manager, *package);
    return package;
}

uint32_t GlobalDataPackages::OpenPackages(bool loadServerPackages)
{
    uint32_t opened = 0;
    std::u16string folder;
    std::vector<std::u16string> paths;
    if (FindAppDirectory(kAppDirLevels, folder))
        paths = ListPackageFiles(folder);
    if (paths.size() > kMaxListedPackages)
        paths.resize(kMaxListedPackages);
    for (const std::u16string& path : paths)
        opened += OpenPackage(path, true) ? 1 : 0;
    std::u16string data;
    // The test is on the list, not on what opened: one listed but unreadable file returns 0
    // without trying the fallback.
    if (paths.empty() && loadServerPackages && FindAppDirectory(kAppDirData, data))
    {
        for (const char16_t* name : {u"Levels.package", u"ServerData.package"})
            opened += OpenPackage(data + name, true) ? 1 : 0;
    }
    return opened;
}

DatabasePackedFile* GlobalDataPackages::Find(const std::u16string& path)
{
    const auto found = Table().find(PathId(path));
    return found == Table().end() ? nullptr : found->second;
}

void GlobalDataPackages::CloseAll()
{
    for (auto& [id, package] : Table())
        Drop(package);
    Table().clear();
}

} // namespace OV
