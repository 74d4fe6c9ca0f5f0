/*
 * Keeps aura records in a pool and turns them into instanced quad draws. Creating an aura takes a
 * record, resets it and gives it a material and a transform; the setters change it later.
 * Rendering sorts pointers to the records by material, writes an instance for each one that can be
 * drawn, notes a batch per run of equal materials, and then issues the draws from those batches.
 * The quad's format and buffers are file-wide and belong to the constructor and destructor, so two
 * renderers must not be alive at once.
 */
#include "graphics/renderers/scene/AuraRenderer.h"

#include "ai/navigation/NavAreaQueries.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/renderers/common/RenderHelpers.h"
#include "graphics/world/DrawEntries.h"
#include "graphics/world/VertexFormats.h"
#include "graphics/world/Viewer.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kIndex16 = 101;
constexpr uint32_t kTriangleList = 4;
constexpr uint32_t kDynamicUnshared = 9;
// A quad of side 1 centred on the origin. The two triangles in kQuadIndices share the diagonal
// from corner 0 to corner 2.
constexpr float kQuad[4][2] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
// Shader data is passed by address, so the two flag values need storage of their own.
const uint8_t kOne = 1;
const uint8_t kZero = 0;

AuraRenderer* sInstance = nullptr;
tz::graphics::VertexDeclaration* sQuadFormat = nullptr;
tz::graphics::VertexBuffer* sQuadVertices = nullptr;
tz::graphics::IndexBuffer* sQuadIndices = nullptr;
const uint32_t sDefaultMaterial = SceneRender::NameId("aura");

// Copies 32 bytes of corners and 12 bytes of indices, which is what the constructor's counts of 4
// and 6 make room for. A buffer that was not created is skipped.
void FillBuffers()
{
    if (sQuadVertices)
        if (void* data = sQuadVertices->Lock(tz::graphics::kLockWrite, 0, 0)) {
            std::memcpy(data, kQuad, sizeof kQuad);
            sQuadVertices->Unlock();
        }
    if (sQuadIndices) {
        tz::graphics::IndexBufferLock lock{};
        if (sQuadIndices->Lock(tz::graphics::kLockWrite, &lock) && lock.data) {
            std::memcpy(lock.data, kQuadIndices, sizeof kQuadIndices);
            sQuadIndices->Unlock(&lock);
        }
    }
}

} // namespace

AuraRenderer::AuraRenderer()
{
    mPool.Init();
    sInstance = this;
    mInstanceFormat = ParseVertexFormat("STRW4BI4BL4BL4BT4FT4FT4FT4FT4FT4FT4F");
    // The quad's V2F followed by the instance format, since a draw reads both streams. A change to
    // AuraInstance has to be made in both strings.
    mDrawFormat = ParseVertexFormat("V2FSTRW4BI4BL4BL4BT4FT4FT4FT4FT4FT4FT4F");
    sQuadFormat = ParseVertexFormat("V2F");
    if (sQuadFormat) {
        sQuadVertices = CreateVertexBuffer(sQuadFormat, 4, 0);
        sQuadIndices = CreateIndexBuffer(&kIndex16, 0, 6, 0, kTriangleList);
    }
    FillBuffers();
    if (mInstanceFormat)
        mInstances = CreateVertexBuffer(mInstanceFormat, kMostAuras, kDynamicUnshared);
}

AuraRenderer::~AuraRenderer()
{
    mPool.FreeAll();
    if (sInstance == this)
        sInstance = nullptr;
    DestroyVertexDeclaration(mInstanceFormat);
    DestroyVertexDeclaration(mDrawFormat);
    DestroyVertexBuffer(mInstances);
    DestroyVertexDeclaration(sQuadFormat);
    DestroyVertexBuffer(sQuadVertices);
    DestroyIndexBuffer(sQuadIndices);
    // Cleared so that a later renderer whose quad format fails to parse finds null here and not a
    // destroyed buffer.
    sQuadFormat = nullptr;
    sQuadVertices = nullptr;
    sQuadIndices = nullptr;
    mPool.FreeAll();
}

AuraRenderer* AuraRenderer::Get()
{
    return sInstance;
}

uint32_t AuraRenderer::DefaultMaterialId()
{
    return sDefaultMaterial;
}

AuraRecord* AuraRenderer::CreateAura(const Transform& transform, uint32_t materialId)
{
    // Material 0 is refused here, whereas SetAuraMaterial takes 0 as the default material.
    if (materialId == 0)
        return nullptr;
    AuraRecord* record = mPool.Take();
    if (!record)
        return nullptr;
    // The reset on the next line would set the pool index to 0, so it is saved and put back. A
    // record from slot 5 must still say 5.
    const uint32_t index = record->mPoolIndex;
    *record = AuraRecord{};
    record->mPoolIndex = index;
    // The reset left the material id at 0, so this id counts as new and is looked up. An unknown
    // id still gives a usable record, because rendering repeats the lookup.
    SetAuraMaterial(record, materialId);
    SetAuraTransform(record, transform);
    return record;
}

void AuraRenderer::ReleaseAura(AuraRecord* record)
{
    mPool.Free(record);
}

void AuraRenderer::SetAuraTransform(AuraRecord* record, const Transform& transform)
{
    if (!record)
        return;
    Matrix4 m;
    transform.ToMatrix4(m);
    std::memcpy(record->mWorld, m.m, sizeof record->mWorld);
    // Elements 3, 7 and 11 become 0 and element 15 becomes 1, which leaves the offset in 12 to 14,
    // where RenderAuras reads it.
    for (int r = 0; r < 3; ++r)
        record->mWorld[r * 4 + 3] = 0.0f;
    record->mWorld[15] = 1.0f;
}

void AuraRenderer::SetAuraParameters(AuraRecord* record, const void* block)
{
    // Copies a fixed 100 bytes, so the block must be at least that long.
    if (record && block)
        std::memcpy(record->mParameters, block, sizeof record->mParameters);
}

void AuraRenderer::SetAuraFlag(AuraRecord* record, bool on)
{
    if (record)
        record->mFlags = on ? (record->mFlags | 1u) : (record->mFlags & ~1u);
}

bool AuraRenderer::SetAuraMaterial(AuraRecord* record, uint32_t materialId)
{
    if (!record)
        return false;
    if (materialId == 0)
        materialId = sDefaultMaterial;
    if (materialId == record->mMaterialId)
        return false;
    record->mHasEntry = SceneRender::FindMaterialEntry(materialId, record->mEntry);
    record->mMaterial = record->mEntry.material;
    // The id is kept even when the lookup failed, since RenderAuras needs it to try again.
    record->mMaterialId = materialId;
    return record->mHasEntry;
}

void AuraRenderer::RenderAuras(uint32_t, int32_t, cViewer** viewers, cDrawStatistics* statistics)
{
    // Reset before the early returns, so a render that is skipped reports no batches instead of
    // the previous ones.
    mBatchCount = 0;
    if (!SceneRender::AppSwitch(kAppPropRenderAuras) || !viewers || !viewers[0])
        return;
    cViewer& viewer = *viewers[0];
    if (!viewer.BeginUpdate())
        return;
    PushShaderDataScope("RenderAuras");
    SceneRender::FindOrCreateMaterial(sDefaultMaterial);
    const int32_t pass = viewer.GetPassNumber();

    if (!SceneRender::AppSwitch(kAppPropNoBatches)) {
        AuraRecord* sorted[kMostAuras];
        const uint32_t n = std::min(mPool.Used(), kMostAuras);
        for (uint32_t i = 0; i < n; ++i)
            sorted[i] = mPool.At(i);
        // Brings equal materials together: ids 7, 3, 7 become 3, 7, 7 and need two draws instead
        // of three. Only pointers move, because the owners hold on to their records.
        std::sort(sorted, sorted + n,
                  [](const AuraRecord* a, const AuraRecord* b) { return a->mMaterialId < b->mMaterialId; });

        GameRender::cVertexLockRecord lock;
        auto* out = GameRender::LockVertexRange(mInstances, tz::graphics::kBufferWrite | tz::graphics::kBufferDiscard, lock,
                                                0, 0)
                        ? static_cast<AuraInstance*>(lock.mData)
                        : nullptr;
        if (out) {
            uint32_t written = 0;
            bool open = false;
            uint32_t current = 0;
            for (uint32_t i = 0; i < n; ++i) {
                AuraRecord* r = sorted[i];
                // A material that was unknown when it was set is looked up again at each render,
                // so the aura appears once the material exists.
                if (!r->mMaterial) {
                    r->mHasEntry = SceneRender::FindMaterialEntry(r->mMaterialId, r->mEntry);
                    r->mMaterial = r->mEntry.material;
                    if (!r->mMaterial)
                        continue;
                }
                if (!SceneRender::HasPass(r->mMaterial, pass))
                    continue;
                const float* translation = &r->mWorld[12];
                const Navigation::NavPositionQuery query(translation, 0);
                // An aura with no valid navigation position has no surface to lie on and gets no
                // instance.
                if (!query.IsValid())
                    continue;
                // A batch is opened only by a record that is really written, so its first instance
                // is the current write position. With ids 3, 3, 7 and the second record skipped,
                // the batches are first 0 count 1 and first 1 count 1.
                if (!open || r->mMaterialId != current) {
                    mBatches[mBatchCount++] = Batch{r->mEntry, r->mMaterial, written, 0};
                    current = r->mMaterialId;
                    open = true;
                }
                AuraInstance& instance = out[written++];
                std::memcpy(instance.mParameters, r->mParameters, sizeof instance.mParameters);
                std::memcpy(instance.mTranslation, translation, sizeof instance.mTranslation);
                instance.mOne = 1.0f;
                std::memcpy(instance.mSurface, query.GetPosition(), sizeof instance.mSurface);
                ++mBatches[mBatchCount - 1].count;
            }
            // The buffer has to be unlocked before the draws read from it.
            GameRender::UnlockVertexRecord(lock);
            SetShaderData(kShaderDataInstanced, &kOne);
            for (uint32_t b = 0; b < mBatchCount; ++b) {
                const Batch& batch = mBatches[b];
                if (batch.count == 0)
                    continue;
                OV::Draw3(GameRender::SelectMaterialPass(batch.material, 0), batch.entry.info, mDrawFormat,
                          sQuadVertices, sQuadIndices, 0, 6, mInstances, batch.first, batch.count, statistics);
            }
            // Set back to 0 so that later draws are not treated as instanced.
            SetShaderData(kShaderDataInstanced, &kZero);
        }
    }
    viewer.EndUpdate();
    PopShaderDataScope("RenderAuras");
}
