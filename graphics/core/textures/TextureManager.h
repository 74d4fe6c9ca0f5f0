#pragma once
// cTextureManager: the single owner of every texture. Textures are found by resource key
// (always of the raster type 0x2F4E681C; the type word is kept as 0), loaded from the
// resource manager at once (asked with flag 0x02, or already cached) or through the loader
// (a 1 x 1 loading raster shows meanwhile), kept in a table until no holder but the manager
// has used them for the unload delay (10 Update visits by default), and shown with a missing
// raster (a white square with a red cross) when their load fails. Four built-in placeholders
// ("PlaceholderNormalMap", "PlaceholderSpecGlossMap", "DefaultWhite" and "white", group
// 0x40002700) hold one pixel each. The texture detail level (App property 0x02840048) is the most
// detailed mip level the device keeps of every texture not loaded with flag 0x04 and of
// every raster in a registered object arena.
//
// Load flags: 0x02 load now and wait; 0x04 keep full detail; 0x08 no cache class; 0x10 cube.
//
// Locks: the table lock guards the table, the entry list, the loader and the entries (all
// but the use count, which is atomic); the arena-set lock is taken inside it, never the other
// way round, and the table lock is never held while waiting for a job.

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureLoader.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

class cJob;
class IResourceObject;
namespace OV::Graphics {
class cImageLevel;
}
class cImageData;
class cRasterResource;

namespace tz::core {
class Arena;
}

// A texture entry: the texture part that holders point at, and the manager's bookkeeping.
struct cTextureEntry final : public cTexture
{
    cTextureEntry* mNext = nullptr;
    cTextureEntry* mPrev = nullptr;
    int32_t mCountdown = 0;
    Zo::ResourceKey mKey{}; // type word 0
    IResourceObject* mResource = nullptr;
    uint32_t mLoadFlags = 0;
    cJob* mCompletionJob = nullptr;
    bool mInUse = false; // taken from the pool
};

class cTextureManager final
{
public:
    static constexpr uint32_t kLoadNow = 0x02;
    static constexpr uint32_t kFullDetail = 0x04;
    static constexpr uint32_t kNoCacheClass = 0x08;
    static constexpr uint32_t kCube = 0x10;
    static constexpr uint32_t kPlaceholderGroup = 0x40002700;
    // The opaque white texture "white" (in the placeholder group), always present.
    static constexpr uint32_t kWhiteTexture = 0xBD77BB98;
    static constexpr uint32_t kMsgResourceChanged = 0xF62ADE;
    static constexpr uint32_t kMsgTextureImageReady = 0x0522264D;
    static constexpr int32_t kDefaultUnloadDelay = 10;
    static constexpr uint32_t kUpdateVisits = 256;

    cTextureManager();
    ~cTextureManager();
    cTextureManager(const cTextureManager&) = delete;
    cTextureManager& operator=(const cTextureManager&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();

    // Needs the device. False when already initialised.
    bool Initialize();
    bool Shutdown();
    // Once a frame on the main thread.
    void Update();
    void EvictManagedResources();

    // The texture (no use added: keep it through TexturePtrAssign), or null when its record
    // does not exist (or, with kLoadNow, failed to load).
    cTexture* GetTexture(Zo::ResourceKey key, uint32_t flags);
    cTexture* GetTexture(uint32_t instance, uint32_t group, uint32_t flags);
    bool TextureExists(Zo::ResourceKey key);
    bool TextureExists(uint32_t instance, uint32_t group);
    void GetTextureKey(Zo::ResourceKey& out, const cTexture* texture) const;
    IResourceObject* GetTextureResource(const cTexture* texture) const;
    // Loads it now unless loaded; false when it failed.
    bool LoadTexture(cTexture* texture);
    bool AddLoadDependency(cTexture* texture, cJob* job);
    cTexture* CreateTexture(uint32_t instance, uint32_t group, uint32_t width, uint32_t height, uint32_t depth,
                            uint32_t rasterFlags, uint32_t format, uint32_t loadFlags);
    cTexture* CreateTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t rasterFlags, uint32_t format,
                            uint32_t loadFlags);
    bool LoadTextureNamed(cTexture* texture, const char* name);
    // Writes the texture's raster as a TGA file; a texture not marked loaded has its load
    // completed first (a load in progress is waited for, on its slot's job). False without a
    // texture or raster, when the load failed, or when the file could not be written.
    bool WriteTextureTga(cTexture* texture, const char* path);
    // Writes a modified texture's resource through the resource manager; true at once when
    // it is not modified.
    bool SaveTexture(cTexture* texture, void* target, bool asynchronous);
    // Enters a raster made in memory (the manager takes it over); the texture, or null.
    cTexture* AddRaster(tz::graphics::Raster* raster, uint32_t loadFlags);
    cTexture* AddRaster(uint32_t instance, uint32_t group, tz::graphics::Raster* raster, uint32_t loadFlags);
    // The source's raster shown under another key.
    cTexture* AddTextureAlias(uint32_t instance, uint32_t group, cTexture* source, uint32_t loadFlags);
    void SetTextureModified(cTexture* texture, bool on);
    // Level 0 of a raster as a new image (out receives one reference; what it held is not
    // released): formats 21 and 22 a 32-bit
    // image, 28 and 50 an 8-bit image, DXT1, DXT3 and DXT5 compressed images (image formats 4,
    // 5, 6) of the level's bytes; false for any other format or a level that cannot be read.
    // Deferred: out stays as it is; before the layers of a coming frame the renderer reads the
    // image and posts message messageId (kMsgTextureImageReady when 0), parameter 0 the image
    // (owned), 1 and 2 -1, 3 the raster; false without a renderer.
    bool ReadRasterImage(tz::graphics::Raster* raster, cImageData*& out, bool deferred, uint32_t messageId);
    // The same for a texture, loaded first unless loaded (deferred: when the operation runs;
    // the texture is held meanwhile, and parameters 1 and 2 are its key's group and instance).
    bool ReadTextureImage(cTexture* texture, cImageData*& out, bool deferred, uint32_t messageId);
    // Level 0 of a texture read now into a new 32-bit image level (one reference), or null
    // when it is not a 32-bit texture or cannot be read.
    OV::Graphics::cImageLevel* ReadTextureLevel(cTexture* texture);
    // A 32-bit image (format 2) as a new image level (one reference); null for another format.
    static OV::Graphics::cImageLevel* LevelOfImage(const cImageData* image);
    // Drops the texture of the key: at once when only the manager holds it, else as soon as
    // its last holder lets go (the next Update that finds it unused). True when it went now.
    bool DropTexture(const Zo::ResourceKey& key);
    bool ReloadTexture(Zo::ResourceKey key);
    bool ReloadTexture(uint32_t instance, uint32_t group);
    bool ReloadTexture(cTexture* texture);
    // Object arenas that hold rasters follow the detail level.
    void RegisterArena(tz::core::Arena* arena);
    void UnregisterArena(tz::core::Arena* arena);

    // kMsgResourceChanged of a raster reloads that texture; true for that id, else false.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message);

    // State for holders and tests.
    tz::graphics::Raster* GetMissingRaster(bool cube) const { return cube ? mMissingCubeRaster : mMissingRaster; }
    tz::graphics::Raster* GetLoadingRaster(bool cube) const { return cube ? mLoadingCubeRaster : mLoadingRaster; }
    cTexture* GetPlaceholder(uint32_t index) const { return index < 4 ? mPlaceholders[index] : nullptr; }
    int32_t GetDetailLevel() const { return mDetailLevel; }
    size_t GetEntryCount();
    const cTextureLoader& GetLoader() const { return mLoader; }
    // The kernel's view of the manager (App service slot 15): GetTexture adds a use.
    ITextureManager* GetKernelInterface() { return &mKernelView; }

private:
    friend class cTextureLoader;

    struct KeyHash
    {
        size_t operator()(const Zo::ResourceKey& k) const { return k.mInstance ^ k.mGroup; }
    };
    class cKernelView final : public ITextureManager
    {
    public:
        explicit cKernelView(cTextureManager* manager) : mManager(manager) {}
        ITexture* GetTexture(Zo::ResourceKey key, uint32_t flags) override;
        bool SaveTexture(ITexture* texture, void* target, bool asynchronous) override;

    private:
        cTextureManager* mManager;
    };

    static Zo::ResourceKey TableKey(const Zo::ResourceKey& key) { return {key.mInstance, 0, key.mGroup}; }
    static Zo::ResourceKey RasterKey(const Zo::ResourceKey& key)
    {
        return {key.mInstance, 0x2F4E681C, key.mGroup};
    }
    cTextureEntry* Find(const Zo::ResourceKey& key);
    cTexture* LoadNow(const Zo::ResourceKey& key, uint32_t flags);
    cTexture* QueueLoad(const Zo::ResourceKey& key, uint32_t flags);
    cTextureEntry* CreateEntry(const Zo::ResourceKey& key, IResourceObject* resource, tz::graphics::Raster* raster,
                               uint32_t flags, uint8_t state);
    cTexture* AddResource(cRasterResource* resource, uint32_t flags);
    void Unload(cTextureEntry* entry);
    void ApplyDetail(tz::graphics::Raster* raster) const;
    cTextureEntry* TakeEntry();
    void GiveBack(cTextureEntry* entry);
    Zo::ResourceKey MakeUniqueKey();
    // Queues the deferred image read of texture (held) or raster; false without a renderer.
    bool QueueImageRead(cTexture* texture, tz::graphics::Raster* raster, uint32_t messageId);
    friend class cImageReadOperation;

    int32_t mRefCount = 0;
    bool mInitialised = false;
    tz::graphics::Raster* mMissingRaster = nullptr;
    tz::graphics::Raster* mMissingCubeRaster = nullptr;
    tz::graphics::Raster* mLoadingRaster = nullptr;
    tz::graphics::Raster* mLoadingCubeRaster = nullptr;
    cTexture* mPlaceholders[4] = {};
    std::recursive_mutex mTableLock;
    cTextureEntry* mHead = nullptr;
    cTextureEntry* mTail = nullptr;
    std::unordered_map<Zo::ResourceKey, cTextureEntry*, KeyHash> mTable;
    std::mutex mArenaLock;
    std::set<tz::core::Arena*> mArenas;
    int32_t mUnloadDelay = kDefaultUnloadDelay;
    int32_t mDetailLevel = 0;
    cTextureEntry* mCursor = nullptr;
    cTextureLoader mLoader{this};
    // Entries come from blocks of 128 and go back to a free list.
    std::vector<std::unique_ptr<cTextureEntry[]>> mBlocks;
    std::vector<cTextureEntry*> mFree;
    uint32_t mNextUniqueInstance = 1;
    cKernelView mKernelView{this};
    // The manager's registration with the message server (its own count stays apart).
    class cHandler final : public Zo::Messaging::IHandler
    {
    public:
        explicit cHandler(cTextureManager* manager) : mManager(manager) {}
        bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
        {
            return mManager->HandleMessage(id, message);
        }

    private:
        cTextureManager* mManager;
    };
    cHandler mHandler{this};
    Zo::Messaging::MessageServer* mMessageServer = nullptr;
};
