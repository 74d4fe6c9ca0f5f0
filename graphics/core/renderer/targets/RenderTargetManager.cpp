/*
 * Hands out rectangles of render-target textures and keeps count of them. Acquire tries shared
 * pages if asked, then an idle page of the exact size, then a page of its own; ReleaseTarget gives
 * the rectangle back while the texture stays for reuse. Queries pass through PageInUse or Target,
 * which check the index and slot before a record is read. A record's place in mPages is half of a
 * handle, so records are vacated and refilled in place until Shutdown empties the list. A clear is
 * queued on the renderer, and that job later asks the manager for its raster.
 */
#include "graphics/core/renderer/targets/RenderTargetManager.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/script/console/CheatManager.h"
#include "app/script/linescript/Command.h"
#include "app/script/linescript/CommandArgs.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdio>

namespace {

constexpr uint32_t kPropPageSize = 0x01132287;
constexpr uint32_t kPropPageCount = 0x011322A0;
constexpr const char* kCommandName = "RTTDump";

// Feeds the sizes in ListPages. A format outside the cases counts as 0 bytes, so its page is
// listed with size 0 K and adds nothing to the totals.
uint32_t BytesPerPixel(int32_t format)
{
    switch (format)
    {
    case 21:
    case 22:
    case 112:
    case 114:
        return 4;
    case 26:
    case 111:
        return 2;
    case 28:
        return 1;
    default:
        return 0;
    }
}

// snprintf stops at the buffer's end, so a very long name costs the tail of the line, its newline
// included.
void AppendLine(std::string& out, const char* name, int32_t width, int32_t height, int32_t format, int32_t allocs,
                int32_t used, uint32_t kilobytes)
{
    char line[256];
    std::snprintf(line, sizeof line, "  %s, %d x %d, type %d, allocs %d, used %d, size %u K\n", name, width, height,
                  format, allocs, used, kilobytes);
    out += line;
}

// The clear job: clears its rectangle's colour once, before the layers of a frame.
class cClearTargetOperation final : public Zo::tCounted<IRenderOperation>
{
public:
    // Keeps a plain pointer and a copy of the handle, with no hold on the page: the manager must
    // outlive the queued job, and page and slot are looked up afresh when it runs.
    cClearTargetOperation(cRenderTargetManager* manager, const RenderTargetHandle& handle)
        : mManager(manager), mHandle(handle)
    {
    }
    void Run(uint32_t, uint32_t, IViewer* const*, FrameStatistics*) override
    {
        // The rectangle may have been given back meanwhile.
        tz::graphics::Raster* raster = mManager->GetTargetRaster(mHandle.mPage, mHandle.mSlot);
        if (!raster)
            return;
        tz::graphics::Camera storage;
        tz::graphics::Camera* camera = tz::graphics::Camera::Init(&storage);
        // Passing true sets the viewport to the slot's rectangle too; with false the camera would
        // keep the one it has from Init, which knows nothing of the slot.
        mManager->BindTargetToCamera(mHandle.mPage, mHandle.mSlot, camera, true);
        const float clear[4] = {0, 0, 0, 0};
        camera->BeginUpdate();
        camera->Clear(clear, tz::graphics::kClearColour);
        camera->EndUpdate();
    }

private:
    cRenderTargetManager* mManager;
    RenderTargetHandle mHandle;
};

// Turns a console line into calls on the manager through a plain pointer, which is why Shutdown
// must unregister the command before the manager goes.
class cRTTDumpCommand final : public LineScript::Command
{
public:
    explicit cRTTDumpCommand(cRenderTargetManager* manager) : mManager(manager)
    {
        mArgs.Define("Controls the render target manager",
                     {"-list^", 0, "List currently allocated pages", "-dump^", 1,
                      "Dump all the render target textures in memory"});
    }
    void ParseLine(LineScript::Line& line) override
    {
        mArgs.Parse(line); // unknown options throw the parser's error
        // The bits follow the order of the options in Define: "-list" is bit 0, "-dump" bit 1. The
        // tests are independent, so a mask of 0x3 runs both, the list first.
        const uint32_t options = mArgs.GetPresenceMask();
        if (options & 0x1)
            mManager->PrintTargetList();
        if (options & 0x2)
            mManager->DumpTargets();
    }
    const char* GetDescription(int32_t mode) override { return mArgs.GetHelp(kCommandName, mode); }

private:
    cRenderTargetManager* mManager;
    LineScript::CommandArgs mArgs;
};

} // namespace

cRenderTargetManager::cRenderTargetManager(cTextureManager* textures, cRenderer* renderer)
    : mTextures(textures), mRenderer(renderer)
{
}

// Covers an owner that did not call Shutdown; after an explicit call mInitialised is false and
// nothing is undone twice.
cRenderTargetManager::~cRenderTargetManager()
{
    if (mInitialised)
        Shutdown();
}

int32_t cRenderTargetManager::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    // With the count back at 1, an AddRef and Release pair during destruction goes 1, 2, 1 and
    // does not reach 0, which would delete the object again.
    mRefCount = 1;
    delete this;
    return 0;
}

// The record is filled only once the texture exists, so a failure leaves it as it was. A new page
// starts idle with an empty packer: the caller places the rectangle and raises mUseCount.
bool cRenderTargetManager::MakePage(Page& page, int32_t instance, int32_t width, int32_t height, int32_t format)
{
    if (!mTextures)
        return false;
    cTexture* texture =
        instance == -1
            ? mTextures->CreateTexture(uint32_t(width), uint32_t(height), 1, 9, uint32_t(format), 0)
            : mTextures->CreateTexture(uint32_t(instance), kPageGroup, uint32_t(width), uint32_t(height), 1, 9,
                                       uint32_t(format), 0);
    if (!texture)
        return false;
    TexturePtrAssign(page.mTexture, texture);
    page.mFormat = format;
    page.mWidth = width;
    page.mHeight = height;
    page.mUseCount = 0;
    page.mPacker = std::make_unique<cRectanglePacker>(width, height);
    return true;
}

bool cRenderTargetManager::Initialize()
{
    if (mInitialised)
        return false;
    mInitialised = true;
    uint32_t size = 1024, count = 2;
    cPropertyList::GetUInt32(&AppPropertyList(), kPropPageSize, size);
    cPropertyList::GetUInt32(&AppPropertyList(), kPropPageCount, count);
    for (uint32_t i = 0; i < count; ++i)
    {
        Page page;
        // A page that cannot be made is left out and Initialize still succeeds, so mPages may hold
        // fewer than count records; Acquire makes pages later as needed.
        if (MakePage(page, -1, int32_t(size), int32_t(size), 21))
            mPages.push_back(std::move(page));
    }
    // The console is looked up at this moment, so one set afterwards does not get the command.
    // mCommandRegistered tells Shutdown whether there is anything to take back.
    if (CheatManager* cheats = GetCheatManager())
    {
        cheats->RegisterCommand(kCommandName, new cRTTDumpCommand(this), false);
        mCommandRegistered = true;
    }
    mMessageServer = GetMessageManager();
    if (mMessageServer)
        mMessageServer->AddHandler(&mHandler, kMsgClearDone);
    return true;
}

bool cRenderTargetManager::Shutdown()
{
    if (!mInitialised)
        return false;
    mInitialised = false;
    // mTexture is a raw pointer that destroying a Page does not release, so the textures are let
    // go before the records are cleared.
    for (Page& page : mPages)
        TexturePtrAssign(page.mTexture, nullptr);
    mPages.clear();
    if (mCommandRegistered)
        if (CheatManager* cheats = GetCheatManager())
            cheats->UnregisterCommand(kCommandName);
    mCommandRegistered = false;
    if (mMessageServer)
        mMessageServer->RemoveHandler(&mHandler, kMsgClearDone, Zo::Messaging::kPriorityAny);
    mMessageServer = nullptr;
    return true;
}

RenderTargetHandle cRenderTargetManager::AcquireNamed(int32_t width, int32_t height, int32_t format, uint32_t flags,
                                                      const char* name)
{
    const RenderTargetHandle handle = Acquire(width, height, format, flags, -1, 0);
    if (handle.mPage >= 0 && handle.mSlot >= 0)
        SetTargetName(handle.mPage, handle.mSlot, name);
    return handle;
}

RenderTargetHandle cRenderTargetManager::Acquire(int32_t width, int32_t height, int32_t format, uint32_t flags,
                                                 int32_t textureInstance, int32_t border)
{
    if (width < 1 || height < 1)
        return {};
    // Pages already in use qualify here, and the first in list order with room wins. The back
    // buffer's size takes precedence when both flags are set; without a renderer the wanted size
    // stays 1024 x 1024. A hit returns without StartClear, since kAcquireClear acts on idle or new
    // pages.
    if (flags & (kAcquireShareBackBuffer | kAcquireShare1024))
    {
        int32_t wantW = 1024, wantH = 1024;
        if ((flags & kAcquireShareBackBuffer) && mRenderer)
        {
            wantW = int32_t(mRenderer->GetBackBufferSize()[0]);
            wantH = int32_t(mRenderer->GetBackBufferSize()[1]);
        }
        for (size_t i = 0; i < mPages.size(); ++i)
        {
            Page& page = mPages[i];
            if (!page.mTexture)
                continue;
            // Sharing goes one way: a request for format 22 fits a page of format 21, but not the
            // reverse. A page with a negative format takes any request.
            const bool compatible = page.mFormat < 0 || page.mFormat == format || (format == 22 && page.mFormat == 21);
            if (!compatible || page.mWidth != wantW || page.mHeight != wantH)
                continue;
            // The border counts on both sides: 100 x 50 with border 2 reserves 104 x 54, and the
            // slot's rectangle is that larger one.
            const int32_t slot = page.mPacker->Place(width + 2 * border, height + 2 * border);
            if (slot >= 0)
            {
                ++page.mUseCount;
                return {int32_t(i), slot};
            }
        }
    }
    // Also reached when no shared page had room. From here on the rectangle fills a page of
    // exactly the requested size, and border is not used.
    if (!(flags & kAcquireNewPage))
        for (size_t i = 0; i < mPages.size(); ++i)
        {
            Page& page = mPages[i];
            if (!page.mTexture || page.mUseCount != 0 || page.mWidth != width || page.mHeight != height ||
                page.mFormat != format)
                continue;
            const int32_t slot = page.mPacker->Place(width, height);
            if (slot < 0)
                continue;
            page.mUseCount = 1;
            const RenderTargetHandle handle{int32_t(i), slot};
            if (flags & kAcquireClear)
                StartClear(handle);
            return handle;
        }

    Page page;
    if (!MakePage(page, textureInstance, width, height, format))
        return {};
    const int32_t slot = page.mPacker->Place(width, height);
    if (slot < 0)
    {
        // Leaving the scope would drop the pointer but not the texture, so it is released by hand.
        TexturePtrAssign(page.mTexture, nullptr);
        return {};
    }
    page.mUseCount = 1;
    // A vacant record is refilled before the list grows; its texture is null, so overwriting it
    // loses nothing and the other indices stay put. With records 0 to 2 and 1 vacant, the page
    // gets index 1, or 3 under kAcquireNewPage.
    size_t index = mPages.size();
    if (!(flags & kAcquireNewPage))
        for (size_t i = 0; i < mPages.size(); ++i)
            if (!mPages[i].mTexture)
            {
                index = i;
                break;
            }
    if (index == mPages.size())
        mPages.push_back(std::move(page));
    else
        mPages[index] = std::move(page);
    const RenderTargetHandle handle{int32_t(index), slot};
    if (flags & kAcquireClear)
        StartClear(handle);
    return handle;
}

// The clear is queued, not done, when Acquire returns. Without a renderer no job is made and the
// handle is still handed out.
void cRenderTargetManager::StartClear(const RenderTargetHandle& handle)
{
    if (!mRenderer)
        return;
    auto* operation = new cClearTargetOperation(this, handle);
    // This reference and the one on the message keep both objects alive while they are wired
    // together and queued; the Release calls below give up just these two.
    operation->AddRef();
    auto* done = new OV::MessageBasicRC(kMsgClearDone);
    done->AddRef();
    done->SetPointer(0, operation);
    RenderOperationParams params;
    params.mCost = 1;
    params.mPostMode = 1;
    params.mMessageIdAfter = kMsgClearDone;
    params.mMessageAfter = done;
    mRenderer->QueueBeforeLayers(operation, 0, params);
    done->Release();
    operation->Release();
    ++mClearJobs;
}

// The result points into the storage of mPages. An Acquire that appends a page may move the
// records, so do not keep the pointer across one.
cRenderTargetManager::Page* cRenderTargetManager::PageInUse(int32_t page)
{
    if (page < 0 || size_t(page) >= mPages.size())
        return nullptr;
    Page& p = mPages[size_t(page)];
    return p.mTexture && p.mUseCount > 0 ? &p : nullptr;
}

// IsPlaced tells a handed-out slot from a split or released packer node, so a page in use still
// refuses a stale slot.
cRenderTargetManager::Page* cRenderTargetManager::Target(int32_t page, int32_t slot)
{
    Page* p = PageInUse(page);
    return p && p->mPacker->IsPlaced(slot) ? p : nullptr;
}

bool cRenderTargetManager::ReleaseTarget(int32_t page, int32_t slot)
{
    Page* p = Target(page, slot);
    if (!p)
        return false;
    // Target has confirmed the slot, so the count falls once per placed rectangle. At 0 the page
    // is idle and keeps its texture for a later Acquire.
    p->mPacker->Release(slot);
    --p->mUseCount;
    return true;
}

void cRenderTargetManager::FreeIdlePages()
{
    for (Page& page : mPages)
        if (page.mTexture && page.mUseCount == 0)
            TexturePtrAssign(page.mTexture, nullptr);
}

tz::graphics::Raster* cRenderTargetManager::GetTargetRaster(int32_t page, int32_t slot)
{
    Page* p = Target(page, slot);
    if (!p)
        return nullptr;
    // The texture is loaded when its raster is first wanted. The raster can still come back null,
    // so callers test the result.
    if (!(p->mTexture->GetState() & cTexture::kStateLoaded) && mTextures)
        mTextures->LoadTexture(p->mTexture);
    return p->mTexture->GetRaster();
}

cTexture* cRenderTargetManager::GetTargetTexture(int32_t page, int32_t slot)
{
    Page* p = Target(page, slot);
    return p ? p->mTexture : nullptr;
}

bool cRenderTargetManager::GetTargetRect(int32_t page, int32_t slot, int32_t (&rect)[4])
{
    Page* p = Target(page, slot);
    if (!p)
        return false;
    const cRectanglePacker::Node& n = p->mPacker->GetNode(slot);
    // Corners in page pixels, the second one exclusive: a rectangle 256 wide at x 256 has mX0 256
    // and mX1 512.
    rect[0] = n.mX0;
    rect[1] = n.mY0;
    rect[2] = n.mX1;
    rect[3] = n.mY1;
    return true;
}

bool cRenderTargetManager::GetTargetRectXYWH(int32_t page, int32_t slot, int32_t& x, int32_t& y, int32_t& width,
                                             int32_t& height)
{
    int32_t r[4];
    if (!GetTargetRect(page, slot, r))
        return false;
    x = r[0];
    y = r[1];
    width = r[2] - r[0];
    height = r[3] - r[1];
    return true;
}

bool cRenderTargetManager::GetPageSize(int32_t page, int32_t& width, int32_t& height)
{
    Page* p = PageInUse(page);
    if (!p)
        return false;
    width = p->mWidth;
    height = p->mHeight;
    return true;
}

bool cRenderTargetManager::GetTargetUV(int32_t page, int32_t slot, float (&uv0)[2], float (&uv1)[2])
{
    int32_t r[4];
    if (!GetTargetRect(page, slot, r))
        return false;
    const Page& p = mPages[size_t(page)];
    // Edges are divided by the page size with no half-texel shift: x 256 to 512 on a page 1024
    // wide gives u 0.25 to 0.5.
    uv0[0] = float(r[0]) / float(p.mWidth);
    uv0[1] = float(r[1]) / float(p.mHeight);
    uv1[0] = float(r[2]) / float(p.mWidth);
    uv1[1] = float(r[3]) / float(p.mHeight);
    return true;
}

// The slot merely validates the handle: a 64 x 64 rectangle on a 1024 x 1024 page still needs a
// buffer for the whole page.
bool cRenderTargetManager::ReadTargetPixels(int32_t page, int32_t slot, void* buffer)
{
    tz::graphics::Raster* raster = GetTargetRaster(page, slot);
    return raster && buffer && raster->GetPixels(buffer, 0);
}

bool cRenderTargetManager::BindTargetToCamera(int32_t page, int32_t slot, tz::graphics::Camera* camera,
                                              bool setViewport)
{
    tz::graphics::Raster* raster = GetTargetRaster(page, slot);
    if (!raster || !camera)
        return false;
    camera->SetTarget(0, raster);
    if (setViewport)
    {
        int32_t x = 0, y = 0, w = 0, h = 0;
        // The result needs no check, because GetTargetRaster has just accepted the same page and
        // slot. The casts below keep the low 16 bits, so values up to 65535 pass unchanged.
        GetTargetRectXYWH(page, slot, x, y, w, h);
        camera->viewport = {uint32_t(uint16_t(x)), uint32_t(uint16_t(y)), uint32_t(uint16_t(w)),
                            uint32_t(uint16_t(h)), 0.0f, 1.0f};
    }
    return true;
}

std::string cRenderTargetManager::ListPages()
{
    std::string out;
    char line[128];
    // Counts records, vacant ones included, so the number can exceed the page lines that follow.
    std::snprintf(line, sizeof line, "%d render target pages allocated:\n", int32_t(mPages.size()));
    out += line;
    uint64_t total = 0, freed = 0;
    tz::graphics::DriverData& d = tz::graphics::Driver();
    if (d.device)
    {
        // The driver's own two surfaces are listed when there is a device; they add to the total
        // but not to the freed sum.
        for (auto [name, raster] : {std::pair{"MainColor", &d.backBuffer}, std::pair{"MainDepth", &d.depthBuffer}})
        {
            const uint32_t bytes = raster->GetLevelSize(0);
            total += bytes;
            AppendLine(out, name, raster->width, raster->height, int32_t(raster->format), 1, 1, (bytes + 1023) / 1024);
        }
    }
    for (const Page& page : mPages)
    {
        if (!page.mTexture)
            continue; // a vacant record holds nothing
        // Widened before multiplying: 32768 x 32768 at 4 bytes is 2^32, which would wrap to 0 in
        // 32 bits.
        const uint64_t bytes = uint64_t(page.mWidth) * uint64_t(page.mHeight) * BytesPerPixel(page.mFormat);
        total += bytes;
        if (page.mUseCount == 0)
            freed += bytes;
        Zo::ResourceKey key;
        if (mTextures)
            mTextures->GetTextureKey(key, page.mTexture);
        std::string name;
        ResourceKeyToString(key, name);
        // Kilobytes round up: a 16 x 8 page at 4 bytes is 512 bytes, and (512 + 1023) / 1024 gives
        // 1.
        AppendLine(out, name.c_str(), page.mWidth, page.mHeight, page.mFormat, page.mUseCount,
                   page.mPacker->IsRootUsed() ? 1 : 0, uint32_t((bytes + 1023) / 1024));
    }
    // The freed figure sums idle pages, whose textures are still held; one idle 1024 x 1024 page
    // at 4 bytes is 4194304 / 1048576 = 4.0 MB.
    std::snprintf(line, sizeof line, "Total RTT pages: %1.1f MB freed: %1.1f MB\n", double(total) / 1048576.0,
                  double(freed) / 1048576.0);
    out += line;
    return out;
}

bool cRenderTargetManager::PrintTargetList()
{
    CheatManager* cheats = GetCheatManager();
    if (!cheats)
        return false;
    // The temporary string lives until the end of this statement, so the pointer is good for the
    // whole Print call.
    cheats->Print(ListPages().c_str());
    return true;
}

// Reached through mHandler, which Initialize subscribes to kMsgClearDone. It leaves mClearJobs
// alone, so that count tells jobs queued, not jobs pending.
bool cRenderTargetManager::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC*)
{
    // The clear job's operation is released by the renderer once run; nothing else to end.
    return messageId == kMsgClearDone;
}
