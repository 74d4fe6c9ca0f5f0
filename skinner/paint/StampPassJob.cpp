/*
 * Replays a mesh of stamp batches into the paint targets as a small state machine. Pass 0 picks a
 * chunk of batches and uploads its vertices; passes 1 to 7 then draw that same chunk, each into
 * one target and channel set. The batch counter moves on only after pass 7, so all passes of a
 * chunk see the same batches and the same vertices in the buffer. Step decides how many of these
 * passes run per call, and true from Step or StepOnce means there is nothing left to do. The mesh
 * is borrowed and must stay unchanged while the job runs.
 */
#include "skinner/paint/StampPassJob.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IAppFramework.h"
#include "app/kernel/PropertyList.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "skinner/paint/SkinPainter.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace Skinner {

namespace {

constexpr uint32_t kWhiteLoadFlags = 2;
constexpr uint32_t kLockDiscardWrite = 6;
constexpr int32_t kMaxLockFailures = 5;
constexpr int32_t kBusyCallLimit = 12;
constexpr uint32_t kTintMaterial = 0x82D83269;
// The two mask materials have the same ids as the fallback entries of the specular and bump blend
// tables below.
constexpr uint32_t kMaskRedGreenMaterial = 0x5CE94D87;
constexpr uint32_t kMaskBlueMaterial = 0x1B481432;

struct PassInfo
{
    int32_t mTarget;
    uint32_t mChannels;
};
// Indexed by pass number. Entry 0 is only a filler, because pass 0 uploads and draws nothing.
constexpr PassInfo kPasses[8] = {{0, 0},
                                 {kTargetDiffuse, kChannelRed | kChannelGreen | kChannelBlue},
                                 {kTargetSpecBump, kChannelRed},
                                 {kTargetSpecBump, kChannelBlue},
                                 {kTargetSpecBump, kChannelGreen},
                                 {kTargetMasks, kChannelRed},
                                 {kTargetMasks, kChannelBlue},
                                 {kTargetMasks, kChannelGreen}};

// Modes 2 to 5 pick entries 0 to 3, and any other mode takes the last entry. For the diffuse
// table, mode 3 gives 0x28FEDD44, while modes 0, 1 and 6 all give 0xAE08F862.
uint32_t ByMode(uint32_t mode, const uint32_t (&table)[5])
{
    return mode >= 2 && mode <= 5 ? table[mode - 2] : table[4];
}

uint8_t ModeOfPass(const PaintBatch& b, int32_t pass)
{
    return pass == 1 ? b.mDiffuseBlend : pass == 2 ? b.mSpecularBlend : b.mBumpBlend;
}

} // namespace

uint32_t DiffuseBlendMaterial(uint32_t mode)
{
    static constexpr uint32_t kTable[5] = {0x262BF86F, 0x28FEDD44, 0x7D02141C, 0xD1663766, 0xAE08F862};
    return ByMode(mode, kTable);
}

uint32_t SpecularBlendMaterial(uint32_t mode)
{
    static constexpr uint32_t kTable[5] = {0xB9AC2AE2, 0xC6CED15D, 0x4DB46B47, 0x1B675065, 0x5CE94D87};
    return ByMode(mode, kTable);
}

uint32_t BumpBlendMaterial(uint32_t mode)
{
    static constexpr uint32_t kTable[5] = {0x9ECF875F, 0x81F1EBB4, 0x162C01EC, 0xB6FB2576, 0x1B481432};
    return ByMode(mode, kTable);
}

void StreamCopy(void* destination, const void* source, size_t bytes)
{
#if defined(__x86_64__)
    // Both addresses are tested at once: a low bit set in either one survives the OR. The 8-byte
    // streaming stores below are used only when both are aligned.
    if ((reinterpret_cast<uintptr_t>(destination) | reinterpret_cast<uintptr_t>(source)) & 7)
    {
        std::memcpy(destination, source, bytes);
        return;
    }
    constexpr size_t kBlock = 8192;
    auto* d = static_cast<uint8_t*>(destination);
    const auto* s = static_cast<const uint8_t*>(source);
    const size_t blocks = bytes / kBlock;
    for (size_t b = 0; b < blocks; ++b, d += kBlock, s += kBlock)
    {
        // Read the block into the cache first (one load a line, walking down), then stream it.
        volatile uint64_t sink = 0;
        // The volatile sink keeps the compiler from dropping these loads, whose values are not
        // otherwise used.
        for (size_t off = kBlock; off >= 64; off -= 64)
        {
            uint64_t v;
            std::memcpy(&v, s + off - 64, 8);
            sink = sink ^ v;
        }
        (void)sink;
        for (size_t off = 0; off < kBlock; off += 64)
        {
            long long v[8];
            std::memcpy(v, s + off, 64);
            auto* out = reinterpret_cast<long long*>(d + off);
            for (int i = 0; i < 8; ++i)
                _mm_stream_si64(out + i, v[i]);
        }
    }
    // What is left after the whole blocks goes out in 4-byte stores, then single bytes. For 20,003
    // bytes, two blocks cover 16,384; the remaining 3,619 are 904 stores of four bytes and 3
    // single bytes.
    size_t rest = bytes % kBlock;
    while (rest >= 4)
    {
        int v;
        std::memcpy(&v, s, 4);
        _mm_stream_si32(reinterpret_cast<int*>(d), v);
        d += 4, s += 4, rest -= 4;
    }
    while (rest--)
        *d++ = *s++;
    // Streaming stores are weakly ordered. The fence makes them complete before later stores, so
    // the copy is in place before the caller unlocks the buffer.
    _mm_sfence();
#else
    std::memcpy(destination, source, bytes);
#endif
}

cStampPassJob::cStampPassJob(IPaintContext* context, cPaintStampMesh* mesh, bool skipTint)
    : cPaintJob(context), mMesh(mesh), mSkipTint(skipTint)
{
    // With nothing to draw the job is done from the start and needs no buffer or device.
    if (!mMesh || mMesh->mVertices.empty())
        SetDone();
}

bool cStampPassJob::Step()
{
    if (AppFrameworkIsBusy())
    {
        // While the framework is busy, run at least twelve calls and then stop only between
        // chunks. A full chunk takes 8 calls, so the loop returns after 16; with the tint pass
        // skipped a chunk takes 7 and it returns after 14. Failed uploads leave mPass at 0 and
        // also count as calls.
        for (int32_t calls = 1;; ++calls)
        {
            if (StepOnce())
                return true;
            if (calls >= kBusyCallLimit && mPass == 0)
                return false;
        }
    }
    // Otherwise the work is spread out. The tests run in sequence on the updated mPass, so one
    // call falls through several: a chunk goes as passes 0-1, 2-4, 5, 6 and 7 over five calls, or
    // 0-1, 2-3-5, 6 and 7 over four when the tint pass is skipped. A failed upload is tried a
    // second time by the last line.
    if (mPass == 0 && StepOnce())
        return true;
    if (mPass == 2 && StepOnce())
        return true;
    if (mPass == 3 && StepOnce())
        return true;
    return StepOnce();
}

bool cStampPassJob::StepOnce()
{
    if (!mMesh || mBatchesDone >= int32_t(mMesh->mBatches.size()))
        return true;
    if (mPass == 0)
    {
        // A failure keeps mPass at 0, so the next call retries the same chunk. The sixth failure
        // in a row returns true and ends the job; one success resets the count.
        if (!Upload())
            return ++mLockFailures > kMaxLockFailures;
        mLockFailures = 0;
    }
    else
        DrawPass();
    const int32_t ran = mPass;
    ++mPass;
    // After pass 3 the counter already stands at 4, so setting 5 leaves out just the tint pass.
    if (ran == 3 && mSkipTint)
        mPass = 5;
    if (mPass > 7)
    {
        mBatchesDone += mChunkBatches;
        mPass = 0;
        return mBatchesDone == int32_t(mMesh->mBatches.size());
    }
    return false;
}

bool cStampPassJob::Upload()
{
    cSkinPainter* painter = Painter();
    tz::graphics::VertexBuffer* buffer = painter ? painter->GetVertexBuffer() : nullptr;
    const auto& batches = mMesh->mBatches;
    int32_t sum = 0;
    mChunkBatches = 0;
    // Take whole batches while their sum stays within the limit; a batch is never split between
    // chunks. The batches must follow one another in the vertex array, because the chunk is copied
    // as one range.
    for (size_t i = size_t(mBatchesDone); i < batches.size() && sum + batches[i].mCount <= kPaintBatchLimit; ++i)
    {
        sum += batches[i].mCount;
        ++mChunkBatches;
    }
    if (mChunkBatches == 0)
    {
        // A batch beyond the limit (the mesh never makes one) goes alone and is not drawn.
        mChunkBatches = 1;
        sum = std::min(batches[size_t(mBatchesDone)].mCount, kPaintBatchLimit);
    }
    const int32_t first = batches[size_t(mBatchesDone)].mFirst;
    // Starting on an even vertex keeps the source offset a multiple of 8 for any vertex size that
    // is a multiple of 4, as StreamCopy needs for streaming. If the first batch starts at 35,997,
    // the base is 35,996 and one extra vertex is copied. That extra one is why the buffer holds
    // 36,001 vertices and not 36,000.
    mChunkBase = first & ~1;
    mChunkVertices = sum + (first & 1);
    // A missing buffer counts as a failed lock, so it too ends the job after six tries.
    if (!buffer)
        return false;
    const uint32_t stride = sizeof(PaintVertex);
    void* data = buffer->Lock(kLockDiscardWrite, buffer->first * stride, uint32_t(mChunkVertices) * stride);
    if (!data)
        return false;
    const size_t available = mMesh->mVertices.size() - size_t(mChunkBase);
    // Never read past the end of the mesh, even if the batch counts claim more vertices than it
    // has.
    const size_t count = std::min(size_t(mChunkVertices), available);
    StreamCopy(data, mMesh->mVertices.data() + mChunkBase, count * stride);
    buffer->Unlock();
    return true;
}

// Tint mode 1 leaves a batch out of the diffuse pass and mode 0 leaves it out of the tint pass;
// other modes are drawn in both. The mask passes need their own brush texture and have no white
// substitute.
bool cStampPassJob::DrawnInPass(const PaintBatch& b) const
{
    switch (mPass)
    {
    case 1: return b.mTintMode != 1;
    case 4: return b.mTintMode != 0;
    case 5:
    case 6: return b.mTextures.mTextures[2] != nullptr;
    case 7: return b.mTextures.mTextures[3] != nullptr;
    default: return true;
    }
}

void cStampPassJob::DrawPass()
{
    cSkinPainter* painter = Painter();
    cPaintTarget* target = painter ? painter->GetTarget(kPasses[mPass].mTarget) : nullptr;
    tz::graphics::VertexBuffer* buffer = painter ? painter->GetVertexBuffer() : nullptr;
    IDirect3DDevice9* device = tz::graphics::link::Device();
    // StepOnce advances the pass whether or not anything was drawn, so a pass that returns here is
    // left out and not retried.
    if (!target || !buffer || !device)
        return;
    tz::graphics::BindVertexDeclaration(painter->GetDeclaration());
    tz::graphics::SetStreamSource(0, buffer->D3DBuffer(), 0, sizeof(PaintVertex));
    tz::graphics::UnbindStreams(1, tz::graphics::kShadowStreams);

    target->Begin();
    const uint32_t channels = kPasses[mPass].mChannels;
    target->SetChannelMask(channels & kChannelRed, channels & kChannelGreen, channels & kChannelBlue,
                           channels & kChannelAlpha);
    target->SetConstant(0, 1, 1, 1, 1);
    cGraphicsSystem* system = GetGraphicsSystem();
    cTextureManager* textures = system ? system->GetTextureManager() : nullptr;
    cTexture* white = textures ? textures->GetTexture(cTextureManager::kWhiteTexture,
                                                      cTextureManager::kPlaceholderGroup, kWhiteLoadFlags)
                               : nullptr;
    if (white)
        white->AddUse();

    const auto& batches = mMesh->mBatches;
    const size_t end = size_t(mBatchesDone + mChunkBatches);
    for (size_t i = size_t(mBatchesDone); i < end;)
    {
        const PaintBatch& b = batches[i];
        if (!DrawnInPass(b))
        {
            ++i;
            continue;
        }
        uint32_t material = 0;
        cTexture* texture = nullptr;
        switch (mPass)
        {
        case 1: material = DiffuseBlendMaterial(b.mDiffuseBlend), texture = b.mTextures.mTextures[0]; break;
        case 2: material = SpecularBlendMaterial(b.mSpecularBlend), texture = b.mTextures.mTextures[1]; break;
        case 3: material = BumpBlendMaterial(b.mBumpBlend), texture = b.mTextures.mTextures[1]; break;
        case 4:
            // Batches with tint mode 1 were left out of pass 1; here they use their diffuse blend
            // material in place of the tint one.
            material = b.mTintMode != 1 ? kTintMaterial : DiffuseBlendMaterial(b.mDiffuseBlend);
            texture = b.mTextures.mTextures[0];
            break;
        case 5: material = kMaskRedGreenMaterial, texture = b.mTextures.mTextures[2]; break;
        case 6: material = kMaskBlueMaterial, texture = b.mTextures.mTextures[2]; break;
        default: material = kMaskRedGreenMaterial, texture = b.mTextures.mTextures[3]; break;
        }
        if (mPass == 4)
        {
            float x = 1.0f;
            cPropertyList::GetFloat(&AppPropertyList(), kPropTintStrength, x);
            // Only the tint pass scales its constant by the strength property; the other passes
            // keep the ones set before the loop.
            target->SetConstant(0, x, x, x, x);
        }
        // Passes 1 to 4 draw white where the brush has no texture. Passes 5 to 7 cannot get here
        // without one, because DrawnInPass has already turned such batches away.
        if (!texture && mPass <= 4)
            texture = white;
        // Merge the following batches that draw alike.
        int32_t count = b.mCount;
        // Each batch is compared with the one before it, which is enough since equality carries
        // along the run. Three matching batches of 6, 6 and 12 vertices become one draw of 24
        // vertices, or 8 triangles. Merging also relies on the batches lying back to back in the
        // buffer.
        size_t j = i + 1;
        for (; j < end; ++j)
        {
            const PaintBatch& n = batches[j];
            const PaintBatch& p = batches[j - 1];
            if (!(n.mTextures == p.mTextures))
                break;
            if (mPass <= 3 && ModeOfPass(n, mPass) != ModeOfPass(p, mPass))
                break;
            if ((mPass == 1 || mPass == 4) && !DrawnInPass(n))
                break;
            count += n.mCount;
        }
        // Batch positions count from the start of the mesh, but the buffer holds only this chunk.
        // With base 35,996, a batch at 35,997 is drawn from vertex 1.
        const int32_t first = b.mFirst - mChunkBase;
        i = j;

        target->SetMaterial(material);
        if (texture && !(texture->GetState() & cTexture::kStateLoaded) && textures)
            textures->LoadTexture(texture);
        target->SetTexture(0, texture ? texture->GetRaster() : nullptr);
        target->SetTexture(1, nullptr);
        tz::graphics::RenderStateBlock* block = target->PrepareMaterial();
        // The draw below goes straight to the device, so pending state has to be sent by hand
        // first: the material's block after the general flush, then the render states it set.
        tz::graphics::FlushAllStates();
        if (block)
            block->Apply();
        tz::graphics::FlushRenderStates();
        tz::graphics::BindVertexDeclaration(painter->GetDeclaration());
        tz::graphics::SetStreamSource(0, buffer->D3DBuffer(), 0, sizeof(PaintVertex));
        if (tz::graphics::Pipeline* pipeline = tz::graphics::link::CurrentPipeline(); pipeline && pipeline->prepare)
        {
            alignas(tz::graphics::Geometry) static uint8_t sEmpty[tz::graphics::kGeometryHeaderSize];
            pipeline->prepare(tz::graphics::Geometry::Init(sEmpty, 0));
        }
        // Skips a run that would reach past the buffer's vertices, such as an oversized batch that
        // was uploaded only in part.
        if (count > 0 && uint32_t(first + count) <= buffer->count)
            device->DrawPrimitive(D3DPT_TRIANGLELIST, buffer->first + uint32_t(first), uint32_t(count / 3));
    }
    // Open all channels again, so the mask of this pass does not stay on the target.
    target->SetChannelMask(true, true, true, true);
    target->End();
    if (white)
        white->DropUse();
}

} // namespace Skinner
