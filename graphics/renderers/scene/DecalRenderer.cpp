/*
 * Draws decals as unit cubes carried into the world by each record's matrix, and manages the
 * pooled records behind them. The Create methods take and reset a record, resolve its material and
 * textures, and force its matrix in so that bounds and inverse scale are derived at once.
 * RenderDecals gathers the enabled, visible records, sorts them, writes runs that share a model
 * material into the instance buffer and passes what is left to DrawDecal. Fading records also sit
 * in a list that TickDecalFades runs down. The cube's buffers are file-wide, so the code relies on
 * one live renderer at a time.
 */
#include "graphics/renderers/scene/DecalRenderer.h"

#include "data/descriptors/tables/LevelGraphics.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/renderers/common/RenderHelpers.h"
#include "graphics/world/DrawEntries.h"
#include "graphics/world/Frustum.h"
#include "graphics/world/VertexFormats.h"
#include "graphics/world/Viewer.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kIndex16 = 101;
constexpr uint32_t kTriangleList = 4;
constexpr uint32_t kDynamicUnshared = 9;
constexpr uint32_t kMostInstances = DecalRenderer::kMostDecals;
constexpr uint32_t kShaderDataObject = 518;
constexpr uint32_t kShaderDataInstanced = 694;
constexpr int32_t kLayerForcingNormalLevel = 220;
constexpr float kForcedNormalLevel = 5.0f;
constexpr uint16_t kCubeIndices[36] = {1, 0, 2, 1, 2, 3, 3, 2, 6, 3, 6, 7, 5, 6, 4, 5, 7, 6,
                                       4, 0, 1, 4, 1, 5, 5, 1, 3, 5, 3, 7, 4, 2, 0, 4, 6, 2};
const uint8_t kOne = 1;
const uint8_t kZero = 0;

DecalRenderer* sInstance = nullptr;
tz::graphics::VertexDeclaration* sCubeFormat = nullptr;
tz::graphics::VertexBuffer* sCubeVertices = nullptr;
tz::graphics::IndexBuffer* sCubeIndices = nullptr;
cFrustum sFrustum;

void FillCube()
{
    if (sCubeVertices)
        if (auto* v = static_cast<float*>(sCubeVertices->Lock(tz::graphics::kLockWrite, 0, 0))) {
            for (uint32_t i = 0; i < 8; ++i) {
                // The bits of a corner's number choose its sides: corner 5, binary 101, lies at
                // (0.5, -0.5, 0.5). kCubeIndices depends on this numbering.
                v[i * 3 + 0] = (i & 1) ? 0.5f : -0.5f;
                v[i * 3 + 1] = (i & 2) ? 0.5f : -0.5f;
                v[i * 3 + 2] = (i & 4) ? 0.5f : -0.5f;
            }
            sCubeVertices->Unlock();
        }
    if (sCubeIndices) {
        tz::graphics::IndexBufferLock lock{};
        if (sCubeIndices->Lock(tz::graphics::kLockWrite, &lock) && lock.data) {
            std::memcpy(lock.data, kCubeIndices, sizeof kCubeIndices);
            sCubeIndices->Unlock(&lock);
        }
    }
}

uint8_t UnitByte(float v)
{
    // Truncated; out-of-range and NaN components are held to the byte's range.
    const float scaled = v * 255.0f;
    // Negated because a comparison with NaN is false, which sends NaN to 0 here. In range, 0.5
    // gives 127.5 and is stored as 127.
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : uint8_t(scaled);
}

// Clears what an earlier decal may have left in a pooled record. mWorld, mInverseScale, mBounds
// and mSerial are not touched; the Create methods set them afterwards, the first three through a
// forced SetDecalMatrix.
void ResetRecord(DecalRecord& r)
{
    std::fill(std::begin(r.mColour0), std::end(r.mColour0), 1.0f);
    std::fill(std::begin(r.mColour1), std::end(r.mColour1), 1.0f);
    r.mTile[0] = r.mTile[1] = 1.0f;
    r.mSpare[0] = r.mSpare[1] = 0.0f;
    r.mNormalLevel = 2.0f;
    r.mGlowLevel = 0.0f;
    r.mEmissiveLevel = 0.0f;
    r.mSpecularExponent = 128.0f;
    r.mMaterial = nullptr;
    r.mEntry = {};
    r.mMaterialId = 0;
    r.mFlags = DecalRenderer::kFlagEnabled;
    r.mFade = 0.0f;
    r.mLayer = 0;
    // What the record held in its last use goes now.
    TexturePtrAssign(r.mDiffuse, nullptr);
    TexturePtrAssign(r.mNormal, nullptr);
    r.mDiffuseId = r.mNormalId = 0;
}

} // namespace

DecalRecord::~DecalRecord()
{
    TexturePtrAssign(mDiffuse, nullptr);
    TexturePtrAssign(mNormal, nullptr);
}

DecalRenderer::DecalRenderer()
{
    mPool.Init();
    sInstance = this;
    // The instance buffer is filled through DecalInstance, so this layout and that struct have to
    // change together.
    mInstanceFormat = ParseVertexFormat("STRT3FT4FT3FL4B");
    mDrawFormat = ParseVertexFormat("V3FSTRT3FT4FT3FL4B");
    sCubeFormat = ParseVertexFormat("V3F");
    if (sCubeFormat) {
        sCubeVertices = CreateVertexBuffer(sCubeFormat, 8, 0);
        sCubeIndices = CreateIndexBuffer(&kIndex16, 0, 36, 0, kTriangleList);
    }
    FillCube();
    if (mInstanceFormat)
        mInstances = CreateVertexBuffer(mInstanceFormat, kMostInstances, kDynamicUnshared);
}

DecalRenderer::~DecalRenderer()
{
    mPool.FreeAll();
    mFadingCount = 0;
    if (sInstance == this)
        sInstance = nullptr;
    DestroyVertexDeclaration(mInstanceFormat);
    DestroyVertexDeclaration(mDrawFormat);
    DestroyVertexBuffer(mInstances);
    DestroyVertexDeclaration(sCubeFormat);
    DestroyVertexBuffer(sCubeVertices);
    DestroyIndexBuffer(sCubeIndices);
    sCubeFormat = nullptr;
    sCubeVertices = nullptr;
    sCubeIndices = nullptr;
}

DecalRenderer* DecalRenderer::Get()
{
    return sInstance;
}

DecalRecord* DecalRenderer::Take()
{
    DecalRecord* r = mPool.Take();
    if (r)
        ResetRecord(*r);
    return r;
}

DecalRecord* DecalRenderer::CreateDecal(float matrix[16], uint32_t materialId)
{
    if (materialId == 0)
        return nullptr;
    DecalRecord* r = Take();
    if (!r)
        return nullptr;
    // Take has set mMaterialId to 0, so a non-zero id never counts as unchanged here. The result
    // is ignored: without a material the decal still exists, and DrawDecal repeats the lookup.
    SetDecalMaterial(r, materialId, true);
    SetDecalDiffuse(r, 0);
    SetDecalNormal(r, 0);
    r->mSerial = mSerial++;
    // Forced because a record not used before holds an identity matrix with empty bounds; an
    // identity matrix passed in would look unchanged and leave the bounds empty.
    SetDecalMatrix(r, matrix, true);
    return r;
}

// One texture is enough. The setters' results are ignored, so an id that is not found leaves its
// slot null and the decal is still made; callers that would rather fail look the textures up
// first, as AddDecal does.
DecalRecord* DecalRenderer::CreateTexturedDecal(float matrix[16], uint32_t diffuseId, uint32_t normalId,
                                                uint32_t materialId)
{
    if (diffuseId == 0 && normalId == 0)
        return nullptr;
    DecalRecord* r = Take();
    if (!r)
        return nullptr;
    if (materialId == 0)
        materialId = kDefaultMaterial;
    r->mMaterial = SceneRender::FindOrCreateMaterial(materialId);
    if (r->mMaterial)
        r->mMaterialId = materialId;
    SetDecalDiffuse(r, diffuseId);
    SetDecalNormal(r, normalId);
    r->mSerial = mSerial++;
    SetDecalMatrix(r, matrix, true);
    return r;
}

DecalRecord* DecalRenderer::CreateDecalFromData(float matrix[16], const OV::cDecalData& data)
{
    // One character longer than the data's text fields, so that a field filled to its end is still
    // terminated.
    char name[65];
    const auto field = [&name](const char (&text)[64]) {
        std::memcpy(name, text, 64);
        name[64] = 0;
        return SceneRender::NameId(name);
    };
    uint32_t materialId = field(data.mMaterial);
    if (materialId == 0)
        materialId = kDefaultMaterial;
    Materials::cMaterial* material = SceneRender::FindOrCreateMaterial(materialId);
    if (!material)
        return nullptr;
    const uint32_t diffuseId = field(data.mDiffuse);
    const uint32_t normalId = field(data.mNormal);
    cTexture* diffuse = diffuseId ? SceneRender::FindTexture(diffuseId) : nullptr;
    cTexture* normal = normalId ? SceneRender::FindTexture(normalId) : nullptr;
    // Tested before a record is taken, so a missing texture costs no pool entry. An id of 0 means
    // no texture and passes, but with both at 0 CreateTexturedDecal returns null.
    if ((diffuseId && !diffuse) || (normalId && !normal))
        return nullptr;
    DecalRecord* r = CreateTexturedDecal(matrix, diffuseId, normalId, 0);
    if (!r)
        return nullptr;
    r->mMaterial = material;
    r->mMaterialId = materialId;
    r->mEntry = {};
    r->mFlags &= ~kFlagModelMaterial;
    const float colour0[4] = {data.mDiffuseTint.x, data.mDiffuseTint.y, data.mDiffuseTint.z, data.mOpacity};
    // A normal opacity of 0 falls back to the main one: 0 with 0.8 gives 0.8, while 0.3 is used as
    // it is.
    const float alpha1 = data.mOpacityNormal != 0.0f ? data.mOpacityNormal : data.mOpacity;
    const float colour1[4] = {data.mSpecularTint.x, data.mSpecularTint.y, data.mSpecularTint.z, alpha1};
    SetDecalColour0(r, colour0);
    SetDecalColour1(r, colour1);
    r->mTile[0] = data.mTile.x;
    r->mTile[1] = data.mTile.y;
    r->mNormalLevel = data.mNormalLevel;
    r->mGlowLevel = data.mGlowLevel;
    r->mEmissiveLevel = data.mEmissiveLevel;
    r->mSpecularExponent = data.mSpecExponent;
    SetDecalFlags(r, kFlagEnabled, data.mEnable);
    SetDecalFlags(r, kFlagDisplayVolume, data.mDisplay_volume);
    // Has to follow the copy of mNormalLevel, since layer 220 replaces the level from the data
    // with 5.
    SetDecalLayer(r, data.mLayer);
    return r;
}

void DecalRenderer::ReleaseDecal(DecalRecord* record)
{
    if (!record || !mPool.InUse(record))
        return;
    // The fade list holds plain pointers, so the record must leave it before it is freed;
    // otherwise a later tick would free whichever decal had reused the record. Order in the list
    // does not matter, so the last pointer fills the gap.
    if (record->mFlags & kFlagFading) {
        for (uint32_t i = mFadingCount; i-- > 0;)
            if (mFading[i] == record) {
                mFading[i] = mFading[--mFadingCount];
                break;
            }
        record->mFlags &= ~kFlagFading;
    }
    mPool.Free(record);
}

// Starts the countdown in mFade. A decal already fading is refused, which keeps it from being
// listed, and later freed, twice. With 0 seconds it goes at the next tick.
bool DecalRenderer::FadeOutDecal(DecalRecord* record, float seconds)
{
    if (!record || !mPool.InUse(record) || (record->mFlags & kFlagFading) || mFadingCount == kMostFading)
        return false;
    record->mFade = seconds;
    record->mFlags |= kFlagFading;
    mFading[mFadingCount++] = record;
    return true;
}

void DecalRenderer::TickDecalFades(float seconds)
{
    // Runs backwards because a finished entry is replaced by the last one, which this pass has
    // already ticked. With A, B, C listed and B done, C moves to index 1 and the loop goes on to
    // A, so none is missed or ticked twice.
    for (uint32_t i = mFadingCount; i-- > 0;) {
        DecalRecord* r = mFading[i];
        r->mFade -= seconds;
        if (r->mFade <= 0.0f) {
            r->mFade = 0.0f;
            r->mFlags &= ~kFlagFading;
            mPool.Free(r);
            mFading[i] = mFading[--mFadingCount];
        }
    }
}

// Stores the matrix and derives from it what culling and instancing need. The caller's array
// changes too, as its fourth column is overwritten. Without force, a matrix equal to the stored
// one returns early and keeps the derived values.
void DecalRenderer::SetDecalMatrix(DecalRecord* record, float matrix[16], bool force)
{
    if (!record || !matrix)
        return;
    matrix[3] = matrix[7] = matrix[11] = 0.0f;
    matrix[15] = 1.0f;
    if (!force) {
        bool same = true;
        for (int r = 0; r < 4 && same; ++r)
            for (int c = 0; c < 3; ++c)
                same = same && matrix[r * 4 + c] == record->mWorld[r * 4 + c];
        if (same)
            return;
    }
    std::memcpy(record->mWorld, matrix, sizeof record->mWorld);
    for (int r = 0; r < 3; ++r) {
        const float* row = &matrix[r * 4];
        // A row's length is the box's size along that axis: row (0, 4, 0) gives 0.25.
        // WriteInstance multiplies by these to get unit rows.
        record->mInverseScale[r] = 1.0f / std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
    }
    record->mInverseScale[3] = 0.0f;
    const float unit[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    float corners[8][3];
    GameRender::BoxCorners(unit, corners);
    Matrix4 m;
    std::memcpy(m.m, matrix, sizeof m.m);
    float box[6] = {1, 0, 0, 0, 0, 0}; // empty
    // The bounds are the axis-aligned box around the eight transformed corners. An unturned box of
    // size 2 centred at x = 10 spans 9 to 11 in x.
    for (auto& corner : corners) {
        float p[3];
        GameRender::TransformPoint(p, corner, m);
        GameRender::BoxExtend(box, p);
    }
    std::memcpy(record->mBounds, box, sizeof box);
}

// True only when a new material was found, so false also answers an id the record already has. A
// model material's id is stored even when its lookup fails, which lets DrawDecal try again.
bool DecalRenderer::SetDecalMaterial(DecalRecord* record, uint32_t id, bool modelMaterial)
{
    if (!record)
        return false;
    if (id == 0)
        id = kDefaultMaterial;
    if (id == record->mMaterialId)
        return false;
    if (modelMaterial) {
        record->mFlags |= kFlagModelMaterial;
        const bool found = SceneRender::FindMaterialEntry(id, record->mEntry);
        record->mMaterial = record->mEntry.material;
        record->mMaterialId = id;
        SetDecalDiffuse(record, 0);
        SetDecalNormal(record, 0);
        return found;
    }
    record->mFlags &= ~kFlagModelMaterial;
    record->mEntry = {};
    Materials::cMaterial* material = SceneRender::FindOrCreateMaterial(id);
    if (!material)
        return false;
    record->mMaterial = material;
    record->mMaterialId = id;
    return true;
}

namespace {

// The lookup comes before the holder changes, so a texture that is not found leaves the old one
// and its id in place. Asking for the texture already held succeeds without a lookup, and id 0
// empties the slot.
bool SetTexture(cTexture*& holder, uint32_t& storedId, uint32_t id)
{
    if (id == storedId && (id == 0 || holder))
        return true;
    if (id == 0) {
        TexturePtrAssign(holder, nullptr);
        storedId = 0;
        return true;
    }
    cTexture* texture = SceneRender::FindTexture(id);
    if (!texture)
        return false;
    TexturePtrAssign(holder, texture);
    storedId = id;
    return true;
}

} // namespace

bool DecalRenderer::SetDecalDiffuse(DecalRecord* record, uint32_t textureId)
{
    return record && SetTexture(record->mDiffuse, record->mDiffuseId, textureId);
}

bool DecalRenderer::SetDecalNormal(DecalRecord* record, uint32_t textureId)
{
    return record && SetTexture(record->mNormal, record->mNormalId, textureId);
}

void DecalRenderer::SetDecalColour0(DecalRecord* record, const float rgba[4])
{
    if (record && rgba)
        std::memcpy(record->mColour0, rgba, sizeof record->mColour0);
}

void DecalRenderer::SetDecalColour1(DecalRecord* record, const float rgba[4])
{
    if (record && rgba)
        std::memcpy(record->mColour1, rgba, sizeof record->mColour1);
}

void DecalRenderer::SetDecalLayer(DecalRecord* record, int32_t layer)
{
    if (!record)
        return;
    record->mLayer = layer;
    if (layer == kLayerForcingNormalLevel)
        record->mNormalLevel = kForcedNormalLevel;
}

void DecalRenderer::SetDecalFlags(DecalRecord* record, uint32_t mask, bool on)
{
    if (record)
        record->mFlags = on ? (record->mFlags | mask) : (record->mFlags & ~mask);
}

void DecalRenderer::WriteInstance(DecalInstance& out, const DecalRecord& record, int32_t pass) const
{
    std::memcpy(out.mCentre, &record.mWorld[12], sizeof out.mCentre);
    // The box's own rotation: each row divided by its length.
    Matrix3 rotation;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            rotation.m[i * 3 + j] = record.mWorld[i * 4 + j] * record.mInverseScale[i];
    Matrix3ToQuaternion(out.mRotation, rotation, 0.0f);
    std::memcpy(out.mInverseScale, record.mInverseScale, sizeof out.mInverseScale);
    const float* colour = pass == 1 ? record.mColour1 : record.mColour0;
    for (int k = 0; k < 4; ++k)
        out.mColour[k] = UnitByte(colour[k]);
}

void DecalRenderer::RenderDecals(uint32_t, int32_t, cViewer** viewers, cDrawStatistics* statistics)
{
    // Cleared ahead of the early returns, so the getters never report an older render's results.
    mEntryCount = mBatchCount = mDrawCount = 0;
    if (!SceneRender::AppSwitch(kAppPropRenderDecals) || !viewers || !viewers[0])
        return;
    cViewer& viewer = *viewers[0];
    if (!viewer.BeginUpdate())
        return;
    PushShaderDataScope("RenderDecals");
    SceneRender::FindOrCreateMaterial(kDefaultMaterial);
    const bool culling = !SceneRender::AppSwitch(kAppPropNoCulling);
    // Freezing stops only the frustum's update; culling goes on with the one set last, which is
    // why it outlives the call.
    if (culling && !SceneRender::AppSwitch(kAppPropFreezeCulling))
        sFrustum.SetFromMatrix(viewer.GetViewProjection());
    const int32_t pass = viewer.GetPassNumber();

    for (uint32_t i = 0; i < mPool.Used(); ++i) {
        DecalRecord* r = mPool.At(i);
        if (!(r->mFlags & kFlagEnabled))
            continue;
        if (culling && (sFrustum.ClassifyBox(r->mBounds, r->mBounds + 3, 0) & cFrustum::kOutsideBit))
            continue;
        // Textured decals sort with material 0, which also keeps them out of the batches below.
        const uint32_t material = (r->mFlags & kFlagModelMaterial) ? r->mMaterialId : 0u;
        // Each record gives at most one entry, so the array can be no larger than the pool. The
        // position indexes the pool's used range and holds only while nothing is freed before
        // drawing ends.
        mEntries[mEntryCount++] = SortEntry{r->mLayer, r->mSerial, material, int32_t(i)};
    }
    // Lower layers are drawn first. Within a layer, material brings decals that can share a batch
    // side by side, and the serial then puts older decals first.
    std::sort(mEntries, mEntries + mEntryCount, [](const SortEntry& a, const SortEntry& b) {
        if (a.layer != b.layer)
            return a.layer < b.layer;
        if (a.material != b.material)
            return a.material < b.material;
        return a.serial < b.serial;
    });

    if (!SceneRender::AppSwitch(kAppPropNoBatches) && mEntryCount > 1) {
        GameRender::cVertexLockRecord lock;
        auto* out = GameRender::LockVertexRange(mInstances, tz::graphics::kBufferWrite | tz::graphics::kBufferDiscard, lock,
                                                0, 0)
                        ? static_cast<DecalInstance*>(lock.mData)
                        : nullptr;
        if (out) {
            // The head is the first entry of the current run. A batch is opened only when a second
            // entry with its material turns up, and the head is then written first. Materials 7,
            // 7, 7, 9 in one layer give a batch with firstInstance 0 and count 3; 9 becomes the
            // head and, being alone, is drawn without a batch.
            SortEntry* head = &mEntries[0];
            Batch* current = nullptr;
            uint32_t written = 0;
            for (uint32_t e = 1; e < mEntryCount && written < kMostInstances; ++e) {
                SortEntry& entry = mEntries[e];
                if (entry.material == 0)
                    continue;
                if (entry.material == head->material) {
                    DecalRecord* headRecord = mPool.At(uint32_t(head->position));
                    if (!current || current->first != headRecord) {
                        // When the batches run out, the remaining entries still have their
                        // positions and are drawn one by one.
                        if (mBatchCount == kMostBatches)
                            break;
                        current = &mBatches[mBatchCount++];
                        *current = Batch{headRecord, written, 0};
                        WriteInstance(out[written++], *headRecord, pass);
                        ++current->count;
                        if (written == kMostInstances)
                            break;
                    }
                    WriteInstance(out[written++], *mPool.At(uint32_t(entry.position)), pass);
                    ++current->count;
                    // Marks the entry as covered. The head keeps its position, because drawing the
                    // head sends out the whole batch.
                    entry.position = -1;
                } else {
                    head = &entry;
                }
            }
            GameRender::UnlockVertexRecord(lock);
        }
    }

    // The camera's depth target, where it is a texture (read through a copy while it is bound).
    tz::graphics::Raster* sceneDepth = GameRender::SceneDepthTexture(viewer);
    if (sceneDepth)
        tz::graphics::RequestTexture(GameRender::kSceneDepthSampler, sceneDepth);
    uint32_t nextBatch = 0;
    for (uint32_t e = 0; e < mEntryCount; ++e) {
        const SortEntry& entry = mEntries[e];
        if (entry.position < 0)
            continue;
        DecalRecord* r = mPool.At(uint32_t(entry.position));
        const Batch* batch = nullptr;
        // Batches were opened in entry order, so one cursor is enough to match them to their
        // heads.
        if (nextBatch < mBatchCount && mBatches[nextBatch].first == r)
            batch = &mBatches[nextBatch++];
        mDrawn[mDrawCount++] = Drawn{r, batch, sceneDepth};
        DrawDecal(r, pass, batch, statistics);
    }
    if (sceneDepth)
        tz::graphics::RequestTexture(GameRender::kSceneDepthSampler, nullptr);
    viewer.EndUpdate();
    PopShaderDataScope("RenderDecals");
}

void DecalRenderer::DrawDecal(DecalRecord* record, int32_t pass, const Batch* batch, cDrawStatistics* statistics)
{
    const bool model = (record->mFlags & kFlagModelMaterial) != 0;
    // A model decal without a material looks it up again at each draw until it is found; a
    // textured one is skipped.
    if (!record->mMaterial) {
        if (model) {
            SceneRender::FindMaterialEntry(record->mMaterialId, record->mEntry);
            record->mMaterial = record->mEntry.material;
        }
        if (!record->mMaterial)
            return;
    }
    if (!SceneRender::HasPass(record->mMaterial, pass))
        return;
    PushShaderDataScope("DrawDecal");
    // For a batch this is the head's record; the instance data carries only centre, rotation,
    // inverse scale and colour for each member.
    SetShaderData(kShaderDataObject, record, true);
    SceneRender::SetWorld(record->mWorld);
    tz::graphics::RenderStateBlock* state = GameRender::SelectMaterialPass(record->mMaterial, 0);
    if (model) {
        if (record->mEntry.info) {
            if (batch) {
                // Put back to 0 after the draw, because the plain draws do not set this switch
                // themselves.
                SetShaderData(kShaderDataInstanced, &kOne);
                OV::Draw3(state, record->mEntry.info, mDrawFormat, sCubeVertices, sCubeIndices, 0, 36, mInstances,
                          batch->firstInstance, batch->count, statistics);
                SetShaderData(kShaderDataInstanced, &kZero);
            } else {
                OV::Draw5(state, record->mEntry.info, sCubeVertices, sCubeIndices, 0, 36, statistics);
            }
        }
    } else {
        // Both slots are passed even when null, so the normal texture stays second without a
        // diffuse one.
        tz::graphics::Raster* textures[2] = {record->mDiffuse ? record->mDiffuse->GetRaster() : nullptr,
                                             record->mNormal ? record->mNormal->GetRaster() : nullptr};
        if (batch) {
            SetShaderData(kShaderDataInstanced, &kOne);
            OV::Draw4(0, state, mDrawFormat, sCubeVertices, sCubeIndices, 0, 36, mInstances, batch->firstInstance,
                      batch->count, textures, 2, statistics);
            SetShaderData(kShaderDataInstanced, &kZero);
        } else {
            OV::Draw1(state, sCubeVertices, sCubeIndices, textures, 2, 0, 36, statistics);
        }
    }
    PopShaderDataScope("DrawDecal");
}
