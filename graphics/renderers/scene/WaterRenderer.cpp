/*
 * Simulates four layers of ripples in shared textures on the GPU and draws rectangular water
 * bodies that sample the result. RenderWater picks the visible bodies, has Update advance the
 * simulation through a private viewer, then draws those bodies into the scene. Three height maps
 * take turns as target, latest and older state, with one colour channel per layer. Bodies come
 * from a fixed pool in which the first mBodyCount pointers are the live ones. AddStamp only queues
 * a brush, in the channel given by the body's mode, and the next Update that gets as far as the
 * brushes draws it.
 */
#include "graphics/renderers/scene/WaterRenderer.h"

#include "data/descriptors/tables/LevelGraphics.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/renderers/common/RenderHelpers.h"
#include "graphics/renderers/scene/SceneServices.h"
#include "graphics/world/DrawEntries.h"
#include "graphics/world/GeometryHelpers.h"
#include "graphics/world/Frustum.h"
#include "graphics/world/RenderClock.h"
#include "graphics/world/VertexFormats.h"
#include "graphics/world/Viewer.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kIndex16 = 101;
constexpr uint32_t kTriangleList = 4;
constexpr uint32_t kRenderTexture = 9;
constexpr uint32_t kShaderDataObject = 518;
constexpr uint32_t kShaderDataMode = 690;
constexpr uint32_t kShaderDataChannel = 691;
constexpr uint32_t kShaderDataBodyFlag = 725;
constexpr float kDegrees = 0.017453292f;
// Each row is x, y, u, v. Position spans -1 to 1, which is why SetBodyTransform scales by half the
// size, and v runs down while y runs up, which is why SetBodyMask flips its rows.
constexpr float kQuad[4][4] = {{-1, 1, 0, 0}, {1, 1, 1, 0}, {-1, -1, 0, 1}, {1, -1, 1, 1}};
// Both triangles wind the same way, so face culling treats the whole quad alike. They share
// corners 1 and 2, top right and bottom left.
constexpr uint16_t kQuadIndices[6] = {1, 2, 0, 3, 2, 1};

WaterRenderer* sInstance = nullptr;
// These blocks are shared by successive draws and overwritten in place, so a value has to be set
// again before each draw that relies on it.
float sStampBlock[8] = {};
float sChannelMask[4] = {};
float sLayerBlock[16] = {};
int32_t sModeBlock[4] = {};
uint8_t sBodyFlag = 0;

float Draw(Zo::StdC::Random& random)
{
    return Zo::StdC::Random::RandomFloat(random);
}

// A value spread by a variance: value + (2r - 1) variance.
float Spread(Zo::StdC::Random& random, float value, float variance)
{
    // With value 10 and variance 2, a draw of 0 gives 8, 0.5 gives 10 and 0.75 gives 11. The
    // result is not clamped.
    return value + (2.0f * Draw(random) - 1.0f) * variance;
}

void ChannelMask(int32_t channel)
{
    // A channel outside 0 to 3 matches no entry and leaves the mask all zero.
    for (int32_t i = 0; i < 4; ++i)
        sChannelMask[i] = i == channel ? 1.0f : 0.0f;
    SetShaderData(kShaderDataChannel, sChannelMask);
}

// (p, 1) x m: the local x and y.
void ToLocal(const float m[16], const float p[3], float& x, float& y)
{
    x = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12];
    y = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13];
}

cTexture* MakeMap()
{
    cTextureManager* textures = SceneRender::SceneTextures();
    return textures ? textures->CreateTexture(WaterRenderer::kMapSize, WaterRenderer::kMapSize, 1, kRenderTexture,
                                              WaterRenderer::kMapFormat, 0)
                    : nullptr;
}

} // namespace

// Each stage copes with the failure of an earlier one: a buffer or map that could not be made
// stays null, and without a ready viewer the maps are left uncleared and Update returns at once.
WaterRenderer::WaterRenderer() : mBodies(new cWaterBody[kMostBodies]())
{
    sInstance = this;
    mQuadFormat = ParseVertexFormat("V2FT2F");
    if (mQuadFormat) {
        mQuadVertices = CreateVertexBuffer(mQuadFormat, 4, 0);
        mQuadIndices = CreateIndexBuffer(&kIndex16, 0, 6, 0, kTriangleList);
    }
    if (mQuadVertices)
        if (void* data = mQuadVertices->Lock(tz::graphics::kLockWrite, 0, 0)) {
            std::memcpy(data, kQuad, sizeof kQuad);
            mQuadVertices->Unlock();
        }
    if (mQuadIndices) {
        tz::graphics::IndexBufferLock lock{};
        if (mQuadIndices->Lock(tz::graphics::kLockWrite, &lock) && lock.data) {
            std::memcpy(lock.data, kQuadIndices, sizeof kQuadIndices);
            mQuadIndices->Unlock(&lock);
        }
    }
    mViewer = std::make_unique<cViewer>();
    mViewerReady = mViewer->Initialize(false);
    // The maps need a known start because the first steps read height maps that no step has
    // written. The use is added before the viewer is tested, since the destructor gives up the
    // maps whether or not they were cleared.
    const auto clearMap = [this](cTexture*& map, float g) {
        map = MakeMap();
        if (map)
            map->AddUse();
        if (!map || !mViewerReady)
            return;
        mViewer->SetRenderTargetTexture(map, true, 0);
        mViewer->SetClearColor(0.0f, g, 0.0f, 0.0f);
        if (mViewer->BeginUpdate()) {
            mViewer->ClearTargets(1);
            mViewer->EndUpdate();
        }
        mViewer->SetRenderTargetTexture(nullptr, false, 0);
    };
    for (cTexture*& h : mHeight)
        clearMap(h, 0.0f);
    for (cTexture*& n : mNormal)
        clearMap(n, 1.0f);
    for (uint32_t i = 0; i < kMostBodies; ++i) {
        mBodyPointers[i] = &mBodies[i];
        // poolPosition mirrors the index in mBodyPointers. FreeBody relies on the two agreeing.
        mBodies[i].poolPosition = int32_t(i);
        for (int k = 0; k < 3; ++k) {
            // An inverted box, minimum above maximum, encloses nothing; SetBodyTransform replaces
            // it when the record is put to use.
            mBodies[i].boundsMin[k] = 3.4028235e38f;
            mBodies[i].boundsMax[k] = -3.4028235e38f;
        }
    }
    for (uint32_t i = 0; i < 4; ++i)
        SetLayerBrush(i, "round_brush");
}

// Textures held by bodies, queued brushes and layers are given up along with the maps before the
// viewer shuts down. sInstance is cleared only while it still points here, so destroying an older
// renderer does not unregister a newer one.
WaterRenderer::~WaterRenderer()
{
    FreeAllBodies();
    for (uint32_t i = 0; i < mBrushCount; ++i) {
        TexturePtrAssign(mBrushes[i].stamp, nullptr);
        TexturePtrAssign(mBrushes[i].mask, nullptr);
    }
    mBrushCount = 0;
    for (WaterSimLayer& layer : mLayers)
        TexturePtrAssign(layer.brush, nullptr);
    for (cTexture*& t : mHeight)
        TexturePtrAssign(t, nullptr);
    for (cTexture*& t : mNormal)
        TexturePtrAssign(t, nullptr);
    DestroyVertexBuffer(mQuadVertices);
    DestroyIndexBuffer(mQuadIndices);
    DestroyVertexDeclaration(mQuadFormat);
    if (mViewerReady)
        mViewer->Shutdown();
    if (sInstance == this)
        sInstance = nullptr;
}

WaterRenderer* WaterRenderer::Get()
{
    return sInstance;
}

void WaterRenderer::SetLayerWaveSpeed(uint32_t l, float speed) { if (l < 4) mLayers[l].waveSpeedSquared = speed * speed; }
void WaterRenderer::SetLayerDampening(uint32_t l, float value) { if (l < 4) mLayers[l].dampening = value; }
void WaterRenderer::SetLayerNormalScale(uint32_t l, float value) { if (l < 4) mLayers[l].normalScale = value; }
void WaterRenderer::SetLayerAngle(uint32_t l, float radians) { if (l < 4) mLayers[l].angle = radians; }
void WaterRenderer::SetLayerAngleVariance(uint32_t l, float radians) { if (l < 4) mLayers[l].angleVariance = radians; }
void WaterRenderer::SetLayerIntensity(uint32_t l, float value) { if (l < 4) mLayers[l].intensity = value; }
void WaterRenderer::SetLayerIntensityVariance(uint32_t l, float value) { if (l < 4) mLayers[l].intensityVariance = value; }
void WaterRenderer::SetLayerFrequency(uint32_t l, float value) { if (l < 4) mLayers[l].frequency = value; }
void WaterRenderer::SetLayerFrequencyVariance(uint32_t l, float value) { if (l < 4) mLayers[l].frequencyVariance = value; }

void WaterRenderer::SetLayerPosition(uint32_t l, float u, float v)
{
    if (l < 4) {
        mLayers[l].position[0] = u;
        mLayers[l].position[1] = v;
    }
}

void WaterRenderer::SetLayerPositionVariance(uint32_t l, float u, float v)
{
    if (l < 4) {
        mLayers[l].positionVariance[0] = u;
        mLayers[l].positionVariance[1] = v;
    }
}

void WaterRenderer::SetLayerSize(uint32_t l, float x, float y)
{
    if (l < 4) {
        mLayers[l].size[0] = x;
        mLayers[l].size[1] = y;
    }
}

void WaterRenderer::SetLayerSizeVariance(uint32_t l, float x, float y)
{
    if (l < 4) {
        mLayers[l].sizeVariance[0] = x;
        mLayers[l].sizeVariance[1] = y;
    }
}

// An empty name, or one with no texture behind it, leaves the layer without a brush. LayerPass
// still stamps such a layer, passing no texture.
void WaterRenderer::SetLayerBrush(uint32_t l, const char* name)
{
    if (l >= 4)
        return;
    const uint32_t id = SceneRender::NameId(name);
    TexturePtrAssign(mLayers[l].brush, id ? SceneRender::FindTexture(id) : nullptr);
}

// The data gives angles in degrees while the layers keep radians: 90 becomes about 1.571. The
// index is tested inside each setter, so an l of 4 or more changes nothing.
void WaterRenderer::SetLayerFromData(uint32_t l, const OV::cWaterSimData& d)
{
    SetLayerWaveSpeed(l, d.mWater_wave_speed);
    SetLayerDampening(l, d.mWater_dampening);
    SetLayerNormalScale(l, d.mWater_normal_scale);
    SetLayerPosition(l, d.mWater_pos.x, d.mWater_pos.y);
    SetLayerPositionVariance(l, d.mWater_pos_vari.x, d.mWater_pos_vari.y);
    SetLayerSize(l, d.mWater_size.x, d.mWater_size.y);
    SetLayerSizeVariance(l, d.mWater_size_vari.x, d.mWater_size_vari.y);
    SetLayerAngle(l, d.mWater_angle * kDegrees);
    SetLayerAngleVariance(l, d.mWater_angle_vari * kDegrees);
    SetLayerIntensity(l, d.mWater_intensity);
    SetLayerIntensityVariance(l, d.mWater_intensity_vari);
    SetLayerFrequency(l, d.mWater_freq);
    SetLayerFrequencyVariance(l, d.mWater_freq_vari);
    SetLayerBrush(l, SceneRender::FieldText(d.mWater_brush).c_str());
}

// A null entry becomes a null raster and keeps its slot, so the textures after it do not shift.
// With a count of 0 the array is not read and may itself be null, as ApplyBrushes uses it. The
// raster array holds eight, and the callers pass at most three.
void WaterRenderer::DrawQuad(uint32_t material, cTexture* const* textures, uint32_t count, cDrawStatistics* statistics)
{
    tz::graphics::Raster* rasters[8] = {};
    for (uint32_t i = 0; i < count && i < 8; ++i)
        rasters[i] = textures[i] ? textures[i]->GetRaster() : nullptr;
    OV::Draw1(GameRender::SelectMaterialPass(SceneRender::FindOrCreateMaterial(material), 0), mQuadVertices,
              mQuadIndices, rasters, count, 0, 6, statistics);
}

// Restricting this to pass number 1 keeps other passes of a frame from advancing the water as
// well. An early return touches neither mLastUpdate nor the brush queue, so elapsed time and
// stamps carry over to the next call.
void WaterRenderer::Update(cViewer& scene, cDrawStatistics* statistics)
{
    if (scene.GetPassNumber() != 1 || !mViewerReady)
        return;
    mViewer->CopyFrom(scene, true, true);
    const double now = GetRenderClock();
    const float dt = float(now - mLastUpdate);
    mLastUpdate = now;
    if (dt >= 0.0f) {
        mAccumulator += dt;
        bool step = false;
        // One call makes at most one step and keeps at most one in reserve, so a long pause is not
        // replayed. With a step of S, 0.4 S stored and a dt of 3 S, the sum 3.4 S drops to 2.4 S
        // after the step and is cut to S, so the next call with a non-negative dt steps again.
        if (mAccumulator >= kStepSeconds) {
            mAccumulator -= kStepSeconds;
            step = true;
        }
        mAccumulator = std::min(mAccumulator, kStepSeconds);
        if (step) {
            // Moving on makes the oldest height map the new target. Without a step the index
            // stays, and new stamps are added to the current map.
            mCurrent = (mCurrent + 1) % 3;
            ++mSteps;
        }
        LayerPass(step, mCurrent, dt, statistics);
    }
    // LayerPass closes its own update but leaves its targets bound, so the queued brushes are
    // drawn over what it has just produced.
    if (mViewer->BeginUpdate()) {
        ApplyBrushes(statistics);
        mViewer->EndUpdate();
    }
    mViewer->SetRenderTargetTexture(nullptr, false, 0);
}

// Binds height map k and both normal maps as targets, so a single step draw can write all three.
// The simulation draw happens only on a step, but the random stamps are rolled on each call, with
// dt scaling their chance.
void WaterRenderer::LayerPass(bool step, int32_t k, float dt, cDrawStatistics* statistics)
{
    mViewer->SetRenderTargetTexture(mHeight[k], true, 0);
    mViewer->SetRenderTargetTexture(mNormal[0], false, 1);
    mViewer->SetRenderTargetTexture(mNormal[1], false, 2);
    if (!mViewer->BeginUpdate())
        return;
    if (step) {
        for (uint32_t i = 0; i < 4; ++i) {
            // The block is grouped by quantity, not by layer: entries 0 to 3 are the squared wave
            // speeds, 4 to 7 the dampenings, and so on, so each group of four lines up with the
            // four channels.
            sLayerBlock[0 + i] = mLayers[i].waveSpeedSquared;
            sLayerBlock[4 + i] = mLayers[i].dampening;
            sLayerBlock[8 + i] = mLayers[i].normalScale;
            sLayerBlock[12 + i] = mLayers[i].resolution;
        }
        SetShaderData(kShaderDataObject, sLayerBlock);
        // With k = 0, the latest state is in map 2 and the one before it in map 1, so the inputs
        // run from older to newer. Map k is left out because Direct3D 9 does not support sampling
        // a texture while rendering to it.
        cTexture* const inputs[3] = {mHeight[(k + 1) % 3], mHeight[(k + 2) % 3], mExtraMap};
        DrawQuad(kStepMaterial, inputs, 3, statistics);
    }
    for (uint32_t i = 0; i < 4; ++i) {
        WaterSimLayer& layer = mLayers[i];
        const float rate = Spread(mRandom, layer.frequency, layer.frequencyVariance);
        // The product is the chance of a stamp in this call: a rate of 2 with a dt of 0.02 gives
        // 0.04. A layer gets at most one stamp per call however large the product is, and the
        // negated comparison also skips a NaN.
        if (!(Draw(mRandom) < rate * dt))
            continue;
        ++mLayerStamps[i];
        // Each Spread takes the next number from mRandom, so changing the order of these lines
        // changes the stamps that a given random sequence produces.
        const float y = Spread(mRandom, layer.position[1], layer.positionVariance[1]);
        const float x = Spread(mRandom, layer.position[0], layer.positionVariance[0]);
        const float sy = Spread(mRandom, layer.size[1], layer.sizeVariance[1]);
        const float sx = Spread(mRandom, layer.size[0], layer.sizeVariance[0]);
        const float intensity = Spread(mRandom, layer.intensity, layer.intensityVariance);
        const float angle = Spread(mRandom, layer.angle, layer.angleVariance);
        const float block[8] = {x, y, sx, sy, std::cos(angle), std::sin(angle), intensity, 0.0f};
        std::memcpy(sStampBlock, block, sizeof block);
        SetShaderData(kShaderDataObject, sStampBlock);
        ChannelMask(int32_t(i));
        cTexture* const brush[1] = {layer.brush};
        DrawQuad(kStampMaterial, brush, layer.brush ? 1u : 0u, statistics);
    }
    mViewer->EndUpdate();
}

// Draws the queue in the order it was filled. A mask, with or without a stamp texture, selects the
// masked material and takes slot 0, ahead of the stamp.
void WaterRenderer::ApplyBrushes(cDrawStatistics* statistics)
{
    for (uint32_t i = 0; i < mBrushCount; ++i) {
        WaterBrush& b = mBrushes[i];
        PushShaderDataScope("WaterRenderer::ApplyBrushes");
        // The brush record itself serves as the shader block, in the place sStampBlock takes for
        // layer stamps, so its field layout must agree with what the stamp materials read.
        SetShaderData(kShaderDataObject, &b);
        ChannelMask(b.channel);
        if (b.stamp && b.mask) {
            cTexture* const t[2] = {b.mask, b.stamp};
            DrawQuad(kMaskedStampMaterial, t, 2, statistics);
        } else if (b.stamp) {
            cTexture* const t[1] = {b.stamp};
            DrawQuad(kStampMaterial, t, 1, statistics);
        } else if (b.mask) {
            cTexture* const t[1] = {b.mask};
            DrawQuad(kMaskedStampMaterial, t, 1, statistics);
        } else {
            DrawQuad(kStampMaterial, nullptr, 0, statistics);
        }
        // Gives up the textures AddStamp took. This has to happen here, because AddStamp sets the
        // pointers of a reused entry to null without releasing what they held.
        TexturePtrAssign(b.stamp, nullptr);
        TexturePtrAssign(b.mask, nullptr);
        PopShaderDataScope("WaterRenderer::ApplyBrushes");
    }
    mBrushCount = 0;
}

// Takes the first record past the live ones, or returns null when the pool is full. The pointer
// stays good until the body is freed, because FreeBody moves pointers and not records. A reused
// record still holds its former body's values, hence the full rewrite.
cWaterBody* WaterRenderer::CreateBody(const float position[3], const float size[2], float angle,
                                      const cWaterBodyDescription& d)
{
    if (mBodyCount == kMostBodies)
        return nullptr;
    cWaterBody* b = mBodyPointers[mBodyCount++];
    for (int k = 0; k < 4; ++k)
        b->colourA[k] = b->colourB[k] = 1.0f;
    const float p3[4] = {1.0f, 1.0f, 2.0f, 128.0f}, p6[4] = {0.0f, 4.0f, 0.05f, 1.0f};
    std::memcpy(b->parameters3, p3, sizeof p3);
    std::memcpy(b->parameters6, p6, sizeof p6);
    SetBodyTransform(b, position, angle, size, true);
    // The ids are cleared together with the textures they stand for. The helper and SetBodyMask
    // below do nothing when an id is unchanged, so a leftover id equal to the new one would leave
    // this body without its texture.
    b->materialId = b->textureAId = b->maskId = b->textureBId = 0;
    b->mode = 0;
    b->flags = 1;
    ReleaseBodyTextures(b);
    std::memset(b->mask, 0, sizeof b->mask);

    const float colourA[3] = {d.mDiffuseTint.x, d.mDiffuseTint.y, d.mDiffuseTint.z};
    const float colourB[3] = {d.mSpecularTint.x, d.mSpecularTint.y, d.mSpecularTint.z};
    for (int k = 0; k < 3; ++k) {
        b->colourA[k] = colourA[k];
        b->colourB[k] = colourB[k];
    }
    b->colourA[3] = b->colourB[3] = 1.0f;
    // Group 1 the depth-fog colour, group 2 the tile, normal level and specular exponent,
    // group 3 the Fresnel, refraction, reflection and fog levels, group 4 the three cue pairs.
    const float group2[4] = {d.mTile.x, d.mTile.y, d.mNormalLevel, d.mSpecExponent};
    const float group3[5] = {d.mFresnel_bias, d.mFresnel_power, d.mRefract_level, d.mReflect_level, d.mDepth_fog};
    const float group4[6] = {d.mRefract_cue_bias, d.mRefract_cue_scale, d.mReflect_cue_bias,
                             d.mReflect_cue_scale, d.mNormal_cue_bias,  d.mNormal_cue_scale};
    std::memcpy(b->parameters3, group2, sizeof b->parameters3);
    // The copy is sized by its destination; the fifth value, the depth fog, goes to parameter8
    // below.
    std::memcpy(b->parameters6, group3, sizeof b->parameters6);
    b->parameters7[0] = d.mDepthFogColor.x;
    b->parameters7[1] = d.mDepthFogColor.y;
    b->parameters7[2] = d.mDepthFogColor.z;
    b->parameter8 = group3[4];
    // The reflect pair goes ahead of the refract pair, the reverse of group4. RenderWater passes
    // the record straight to SetShaderData, so this order matters.
    const float p9[4] = {group4[2], group4[3], group4[0], group4[1]};
    std::memcpy(b->parameters9, p9, sizeof p9);
    b->parameters10[0] = group4[4];
    b->parameters10[1] = group4[5];
    b->reserved[0] = b->reserved[1] = 0;
    const auto texture = [](const char (&name)[64], uint32_t& storedId, cTexture*& holder) {
        const uint32_t id = SceneRender::NameId(SceneRender::FieldText(name).c_str());
        if (id != storedId) {
            storedId = id;
            TexturePtrAssign(holder, id ? SceneRender::FindTexture(id) : nullptr);
        }
    };
    texture(d.mReflection, b->textureAId, b->textureA);
    texture(d.mNormal_mask, b->textureBId, b->textureB);
    SetBodyMask(b, SceneRender::NameId(SceneRender::FieldText(d.mMask).c_str()));
    // AddStamp uses the mode as a channel number, so a simulation outside 0 to 3 falls back to 0.
    b->mode = d.mSimulation >= 0 && d.mSimulation <= 3 ? d.mSimulation : 0;
    // An enabled body with soft edges gets 5. RenderWater skips bodies without bit 1 and hands bit
    // 4 to the shader as sBodyFlag.
    b->flags = (d.mSoft_edges ? 4u : 0u) | (d.mEnable ? 1u : 0u) | (d.mDisplay_volume ? 2u : 0u);
    return b;
}

void WaterRenderer::ReleaseBodyTextures(cWaterBody* body)
{
    TexturePtrAssign(body->textureA, nullptr);
    TexturePtrAssign(body->textureB, nullptr);
    TexturePtrAssign(body->maskTexture, nullptr);
}

// Keeps the live pointers contiguous by swapping the freed body with the last live one. With A, B,
// C live, freeing A puts C at 0 and A at 2 and drops the count to 2, so A's record is the next to
// be handed out. The order of live bodies can therefore change.
void WaterRenderer::FreeBody(cWaterBody* body)
{
    // The address is checked against the pool first, because poolPosition can be read only from a
    // record that belongs to it.
    if (!body || body < &mBodies[0] || body >= &mBodies[0] + kMostBodies || mBodyCount == 0)
        return;
    const int32_t at = body->poolPosition;
    // A body already freed sits past the live ones: leave the live records as they are.
    if (at < 0 || uint32_t(at) >= mBodyCount || mBodyPointers[at] != body)
        return;
    ReleaseBodyTextures(body);
    cWaterBody* last = mBodyPointers[mBodyCount - 1];
    mBodyPointers[at] = last;
    last->poolPosition = at;
    mBodyPointers[mBodyCount - 1] = body;
    body->poolPosition = int32_t(mBodyCount - 1);
    --mBodyCount;
}

void WaterRenderer::FreeAllBodies()
{
    // Freeing from the end swaps each body with itself. The loop ends because the last live
    // pointer's poolPosition matches its index; if they disagreed, FreeBody would return without
    // lowering the count.
    while (mBodyCount > 0)
        FreeBody(mBodyPointers[mBodyCount - 1]);
}

// Builds the matrix that carries the -1 to 1 quad to the body's place, then derives the inverse,
// inverse size and bounds from it. Size (10, 4) at angle 0 and position (100, 50, 2) covers x 95
// to 105 and y 48 to 52.
void WaterRenderer::SetBodyTransform(cWaterBody* b, const float position[3], float angle, const float size[2],
                                     bool force)
{
    if (!b)
        return;
    std::memcpy(b->position, position, sizeof b->position);
    b->angle = angle;
    b->size[0] = size[0];
    b->size[1] = size[1];
    const float hx = size[0] * 0.5f, hy = size[1] * 0.5f;
    const float c = std::cos(angle), s = std::sin(angle);
    const float m[16] = {hx * c, hx * s, 0, 0, -hy * s, hy * c, 0, 0, 0, 0, 1, 0, position[0], position[1], position[2], 1};
    // An unchanged matrix means the derived values still hold. CreateBody forces the rebuild so
    // that nothing depends on what the pooled record held before.
    if (!force) {
        bool same = true;
        for (int r = 0; r < 4 && same; ++r)
            for (int k = 0; k < 3; ++k)
                same = same && m[r * 4 + k] == b->world[r * 4 + k];
        if (same)
            return;
    }
    std::memcpy(b->world, m, sizeof m);
    // A zero size has no inverse (InvertMatrix4 gives the zero matrix): the transform itself
    // stands in.
    Matrix4 world, inverse;
    std::memcpy(world.m, m, sizeof m);
    InvertMatrix4(inverse, world);
    const bool singular = std::all_of(inverse.m, inverse.m + 16, [](float v) { return v == 0.0f; });
    std::memcpy(b->inverseWorld, singular ? m : inverse.m, sizeof m);
    b->inverseSize[0] = 1.0f / size[0];
    b->inverseSize[1] = 1.0f / size[1];
    const float ac = std::fabs(c), as = std::fabs(s);
    // Half extents of the upright box around the turned rectangle: half sizes 5 and 2 give (5, 2)
    // at angle 0 and (2, 5) at a quarter turn. The absolute values keep minimum below maximum for
    // negative sizes, and the small z gives the flat body some thickness.
    const float half[3] = {ac * std::fabs(hx) + as * std::fabs(hy), as * std::fabs(hx) + ac * std::fabs(hy), 0.0025f};
    for (int k = 0; k < 3; ++k) {
        b->boundsMin[k] = position[k] - half[k];
        b->boundsMax[k] = position[k] + half[k];
    }
}

void WaterRenderer::SetBodyFlags(cWaterBody* body, uint32_t mask, bool on)
{
    if (body)
        body->flags = on ? (body->flags | mask) : (body->flags & ~mask);
}

// Keeps the mask twice: as a texture for drawing and as one bit per texel for IsInWater. A texture
// of the wrong size or format is dropped and the bits stay zero, so no point counts as in the
// water; the same goes for a body without a mask.
void WaterRenderer::SetBodyMask(cWaterBody* b, uint32_t maskId)
{
    if (!b || maskId == b->maskId)
        return;
    // Stored before the texture is looked up, so asking again for an id that failed does not retry
    // it.
    b->maskId = maskId;
    TexturePtrAssign(b->maskTexture, maskId ? SceneRender::FindTexture(maskId) : nullptr);
    std::memset(b->mask, 0, sizeof b->mask);
    tz::graphics::Raster* raster = b->maskTexture ? b->maskTexture->GetRaster() : nullptr;
    if (!raster || raster->width != kMapSize || raster->height != kMapSize || raster->format != kMaskFormat) {
        TexturePtrAssign(b->maskTexture, nullptr);
        return;
    }
    tz::graphics::RasterLock lock{};
    if (!raster->Lock(tz::graphics::kLockRead, 0, &lock) || !lock.pixels)
        return;
    ++mMaskReads;
    for (uint32_t y = 0; y < kMapSize; ++y) {
        // Reads the rows bottom up, so that bit row 0 matches local y = -1, where the quad has v =
        // 1.
        const uint8_t* row = lock.pixels + size_t(kMapSize - 1 - y) * lock.rowPitch;
        // Eight 32-bit words make a row: x = 70, y = 3 sets bit 6 of word 26.
        for (uint32_t x = 0; x < kMapSize; ++x)
            if (row[x] != 0)
                b->mask[y * 8 + x / 32] |= 1u << (x % 32);
    }
    raster->Unlock(&lock);
}

// Tests a world point against the mask bits in the body's own frame. Height only sets an upper
// limit: a point above the surface fails unless ignoreHeight is set, but any depth below it
// passes.
bool WaterRenderer::IsInWater(const cWaterBody* b, const float point[3], bool ignoreHeight) const
{
    if (!b || std::isnan(point[0]) || std::isnan(point[1]) || std::isnan(point[2]))
        return false;
    if (!ignoreHeight && point[2] > b->position[2])
        return false;
    float lx, ly;
    ToLocal(b->inverseWorld, point, lx, ly);
    // Local -1 to 1 maps to 0 to 255, so the centre gives 127.5 and reads texel 127.
    const float fx = (lx * 0.5f + 0.5f) * 255.0f, fy = (ly * 0.5f + 0.5f) * 255.0f;
    // Truncated, then inside 0-255 (tested on the float so no huge value is converted).
    if (!(fx > -1.0f && fx < 256.0f && fy > -1.0f && fy < 256.0f))
        return false;
    const int32_t x = int32_t(fx), y = int32_t(fy);
    if (x < 0 || x > 255 || y < 0 || y > 255)
        return false;
    return (b->mask[uint32_t(y) * 8 + uint32_t(x) / 32] >> (uint32_t(x) % 32)) & 1u;
}

// Queues a stamp for the next brush pass, and returns false without a body, with a full queue, or
// when strength is not above zero, NaN included. The entry copies the values it needs and keeps no
// pointer to the body, so the body may be freed before the stamp is drawn.
bool WaterRenderer::AddStamp(cWaterBody* b, cTexture* texture, const float point[3], const float size[2],
                             float strength, float angle)
{
    if (!b || mBrushCount == kMostBrushes || !(strength > 0.0f))
        return false;
    WaterBrush& brush = mBrushes[mBrushCount++];
    float lx, ly;
    ToLocal(b->inverseWorld, point, lx, ly);
    // For a point at the centre of a body 10 wide, a stamp of size 2 gives e = 0.1, u = 0.45 and
    // width = 25.6.
    const float e = size[0] * b->inverseSize[0] * 0.5f;
    const float f = size[1] * b->inverseSize[1] * 0.5f;
    brush.u = (lx - e) * 0.5f + 0.5f;
    brush.v = (ly - f) * 0.5f + 0.5f;
    brush.width = e * 256.0f;
    brush.height = f * 256.0f;
    brush.strength = strength;
    brush.channel = b->mode;
    brush.stamp = nullptr;
    brush.mask = nullptr;
    TexturePtrAssign(brush.stamp, texture);
    TexturePtrAssign(brush.mask, b->maskTexture);
    // The maps lie in the body's frame, so its own rotation is taken off the stamp's angle.
    brush.cosine = std::cos(angle - b->angle);
    brush.sine = std::sin(angle - b->angle);
    return true;
}

void WaterRenderer::RenderWaterCallback(uint32_t, int32_t, cViewer** viewers, cDrawStatistics* statistics)
{
    if (SceneRender::AppSwitch(kAppPropRenderWater) && viewers && viewers[0])
        RenderWater(*viewers[0], statistics);
}

// Returns before Update when no body is enabled and in view, so the simulation stands still and
// queued stamps wait until one is.
void WaterRenderer::RenderWater(cViewer& scene, cDrawStatistics* statistics)
{
    mBodiesDrawn = 0;
    if (mBodyCount == 0)
        return;
    const bool culling = !SceneRender::AppSwitch(kAppPropNoCulling);
    cFrustum frustum;
    if (culling)
        frustum.SetFromMatrix(scene.GetViewProjection());
    cWaterBody* drawn[kMostBodies];
    uint32_t n = 0;
    for (uint32_t i = 0; i < mBodyCount; ++i) {
        cWaterBody* b = mBodyPointers[i];
        if (!(b->flags & 1u))
            continue;
        if (culling && (frustum.ClassifyBox(b->boundsMin, b->boundsMax, 0) & cFrustum::kOutsideBit))
            continue;
        drawn[n++] = b;
    }
    if (n == 0)
        return;
    PushShaderDataScope("WaterRenderer");
    // The simulation opens and closes its own viewer update before the scene's begins, and the
    // bodies drawn below then sample the normal maps it has left.
    Update(scene, statistics);
    Materials::cMaterial* defaultMaterial = SceneRender::FindOrCreateMaterial(kWaterMaterial);
    cTexture* defaultTexture = SceneRender::FindTexture(kDefaultTexture);
    if (scene.BeginUpdate()) {
        for (uint32_t i = 0; i < n; ++i) {
            cWaterBody* b = drawn[i];
            sBodyFlag = (b->flags & 4u) ? 1 : 0;
            SetShaderData(kShaderDataBodyFlag, &sBodyFlag);
            Materials::cMaterial* material =
                b->materialId ? SceneRender::FindOrCreateMaterial(b->materialId) : defaultMaterial;
            SetShaderData(kShaderDataObject, b);
            sModeBlock[0] = b->mode;
            SetShaderData(kShaderDataMode, sModeBlock);
            SceneRender::SetWorld(b->world);
            // Slot positions are fixed, so the unused and missing textures stay as nulls instead
            // of closing up. Only textureA has a default to fall back on.
            cTexture* const t[7] = {mNormal[0], mNormal[1], nullptr, nullptr, b->textureA ? b->textureA : defaultTexture,
                                    b->maskTexture, b->textureB};
            tz::graphics::Raster* rasters[7];
            for (int k = 0; k < 7; ++k)
                rasters[k] = t[k] ? t[k]->GetRaster() : nullptr;
            OV::Draw1(GameRender::SelectMaterialPass(material, 0), mQuadVertices, mQuadIndices, rasters, 7, 0, 6,
                      statistics);
            ++mBodiesDrawn;
        }
        scene.EndUpdate();
    }
    PopShaderDataScope("WaterRenderer");
}
