#pragma once
// cRenderTargetManager: off-screen rendering draws into rectangles of shared render-target
// textures, pages. The manager packs requested rectangles into pages, makes pages on demand,
// reuses idle ones by exact size and format, answers questions about a rectangle and lists
// its pages through the console command "RTTDump".
//
// A handle is {page index, slot}: the page's place in the list and the packer node of the
// rectangle; {-1, -1} is failure. Queries answer false or null for a page index out of range,
// an idle page, or a slot that is not a rectangle handed out on that page.
//
// Acquire flags: 0x1 clear the new rectangle once (before the next frame's layers); 0x2 share
// a page of the back buffer's size; 0x4 share a 1024 x 1024 page; 0x8 always a new page.
// Main thread only.

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "graphics/core/textures/RectanglePacker.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cRenderer;
class cTexture;
class cTextureManager;

namespace tz::graphics {
struct Camera;
struct Raster;
}

struct RenderTargetHandle
{
    int32_t mPage = -1;
    int32_t mSlot = -1;
    bool operator==(const RenderTargetHandle&) const = default;
    // False for the empty key {-1, -1} (a stale key still counts as set).
    bool IsSet() const { return mPage != -1 && mSlot != -1; }
};

class cRenderTargetManager final
{
public:
    static constexpr uint32_t kAcquireClear = 0x1;
    static constexpr uint32_t kAcquireShareBackBuffer = 0x2;
    static constexpr uint32_t kAcquireShare1024 = 0x4;
    static constexpr uint32_t kAcquireNewPage = 0x8;
    static constexpr uint32_t kMsgClearDone = 0x03D037F1;
    static constexpr uint32_t kPageGroup = 0x40002A00;

    struct Page
    {
        std::unique_ptr<cRectanglePacker> mPacker;
        int32_t mFormat = 0;
        int32_t mWidth = 0, mHeight = 0;
        int32_t mUseCount = 0;
        cTexture* mTexture = nullptr; // null: a vacant record
    };

    cRenderTargetManager(cTextureManager* textures, cRenderer* renderer);
    ~cRenderTargetManager();
    cRenderTargetManager(const cRenderTargetManager&) = delete;
    cRenderTargetManager& operator=(const cRenderTargetManager&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();

    // Makes the first pages (App properties 0x01132287 size, default 1024; 0x011322A0 count,
    // default 2; format 21), registers "RTTDump" and the clear message. False when already
    // initialised.
    bool Initialize();
    bool Shutdown();

    // A rectangle of width x height (plus border on each side in shared pages); textureInstance
    // -1 asks for a fresh key. {-1, -1} when no page can hold it or a size is below 1.
    RenderTargetHandle Acquire(int32_t width, int32_t height, int32_t format, uint32_t flags, int32_t textureInstance,
                               int32_t border);
    // Acquire with a fresh key and no border, handing the rectangle's name to SetTargetName
    // once it is had.
    RenderTargetHandle AcquireNamed(int32_t width, int32_t height, int32_t format, uint32_t flags, const char* name);
    bool ReleaseTarget(int32_t page, int32_t slot);
    // Every idle page lets go of its texture; the record stays, vacant.
    void FreeIdlePages();
    tz::graphics::Raster* GetTargetRaster(int32_t page, int32_t slot);
    cTexture* GetTargetTexture(int32_t page, int32_t slot);
    bool GetTargetRect(int32_t page, int32_t slot, int32_t (&rect)[4]);
    bool GetTargetRectXYWH(int32_t page, int32_t slot, int32_t& x, int32_t& y, int32_t& width, int32_t& height);
    bool GetPageSize(int32_t page, int32_t& width, int32_t& height);
    bool GetTargetUV(int32_t page, int32_t slot, float (&uv0)[2], float (&uv1)[2]);
    // Level 0 of the page into buffer (the raster's level-0 byte size).
    bool ReadTargetPixels(int32_t page, int32_t slot, void* buffer);
    // The camera's colour target becomes the page raster; with setViewport, its viewport the
    // slot's rectangle with depth range 0 to 1.
    bool BindTargetToCamera(int32_t page, int32_t slot, tz::graphics::Camera* camera, bool setViewport);
    // Names are not kept: the target list shows pages and slots only.
    void SetTargetName(int32_t, int32_t, const char*) {}
    bool DumpTargets() { return true; }

    // The "-list" report of "RTTDump".
    std::string ListPages();
    // Prints that report on the console; false without one.
    bool PrintTargetList();

    // True for the clear job's message only.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message);

    const std::vector<Page>& GetPages() const { return mPages; }
    uint32_t GetClearJobsQueued() const { return mClearJobs; }

private:
    bool MakePage(Page& page, int32_t instance, int32_t width, int32_t height, int32_t format);
    // The page when index names a page in use and slot a rectangle of it, else null.
    Page* PageInUse(int32_t page);
    Page* Target(int32_t page, int32_t slot);
    void StartClear(const RenderTargetHandle& handle);

    int32_t mRefCount = 0;
    bool mInitialised = false;
    std::vector<Page> mPages;
    cTextureManager* mTextures;
    cRenderer* mRenderer;
    Zo::Messaging::MessageServer* mMessageServer = nullptr;
    bool mCommandRegistered = false;
    uint32_t mClearJobs = 0;
    class cHandler final : public Zo::Messaging::IHandler
    {
    public:
        explicit cHandler(cRenderTargetManager* manager) : mManager(manager) {}
        bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
        {
            return mManager->HandleMessage(id, message);
        }

    private:
        cRenderTargetManager* mManager;
    };
    cHandler mHandler{this};
};
