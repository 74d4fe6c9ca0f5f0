/*
 * Batches 2D draw items so that many of them can share one draw. Between Begin and End,
 * SubmitItems queues the accepted items as commands tagged with the constant set they use, and
 * Flush copies their vertices into the dynamic buffer and draws them with one state for the whole
 * batch. An item that does not fit the queued state forces a flush first, so drawing order stays
 * submission order. The current layer and the single renderer are file-level state: a submission
 * is dropped unless the begun material's layer equals the current one.
 */
#include "ui/windows/render/UIQuadRenderer.h"

#include "ui/windows/render/UIMaterial.h"

#include "app/kernel/AppServiceTables.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/text/GlyphPages.h"
#include "graphics/core/text/TextSystem.h"
#include "graphics/core/textures/Texture.h"
#include "text/TextEngineService.h"
#include "text/layout/GlyphTexture.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/Renderable2D.h"
#include "ui/controls/framework/WindowManager.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace OV::UI {

namespace {

int32_t gCurrentLayer = -1;
IViewer* gCurrentViewer = nullptr;

const Materials::cMaterial* ProgramMaterialRecord(uint32_t materialId)
{
    auto* materials = static_cast<Materials::cMaterialManager*>(::GetMaterialManager());
    return materials && materials->HasMaterial(materialId) ? materials->GetMaterial(materialId) : nullptr;
}

UIMaterialRecordSource gMaterialRecords = &ProgramMaterialRecord;
UIQuadRenderer* gRenderer = nullptr;

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr uint32_t kFlagLinear = 0x1;
constexpr uint32_t kFlagPremultiplied = 0x2;
constexpr uint32_t kTextured = 255;

uint32_t VertexLimit(uint32_t kind)
{
    // 4095 is 3 * 1365, so a full chunk of triangles ends on a whole triangle; 4096 divides by
    // both 2 and 4, which does the same for lines and quads. A limit of 4096 for triangles would
    // split one across two draws.
    return kind == Zo::AxlWin::kPrimTriangles ? 4095u : 4096u;
}

// The raster of the glyph atlas: the text system's page the atlas lives on (null when the
// atlas is not one of its pages, as with a cache that keeps its textures in memory).
void* GlyphAtlasRaster(void* atlas)
{
    auto* texture = static_cast<ZoText::GlyphTexture*>(atlas);
    cTextSystem* text = GetTextSystem();
    cGlyphPages* pages = text ? text->GetPages() : nullptr;
    if (!texture || !texture->mDeviceTexture || !pages)
        return nullptr;
    // Only a pointer match with a live page counts, so the raster is read from the page list and
    // not through the atlas's own pointer.
    for (cTexture* page : pages->GetPages())
        if (page == texture->mDeviceTexture)
            return page->GetRaster();
    return nullptr;
}

// The raster an item draws with; null without texture (or before the texture is uploaded).
void* RasterOf(const UIDrawItem& item)
{
    if (!item.mpTexture)
        return nullptr;
    Zo::AxlWin::ITexture* texture = item.mpTexture->GetTexture();
    void* raster = texture ? texture->GetRaster() : nullptr;
    // For the glyph atlas, GetRaster yields a ZoText::GlyphTexture and not a raster the device can
    // bind, so it has to be translated to the raster of its page.
    if (item.mpTexture == Zo::AxlWin::GetGlyphAtlasImage())
        return GlyphAtlasRaster(raster);
    return raster;
}

// The text engine's glyph cache the text system made (on its pages), or null before the
// text system runs.
ZoText::GlyphCache* TextEngineGlyphCache()
{
    cTextSystem* text = GetTextSystem();
    return text ? ZoText::GlyphCacheOf(text->GetGlyphCache()) : nullptr;
}

} // namespace

void SetCurrentUILayer(int32_t layer)
{
    gCurrentLayer = layer;
}

int32_t GetCurrentUILayer()
{
    return gCurrentLayer;
}

void SetCurrentUIViewer(IViewer* viewer)
{
    gCurrentViewer = viewer;
}

IViewer* GetCurrentUIViewer()
{
    return gCurrentViewer;
}

void SetUIMaterialRecordSource(UIMaterialRecordSource source)
{
    gMaterialRecords = source ? source : &ProgramMaterialRecord;
}

UIQuadRenderer::UIQuadRenderer(IUIRenderDevice& device) : mDevice(device) {}

UIQuadRenderer::~UIQuadRenderer()
{
    // Covers a renderer deleted while users remain; after a balanced RemoveUser the count is 0 and
    // the resources are not released twice.
    if (mUseCount > 0)
        mDevice.ReleaseResources();
}

// Only the step from 0 to 1 creates the device resources; later users just raise the count. A
// failed creation puts the count back to 0, so the next call tries again.
bool UIQuadRenderer::AddUser()
{
    if (mUseCount++ > 0)
        return true;
    if (mDevice.CreateResources())
        return true;
    mUseCount = 0;
    return false;
}

void UIQuadRenderer::RemoveUser()
{
    if (mUseCount == 0 || --mUseCount > 0)
        return;
    mDevice.ReleaseResources();
}

// Commands, vertex total, flags, texture and constant sets are reset together because they
// describe one batch. The write position is left alone, since the next batch goes on behind the
// vertices already in the buffer.
void UIQuadRenderer::ClearQueue()
{
    mCommandCount = 0;
    mVertexTotal = 0;
    mFlags = 0;
    mpCurrentTexture = nullptr;
    mConstants.mCount = 0;
}

void UIQuadRenderer::Begin(UIMaterial* material)
{
    mDevice.BeginViewer();
    // When the stream cannot be bound, mActive stays false and Accepts turns away every submission
    // until the next Begin. End is still needed to close the viewer bracket.
    mActive = mDevice.BindStream();
    ClearQueue();
    mpBegun = material;
    const uint32_t id = material ? material->GetMaterialId() : 0;
    mpMaterialRecord = id != 0 ? gMaterialRecords(id) : nullptr;
    // The mode is latched here, so a SetScissorMode call between Begin and End takes effect at the
    // next Begin and End still restores exactly what this one saved.
    mScissorActive = mScissorMode;
    if (mScissorActive) {
        mDevice.GetScissor(mSavedScissorEnabled, mSavedScissor);
        mDevice.SetScissorEnabled(true);
        // Starting from the device's present rectangle lets SubmitItems skip the flush and the
        // device call when the first clip rectangle is the same.
        std::memcpy(mScissor, mSavedScissor, sizeof mScissor);
    }
}

void UIQuadRenderer::AppendConstantSet(const UISubmitContext& context)
{
    UIConstantSet& set = mConstants.mSets[mConstants.mCount++];
    // The colour is ARGB and goes out as r, g, b, a: 0x80FF0000 becomes (1, 0, 0, 0.502).
    const uint32_t c = context.mColor;
    set.mColor[0] = float((c >> 16) & 0xFF) / 255.0f;
    set.mColor[1] = float((c >> 8) & 0xFF) / 255.0f;
    set.mColor[2] = float(c & 0xFF) / 255.0f;
    set.mColor[3] = float(c >> 24) / 255.0f;
    std::memcpy(set.mTransform, context.mpTransform ? context.mpTransform->m : kIdentity, sizeof set.mTransform);
    if (mScissorActive) {
        // The scissor does the clipping here, so the shader's rectangle is opened so wide that it
        // cuts nothing at ordinary coordinates.
        set.mClip[0] = set.mClip[1] = -10000.0f;
        set.mClip[2] = set.mClip[3] = 10000.0f;
        return;
    }
    const Zo::AxlWin::WinRect& r = context.mClip;
    // Bottom is written before top: with a negative y scale, bottom maps to the smaller value,
    // which gives the same minimum-then-maximum order as the open rectangle above.
    set.mClip[0] = r.mLeft * context.mScale[0] + context.mOffset[0];
    set.mClip[1] = r.mBottom * context.mScale[1] + context.mOffset[1];
    set.mClip[2] = r.mRight * context.mScale[0] + context.mOffset[0];
    set.mClip[3] = r.mTop * context.mScale[1] + context.mOffset[1];
}

void UIQuadRenderer::Submit(const UISubmitContext& context, const UIDrawItem* items, uint32_t count)
{
    bool setAppended = false;
    SubmitItems(context, items, count, setAppended);
}

bool UIQuadRenderer::Accepts() const
{
    return mActive && mpBegun && mpBegun->GetLayer() == gCurrentLayer;
}

void UIQuadRenderer::SubmitItems(const UISubmitContext& context, const UIDrawItem* items, uint32_t count,
                                 bool& setAppended)
{
    if (!Accepts())
        return;
    // A set is always followed at once by the command that uses it, so a full set array implies a
    // non-empty queue and this flush really empties it.
    if (mConstants.mCount >= kMaxConstantSets)
        Flush();
    if (mScissorActive) {
        const Zo::AxlWin::WinRect& r = context.mClip;
        // The casts cut toward zero, so clips whose edges differ only in the fraction, such as
        // 10.2 and 10.9, give the same rectangle and cause no flush.
        const int32_t rect[4] = {int32_t(r.mLeft), int32_t(r.mTop), int32_t(r.mRight), int32_t(r.mBottom)};
        if (std::memcmp(rect, mScissor, sizeof rect) != 0) {
            // The queued commands belong to the old rectangle and must be drawn before the device
            // gets the new one.
            Flush();
            mDevice.SetScissorRect(rect);
            std::memcpy(mScissor, rect, sizeof mScissor);
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        const UIDrawItem& item = items[i];
        if (item.mCount == 0 || !item.mpVertices)
            continue;
        // Kind and blending hold for a whole draw, so a change ends the batch. Texture and
        // filtering are compared further down, for textured items only, which lets untextured
        // items join a textured batch.
        if ((item.mFlags & kFlagPremultiplied) != (mFlags & kFlagPremultiplied) ||
            (mCommandCount > 0 && mCommands[0].mItem.mKind != item.mKind))
            Flush();
        uint32_t textured = 0;
        if (item.mpTexture) {
            void* raster = RasterOf(item);
            // A texture that is not uploaded yet has nothing to show.
            if (!raster)
                continue;
            if ((mpCurrentTexture && mpCurrentTexture != raster) ||
                (mCommandCount > 0 && (item.mFlags & kFlagLinear) != (mFlags & kFlagLinear)))
                Flush();
            mpCurrentTexture = raster;
            textured = kTextured;
        }
        mFlags |= item.mFlags & (kFlagLinear | kFlagPremultiplied);
        // A flush within the Submit emptied the constant sets: the Submit's set comes again,
        // so that its later commands do not point at a set that is gone.
        if (!setAppended || mConstants.mCount == 0) {
            if (mConstants.mCount >= kMaxConstantSets)
                Flush();
            AppendConstantSet(context);
            setAppended = true;
        }
        Command& command = mCommands[mCommandCount++];
        // Byte 1 is the first register of the newest set: for the third set it is 2 * 6 = 12,
        // giving 0x0CFF when textured. The sixteenth set starts at 90, so the register still fits
        // the byte.
        command.mWord = (((mConstants.mCount - 1) * kRegistersPerSet) << 8) | textured;
        command.mItem = item;
        mVertexTotal += item.mCount;
        // Flushing as soon as the queue is full means the next append always finds a free slot.
        if (mCommandCount == kMaxQueuedCommands)
            Flush();
    }
}

void UIQuadRenderer::SubmitRenderable(const UISubmitContext& context, const Zo::AxlWin::Renderable2D* renderable)
{
    if (!renderable || !Accepts())
        return;
    Zo::AxlWin::Renderable2DIterator it;
    Zo::AxlWin::BeginIteration(it, renderable);
    std::vector<UIDrawItem>& items = mItems;
    items.clear();
    bool setAppended = false;
    for (;;) {
        UIDrawItem info;
        // The last argument tells the iterator that work is pending. A false result then means
        // either the end of the commands or a missing glyph, and the comparison with mpCommandsEnd
        // tells the two apart.
        if (Zo::AxlWin::NextCommand(it, info, mCommandCount > 0 || !items.empty())) {
            items.push_back(info);
            continue;
        }
        if (it.mpCommand == renderable->mpCommandsEnd)
            break;
        // A glyph the atlas lacks: what is queued is drawn before the atlas changes.
        SubmitItems(context, items.data(), uint32_t(items.size()), setAppended);
        items.clear();
        Flush();
        // With nothing pending any more, the same command is asked for again; if it fails even
        // now, the rest of the renderable is left out.
        if (!Zo::AxlWin::NextCommand(it, info, false))
            break;
        items.push_back(info);
    }
    SubmitItems(context, items.data(), uint32_t(items.size()), setAppended);
}

void UIQuadRenderer::DrawChunk(uint32_t kind, uint32_t count)
{
    bool drawn = false;
    if (kind == Zo::AxlWin::kPrimLines)
        drawn = mDevice.DrawPrimitive(0, mWritePosition, count / 2);
    else if (kind == Zo::AxlWin::kPrimTriangles)
        drawn = mDevice.DrawPrimitive(1, mWritePosition, count / 3);
    else
        drawn = mDevice.DrawIndexed(mWritePosition, count, 0, count / 2);
    if (drawn && mpStatistics)
        ++mpStatistics->mDraws;
}

void UIQuadRenderer::Flush()
{
    if (mCommandCount == 0)
        return;
    if (!mpBegun) {
        ClearQueue();
        return;
    }
    const uint32_t kind = mCommands[0].mItem.mKind;
    const uint32_t limit = VertexLimit(kind);

    UIFlushState state;
    state.mPrimitiveKind = kind;
    for (uint32_t stage = 0; stage < 2; ++stage) {
        void* own = mpBegun->GetTextureRaster(stage);
        // A raster of the material's own wins over the queue's texture; a stage for which the
        // material has none gets the queue's texture, stage 1 included.
        state.mTextures[stage] = own ? own : mpCurrentTexture;
    }
    state.mLinearFilter = (mFlags & kFlagLinear) != 0;
    state.mPremultiplied = (mFlags & kFlagPremultiplied) != 0;
    state.mScissor = mScissorActive;
    state.mMaterialId = mpBegun->GetMaterialId();
    state.mParameters = mpBegun->GetParameters16();
    state.mpMaterialRecord = mpMaterialRecord;
    state.mConstants = &mConstants;
    mDevice.ApplyState(state);

    if (mpStatistics)
        mpStatistics->mVertices += mVertexTotal;
    uint32_t command = 0, offset = 0, left = mVertexTotal;
    while (left > 0) {
        const uint32_t count = std::min(left, limit);
        // A chunk is never split at the buffer's end: at position 4000, 200 vertices would reach
        // 4200, so writing restarts at 0, where the lock discards the old contents.
        if (mWritePosition + count > kUIVertexCapacity)
            mWritePosition = 0;
        UIVertex* out = mDevice.Lock(mWritePosition, count, mWritePosition == 0);
        for (uint32_t written = 0; written < count;) {
            const Command& c = mCommands[command];
            // A command may span chunks: 5001 triangle vertices are copied as 4095 and then 906,
            // with offset remembering where to resume. Both counters advance even without a lock,
            // so a skipped chunk does not shift the next one.
            const uint32_t take = std::min(c.mItem.mCount - offset, count - written);
            if (out)
                for (uint32_t i = 0; i < take; ++i) {
                    const Zo::AxlWin::Vertex2D& v = c.mItem.mpVertices[offset + i];
                    out[written + i] = UIVertex{v.mX, v.mY, v.mColor, c.mWord, v.mU, v.mV};
                }
            written += take;
            offset += take;
            if (offset == c.mItem.mCount) {
                ++command;
                offset = 0;
            }
        }
        left -= count;
        // A lock that fails skips the chunk.
        if (!out)
            continue;
        mDevice.Unlock();
        DrawChunk(kind, count);
        mWritePosition += count;
    }
    ClearQueue();
}

void UIQuadRenderer::End()
{
    // The flush must come before mpBegun is cleared, since Flush throws the queue away when no
    // material is begun.
    if (mCommandCount > 0)
        Flush();
    mActive = false;
    mpBegun = nullptr;
    mpMaterialRecord = nullptr;
    if (mScissorActive) {
        mDevice.SetScissorEnabled(mSavedScissorEnabled);
        mDevice.SetScissorRect(mSavedScissor);
        mScissorActive = false;
    }
    mDevice.EndViewer();
}

UIQuadRenderer* GetUIRenderer()
{
    return gRenderer;
}

bool CreateUIRenderer(IUIRenderDevice& device)
{
    if (gRenderer)
        return true;
    auto* renderer = new UIQuadRenderer(device);
    if (!renderer->AddUser()) {
        delete renderer;
        return false;
    }
    // The global is set before Startup runs because DestroyUIRenderer, which undoes a failed
    // start, returns at once while it is null.
    gRenderer = renderer;
    UIMaterial* material = GetDefaultUIMaterial();
    Zo::AxlWin::SetRenderServices(material);
    // Text in windows is drawn from the text engine's glyph cache, on its pages.
    if (!Zo::AxlWin::Startup(TextEngineGlyphCache())) {
        DestroyUIRenderer();
        return false;
    }
    return true;
}

void DestroyUIRenderer()
{
    if (!gRenderer)
        return;
    Zo::AxlWin::Shutdown();
    // Render services that someone else has installed since are left in place. The default
    // material is unhooked before it is released, so the framework keeps no pointer to it.
    if (Zo::AxlWin::GetRenderServices() == GetDefaultUIMaterial())
        Zo::AxlWin::SetRenderServices(nullptr);
    gRenderer->RemoveUser();
    ReleaseDefaultUIMaterial();
    delete gRenderer;
    gRenderer = nullptr;
}

} // namespace OV::UI
