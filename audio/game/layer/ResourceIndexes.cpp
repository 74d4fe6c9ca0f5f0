/*
 * Fills the lookup tables of the audio layer from the databases of the resource manager. The
 * results mostly go elsewhere: instance types, packages and aggregation rules into the system's
 * registries, sample kinds into the sample cache. What stays here is the priority table, the
 * preload configurations and, if one had to be made, a resource manager with its factories. The
 * Build and Load methods return without touching their tables when there is no resource manager,
 * except that LoadAggregation has by then emptied its own. The package index decides which
 * database SampleCache opens, so a sample that neither BuildPackageIndex nor MountAudioFolder
 * registered cannot be read there.
 */
#include "audio/game/layer/ResourceIndexes.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/PropertyList.h"
#include "audio/game/layer/ResourceConfiguration.h"
#include "audio/game/layer/ResourceConfigurationFactory.h"
#include "audio/game/layer/SampleCache.h"
#include "audio/game/layer/SampleResource.h"

#include "audio/game/layer/IAudioResources.h"
#include "app/resources/IDatabase.h"
#include "Core/AxlKernel/io/ByteOrder.h"
#include "Core/AxlKernel/io/CaseInsensitivePath.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <climits>
#include <set>
#include <string>

namespace Audio
{

namespace
{

// Keys of the audio group whose type has a priority.
class PriorityFilter final : public IDatabaseKeyFilter
{
public:
    // Holds its own copy of the table, so a priority changed later does not affect a filter
    // already made.
    explicit PriorityFilter(std::map<uint32_t, int32_t> priorities) : mPriorities(std::move(priorities)) {}
    bool Accept(const Zo::ResourceKey& key, const RecordInfo&) override
    {
        // Tests for presence and not for the value, because 0 is a valid priority: sample maps
        // have it by default.
        return key.mGroup == kAudioResourceGroup && mPriorities.count(key.mType) != 0;
    }

private:
    std::map<uint32_t, int32_t> mPriorities;
};

// Sound data: samples, streams, sample maps and seek tables of the audio group.
class SoundDataFilter final : public IDatabaseKeyFilter
{
public:
    bool Accept(const Zo::ResourceKey& key, const RecordInfo&) override
    {
        return key.mGroup == kAudioResourceGroup &&
               (key.mType == kSampleDataType || key.mType == kStreamType || key.mType == kSampleMapType ||
                key.mType == kSeekTableType);
    }
};

// Exactly one type of the audio group.
class TypeFilter final : public IDatabaseKeyFilter
{
public:
    explicit TypeFilter(uint32_t type) : mType(type) {}
    bool Accept(const Zo::ResourceKey& key, const RecordInfo&) override
    {
        return key.mGroup == kAudioResourceGroup && key.mType == mType;
    }

private:
    uint32_t mType;
};

// The folder as the disk names it (or as given, '/'-separated, when it is not there), without
// a trailing separator.
std::string FolderIdentity(const char16_t* path)
{
    std::string resolved;
    if (!Zo::IO::CaseInsensitivePath::Resolve(path, resolved))
    {
        std::string native;
        if (Zo::IO::PathToNative(path, native))
            resolved = native;
    }
    // The length test keeps the root: "/" stays "/", while "/audio//" becomes "/audio".
    while (resolved.size() > 1 && resolved.back() == '/')
        resolved.pop_back();
    return resolved;
}

// The whole record, or false when it cannot be read whole.
bool ReadWholeRecord(IDatabase* database, const Zo::ResourceKey& key, std::vector<uint8_t>& out)
{
    // Leaves out in an unspecified state on failure, so callers may use it only after true.
    IDatabaseRecord* record = nullptr;
    if (!database->OpenRecord(key, &record, 1, 3, true, nullptr) || !record)
        return false;
    bool ok = false;
    if (Zo::IO::IStream* stream = record->GetStream())
    {
        const uint32_t size = stream->GetSize();
        // The error value has to be caught before the resize, which would otherwise take it for a
        // length.
        if (size != Zo::IO::kSizeTypeError)
        {
            out.resize(size);
            // An empty record counts as read whole, and Read is not called for it. A short read is
            // a failure, though out already has the full size.
            ok = size == 0 || stream->Read(out.data(), size) == size;
        }
    }
    record->Close();
    record->Release();
    return ok;
}

} // namespace

uint32_t AddSampleHeaderPairs(const uint8_t* data, uint32_t size, SampleCache& cache)
{
    if (!data)
        return 0;
    // For example, 20 bytes give 2 pairs and the last 4 bytes are left out. As i stays below size
    // / 8, the offsets below can neither overflow nor pass the end.
    const uint32_t pairs = size / 8;
    for (uint32_t i = 0; i < pairs; ++i)
        cache.SetSampleKind(Zo::IO::LoadLittle32(data + 8 * i), int32_t(Zo::IO::LoadLittle32(data + 8 * i + 4)));
    return pairs;
}

ResourceIndexes::ResourceIndexes(AudioSystem& system) : mSystem(system) { SetDefaultPriorities(); }

ResourceIndexes::~ResourceIndexes() { Clear(); }

void ResourceIndexes::SetDefaultPriorities()
{
    // Replaces the whole table, so types added through SetPriority go as well.
    mPriorities = {{kSampleMapType, 0}, {kPropertyListType, 1}, {kSampleDataType, 2}};
}

// The index holds one type per instance, whatever the order in which keys arrive. With the default
// priorities, a stored property list (1) survives a sample map (0) and gives way to a sample (2).
void ResourceIndexes::IndexType(uint32_t instance, uint32_t type)
{
    ObjectRegistries& registries = mSystem.Registries();
    uint32_t stored = 0;
    if (registries.FindResourceIndexEntry(instance, stored))
    {
        auto priorityOf = [this](uint32_t t) {
            auto found = mPriorities.find(t);
            // A type without a priority ranks below every other. It can arrive through
            // MountAudioFolder, which passes on the type of its key unfiltered.
            return found == mPriorities.end() ? INT32_MIN : found->second;
        };
        // Only a strictly lower priority is turned away, so between equals the later one wins.
        if (priorityOf(type) < priorityOf(stored))
            return;
    }
    registries.SetResourceIndexEntry(instance, type);
}

void ResourceIndexes::BuildResourceIndex()
{
    IAudioResources* resources = GetAudioResources();
    if (!resources)
        return;
    PriorityFilter filter(mPriorities);
    std::vector<Zo::ResourceKey> keys;
    resources->GetAllKeys(&keys, &filter, false);
    ObjectRegistries& registries = mSystem.Registries();
    // The old index goes only once the new keys are at hand. Entries added by MountAudioFolder are
    // lost here unless the manager lists their keys too.
    registries.ClearResourceIndex();
    registries.ReserveResourceIndex(kResourceIndexPool);
    for (const Zo::ResourceKey& key : keys)
        IndexType(key.mInstance, key.mType);
}

void ResourceIndexes::BuildPackageIndex()
{
    IAudioResources* resources = GetAudioResources();
    if (!resources)
        return;
    SoundDataFilter filter;
    std::vector<Zo::ResourceKey> keys;
    std::vector<IDatabase*> databases;
    // The two lists run in parallel: databases[i] is where keys[i] was found. The loop below stops
    // at the shorter one.
    resources->GetUniqueKeys(&keys, &filter, &databases);
    ObjectRegistries& registries = mSystem.Registries();
    registries.ClearPackages();
    registries.ReservePackages(kPackageIndexPool);
    for (size_t i = 0; i < keys.size() && i < databases.size(); ++i)
        if (!registries.FindPackageOfResource(keys[i]))
            registries.SetPackageOfResource(keys[i], databases[i]);
}

bool ResourceIndexes::MountAudioFolder(const Zo::ResourceKey& key, const char16_t* path)
{
    // A path of exactly 260 characters still passes; 261 is refused.
    if (!path || !*path || std::char_traits<char16_t>::length(path) > kMaxFolderPath)
        return false;
    IAudioResources* resources = GetAudioResources();
    if (!resources)
    {
        mOwnManager = CreateOwnAudioResources();
        if (mOwnManager == nullptr)
            return false;
        resources = mOwnManager;
        IResourceFactory* factories[] = {mSystem.GetConfigurationFactory(), mSystem.Samples().Factory()};
        // Only factories that the manager accepted are remembered, since Clear unregisters and
        // releases exactly those in the list.
        for (IResourceFactory* factory : factories)
            if (factory && resources->RegisterFactory(true, factory, 0))
            {
                factory->AddRef();
                mOwnFactories.push_back(factory);
            }
    }

    // Folders are compared by identity and not by the given text, so another spelling of a mounted
    // folder, such as one with a trailing separator, finds the existing database instead of
    // mounting it twice.
    const std::string folder = FolderIdentity(path);
    IDatabase* database = nullptr;
    std::vector<IDatabase*> databases;
    resources->GetDatabases(databases, nullptr);
    for (IDatabase* candidate : databases)
        if (candidate->GetType() == kDirectoryDatabaseType && candidate->GetPath() &&
            FolderIdentity(candidate->GetPath()) == folder)
        {
            database = candidate;
            break;
        }
    if (!database)
    {
        IDatabase* created = resources->CreateFolderDatabase(path); // with our reference
        if (created == nullptr)
            return false;
        // The database is initialised and opened before it is registered, so the manager never
        // lists one that is not yet set up by this method.
        created->Init();
        created->Open(1, 6, false);
        resources->RegisterDatabase(true, created, 0);
        created->Release(); // the manager holds it now
        database = created;
    }

    IDatabaseRecord* record = nullptr;
    // On failure the folder stays mounted, and a later call with another key finds it again.
    if (!database->OpenRecord(key, &record, 1, 3, true, nullptr) || !record)
        return false;
    if (Zo::IO::IStream* stream = record->GetStream())
    {
        uint8_t header[8] = {};
        // A file shorter than the header is fine: SampleKindOf is told how many bytes were read. A
        // kind already known, say from an index record, is kept.
        const uint32_t read = stream->Read(header, sizeof(header));
        if (read != 0 && read != Zo::IO::kSizeTypeError && !mSystem.Samples().HasSampleKind(key.mInstance))
            mSystem.Samples().SetSampleKind(key.mInstance, SampleKindOf(header, read));
    }
    record->Close();
    record->Release();

    IndexType(key.mInstance, key.mType);
    std::vector<Zo::ResourceKey> keys;
    database->GetKeys(&keys, nullptr);
    ObjectRegistries& registries = mSystem.Registries();
    // Compares instances only, so a sample map and a sample with the same instance are both
    // registered. A key that already has a package keeps it, which means a mounted folder does not
    // override earlier databases.
    for (const Zo::ResourceKey& listed : keys)
        if (listed.mInstance == key.mInstance && !registries.FindPackageOfResource(listed))
            registries.SetPackageOfResource(listed, database);
    return true;
}

// Works in three passes: read every configuration, link the parents, then recompute. A parent may
// lie in a later database than its child, so linking cannot be done while reading.
void ResourceIndexes::LoadPreloadConfigurations()
{
    IAudioResources* resources = GetAudioResources();
    if (!resources)
        return;
    // Starts with what earlier calls loaded, so calling again adds only new keys. It also settles
    // duplicates: the first database with a readable record for a key wins.
    std::map<Zo::ResourceKey, ResourceConfiguration*, ResourceKeyLess> loaded;
    for (ResourceConfiguration* configuration : mPreloads)
        loaded.emplace(configuration->GetResourceKey(), configuration);
    std::vector<IDatabase*> databases;
    resources->GetDatabases(databases, nullptr);
    TypeFilter filter(kPropertyListType);
    std::vector<ResourceConfiguration*> added;
    for (IDatabase* database : databases)
    {
        // Loose-file folders take no part in preloading.
        if (database->GetType() == kDirectoryDatabaseType)
            continue;
        std::vector<Zo::ResourceKey> keys;
        database->GetKeys(&keys, &filter);
        for (const Zo::ResourceKey& key : keys)
        {
            if (loaded.count(key) != 0)
                continue;
            IDatabaseRecord* record = nullptr;
            if (!database->OpenRecord(key, &record, 1, 3, true, nullptr) || !record)
                continue;
            auto* configuration = new ResourceConfiguration;
            configuration->AddRef();
            configuration->SetResourceKey(key);
            // Parents come from the "parent" property below, among the preloaded ones.
            const bool read = configuration->Read(
                record->GetStream(), [](const Zo::ResourceKey&, void*) -> ResourceConfiguration* { return nullptr; },
                nullptr);
            record->Close();
            record->Release();
            if (!read)
            {
                // Drops the only reference taken here. The key is not entered in loaded, so a copy
                // in a later database still gets its chance.
                configuration->Release();
                continue;
            }
            loaded.emplace(key, configuration);
            mPreloads.push_back(configuration);
            added.push_back(configuration);
        }
    }
    for (ResourceConfiguration* configuration : added)
    {
        Zo::ResourceKey parent;
        if (!configuration->GetKey(ResourceConfiguration::kParent, parent))
            continue;
        // A group or type of 0 or all ones counts as not given and is filled in, because the
        // lookup below needs the complete key. A parent that was not preloaded is not attached.
        if (parent.mGroup == 0 || parent.mGroup == 0xFFFFFFFF)
            parent.mGroup = kAudioResourceGroup;
        if (parent.mType == 0 || parent.mType == 0xFFFFFFFF)
            parent.mType = kPropertyListType;
        auto found = loaded.find(parent);
        if (found != loaded.end())
            configuration->SetParent(found->second);
    }
    // Runs only after all links are set, so no configuration is recomputed while a parent further
    // up is still unattached.
    for (ResourceConfiguration* configuration : added)
        configuration->Recompute();
}

void ResourceIndexes::LoadSampleHeaderIndex()
{
    IAudioResources* resources = GetAudioResources();
    if (!resources)
        return;
    const Zo::ResourceKey key{kSampleHeaderIndexInstance, kSampleHeaderIndexType, kAudioResourceGroup};
    std::vector<IDatabase*> databases;
    resources->GetDatabases(databases, &key);
    std::vector<uint8_t> bytes;
    // The first database to name a sample id decides its kind, because SetSampleKind does not
    // overwrite. The buffer is reused, and its contents count only when the read succeeded.
    for (IDatabase* database : databases)
        if (ReadWholeRecord(database, key, bytes))
            AddSampleHeaderPairs(bytes.data(), uint32_t(bytes.size()), mSystem.Samples());
}

void ResourceIndexes::LoadAggregation()
{
    ObjectRegistries& registries = mSystem.Registries();
    // Cleared before the list is looked up, so a missing list leaves no rules instead of stale
    // ones.
    registries.ClearAggregation();
    IPropertyList* list = nullptr;
    const uint32_t instance = Zo::StdC::FNV1HashString8("aggregation", Zo::StdC::kFNV1OffsetBasis,
                                                        Zo::StdC::kFNV1CaseLower);
    // Asks the manager directly and not the loaded-resources table, so an earlier failure does not
    // block a new attempt.
    if (!mSystem.Samples().LoadPropertyList(instance, kAudioResourceGroup, list) || !list)
        return;
    std::set<uint32_t> ids;
    list->CollectIds(ids, true);
    for (uint32_t id : ids)
    {
        // Reset for each id, so the rule of the previous id cannot carry over when no value is
        // read.
        uint32_t rule = 0;
        list->GetKeyInstance(id, rule);
        registries.SetAggregation(id, rule);
    }
    list->Release();
}

// Leaves the registries and sample kinds as they are. It can be called repeatedly, and the
// destructor calls it again, since the lists and the manager pointer are emptied.
void ResourceIndexes::Clear()
{
    for (ResourceConfiguration* configuration : mPreloads)
        configuration->Release();
    mPreloads.clear();
    if (mOwnManager)
    {
        for (IResourceFactory* factory : mOwnFactories)
        {
            // Each factory is unregistered before our reference goes, and the manager is released
            // last because it is still needed for that.
            mOwnManager->RegisterFactory(false, factory, 0);
            factory->Release();
        }
        mOwnFactories.clear();
        ReleaseOwnAudioResources(mOwnManager);
        mOwnManager = nullptr;
    }
}

} // namespace Audio
