/*
 * Textures live in a hash table by resource key and in a linked list that Update sweeps a stretch
 * at a time. A request either finds its entry, loads it at once, or makes an entry showing the
 * loading raster and queues it for the loader, which Update pumps. Rasters made in memory come in
 * through AddResource, which adds an entry or replaces the content of the present one. The manager
 * itself holds one use of an entry, so a count of 1 means that nobody else wants it; Update then
 * counts it down and Unload returns it to a pool. Initialize has to come first, because it makes
 * the loading and missing rasters that entries show.
 */
#include "graphics/core/textures/TextureManager.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IJobManager.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/textures/RasterResource.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/system/RasterDump.h"
#include "platform/src/core/Arena.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cstring>

using tz::graphics::Raster;

namespace {

constexpr uint32_t kPropDetailLevel = 0x02840048;
constexpr uint32_t kPropUnloadDelay = 0x0101DE7D;
constexpr uint32_t kPropEvictBeforeCreate = 0x7F62DAC2;
constexpr uint32_t kDirectShowMissing = 37;
constexpr uint32_t kEntriesPerBlock = 128;

// The hash of the first name becomes the instance id; the second name only goes to
// LoadTextureNamed, which ignores it.
struct PlaceholderSpec
{
    const char* hashed;
    const char* passed;
    uint32_t pixel;
};
// The order is part of the interface: GetPlaceholder hands textures out by index, and Shutdown and
// the destructor treat index 2 apart from the rest.
constexpr PlaceholderSpec kPlaceholders[4] = {
    {"PlaceholderNormalMap", "PlaceholderNormal", 0x007F7FFF},
    {"PlaceholderSpecGlossMap", "PlaceholderSpec", 0x00806464},
    {"DefaultWhite", "DefaultWhite", 0xFFFFFFFF},
    {"white", "white", 0xFFFFFFFF},
};

bool ReadDetailLevel(int32_t& out)
{
    return cPropertyList::GetInt32(&AppPropertyList(), kPropDetailLevel, out);
}

Raster* RasterOf(IResourceObject* resource)
{
    cRasterResource* r = cRasterResource::From(resource);
    return r ? r->GetRaster() : nullptr;
}

} // namespace

// Unlike the manager's own GetTexture, this adds a use for the caller, who has to drop it before
// the texture can be unloaded.
ITexture* cTextureManager::cKernelView::GetTexture(Zo::ResourceKey key, uint32_t flags)
{
    cTexture* texture = mManager->GetTexture(key, flags);
    if (texture)
        texture->AddUse();
    return texture;
}

// A null texture gives false here, while the manager's own SaveTexture answers true for null.
bool cTextureManager::cKernelView::SaveTexture(ITexture* texture, void* target, bool asynchronous)
{
    return texture && mManager->SaveTexture(static_cast<cTexture*>(texture), target, asynchronous);
}

cTextureManager::cTextureManager() = default;

cTextureManager::~cTextureManager()
{
    if (mInitialised)
        Shutdown();
    cTexture* white = mPlaceholders[2];
    mPlaceholders[2] = nullptr;
    if (white)
        white->DropUse();
}

int32_t cTextureManager::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    // With the count back at 1, an AddRef and Release pair during destruction goes to 2 and back
    // to 1 and cannot start a second delete.
    mRefCount = 1;
    delete this;
    return 0;
}

// Blocks are kept until the manager is destroyed, so an entry's address stays valid memory even
// after the entry went back to the pool.
cTextureEntry* cTextureManager::TakeEntry()
{
    if (mFree.empty())
    {
        mBlocks.push_back(std::make_unique<cTextureEntry[]>(kEntriesPerBlock));
        cTextureEntry* block = mBlocks.back().get();
        // Pushed from last to first because entries are taken from the back: a new block is handed
        // out as 0, 1, 2 and so on.
        for (uint32_t i = kEntriesPerBlock; i > 0; --i)
            mFree.push_back(&block[i - 1]);
    }
    cTextureEntry* entry = mFree.back();
    mFree.pop_back();
    entry->mInUse = true;
    return entry;
}

// Only clears the fields. The caller must have unlinked the entry and released its resource and
// job before, as Unload does, or those references are lost.
void cTextureManager::GiveBack(cTextureEntry* entry)
{
    entry->mNext = entry->mPrev = nullptr;
    entry->mRaster = nullptr;
    entry->mState = 0;
    entry->mUseCount = 0;
    entry->mCountdown = 0;
    entry->mKey = {};
    entry->mResource = nullptr;
    entry->mLoadFlags = 0;
    entry->mCompletionJob = nullptr;
    entry->mInUse = false;
    mFree.push_back(entry);
}

Zo::ResourceKey cTextureManager::MakeUniqueKey()
{
    // Instances of the raster type that no record uses: counted down from the top.
    std::lock_guard lock(mTableLock);
    for (;;)
    {
        // The counter starts at 1, so the first instance is 0xFFFFFFFE. It advances even when the
        // key is not entered yet, so two callers that both take a key before adding a texture get
        // different ones. The type word is 0, as in the table, so the key can be looked up
        // directly.
        const Zo::ResourceKey key{0xFFFFFFFFu - mNextUniqueInstance++, 0, 0x40002A00};
        if (!mTable.count(key))
            return key;
    }
}

bool cTextureManager::Initialize()
{
    if (mInitialised)
        return false;
    mInitialised = true;
    mMissingRaster = CreateMissingTexture();
    mMissingCubeRaster = CreateMissingCubeTexture();
    mLoadingRaster = CreateBlackTexture();
    mLoadingCubeRaster = CreateBlackCubeTexture();

    // Read before the placeholders are made, because CreateEntry applies the level to new entries.
    int32_t level = 0;
    if (ReadDetailLevel(level))
        mDetailLevel = level;

    for (uint32_t i = 0; i < 4; ++i)
    {
        // The hash folds to lower case, so the case of a placeholder's name does not change its
        // instance id.
        const uint32_t instance = Zo::StdC::FNV1HashString8(kPlaceholders[i].hashed, Zo::StdC::kFNV1OffsetBasis,
                                                            Zo::StdC::kFNV1CaseLower);
        cTexture* texture = CreateTexture(instance, kPlaceholderGroup, 1, 1, 1, 8, 21, 0);
        // A placeholder that cannot be made leaves a null in its slot and Initialize still returns
        // true, so GetPlaceholder can return null for a valid index.
        if (!texture)
            continue;
        // This use comes on top of the manager's own, which keeps the count above 1 and the entry
        // out of Update's countdown.
        TexturePtrAssign(mPlaceholders[i], texture);
        // Returns at once, since AddResource has already marked the texture as loaded.
        LoadTextureNamed(texture, kPlaceholders[i].passed);
        FillRaster(texture->GetRaster(), kPlaceholders[i].pixel);
    }

    mMessageServer = GetMessageManager();
    if (mMessageServer)
        mMessageServer->AddHandler(&mHandler, kMsgResourceChanged);
    return true;
}

bool cTextureManager::Shutdown()
{
    if (!mInitialised)
        return false;
    // The handler goes first so that no resource message asks for a reload while the entries are
    // being taken down.
    if (mMessageServer)
        mMessageServer->RemoveHandler(&mHandler, kMsgResourceChanged, Zo::Messaging::kPriorityAny);
    mMessageServer = nullptr;
    for (uint32_t i : {0u, 1u, 3u})
    {
        cTexture* t = mPlaceholders[i];
        mPlaceholders[i] = nullptr;
        if (t)
            t->DropUse();
    }
    {
        std::unique_lock lock(mTableLock);
        // Loads are cancelled before the entries go, because the loader's slots and queue point at
        // them.
        mLoader.CancelAll();
        // Unload moves mHead on, which ends the loop. Use counts are not looked at, so holders
        // must have let go of their textures before Shutdown.
        while (mHead)
            Unload(mHead);
        mTable.clear();
        mCursor = nullptr;
    }
    // "DefaultWhite" went with its entry; the destructor has nothing left to give back.
    mPlaceholders[2] = nullptr;
    // These go after the entries, which may have been showing them until now.
    for (Raster** r : {&mMissingRaster, &mMissingCubeRaster, &mLoadingRaster, &mLoadingCubeRaster})
    {
        DestroyRaster(*r);
        *r = nullptr;
    }
    mInitialised = false;
    return true;
}

size_t cTextureManager::GetEntryCount()
{
    std::lock_guard lock(mTableLock);
    return mTable.size();
}

void cTextureManager::EvictManagedResources()
{
    if (IDirect3DDevice9* device = tz::graphics::D3DDevice())
        device->EvictManagedResources();
}

// The caller holds the table lock. The type word is dropped before the lookup, so {7, 0x2F4E681C,
// g} and {7, 0, g} find the same entry.
cTextureEntry* cTextureManager::Find(const Zo::ResourceKey& key)
{
    const auto it = mTable.find(TableKey(key));
    return it == mTable.end() ? nullptr : it->second;
}

void cTextureManager::ApplyDetail(Raster* raster) const
{
    // All five low flag bits are compared: flags 0x08 pass, while 0x18 is skipped because bit 0x10
    // is set too.
    if (!raster || (raster->flags & 0x1F) != 8)
        return;
    if (IDirect3DBaseTexture9* texture = raster->Texture())
        texture->SetLOD(uint32_t(mDetailLevel));
}

// The caller must have found the key absent under the same table lock. A second entry for a key
// would take over the table slot and leave the first one in the list only. The lock is recursive,
// so taking it again here is fine.
cTextureEntry* cTextureManager::CreateEntry(const Zo::ResourceKey& key, IResourceObject* resource, Raster* raster,
                                            uint32_t flags, uint8_t state)
{
    std::lock_guard lock(mTableLock);
    cTextureEntry* entry = TakeEntry();
    entry->mPrev = mTail;
    entry->mNext = nullptr;
    (mTail ? mTail->mNext : mHead) = entry;
    mTail = entry;
    entry->mKey = TableKey(key);
    entry->mResource = resource;
    // The entry takes its own reference; the caller still has to release the one it came with.
    if (resource)
        resource->AddRef();
    entry->mLoadFlags = flags;
    entry->mRaster = raster;
    entry->mState = state;
    if (!(flags & kFullDetail) && mDetailLevel != 0)
        ApplyDetail(raster);
    // This 1 is the manager's own use, the value that Update and DropTexture compare with to see
    // that nobody else holds the texture.
    entry->mUseCount.exchange(1);
    entry->mCountdown = mUnloadDelay;
    mTable[entry->mKey] = entry;
    return entry;
}

// Without kLoadNow the result may still be showing the loading raster; the same pointer gets the
// real raster later, so holders need not ask again.
cTexture* cTextureManager::GetTexture(Zo::ResourceKey key, uint32_t flags)
{
    std::unique_lock lock(mTableLock);
    cTextureEntry* entry = Find(key);
    if (!entry)
    {
        if (flags & kLoadNow)
            return LoadNow(key, flags);
        ResourceManager* resources = ResourceManager::Get();
        IResourceObject* cached = nullptr;
        if (resources && resources->FindCachedResource(RasterKey(key), &cached) && cached)
        {
            // Only the presence in the cache matters here; LoadNow fetches the resource again with
            // a reference of its own.
            cached->Release();
            return LoadNow(key, flags);
        }
        return QueueLoad(key, flags);
    }
    // Asking for a texture restarts its countdown, which also gives the caller time to add a use.
    entry->mCountdown = mUnloadDelay;
    if ((flags & kLoadNow) && !(entry->mState & cTexture::kStateLoaded))
    {
        // ForceLoad may release the table lock while it waits, so the state is read afresh
        // afterwards. After a failure the entry stays in the table and only this caller gets null.
        mLoader.ForceLoad(entry, lock);
        if (entry->mState & cTexture::kStateFailed)
            return nullptr;
    }
    return entry;
}

cTexture* cTextureManager::GetTexture(uint32_t instance, uint32_t group, uint32_t flags)
{
    return GetTexture(Zo::ResourceKey{instance, kRasterResourceType, group}, flags);
}

// Runs under GetTexture's table lock. A resource that holds no raster gives null in any case; one
// that cannot be fetched gives null unless the property asks for missing textures to be shown.
cTexture* cTextureManager::LoadNow(const Zo::ResourceKey& key, uint32_t flags)
{
    ResourceManager* resources = ResourceManager::Get();
    IResourceObject* resource = nullptr;
    Raster* raster = nullptr;
    if (resources && resources->GetResource(RasterKey(key), &resource) && resource)
    {
        raster = RasterOf(resource);
        if (!raster)
        {
            resource->Release();
            return nullptr;
        }
    }
    else
    {
        if (resource)
            resource->Release();
        resource = nullptr;
        if (!AppPropertyList().GetBool(kDirectShowMissing))
            return nullptr;
        // Such an entry counts as loaded but has no resource, so SaveTexture and ReloadTexture
        // return false for it and AddTextureAlias returns null.
        raster = GetMissingRaster(flags & kCube);
    }
    cTextureEntry* entry = CreateEntry(key, resource, raster, flags, cTexture::kStateLoaded);
    if (resource)
        resource->Release(); // the entry holds its own
    return entry;
}

cTexture* cTextureManager::QueueLoad(const Zo::ResourceKey& key, uint32_t flags)
{
    ResourceManager* resources = ResourceManager::Get();
    // Only the existence of the record is checked here, so an unknown key gives null at once,
    // while a record that fails to load shows up later in the entry's state.
    if (!resources || !resources->FindRecordKey(RasterKey(key), nullptr, nullptr))
        return nullptr;
    cTextureEntry* entry = CreateEntry(key, nullptr, GetLoadingRaster(flags & kCube), flags, 0);
    mLoader.Queue(entry);
    return entry;
}

bool cTextureManager::TextureExists(Zo::ResourceKey key)
{
    {
        // The lock covers the table lookup alone and is released before the resource manager is
        // asked.
        std::lock_guard lock(mTableLock);
        if (Find(key))
            return true;
    }
    ResourceManager* resources = ResourceManager::Get();
    return resources && resources->FindRecordKey(RasterKey(key), nullptr, nullptr);
}

bool cTextureManager::TextureExists(uint32_t instance, uint32_t group)
{
    return TextureExists(Zo::ResourceKey{instance, kRasterResourceType, group});
}

void cTextureManager::GetTextureKey(Zo::ResourceKey& out, const cTexture* texture) const
{
    // The key is in table form with type word 0, so it needs the raster type put back before it
    // can name a record. A null texture gives an empty key.
    out = texture ? static_cast<const cTextureEntry*>(texture)->mKey : Zo::ResourceKey{};
}

// The pointer is borrowed: no reference is added. It is null while the texture is still loading or
// when it shows the missing raster.
IResourceObject* cTextureManager::GetTextureResource(const cTexture* texture) const
{
    return texture ? static_cast<const cTextureEntry*>(texture)->mResource : nullptr;
}

bool cTextureManager::LoadTexture(cTexture* texture)
{
    if (!texture)
        return false;
    auto* entry = static_cast<cTextureEntry*>(texture);
    if (!(entry->mState & cTexture::kStateLoaded))
    {
        std::unique_lock lock(mTableLock);
        mLoader.ForceLoad(entry, lock);
    }
    // The answer comes from the failed bit, so a texture that was loaded already is answered
    // without taking the lock.
    return !(entry->mState & cTexture::kStateFailed);
}

bool cTextureManager::AddLoadDependency(cTexture* texture, cJob* job)
{
    return mLoader.AddLoadDependency(texture, job);
}

cTexture* cTextureManager::CreateTexture(uint32_t instance, uint32_t group, uint32_t width, uint32_t height,
                                         uint32_t depth, uint32_t rasterFlags, uint32_t format, uint32_t loadFlags)
{
    if (rasterFlags & (0x01 | 0x02 | 0x10))
    {
        // An absent property counts as true, so eviction is skipped only when the property exists
        // and is false. Rasters made with flags 8 alone, like the placeholders, never get here.
        bool evict = true;
        if (!cPropertyList::GetBool(&AppPropertyList(), kPropEvictBeforeCreate, evict) || evict)
            EvictManagedResources();
    }
    // depth: the level count (a texture made from a mip chain has all its levels).
    Raster* raster = CreateRaster(width, height, depth, rasterFlags, format);
    if (!raster)
        return nullptr;
    return AddRaster(instance, group, raster, loadFlags);
}

cTexture* cTextureManager::CreateTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t rasterFlags,
                                         uint32_t format, uint32_t loadFlags)
{
    const Zo::ResourceKey key = MakeUniqueKey();
    return CreateTexture(key.mInstance, key.mGroup, width, height, depth, rasterFlags, format, loadFlags);
}

bool cTextureManager::LoadTextureNamed(cTexture* texture, const char*)
{
    if (texture && (texture->GetState() & cTexture::kStateLoaded))
        return true;
    return LoadTexture(texture);
}

bool cTextureManager::WriteTextureTga(cTexture* texture, const char* path)
{
    if (!texture || !LoadTexture(texture) || !texture->GetRaster())
        return false;
    return GraphicsCore::DumpRaster(path, texture->GetRaster());
}

cTexture* cTextureManager::AddRaster(Raster* raster, uint32_t loadFlags)
{
    const Zo::ResourceKey key = MakeUniqueKey();
    return AddRaster(key.mInstance, key.mGroup, raster, loadFlags);
}

cTexture* cTextureManager::AddRaster(uint32_t instance, uint32_t group, Raster* raster, uint32_t loadFlags)
{
    if (!raster)
        return nullptr;
    auto* resource = new cRasterResource(raster);
    // This local reference keeps the resource alive until the entry has taken its own in
    // AddResource; releasing it afterwards leaves the entry as the holder.
    resource->AddRef();
    resource->SetResourceKey({instance, kRasterResourceType, group});
    cTexture* texture = AddResource(resource, loadFlags);
    resource->Release();
    return texture;
}

cTexture* cTextureManager::AddTextureAlias(uint32_t instance, uint32_t group, cTexture* source, uint32_t loadFlags)
{
    // The source has to be loaded first, since an entry that is still queued has no resource to
    // share.
    if (!source || !LoadTexture(source))
        return nullptr;
    cRasterResource* from = cRasterResource::From(GetTextureResource(source));
    if (!from)
        return nullptr;
    auto* alias = new cRasterResource(from);
    alias->AddRef();
    alias->SetResourceKey({instance, kRasterResourceType, group});
    cTexture* texture = AddResource(alias, loadFlags);
    alias->Release();
    return texture;
}

// When the key is known already, the content is exchanged inside the same entry, so holders keep
// their pointers and see the new raster.
cTexture* cTextureManager::AddResource(cRasterResource* resource, uint32_t flags)
{
    const Zo::ResourceKey key = resource->GetResourceKey();
    std::lock_guard lock(mTableLock);
    cTextureEntry* entry = Find(key);
    if (!entry)
        return CreateEntry(key, resource, resource->GetRaster(), flags,
                           cTexture::kStateLoaded | cTexture::kStateModified);
    // A load still waiting in the queue is withdrawn, as the entry now has its content from
    // memory.
    if (!(entry->mState & cTexture::kStateLoaded))
        mLoader.Remove(entry);
    // The new reference is taken before the old one is released, so adding the same resource again
    // cannot destroy it in between.
    resource->AddRef();
    if (entry->mResource)
        entry->mResource->Release();
    entry->mResource = resource;
    entry->mRaster = resource->GetRaster();
    // A plain assignment, which also clears a failed bit left by an earlier load.
    entry->mState = cTexture::kStateLoaded | cTexture::kStateModified;
    return entry;
}

void cTextureManager::SetTextureModified(cTexture* texture, bool on)
{
    if (!texture)
        return;
    // Setting one bit reads and writes the whole state, so without the lock a change made at the
    // same time by the loader could be lost.
    std::lock_guard lock(mTableLock);
    if (on)
        texture->mState |= cTexture::kStateModified;
    else
        texture->mState &= uint8_t(~cTexture::kStateModified);
}

bool cTextureManager::SaveTexture(cTexture* texture, void* target, bool asynchronous)
{
    if (!texture || !(texture->GetState() & cTexture::kStateModified))
        return true;
    LoadTexture(texture);
    auto* entry = static_cast<cTextureEntry*>(texture);
    ResourceManager* resources = ResourceManager::Get();
    if (!resources || !entry->mResource)
        return false;
    (void)asynchronous; // written at once: the asynchronous save request serialises at once too
    // The entry's key has type word 0; the record must be written under the raster type, or later
    // lookups would not find it.
    const Zo::ResourceKey key = RasterKey(entry->mKey);
    const bool saved = resources->SaveResource(entry->mResource, nullptr, static_cast<IDatabase*>(target), nullptr, &key);
    // The mark is cleared only when the low four flag bits are exactly 8. Other textures stay
    // marked as modified and are written again by the next save. Bit 0x10 is not tested here, so
    // flags 0x18 pass, unlike in ApplyDetail.
    if (saved && entry->mRaster && (entry->mRaster->flags & 0xF) == 8)
        SetTextureModified(texture, false);
    return saved;
}

// Only a texture that is in the table is reloaded; for another key this returns false and nothing
// is loaded.
bool cTextureManager::ReloadTexture(Zo::ResourceKey key)
{
    cTextureEntry* entry;
    {
        std::lock_guard lock(mTableLock);
        entry = Find(key);
    }
    return entry && ReloadTexture(entry);
}

bool cTextureManager::ReloadTexture(uint32_t instance, uint32_t group)
{
    return ReloadTexture(Zo::ResourceKey{instance, kRasterResourceType, group});
}

bool cTextureManager::ReloadTexture(cTexture* texture)
{
    auto* entry = static_cast<cTextureEntry*>(texture);
    ResourceManager* resources = ResourceManager::Get();
    if (!entry || !entry->mResource || !resources)
        return false;
    // The old resource stays in place until the new one has proved to hold a raster, so a failed
    // reload leaves the texture as it was.
    IResourceObject* old = entry->mResource;
    IResourceObject* fresh = nullptr;
    // A fresh object from the record, past the caches that still hold the old one.
    if (!resources->LoadResource(old->GetResourceKey(), &fresh) || !fresh || !RasterOf(fresh))
    {
        if (fresh)
            fresh->Release();
        return false;
    }
    {
        std::lock_guard lock(mTableLock);
        // The reference that came from LoadResource passes to the entry, so no AddRef follows; the
        // entry's former reference is the one released through old below.
        entry->mResource = fresh;
        entry->mRaster = RasterOf(fresh);
        // The new raster has not been given the detail level yet, so it is applied again under the
        // same conditions as in CreateEntry.
        if (!(entry->mLoadFlags & kFullDetail) && mDetailLevel != 0)
            ApplyDetail(entry->mRaster);
    }
    old->Release();
    return true;
}

// The arena is kept only if it holds a raster at this moment, so register it after it has been
// filled. Registering twice has no effect, as the arenas are a set.
void cTextureManager::RegisterArena(tz::core::Arena* arena)
{
    if (!arena)
        return;
    std::lock_guard lock(mArenaLock);
    for (uint32_t i = 0; i < arena->EntryCount(); ++i)
    {
        tz::core::EntryInfo info{};
        if (tz::core::Arena::GetEntryInfo(arena, i, &info) && info.typeId == tz::graphics::kRasterType)
        {
            mArenas.insert(arena);
            return;
        }
    }
}

// Must be called before the arena is destroyed, because Update walks the registered arenas through
// plain pointers.
void cTextureManager::UnregisterArena(tz::core::Arena* arena)
{
    std::lock_guard lock(mArenaLock);
    mArenas.erase(arena);
}

// The caller holds the table lock and has decided that the entry may go; the use count is not
// checked here.
void cTextureManager::Unload(cTextureEntry* entry)
{
    // A pointer left in the queue would otherwise lead to an entry that is back in the pool,
    // perhaps already in use for another key.
    if (!(entry->mState & cTexture::kStateLoaded))
        mLoader.Remove(entry);
    mTable.erase(entry->mKey);
    // The sweep's position moves on to the next entry, or the next Update would start from a
    // pooled one.
    if (mCursor == entry)
        mCursor = entry->mNext;
    (entry->mPrev ? entry->mPrev->mNext : mHead) = entry->mNext;
    (entry->mNext ? entry->mNext->mPrev : mTail) = entry->mPrev;
    if (entry->mCompletionJob)
        entry->mCompletionJob->Release();
    if (entry->mResource)
        entry->mResource->Release();
    GiveBack(entry);
}

bool cTextureManager::DropTexture(const Zo::ResourceKey& key)
{
    std::unique_lock lock(mTableLock);
    cTextureEntry* entry = Find(key);
    if (!entry)
        return false;
    if (entry->mUseCount.load() == 1)
    {
        Unload(entry);
        return true;
    }
    // With no countdown left, the first Update visit that finds the texture unused unloads it. A
    // GetTexture of the same key before then restarts the countdown and cancels this.
    entry->mCountdown = 0;
    return false;
}

void cTextureManager::Update()
{
    std::unique_lock lock(mTableLock);
    uint32_t delay = 0;
    // A missing or zero property keeps the current delay. A new delay reaches an entry when its
    // countdown is next restarted.
    if (cPropertyList::GetUInt32(&AppPropertyList(), kPropUnloadDelay, delay) && delay > 0)
        mUnloadDelay = int32_t(delay);
    int32_t level = mDetailLevel;
    const bool changed = ReadDetailLevel(level) && level != mDetailLevel;
    mDetailLevel = level;

    mLoader.Pump();

    // A changed detail level walks the whole list from the head; otherwise the sweep goes on where
    // it stopped. With 600 entries, three Updates visit 256, 256 and 88, and the fourth starts at
    // the head again.
    cTextureEntry* entry = changed ? mHead : (mCursor ? mCursor : mHead);
    uint32_t visits = 0;
    while (entry && (changed || visits < kUpdateVisits))
    {
        // Taken before the visit, because Unload clears the entry's links.
        cTextureEntry* next = entry->mNext;
        ++visits;
        if (entry->mUseCount.load() == 1)
        {
            // The countdown is in visits, not Updates: from 10, ten visits bring it to 0 and the
            // eleventh unloads. In a long list an entry is not visited by every Update, so it
            // lives longer.
            if (entry->mCountdown > 0)
                --entry->mCountdown;
            else
                Unload(entry);
        }
        else if (changed && !(entry->mLoadFlags & kFullDetail))
            ApplyDetail(entry->mRaster);
        entry = next;
    }
    // Null once the end of the list was reached, which makes the next sweep begin at the head.
    mCursor = entry;

    if (changed)
    {
        std::lock_guard arenaLock(mArenaLock);
        for (tz::core::Arena* arena : mArenas)
            for (uint32_t i = 0; i < arena->EntryCount(); ++i)
            {
                tz::core::EntryInfo info{};
                if (tz::core::Arena::GetEntryInfo(arena, i, &info) && info.typeId == tz::graphics::kRasterType &&
                    info.object)
                    ApplyDetail(static_cast<Raster*>(info.object));
            }
    }
}

bool cTextureManager::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (messageId != kMsgResourceChanged)
        return false;
    auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
    // Parameter 0 is the resource type, 1 the group and 2 the instance. The reload's result is
    // dropped, as a texture that is not in the table has nothing to refresh.
    if (basic && basic->GetUInt32(0) == kRasterResourceType)
        ReloadTexture(Zo::ResourceKey{basic->GetUInt32(2), kRasterResourceType, basic->GetUInt32(1)});
    return true;
}
