/*
 * Draws grass patches by instancing one small shared blade mesh, kept in file-level buffers that
 * the constructor makes and the destructor destroys. Creating a patch takes a pool record, sets
 * its transform and seed, and fills two instance buffers with blades on a grid sized from density
 * and extent. Later setting changes can instead raise a flag, and the render pass rebuilds such a
 * patch once it is enabled, textured and in view. Rendering walks the used records, skips those it
 * cannot or need not draw, and issues one instanced draw for each that remains.
 */
#include "graphics/renderers/scene/GrassRenderer.h"

#include "Core/AxlKernel/time/Random.h"
#include "app/kernel/AppServiceTables.h"
#include "app/resources/ResourceManager.h"
#include "data/descriptors/tables/LevelGraphics.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/textures/ImageData.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/renderers/common/RenderHelpers.h"
#include "graphics/renderers/scene/SceneServices.h"
#include "graphics/world/DrawEntries.h"
#include "graphics/world/Frustum.h"
#include "graphics/world/VertexFormats.h"
#include "graphics/world/Viewer.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kIndex16 = 101;
constexpr uint32_t kTriangleList = 4;
constexpr uint32_t kDynamicUnshared = 9;
constexpr uint32_t kStaticUnshared = 8;
constexpr uint32_t kShaderDataObject = 518;
constexpr uint32_t kSimulationBytes = 32; // two float4 a blade
constexpr uint32_t kBladeVertices = 10;
constexpr uint32_t kBladeIndices = 24;

GrassRenderer* sInstance = nullptr;
uint32_t sCreated = 0;
tz::graphics::VertexDeclaration* sBladeFormat = nullptr;
tz::graphics::VertexDeclaration* sInstanceFormat = nullptr;
tz::graphics::VertexDeclaration* sDrawFormat = nullptr;
tz::graphics::VertexBuffer* sBladeVertices = nullptr;
tz::graphics::IndexBuffer* sBladeIndices = nullptr;

// Writes the shared mesh: five rows of two vertices joined by four quads. Either buffer may be
// null, since the constructor calls this even when the format did not parse, and the part without
// a buffer is skipped.
void FillBlade()
{
    if (sBladeVertices)
        if (auto* v = static_cast<uint16_t*>(sBladeVertices->Lock(tz::graphics::kLockWrite, 0, 0))) {
            for (uint32_t i = 0; i < kBladeVertices; ++i) {
                // Across is 0 or 1 and up runs from 0 to 1 in quarters, both as half floats:
                // vertex 7 becomes (1, 0.75) and vertices 8 and 9 lie at height 1.
                v[i * 2 + 0] = GameRender::FloatToHalf(float(i % 2));
                v[i * 2 + 1] = GameRender::FloatToHalf(float(i / 2) * 0.25f);
            }
            sBladeVertices->Unlock();
        }
    if (sBladeIndices) {
        tz::graphics::IndexBufferLock lock{};
        if (sBladeIndices->Lock(tz::graphics::kLockWrite, &lock) && lock.data) {
            auto* out = static_cast<uint16_t*>(lock.data);
            for (uint16_t r = 0; r < 4; ++r) {
                const uint16_t a = uint16_t(2 * r);
                // Two triangles a row, sharing one diagonal. Row 1 starts at vertex 2 and gives 2,
                // 3, 5 and 2, 5, 4.
                const uint16_t row[6] = {a, uint16_t(a + 1), uint16_t(a + 3), a, uint16_t(a + 3), uint16_t(a + 2)};
                std::memcpy(out + 6 * r, row, sizeof row);
            }
            sBladeIndices->Unlock(&lock);
        }
    }
}

// A grid index from a patch coordinate: truncated, held to [0, n - 1].
uint32_t Cell(float value, uint32_t n)
{
    // Written as a negated test so that NaN also lands in cell 0. With n = 4, 2.7 gives 2 and 4.0
    // gives 3; n must be above 0, or n - 1 would wrap.
    if (!(value >= 0.0f))
        return 0;
    return value >= float(n - 1) ? n - 1 : uint32_t(value);
}

} // namespace

// Lets go of the textures only. The instance buffers and simulation memory belong to FreeBlades,
// which the renderer reaches by releasing the patch first.
GrassPatch::~GrassPatch()
{
    TexturePtrAssign(mDiffuse, nullptr);
    TexturePtrAssign(mNormal, nullptr);
}

GrassRenderer::GrassRenderer()
{
    mPool.Init();
    sInstance = this;
    sBladeFormat = ParseVertexFormat("V2H");
    sInstanceFormat = ParseVertexFormat("STRT3FT3FT3FT3FT3FC4B");
    // This text is the blade format followed by the instance format, so a change to either of
    // those must be repeated here.
    sDrawFormat = ParseVertexFormat("V2HSTRT3FT3FT3FT3FT3FC4B");
    if (sBladeFormat) {
        sBladeVertices = CreateVertexBuffer(sBladeFormat, kBladeVertices, kStaticUnshared);
        sBladeIndices = CreateIndexBuffer(&kIndex16, 0, kBladeIndices, 0, kTriangleList);
    }
    FillBlade();
}

GrassRenderer::~GrassRenderer()
{
    // Relies on each release returning the record to the pool so that Used() falls. It runs before
    // the declarations are destroyed, because the patches' instance buffers were created with
    // sInstanceFormat.
    while (mPool.Used() > 0)
        ReleaseGrassPatch(mPool.At(mPool.Used() - 1));
    if (sInstance == this)
        sInstance = nullptr;
    DestroyIndexBuffer(sBladeIndices);
    DestroyVertexBuffer(sBladeVertices);
    DestroyVertexDeclaration(sBladeFormat);
    DestroyVertexDeclaration(sInstanceFormat);
    DestroyVertexDeclaration(sDrawFormat);
    sBladeIndices = nullptr;
    sBladeVertices = nullptr;
    sBladeFormat = sInstanceFormat = sDrawFormat = nullptr;
}

GrassRenderer* GrassRenderer::Get()
{
    return sInstance;
}

tz::graphics::VertexBuffer* GrassRenderer::GetBladeVertices()
{
    return sBladeVertices;
}

// Fixes the seed of the next patch created. Setting the same value before the same sequence of
// creations gives the same seeds again.
void GrassRenderer::SetCreationCounter(uint32_t value)
{
    sCreated = value;
}

// Returns null when the pool has no record to give. Settings are written out here rather than left
// to the member initialisers, so a record does not depend on them after earlier use.
GrassPatch* GrassRenderer::CreateGrassPatch(const float position[3], const float size[3], float angle)
{
    GrassPatch* p = mPool.Take();
    if (!p)
        return nullptr;
    for (int k = 0; k < 4; ++k)
        p->mDiffuseTint[k] = p->mSpecularTint[k] = 1.0f;
    p->mTile[0] = p->mTile[1] = 1.0f;
    p->mNormalLevel = 2.0f;
    p->mSpecularExponent = 128.0f;
    // Forced, because a patch at the origin with angle 0 has the identity matrix, which is also
    // the default mWorld. The unforced path would see no change and leave the bounds unset.
    SetGrassTransform(p, position, angle, size, true);
    p->mDensity = 0.5f;
    p->mFlags = kFlagEnabled;
    p->mPositionVariance = 0.1f;
    p->mHeightVariance = 0.1f;
    p->mMaterialId = 0;
    p->mDiffuseId = p->mNormalId = 0;
    TexturePtrAssign(p->mDiffuse, nullptr);
    TexturePtrAssign(p->mNormal, nullptr);
    // Unsigned wrap is intended to be harmless here: counter 0 gives 0xDAFFEEDE. The seed then
    // stays with the patch, so rebuilding it with unchanged settings gives the same blades.
    p->mSeed = sCreated - kSeedOffset;
    ++sCreated;
    p->mDensityMapId = 0;
    p->mBladeCount = 0;
    // Comes last because generation reads the size, density, variances, seed and map id set above.
    RegenerateGrassPatch(p);
    return p;
}

GrassPatch* GrassRenderer::CreateGrassPatchFromData(const float position[3], const float size[3], float angle,
                                                    const OV::cGrassData& data)
{
    // The blades made by this call use the default settings; the data's own values only reach them
    // at the rebuild requested below.
    GrassPatch* p = CreateGrassPatch(position, size, angle);
    if (!p)
        return nullptr;
    const float diffuse[4] = {data.mDiffuseTint.x, data.mDiffuseTint.y, data.mDiffuseTint.z, 1.0f};
    const float specular[4] = {data.mSpecularTint.x, data.mSpecularTint.y, data.mSpecularTint.z, 1.0f};
    std::memcpy(p->mDiffuseTint, diffuse, sizeof diffuse);
    std::memcpy(p->mSpecularTint, specular, sizeof specular);
    p->mTile[0] = data.mTile.x;
    p->mTile[1] = data.mTile.y;
    p->mNormalLevel = data.mNormalLevel;
    p->mSpecularExponent = data.mSpecExponent;
    // Density, variances and the density map all shape the blades, so they are marked stale here
    // and rebuilt by RenderGrass when the patch is next about to be drawn.
    p->mFlags |= kFlagRegenerate;
    p->mDensity = data.mDensity;
    p->mPositionVariance = data.mPosVari;
    p->mHeightVariance = data.mHeightVari;
    SetGrassDiffuse(p, SceneRender::NameId(SceneRender::FieldText(data.mDiffuse).c_str()));
    SetGrassNormal(p, SceneRender::NameId(SceneRender::FieldText(data.mNormal).c_str()));
    p->mDensityMapId = SceneRender::NameId(SceneRender::FieldText(data.mMat).c_str());
    // The bits are changed one at a time so that the pending kFlagRegenerate survives.
    p->mFlags = data.mEnable ? (p->mFlags | kFlagEnabled) : (p->mFlags & ~kFlagEnabled);
    p->mFlags = data.mDisplay_volume ? (p->mFlags | kFlagDisplayVolume) : (p->mFlags & ~kFlagDisplayVolume);
    return p;
}

// Leaves mBladeCount alone, so callers must zero it themselves; a count above 0 with null buffers
// would get through RenderGrass to the draw.
void GrassRenderer::FreeBlades(GrassPatch* patch)
{
    for (auto*& buffer : patch->mInstances) {
        DestroyVertexBuffer(buffer);
        buffer = nullptr;
    }
    std::free(patch->mSimulation);
    patch->mSimulation = nullptr;
}

void GrassRenderer::ReleaseGrassPatch(GrassPatch* patch)
{
    // A patch the pool does not count as in use is ignored, which keeps a repeated release from
    // freeing the same record twice.
    if (!patch || !mPool.InUse(patch))
        return;
    FreeBlades(patch);
    patch->mBladeCount = 0;
    TexturePtrAssign(patch->mDiffuse, nullptr);
    TexturePtrAssign(patch->mNormal, nullptr);
    mPool.Free(patch);
}

void GrassRenderer::SetGrassTransform(GrassPatch* patch, const float position[3], float angle, const float size[3],
                                      bool force)
{
    if (!patch)
        return;
    std::memcpy(patch->mPosition, position, sizeof patch->mPosition);
    patch->mAngle = angle;
    std::memcpy(patch->mSize, size, sizeof patch->mSize);
    const float c = std::cos(angle), s = std::sin(angle);
    // Laid out for row vectors, with the translation in the last row. At a quarter turn c is about
    // 0 and s is 1, so local (1, 0) maps to about (0, 1) plus the position.
    const float m[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, position[0], position[1], position[2], 1};
    if (!force) {
        bool same = true;
        // Only three columns are compared, since the fourth is the same constant in every matrix
        // built here.
        for (int r = 0; r < 4 && same; ++r)
            for (int k = 0; k < 3; ++k)
                same = same && m[r * 4 + k] == patch->mWorld[r * 4 + k];
        if (same)
            return;
    }
    std::memcpy(patch->mWorld, m, sizeof m);
    const float hx = size[0] * 0.5f, hy = size[1] * 0.5f, hz = size[2] * 0.5f;
    // The box about its centre: half-extents through the absolute rotation (none at angle 0).
    const float ac = angle != 0.0f ? std::fabs(c) : 1.0f, as = angle != 0.0f ? std::fabs(s) : 0.0f;
    // A 4 by 2 patch at a quarter turn has hx = 2 and hy = 1, and its half-extents come out as
    // about 1 and 2.
    const float half[3] = {ac * hx + as * hy, as * hx + ac * hy, hz};
    for (int k = 0; k < 3; ++k) {
        patch->mBounds[k] = position[k] - half[k];
        patch->mBounds[3 + k] = position[k] + half[k];
    }
}

// The id is kept even if the lookup yields no texture; RenderGrass skips the patch while mDiffuse
// is null.
void GrassRenderer::SetGrassDiffuse(GrassPatch* patch, uint32_t textureId)
{
    if (!patch)
        return;
    patch->mDiffuseId = textureId;
    TexturePtrAssign(patch->mDiffuse, SceneRender::FindTexture(textureId));
}

void GrassRenderer::SetGrassNormal(GrassPatch* patch, uint32_t textureId)
{
    if (!patch)
        return;
    patch->mNormalId = textureId;
    TexturePtrAssign(patch->mNormal, SceneRender::FindTexture(textureId));
}

uint32_t GrassRenderer::CountBlades(float density, const float size[3], uint32_t& columns, uint32_t& rows)
{
    columns = rows = 0;
    const auto good = [](float v) { return std::isfinite(v) && v >= 0.0f; };
    if (!good(density) || !good(size[0]) || !good(size[1]) || !good(size[2]))
        return 0;
    // Whole blades only: density 0.5 over 10 by 7 gives 5 columns and trunc(3.5) = 3 rows, so 15
    // blades.
    const float nx = std::trunc(density * size[0]);
    const float ny = std::trunc(size[1] * density);
    // The instance buffer of the blades must stay within 32 bits of bytes.
    constexpr double kMostBlades = double(0xFFFFFFFFu / sizeof(GrassBlade));
    // The product is tested in double before any conversion to integer. Passing means at most
    // 67108863 blades with both sides at least 1, so neither cast nor the 32-bit product below can
    // overflow; an infinite side fails too.
    if (!(nx >= 1.0f && ny >= 1.0f) || double(nx) * double(ny) > kMostBlades)
        return 0;
    columns = uint32_t(nx);
    rows = uint32_t(ny);
    return columns * rows;
}

bool GrassRenderer::DensityMapOf(const cImageData& image, GrassDensityMap& map)
{
    map = {};
    uint32_t w = 0, h = 0;
    const uint8_t* data = nullptr;
    image.GetImage(w, h, data);
    if (image.GetFormat() != 2 || !data || w == 0 || h == 0 || uint64_t(w) * h * 4 > image.mPixels.size())
        return false;
    // The map only points at the texels, so the image must stay alive for as long as the map is
    // read.
    map = GrassDensityMap{w, h, data};
    return true;
}

// Needs columns and rows from CountBlades and room in out for their product. A fresh generator is
// seeded on each call, so equal inputs write equal blades.
void GrassRenderer::GenerateBlades(const GrassPatch& patch, uint32_t columns, uint32_t rows, const GrassDensityMap* map,
                                   GrassBlade* out)
{
    Zo::StdC::Random random(patch.mSeed);
    const float density = patch.mDensity;
    const float pv = patch.mPositionVariance, hv = patch.mHeightVariance;
    const bool mapped = map && map->width > 0 && map->height > 0 && map->texels;
    for (uint32_t i = 0; i < rows; ++i)
        for (uint32_t j = 0; j < columns; ++j) {
            // All three numbers are drawn for every blade, mapped or not, so adding or removing a
            // map does not shift the jitter of later blades.
            const float r1 = Zo::StdC::Random::RandomFloat(random);
            const float r2 = Zo::StdC::Random::RandomFloat(random);
            const float r3 = Zo::StdC::Random::RandomFloat(random);
            GrassBlade& blade = out[size_t(i) * columns + j];
            std::memset(blade.mZero, 0, sizeof blade.mZero);
            // Grid positions are centred on the patch. With 5 columns at density 0.5, column 0
            // stands at -5 and column 4 at 3; a draw between 0 and 1 then moves the blade by at
            // most pv either way.
            blade.mX = (float(j) - float(columns) / 2.0f) / density + (r1 * 2.0f * pv - pv);
            blade.mY = (float(i) - float(rows) / 2.0f) / density + (r2 * 2.0f * pv - pv);
            if (mapped) {
                const uint32_t column = Cell(blade.mX * float(map->width) / patch.mSize[0], map->width);
                const uint32_t row = Cell(blade.mY * float(map->height) / patch.mSize[1], map->height);
                uint32_t texel;
                std::memcpy(&texel, map->texels + (size_t(row) * map->width + column) * 4, sizeof texel);
                // The top byte scales the height before jitter: alpha 128 on a patch of height 2
                // gives about 1.004.
                blade.mHeight = patch.mSize[2] * float(texel >> 24) / 255.0f + (r3 * 2.0f * hv - hv);
                // Alpha has served as height, so the colour is made opaque: 0x80336699 becomes
                // 0xFF336699.
                blade.mColour = texel | 0xFF000000u;
            } else {
                blade.mHeight = patch.mSize[2] + (r3 * 2.0f * hv - hv);
                blade.mColour = 0xFFFFFFFFu;
            }
        }
}

// Throws the old blades away first, then ends with either both buffers filled and a count, or
// nothing allocated and a count of 0.
void GrassRenderer::RegenerateGrassPatch(GrassPatch* patch)
{
    if (!patch)
        return;
    FreeBlades(patch);
    patch->mBladeCount = 0;
    ++mRegenerated;

    IResourceObject* object = nullptr;
    cImageData* image = nullptr;
    ResourceManager* resources = GetResourceManager();
    // An id of 0 means no map. A resource of another class leaves image null, and the blades then
    // get full height and white.
    if (patch->mDensityMapId != 0 && resources &&
        resources->GetResource(Zo::ResourceKey{patch->mDensityMapId, kDensityMapType, 0}, &object) && object)
        image = dynamic_cast<cImageData*>(object);
    GrassDensityMap map;
    if (image)
        DensityMapOf(*image, map);

    uint32_t columns = 0, rows = 0;
    const uint32_t count = CountBlades(patch->mDensity, patch->mSize, columns, rows);
    if (count > 0) {
        // Rounded up because aligned_alloc expects a size that is a multiple of the alignment: 15
        // blades need 480 bytes and get 512.
        const size_t bytes = (size_t(count) * kSimulationBytes + 127) / 128 * 128;
        patch->mSimulation = std::aligned_alloc(128, bytes);
        if (patch->mSimulation)
            std::memset(patch->mSimulation, 0, bytes);
        bool ok = patch->mSimulation != nullptr && sInstanceFormat != nullptr;
        for (auto*& buffer : patch->mInstances) {
            if (!ok)
                break;
            // Stored in the patch through the reference before it is locked, so FreeBlades still
            // finds it if the lock fails.
            buffer = CreateVertexBuffer(sInstanceFormat, count, kDynamicUnshared);
            auto* out = buffer ? static_cast<GrassBlade*>(buffer->Lock(tz::graphics::kLockWrite, 0, 0)) : nullptr;
            if (!out) {
                ok = false;
                break;
            }
            GenerateBlades(*patch, columns, rows, map.width ? &map : nullptr, out);
            buffer->Unlock();
        }
        if (ok)
            patch->mBladeCount = count;
        else
            FreeBlades(patch);
    }
    // Cleared after a failure as well, so a patch that cannot be built is not tried again on every
    // render.
    patch->mFlags &= ~kFlagRegenerate;
    // Held until now because the density map pointed into this object's pixels.
    if (object)
        object->Release();
}

void GrassRenderer::RenderGrass(uint32_t, int32_t, cViewer** viewers, cDrawStatistics* statistics)
{
    mDrawn = 0;
    if (!SceneRender::AppSwitch(kAppPropRenderGrass) || !viewers || !viewers[0])
        return;
    cViewer& viewer = *viewers[0];
    const bool culling = !SceneRender::AppSwitch(kAppPropNoCulling);
    cFrustum frustum;
    if (culling)
        frustum.SetFromMatrix(viewer.GetViewProjection());
    if (!viewer.BeginUpdate())
        return;
    PushShaderDataScope("GrassRenderer");
    Materials::cMaterial* material = SceneRender::FindOrCreateMaterial(kDefaultMaterial);
    for (uint32_t i = 0; i < mPool.Used(); ++i) {
        GrassPatch* p = mPool.At(i);
        // Both textures are required, since DrawGrassPatch dereferences them without a test.
        if (!(p->mFlags & kFlagEnabled) || !p->mDiffuse || !p->mNormal)
            continue;
        // Culling comes before regeneration, so a stale patch out of view costs nothing until it
        // is seen.
        if (culling && (frustum.ClassifyBox(p->mBounds, p->mBounds + 3, 0) & cFrustum::kOutsideBit))
            continue;
        if (p->mFlags & kFlagRegenerate)
            RegenerateGrassPatch(p);
        if (p->mBladeCount == 0)
            continue;
        DrawGrassPatch(p, material, statistics);
    }
    viewer.EndUpdate();
    // Flipped after the loop, so every patch of one call reads the same buffer index. The two
    // buffers hold equal blades, so the switch does not move the grass.
    if (viewer.GetPassNumber() == 0)
        mParity ^= 1u;
    PopShaderDataScope("GrassRenderer");
}

void GrassRenderer::DrawGrassPatch(GrassPatch* patch, Materials::cMaterial* defaultMaterial, cDrawStatistics* statistics)
{
    Materials::cMaterial* material =
        patch->mMaterialId != 0 ? SceneRender::FindOrCreateMaterial(patch->mMaterialId) : defaultMaterial;
    tz::graphics::Raster* textures[2] = {patch->mDiffuse->GetRaster(), patch->mNormal->GetRaster()};
    // The patch record itself is handed over, with no separate block built, so changing the field
    // layout of GrassPatch changes what is passed.
    SetShaderData(kShaderDataObject, patch, true);
    SceneRender::SetWorld(patch->mWorld);
    OV::Draw4(0, GameRender::SelectMaterialPass(material, 0), sDrawFormat, sBladeVertices, sBladeIndices, 0,
              kBladeIndices, patch->mInstances[mParity], 0, patch->mBladeCount, textures, 2, statistics);
    ++mDrawn;
}
