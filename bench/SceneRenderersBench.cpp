// The decal renderer's RenderDecals over 1,024 visible model-material decals of 8 materials
// (culling, the sort and 8 instanced batches), beside a plain loop doing the same culling, sort
// and instance writes over arrays and the same 8 instanced draws; and RegenerateGrassPatch of 100 x 100 blades over a 64 x 64 density
// map, beside a plain loop of the same jitter and texel reads into an array. The draws go to
// the headless Direct3D 9 device.

#include "graphics/renderers/pipeline/tests/support/HeadlessRenderWorld.h"

#include "Core/AxlKernel/time/Random.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/resources/ResourceManager.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/textures/ImageData.h"
#include "graphics/renderers/scene/DecalRenderer.h"
#include "graphics/renderers/scene/GrassRenderer.h"
#include "graphics/world/DrawEntries.h"
#include "graphics/world/VertexFormats.h"
#include "graphics/world/plexa/PlexaGraphicsHost.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kDecals = 1024;
constexpr int kMaterials = 8;
// Instance id tying the density map together: the patch stores it as mDensityMapId, and
// cMapResources::GetResource answers for this id alone.
constexpr uint32_t kMap = 0x4D41;

class cMapResources final : public ResourceManager
{
public:
    // Looks only at the instance part of the key. A hit hands out mImage with one reference added,
    // which the caller then owns; a miss returns false and leaves *object untouched.
    bool GetResource(const Zo::ResourceKey& key, IResourceObject** object, void*, IDatabase*, IResourceFactory*,
                     const Zo::ResourceKey*) override
    {
        if (key.mInstance != kMap || !mImage)
            return false;
        mImage->AddRef();
        *object = mImage;
        return true;
    }
    // Borrowed from cScene, which holds its own reference; while this is null every lookup misses.
    cImageData* mImage = nullptr;
};

struct cScene
{
    cScene() : mWorld(1280, 720)
    {
        SetMaterialManager(mWorld.mMaterials);
        mHost = new cPlexaGraphicsHost;
        mHost->Init();
        SetPlexaGraphicsHost(mHost);
        using tz::graphics::RenderStateDescription;
        // The same count of 2 goes to GetSizeRequirements and to Init below, so the allocation
        // matches what Init lays out in it.
        const uint32_t size = RenderStateDescription::GetSizeRequirements(2).kinds[0].size;
        // std::aligned_alloc wants a size that is a multiple of the alignment, hence the rounding
        // up: 40 bytes would become (40 + 15) & ~15 = 48.
        mDescription = std::aligned_alloc(16, (size + 15) & ~15u);
        RenderStateDescription* d = RenderStateDescription::Init(mDescription, 0, 2);
        d->SetRenderState(D3DRS_ZENABLE, 1, false);
        mBlock = CreateRenderStateBlock(d);
        // Materials 0x100 to 0x107 share one render state block, so the plain benchmark can use
        // mBlock for each of its draws.
        for (uint32_t m = 0; m < kMaterials; ++m) {
            Materials::cMaterial* material = mWorld.mMaterials->GetMaterial(0x100 + m);
            material->mStates[0] = mBlock;
            material->mPasses[0].mEnabled = 1;
            Plexa::EffectMaterialBuild build;
            build.instance = 0x100 + m;
            build.group = 0;
            Plexa::EffectMaterialBuildParameter constant;
            constant.id = 0x10000;
            constant.value.number = 1.0f;
            build.parameters = {constant};
            mHost->BuildEffectMaterial(0x100 + m, 0, build);
        }
        AppPropertyList().SetBool(DecalRenderer::kAppPropRenderDecals, true);
        mViewer.SetViewportXYWH(0, 0, 1280, 720);
        mViewer.SetNearClip(1.0f);
        mViewer.SetFarClip(1000.0f);
        mViewer.SetCameraMatrix(Matrix4{});
        mViewers[0] = &mViewer;
        mDecals = new DecalRenderer;
        // Lays the decals out as a 32 x 32 grid at y = 50, from (-16, 50, -16) for i = 0 to (15,
        // 50, 15) for i = 1023. As 5 and 8 share no factor, (i * 5) % 8 runs 0, 5, 2, 7, 4, 1, 6,
        // 3 and gives each material 128 decals.
        for (int i = 0; i < kDecals; ++i) {
            const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(i % 32) - 16.0f, 50.0f, float(i / 32) - 16.0f, 1};
            float copy[16];
            std::memcpy(copy, m, sizeof m);
            // Materials in a scattered order, so the sort has work to do.
            mRecords.push_back(mDecals->CreateDecal(copy, 0x100 + uint32_t((i * 5) % kMaterials)));
        }
        // Direct3D 9 expects draws between BeginScene and EndScene, so the scene is opened once
        // here and stays open for all benchmark iterations.
        tz::graphics::D3DDevice()->BeginScene();

        mImage = new cImageData(2);
        mImage->AddRef();
        mImage->mWidth = mImage->mHeight = 64;
        mImage->mPixels.resize(64 * 64 * 4);
        // Multiplying by an odd number and keeping the low byte visits each of the 256 values once
        // per 256 bytes, so the map is varied yet identical in each run; byte 7 holds 259 - 256 =
        // 3.
        for (size_t i = 0; i < mImage->mPixels.size(); ++i)
            mImage->mPixels[i] = uint8_t(i * 37);
        mResources.mImage = mImage;
        // The manager in place is saved before it is replaced, so that the destructor can put it
        // back.
        mPrevious = GetResourceManager();
        SetResourceManager(&mResources);
        mGrass = new GrassRenderer;
        // With a density of 1 this 100 x 100 extent gives the 100 x 100 blades that
        // BM_PlainBladeLoop imitates; changing one means changing the other.
        const float at[3] = {0, 0, 0}, extent[3] = {100, 100, 1};
        mPatch = mGrass->CreateGrassPatch(at, extent, 0.0f);
        mPatch->mDensity = 1.0f;
        mPatch->mDensityMapId = kMap;
    }
    ~cScene()
    {
        // The renderers go while the managers they were created under are still installed. The
        // previous resource manager must be back before mResources, a member of this object, is
        // destroyed.
        delete mGrass;
        SetResourceManager(mPrevious);
        mImage->Release();
        delete mDecals;
        SetPlexaGraphicsHost(nullptr);
        mHost->Reset();
        mHost->Release();
        SetMaterialManager(nullptr);
        // The block was created from the description, so it is destroyed first; the description is
        // then cleared in place and its raw memory freed, since it was never made with new.
        DestroyRenderStateBlock(mBlock);
        static_cast<tz::graphics::RenderStateDescription*>(mDescription)->Clear();
        std::free(mDescription);
    }

    cHeadlessRenderWorld mWorld;
    cPlexaGraphicsHost* mHost = nullptr;
    void* mDescription = nullptr;
    tz::graphics::RenderStateBlock* mBlock = nullptr;
    // An alias into mWorld, which has to stay declared above it so that it is constructed first
    // and destroyed last.
    cViewer& mViewer = mWorld.mPassViewer;
    // RenderDecals takes an array of viewers; the constructor fills slot 0 and the other three
    // stay null.
    cViewer* mViewers[4] = {};
    DecalRenderer* mDecals = nullptr;
    std::vector<DecalRecord*> mRecords;
    cMapResources mResources;
    ResourceManager* mPrevious = nullptr;
    cImageData* mImage = nullptr;
    GrassRenderer* mGrass = nullptr;
    GrassPatch* mPatch = nullptr;
};

// Builds the scene on first use and then returns the same one, so all benchmarks here work on the
// same decals and patch and the set-up cost stays out of the timed loops as each fetches it
// beforehand.
cScene& Scene()
{
    static cScene* scene = new cScene;
    return *scene;
}

void BM_RenderDecals(benchmark::State& state)
{
    cScene& s = Scene();
    for (auto _ : state) {
        s.mDecals->RenderDecals(0, 0, s.mViewers, nullptr);
        // Drops the calls logged during the frame so that they do not pile up over the iterations.
        // The plain version clears the log inside its timed loop too, so the cost falls on both
        // sides.
        compat::d3d9::ClearCallLog();
    }
    state.counters["batches"] = double(s.mDecals->GetBatchCount());
}
BENCHMARK(BM_RenderDecals);

// The same job done plainly: each frame the six planes from the view-projection, every
// decal's box tested against them (its nearest corner to each plane), the kept decals sorted
// by layer, material and serial, each one's instance written (centre, the rotation's
// quaternion, inverse scale, colour bytes) into an array, and one instanced cube draw per
// material from the list. The decals are copied into plain arrays beforehand; the draws read
// the renderer's instance buffer, which holds the same instances.
struct PlainDecal
{
    // Minimum x, y, z followed by maximum x, y, z; the plane test picks b[0..2] or b[3..5] on that
    // basis.
    float bounds[6];
    // Row vectors: elements 0 to 11 hold the three axes and 12 to 14 the position.
    float world[16];
    // Multiplies the rows of world, one factor per row, to bring the axes to unit length.
    float inverseScale[3];
    float colour[4];
    int32_t layer, serial;
    uint32_t material;
};

struct PlainEntry
{
    // A 16-byte key with an index back into the decals, so the sort moves these rather than the
    // 128-byte PlainDecal records.
    int32_t layer, serial;
    uint32_t material;
    uint32_t index;
};

// Turns a 3 x 3 rotation, axes in rows, into a quaternion stored x, y, z, w. The rows must be at
// right angles and of unit length. Each branch derives one component from a square root and
// divides the rest by s, four times that component, choosing one that is not near zero. The
// identity has trace 3, so s = 4 and q = (0, 0, 0, 1).
void PlainQuaternion(const float r[9], float q[4])
{
    const float trace = r[0] + r[4] + r[8];
    // A positive trace means w is above one half, so s is above 2 and the divisions stay accurate.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q[3] = 0.25f * s, q[0] = (r[5] - r[7]) / s, q[1] = (r[6] - r[2]) / s, q[2] = (r[1] - r[3]) / s;
    } else if (r[0] > r[4] && r[0] > r[8]) {
        // Here x is the largest of x, y and z. A half turn about x has the diagonal 1, -1, -1 and
        // trace -1; s is then 4, which gives x = 1 and w = 0.
        const float s = std::sqrt(1.0f + r[0] - r[4] - r[8]) * 2.0f;
        q[3] = (r[5] - r[7]) / s, q[0] = 0.25f * s, q[1] = (r[3] + r[1]) / s, q[2] = (r[6] + r[2]) / s;
    } else if (r[4] > r[8]) {
        const float s = std::sqrt(1.0f + r[4] - r[0] - r[8]) * 2.0f;
        q[3] = (r[6] - r[2]) / s, q[0] = (r[3] + r[1]) / s, q[1] = 0.25f * s, q[2] = (r[7] + r[5]) / s;
    } else {
        const float s = std::sqrt(1.0f + r[8] - r[0] - r[4]) * 2.0f;
        q[3] = (r[1] - r[3]) / s, q[0] = (r[6] + r[2]) / s, q[1] = (r[7] + r[5]) / s, q[2] = 0.25f * s;
    }
}

void BM_PlainDecalCullSortAndDraws(benchmark::State& state)
{
    cScene& s = Scene();
    // One real frame must run before the copies below, because the batches and the instance buffer
    // used by the draws are read from the renderer afterwards.
    s.mDecals->RenderDecals(0, 0, s.mViewers, nullptr);
    struct Draw
    {
        tz::graphics::RenderStateBlock* block;
        cMaterialInfo* info;
        DecalRecord* record;
        uint32_t first, count;
    };
    std::vector<Draw> draws;
    for (uint32_t b = 0; b < s.mDecals->GetBatchCount(); ++b) {
        const DecalRenderer::Batch& batch = s.mDecals->GetBatch(b);
        draws.push_back({s.mBlock, batch.first->mEntry.info, batch.first, batch.firstInstance, batch.count});
    }
    std::vector<PlainDecal> decals;
    for (const DecalRecord* r : s.mRecords) {
        PlainDecal d{};
        std::memcpy(d.bounds, r->mBounds, sizeof d.bounds);
        std::memcpy(d.world, r->mWorld, sizeof d.world);
        std::memcpy(d.inverseScale, r->mInverseScale, sizeof d.inverseScale);
        std::memcpy(d.colour, r->mColour0, sizeof d.colour);
        d.layer = r->mLayer, d.serial = r->mSerial, d.material = r->mMaterialId;
        decals.push_back(d);
    }
    // Both arrays are sized for the case where every decal is kept, so the timed loop never
    // allocates.
    std::vector<PlainEntry> entries(decals.size());
    std::vector<DecalInstance> instances(decals.size());
    size_t kept = 0;
    tz::graphics::VertexDeclaration* format = ParseVertexFormat("V3FSTRT3FT4FT3FL4B");
    tz::graphics::VertexDeclaration* cubeFormat = ParseVertexFormat("V3F");
    tz::graphics::VertexBuffer* cube = CreateVertexBuffer(cubeFormat, 8, 0);
    const uint32_t index16 = 101;
    // A cube has 6 faces of 2 triangles with 3 corners each, which makes 36 indices over 8
    // vertices.
    tz::graphics::IndexBuffer* indices = CreateIndexBuffer(&index16, 0, 36, 0, 4);
    // SetShaderData is given addresses, so the two values are named objects that outlive every
    // draw.
    const uint8_t one = 1, zero = 0;
    for (auto _ : state) {
        s.mViewer.BeginUpdate();
        PushShaderDataScope("RenderDecals");
        const float* m = s.mViewer.GetViewProjection().m;
        float planes[6][4];
        const int pairs[6][2] = {{0, 1}, {0, -1}, {1, 1}, {1, -1}, {2, 1}, {2, -1}};
        for (int p = 0; p < 6; ++p) {
            // Adds or subtracts a clip-space column and the w column of the row-vector matrix.
            // Pair {0, 1} gives w + x >= 0 and {0, -1} gives w - x >= 0, so points inside have a
            // non-negative result for each plane.
            for (int row = 0; row < 4; ++row)
                planes[p][row] = m[4 * row + 3] + float(pairs[p][1]) * m[4 * row + pairs[p][0]];
            const float length = std::sqrt(planes[p][0] * planes[p][0] + planes[p][1] * planes[p][1] + planes[p][2] * planes[p][2]);
            for (float& v : planes[p])
                v /= length;
        }
        kept = 0;
        for (uint32_t i = 0; i < decals.size(); ++i) {
            const float* b = decals[i].bounds;
            bool inside = true;
            for (const float* p : planes) {
                // Takes the box corner furthest along the plane's normal; if even that one is
                // behind, the whole box is outside. For the plane x - 2 >= 0 a box with x from 0
                // to 3 gives 1 and passes, one from 0 to 1 gives -1 and is dropped.
                const float far = p[0] * (p[0] > 0.0f ? b[3] : b[0]) + p[1] * (p[1] > 0.0f ? b[4] : b[1]) +
                                  p[2] * (p[2] > 0.0f ? b[5] : b[2]) + p[3];
                inside = inside && far >= 0.0f;
            }
            if (inside)
                entries[kept++] = {decals[i].layer, decals[i].serial, decals[i].material, i};
        }
        // Only the first kept entries belong to this frame; those after them may be stale. The
        // order puts equal materials of a layer in one run, which an instanced draw can cover, and
        // the serial settles ties because std::sort is not stable.
        std::sort(entries.begin(), entries.begin() + std::ptrdiff_t(kept), [](const PlainEntry& a, const PlainEntry& b) {
            if (a.layer != b.layer)
                return a.layer < b.layer;
            if (a.material != b.material)
                return a.material < b.material;
            return a.serial < b.serial;
        });
        for (size_t e = 0; e < kept; ++e) {
            const PlainDecal& d = decals[entries[e].index];
            DecalInstance& out = instances[e];
            std::memcpy(out.mCentre, &d.world[12], sizeof out.mCentre);
            float rotation[9];
            // Removes the scale row by row: an axis (2, 0, 0) with inverse scale 0.5 becomes (1,
            // 0, 0), as PlainQuaternion needs.
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    rotation[i * 3 + j] = d.world[i * 4 + j] * d.inverseScale[i];
            PlainQuaternion(rotation, out.mRotation);
            std::memcpy(out.mInverseScale, d.inverseScale, sizeof out.mInverseScale);
            // Clamped before the conversion, since a float outside the range of uint8_t has no
            // defined result. 1.2 gives 306 and is stored as 255; 0.5 gives 127.5 and is cut to
            // 127.
            for (int k = 0; k < 4; ++k)
                out.mColour[k] = uint8_t(std::min(std::max(d.colour[k] * 255.0f, 0.0f), 255.0f));
        }
        // Nothing else reads the array, so without this the compiler could drop the instance
        // writes being measured.
        benchmark::DoNotOptimize(instances.data());
        // Replays the batch list taken before the loop, not one built from this pass's sort; the
        // scene does not change, so the ranges still match the renderer's buffer.
        for (const Draw& d : draws) {
            PushShaderDataScope("DrawDecal");
            SetShaderData(518, d.record, true);
            SetShaderData(694, &one);
            OV::Draw3(d.block, d.info, format, cube, indices, 0, 36, s.mDecals->GetInstanceBuffer(), d.first, d.count,
                      nullptr);
            SetShaderData(694, &zero);
            PopShaderDataScope("DrawDecal");
        }
        s.mViewer.EndUpdate();
        PopShaderDataScope("RenderDecals");
        compat::d3d9::ClearCallLog();
    }
    state.counters["kept"] = double(kept);
    // Released in reverse order of creation, so the cube buffer goes before the declaration it was
    // made with.
    DestroyIndexBuffer(indices);
    DestroyVertexBuffer(cube);
    DestroyVertexDeclaration(cubeFormat);
    DestroyVertexDeclaration(format);
}
BENCHMARK(BM_PlainDecalCullSortAndDraws);

void BM_RegenerateGrassPatch(benchmark::State& state)
{
    cScene& s = Scene();
    for (auto _ : state)
        s.mGrass->RegenerateGrassPatch(s.mPatch);
    state.counters["blades"] = double(s.mPatch->mBladeCount);
}
BENCHMARK(BM_RegenerateGrassPatch);

// The same jitter and texel reads, twice (as the two buffers), into a plain array.
void BM_PlainBladeLoop(benchmark::State& state)
{
    cScene& s = Scene();
    const uint32_t n = 100;
    // Sixteen floats per blade, of which the loop writes only 12 to 15; the rest stay zero.
    std::vector<float> out(size_t(n) * n * 16);
    const uint8_t* texels = s.mImage->mPixels.data();
    for (auto _ : state) {
        for (int copy = 0; copy < 2; ++copy) {
            // Seeded again for each copy, so both passes produce identical blades.
            Zo::StdC::Random random(s.mPatch->mSeed);
            for (uint32_t i = 0; i < n; ++i)
                for (uint32_t j = 0; j < n; ++j) {
                    // Three separate statements fix the order of the draws; as arguments of one
                    // expression their order would be left to the compiler.
                    const float r1 = Zo::StdC::Random::RandomFloat(random);
                    const float r2 = Zo::StdC::Random::RandomFloat(random);
                    const float r3 = Zo::StdC::Random::RandomFloat(random);
                    float* blade = &out[(size_t(i) * n + j) * 16];
                    const float x = float(j) - 50.0f + r1 * 0.2f - 0.1f;
                    const float y = float(i) - 50.0f + r2 * 0.2f - 0.1f;
                    // 0.64 is 64 texels over 100 units, so x = 25 falls in column 16. The lower
                    // clamp comes before the cast because converting a negative float to unsigned
                    // is undefined; the upper one keeps the index inside the map.
                    const uint32_t column = std::min(63u, uint32_t(std::max(0.0f, x * 0.64f)));
                    const uint32_t row = std::min(63u, uint32_t(std::max(0.0f, y * 0.64f)));
                    uint32_t texel;
                    std::memcpy(&texel, texels + (row * 64 + column) * 4, 4);
                    blade[12] = x;
                    blade[13] = y;
                    // The texel's top byte scaled to 0..1, so 51 gives 0.2, plus a small random
                    // offset from the third draw.
                    blade[14] = float(texel >> 24) / 255.0f + r3 * 0.2f - 0.1f;
                    // Copies the texel's bits unchanged into the float slot; a conversion would
                    // round large values.
                    std::memcpy(&blade[15], &texel, 4);
                }
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlainBladeLoop);

} // namespace

BENCHMARK_MAIN();
