/*
 * Prepares what paint stamps are built from and drawn with: four render targets, a building and a
 * drawing mesh, one dynamic vertex buffer and a cache of brush textures. A stamp first gets its
 * triangle, then its brush textures from the cache, and is then appended to the building mesh.
 * Each access to the cache holds mBrushLock, and EntryLocked relies on its caller for that.
 * Texture uses taken while filling the cache are given back when it is cleared, at the latest in
 * the destructor.
 */
#include "skinner/paint/SkinPainter.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/kernel/AppServiceTables.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/world/VertexFormats.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "skinner/SkinMesh.h"
#include "skinner/paint/IPaintContext.h"

namespace Skinner {

namespace {

constexpr uint32_t kBrushLoadFlags = 4;
constexpr uint32_t kDynamicBuffer = 1, kOwnBuffer = 8;

} // namespace

cSkinPainter::cSkinPainter(IPaintContext* context)
    : mContext(context)
    , mBuilding(std::make_unique<cPaintStampMesh>())
    , mDrawing(std::make_unique<cPaintStampMesh>())
    , mBuffer(std::make_unique<tz::graphics::VertexBuffer>())
{
    mDeclaration = GetVertexDeclaration(kPaintVertexFormat);
    // Without a declaration the buffer is never initialised: mHasBuffer stays false,
    // GetVertexBuffer returns null and the destructor skips the buffer's Release.
    if (mDeclaration)
        mHasBuffer = tz::graphics::VertexBuffer::Init(mBuffer.get(), mDeclaration, kPainterBufferVertices,
                                                      kDynamicBuffer | kOwnBuffer) != nullptr;
}

cSkinPainter::~cSkinPainter()
{
    DestroyTargets();
    if (mHasBuffer)
        mBuffer->Release();
    mHasBuffer = false;
    ClearBrushTextures();
}

int32_t cSkinPainter::Release()
{
    // The result is kept in a local because the member is gone after the delete. The count starts
    // at 0, so an AddRef has to come before the first Release.
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

void cSkinPainter::CreateTargets(int32_t size)
{
    DestroyTargets();
    mPaintSize = size;
    for (auto& target : mTargets)
    {
        target = std::make_unique<cPaintTarget>();
        target->Create(uint32_t(size), uint32_t(size));
    }
    mSettings = PainterSettings{};
}

void cSkinPainter::DestroyTargets()
{
    for (auto& target : mTargets)
        if (target)
        {
            target->Release();
            target.reset();
        }
}

void cSkinPainter::ClearBrushTextures()
{
    std::lock_guard<std::mutex> hold(mBrushLock);
    for (auto& [id, entry] : mBrushes)
        for (cTexture*& t : entry.mTextures)
            if (t)
            {
                t->DropUse();
                t = nullptr;
            }
    mBrushes.clear();
}

// The caller must hold mBrushLock, and may use the returned reference only while holding it, since
// ClearBrushTextures can empty the table afterwards.
PaintBrushTextures& cSkinPainter::EntryLocked(uint32_t textureSet)
{
    // The entry is made before any lookup, so textures that are not found stay null and are not
    // looked up again until ClearBrushTextures empties the table.
    auto [it, inserted] = mBrushes.try_emplace(textureSet);
    if (!inserted)
        return it->second;
    cGraphicsSystem* system = GetGraphicsSystem();
    cTextureManager* textures = system ? system->GetTextureManager() : nullptr;
    if (!textures)
        return it->second;
    for (int i = 0; i < 4; ++i)
    {
        // The set id seeds the hash, so the same four names give different instances for each set.
        const uint32_t instance = Zo::StdC::FNV1HashString8(kBrushTextureNames[i], textureSet);
        // The manager's table has its own lock: these calls are safe off the main thread.
        if (!textures->TextureExists(instance, kBrushTextureGroup))
            continue;
        cTexture* t = textures->GetTexture(instance, kBrushTextureGroup, kBrushLoadFlags);
        if (t)
            t->AddUse();
        it->second.mTextures[i] = t;
    }
    return it->second;
}

PaintBrushTextures cSkinPainter::GetBrushTextures(uint32_t textureSet)
{
    std::lock_guard<std::mutex> hold(mBrushLock);
    // Returned by value: the copy is made under the lock, and the caller never reads the table
    // itself.
    return EntryLocked(textureSet);
}

std::vector<cTexture*> cSkinPainter::CollectBrushTextures()
{
    std::lock_guard<std::mutex> hold(mBrushLock);
    std::vector<cTexture*> out;
    for (auto& [id, entry] : mBrushes)
        for (cTexture* t : entry.mTextures)
            if (t)
                out.push_back(t);
    return out;
}

size_t cSkinPainter::GetBrushEntryCount()
{
    std::lock_guard<std::mutex> hold(mBrushLock);
    return mBrushes.size();
}

void cSkinPainter::AddStamp(const PaintBrush& brush, const float p[3], const float n[3], const float tu[3],
                            const float tv[3], int32_t triangle)
{
    // Only -1 asks for a search. Any other negative index goes straight to the check below and
    // makes no stamp.
    if (triangle == -1)
    {
        cSkinMesh* mesh = mContext ? mContext->GetSkinMesh() : nullptr;
        if (!mesh)
            return;
        float distance = 0.0f;
        mesh->ClosestPoint(p, &distance, &triangle, nullptr, nullptr, nullptr);
    }
    if (triangle < 0)
        return; // no skin triangle near: no stamp
    const PaintBrushTextures textures = GetBrushTextures(brush.mTextureSet);
    mBuilding->AppendStamp(brush, textures, triangle, p, n, tu, tv);
}

} // namespace Skinner
