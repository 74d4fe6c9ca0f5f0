// The drawing side of the light renderer: the global pass over the screen quad, the local
// lights culled against the view and drawn as volumes (shadowed spot lights first render
// their own map), and the sun's shadow map.

#include "graphics/renderers/lights/GlobalShadowRenderer.h"
#include "graphics/renderers/lights/LightRenderer.h"
#include "graphics/renderers/lights/ShadowViewer.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/DirectPropertyList.h"
#include "compat/d3d9/d3d9.h"
#include "gameplay/rules/SphereTree.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/lighting/ILightingEnvironment.h"
#include "graphics/renderers/common/RenderHelpers.h"
#include "graphics/world/DrawEntries.h"
#include "graphics/world/Frustum.h"
#include "graphics/world/Viewer.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kIdLight = 674;
constexpr uint32_t kIdGlobalBlock = 675;
constexpr uint32_t kIdShadowHeader = 676;
constexpr uint32_t kIdShadowMatrix = 685;
// The ids 699, 702, 726 and 738 are bases for the global pass, which adds the slot number. With
// more than three slots, 699 + 3 would run into the specular ids at 702.
constexpr uint32_t kIdGlobalActive = 699;
constexpr uint32_t kIdSpecular = 702;
constexpr uint32_t kIdLocalShadowPass = 719;
constexpr uint32_t kIdShadowKind = 726;
constexpr uint32_t kIdFill = 738;
constexpr uint32_t kShadowSampler = 13;
constexpr uint32_t kShadowTextureGroup = 0x40212A00;
constexpr uint32_t kParallelProjection = 2;
constexpr uint32_t kDepthBoundsState = 180, kDepthMinState = 182, kDepthMaxState = 183;
constexpr uint32_t kWorldMatrixKind = 1;
// Shader-data switches are turned on by pointing an id at this value and off by passing null. Its
// static lifetime keeps the pointer valid after the setting function returns.
const uint32_t kOne = 1;

uint32_t ReverseTestProperty()
{
    static const uint32_t id = Zo::StdC::FNV1HashString8NoCase("renderLightsReverseTest");
    return id;
}

// Only the first viewer of the array counts. A null array, a null first element or a viewer of
// another class gives null.
cViewer* FirstViewer(IViewer* const* viewers)
{
    return viewers && viewers[0] ? dynamic_cast<cViewer*>(viewers[0]) : nullptr;
}

uint8_t* ShadowHeader()
{
    // The cast drops const because BindShadowTarget and DrawLight write the shadow mode into the
    // stored block in place. The result is null when no header is set.
    return static_cast<uint8_t*>(const_cast<void*>(GetShaderData(kIdShadowHeader)));
}

// Render states take 32-bit integers, so a float travels as its bit pattern: 1.0f becomes
// 0x3F800000.
uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// An id of 0, a missing texture manager and an unknown texture all give null, which callers take
// as "draw without it".
tz::graphics::Raster* TextureRaster(uint32_t id, uint32_t group)
{
    cTextureManager* textures = LightRendererServices::Textures();
    if (!id || !textures || !textures->TextureExists(id, group))
        return nullptr;
    cTexture* texture = textures->GetTexture(id, group, 0);
    return texture ? texture->GetRaster() : nullptr;
}

} // namespace

// ---- Local lights -------------------------------------------------------------------------

void LightRenderer::RenderLocalLights(uint32_t, int32_t, IViewer* const* viewers, cDrawStatistics* context)
{
    const cDirectPropertyList& app = AppPropertyList();
    if (!app.GetBool(kAppPropLightsOn))
        return;
    // Read again on every pass, so a change of the setting picks the other volume material from
    // the next pass on.
    SetOption(kOptionReverseTest, app.GetBool(ReverseTestProperty()));
    cViewer* viewer = FirstViewer(viewers);
    if (!viewer)
        return;
    Light* const* lights = nullptr;
    uint32_t count = 0;
    if (app.GetBool(kAppPropNoCulling)) {
        mCandidates.clear();
        // Without culling the list is walked as it stands. Parallel lights belong to the global
        // pass and are left out, while disabled ones stay in and are skipped by the draw loops.
        for (Light* l = mLights; l; l = l->mNext)
            if (l->mType != kParallel)
                mCandidates.push_back(l);
        lights = mCandidates.data();
        count = uint32_t(mCandidates.size());
    } else {
        count = GatherVisibleLights(*viewer);
        lights = mVisible;
        if (count == 0)
            return;
    }
    // The sun and the sky the scene under the volumes was lit by, prepared once for the view
    // within the pass's scope.
    PushShaderDataScope("RenderLocalLights");
    if (mSceneLighting)
        mSceneLighting->Prepare(viewer);
    // Shadowed lights go first: each may have to render its own map with the viewer's update
    // closed. The plain lights then share a single update.
    RenderShadowedLocalLights(*viewer, lights, count, context);
    RenderPlainLocalLights(*viewer, lights, count, context);
    PopShaderDataScope("RenderLocalLights");
    // Both loops above skip this light, so it may be cleared only after them; the choice holds for
    // one frame.
    mModelLitLight = nullptr;
    // The next frame's volumes wait for that frame's map.
    mSunMap = eSunMap::kNone;
}

// Fills mVisible with the lights whose spheres the tree finds in the view frustum.
// ChooseModelLight uses it too, so each call replaces the list of the one before, unless the
// keep-visible setting freezes it.
uint32_t LightRenderer::GatherVisibleLights(cViewer& viewer)
{
    if (AppPropertyList().GetBool(kAppPropKeepVisible))
        return mVisibleCount;
    mVisibleCount = 0;
    if (!mTree)
        return 0;
    cFrustum frustum;
    frustum.SetFromMatrix(viewer.GetViewProjection());
    Gameplay::SphereTreePlane planes[6];
    for (uint32_t i = 0; i < 6; ++i) {
        const cFrustum::PlaneRecord& p = frustum.GetPlane(i);
        planes[i] = {{p.a, p.b, p.c}, p.d};
    }
    uint32_t slots[kMostVisible];
    const uint32_t n = mTree->QueryVolume(planes, slots, kMostVisible, kVisibleMask);
    // A slot past the table or without a light is skipped, so the count can end up lower than n.
    for (uint32_t i = 0; i < n; ++i)
        if (slots[i] < mEntryLights.size() && mEntryLights[slots[i]])
            mVisible[mVisibleCount++] = mEntryLights[slots[i]];
    // Volumes of one type (one material) follow each other: lines, then spots, then points,
    // each type in the order of the lights' index entries.
    std::sort(mVisible, mVisible + mVisibleCount, [](const Light* a, const Light* b) {
        // The index slot settles ties, because std::sort does not keep the order of equal
        // elements.
        return a->mType != b->mType ? a->mType > b->mType : a->mIndexSlot < b->mIndexSlot;
    });
    return mVisibleCount;
}

// Picks the enabled point light nearest to the camera among the visible ones, or null when there
// is none. It refreshes mVisible as a side effect.
const LightRenderer::Light* LightRenderer::ChooseModelLight(cViewer& viewer)
{
    const uint32_t count = GatherVisibleLights(viewer);
    const float* eye = viewer.GetCameraMatrix().m + 12;
    const Light* best = nullptr;
    float bestDistance = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const Light* light = mVisible[i];
        if (light->mType != kPoint || !(light->mFlags & kFlagEnabled))
            continue;
        // Squared distance is enough for comparing: an offset of (3, 4, 0) counts as 25, with no
        // root taken.
        float distance = 0.0f;
        for (int k = 0; k < 3; ++k)
            distance += (light->mPosition[k] - eye[k]) * (light->mPosition[k] - eye[k]);
        // Equal distances are settled by the smaller name id and then the smaller index slot, so
        // the choice does not depend on the order of the list.
        const bool nearer = !best || distance < bestDistance ||
                            (distance == bestDistance &&
                             (light->mNameId < best->mNameId ||
                              (light->mNameId == best->mNameId && light->mIndexSlot < best->mIndexSlot)));
        if (nearer) {
            best = light;
            bestDistance = distance;
        }
    }
    return best;
}

void LightRenderer::RenderShadowedLocalLights(cViewer& viewer, Light* const* lights, uint32_t count,
                                              cDrawStatistics* context)
{
    // With the no-shadows setting, lights flagged to cast shadows are not drawn at all, since the
    // plain pass skips them as well.
    if (!mSpotShadows || AppPropertyList().GetBool(kAppPropNoShadows))
        return;
    const bool shadows = mShadowMode != 0 && !(mOptions & kOptionNoLocalShadows);
    // Without shadow maps one update spans the whole loop. With them it must stay closed here,
    // because DrawShadowedLight renders a map first and then opens an update for each light.
    if (!shadows && !viewer.BeginUpdate())
        return;
    for (uint32_t i = 0; i < count; ++i) {
        Light* light = lights[i];
        // This test and the one in RenderPlainLocalLights split the enabled lights by the
        // casts-shadows flag, so no light is drawn by both passes.
        if (!(light->mFlags & kFlagEnabled) || !(light->mFlags & kFlagCastsShadows) || light == mModelLitLight)
            continue;
        PushShaderDataScope("RenderLocalLight");
        if (shadows)
            DrawShadowedLight(viewer, light, context);
        else
            DrawLightWithGobo(viewer, light, context);
        PopShaderDataScope("RenderLocalLight");
    }
    if (!shadows)
        viewer.EndUpdate();
}

void LightRenderer::RenderPlainLocalLights(cViewer& viewer, Light* const* lights, uint32_t count,
                                           cDrawStatistics* context)
{
    // When the update can't begin, nothing is drawn and EndUpdate is not called; the two must stay
    // paired.
    if (!viewer.BeginUpdate())
        return;
    for (uint32_t i = 0; i < count; ++i) {
        Light* light = lights[i];
        if (!(light->mFlags & kFlagEnabled) || (light->mFlags & kFlagCastsShadows) || light == mModelLitLight)
            continue;
        PushShaderDataScope("RenderLocalLight");
        DrawLightWithGobo(viewer, light, context);
        PopShaderDataScope("RenderLocalLight");
    }
    viewer.EndUpdate();
}

// Renders the spot light's own depth map, then draws its volume reading that map. Setup and Render
// run before the viewer's update begins, and everything bound for the volume is taken back before
// the update ends.
void LightRenderer::DrawShadowedLight(cViewer& viewer, Light* light, cDrawStatistics* context)
{
    SpotShadowRenderer* spot = mSpotShadows;
    if (!spot)
        return;
    // The light's volume matrix also places its shadow camera, so the map covers what the volume
    // lights.
    std::memcpy(spot->mLightMatrix.m, light->mVolume, sizeof light->mVolume);
    spot->mDepthBias = light->mShadowBias;
    spot->mUserValue = (light->mFlags & kFlagShowFrustum) ? 20 : 0;
    spot->Setup(&viewer);
    spot->Render(2, 0, context);
    if (!viewer.BeginUpdate())
        return;
    // Must follow the spot renderer's Setup, which rewrites the shared matrix for this light.
    SetShaderData(kIdShadowMatrix, SharedShadowMatrix(), true);
    SetShaderData(kIdLocalShadowPass, &kOne, true);
    BindShadowTarget(!(mOptions & kOptionNoLocalShadows));
    // Comes after BindShadowTarget, which puts the sun's "rtShadow" texture on the same sampler;
    // in the other order the light would read the sun's map.
    tz::graphics::RequestTexture(kShadowSampler, spot->GetDepthTargetRaster());
    DrawLightWithGobo(viewer, light, context);
    BindShadowTarget(false);
    SetShaderData(kIdLocalShadowPass, nullptr, true);
    viewer.EndUpdate();
}

// A light with no gobo id, or one whose texture can't be found, is still drawn, just without a
// texture. The array passed on is the address of a local, valid for the call only.
void LightRenderer::DrawLightWithGobo(cViewer& viewer, Light* light, cDrawStatistics* context)
{
    tz::graphics::Raster* gobo = light->mGobo ? TextureRaster(light->mGobo, 0) : nullptr;
    if (gobo)
        DrawLight(viewer, light, &gobo, 1, context);
    else
        DrawLight(viewer, light, nullptr, 0, context);
}

// Draws one volume with the material of the given slot: 0 is the normal one, 1 the reverse-test
// one and 5 the debug one. A slot of 6 or more, a material without a usable pass or missing
// buffers draw nothing.
void LightRenderer::DrawVolume(const Light* light, const Volume& volume, uint32_t slot, tz::graphics::Raster* const* textures,
                               uint32_t textureCount, cDrawStatistics* context)
{
    const Materials::cMaterial* material = slot < 6 ? volume.mMaterials[slot] : nullptr;
    tz::graphics::RenderStateBlock* block = GameRender::SelectMaterialPass(material, 0);
    if (!block || !volume.mVertices || !volume.mIndices)
        return;
    // Told only after the checks above, so an observer does not hear of volumes that are skipped.
    if (mObserver)
        mObserver(mObserverContext, light, slot);
    OV::Draw1(block, volume.mVertices, volume.mIndices, textures, textureCount, 0, volume.mIndexCount, context);
    // Logged once for the renderer's first real volume; the debug slot does not count. The mask on
    // the type below keeps the index inside the four names.
    if (!mToldFirstVolume && slot != 5) {
        mToldFirstVolume = true;
        static const char* const kTypes[4] = {"parallel", "point", "spot", "line"};
        AppLog("light renderer: the first light volume drawn: %s light \"%s\" (radius %g)", kTypes[light->mType & 3],
               light->mName, double(light->mRadius));
    }
}

void LightRenderer::DrawLight(cViewer& viewer, Light* light, tz::graphics::Raster* const* textures,
                              uint32_t textureCount, cDrawStatistics* context)
{
    // Parallel lights have no volume to draw here, and the range check also guards the index into
    // mVolumes below.
    if (light->mType < kPoint || light->mType > kLine)
        return;
    PushShaderDataScope("DrawLight");
    D3DMATRIX world{};
    std::memcpy(&world, light->mVolume, sizeof world);
    tz::graphics::SetWorldMatrix(world, kWorldMatrixKind);
    SetShaderData(kIdLight, light, true);
    SetShaderData(kIdSpecular, (light->mFlags & kFlagSpecular) ? &kOne : nullptr, true);

    uint8_t* header = ShadowHeader();
    // The first byte of the header holds the low byte of the shadow mode. It is zeroed for a light
    // that casts no shadows and must be put back after the draw, or later lights would lose
    // theirs.
    const uint8_t savedMode = header ? header[0] : 0;
    if (header && !(light->mFlags & kFlagCastsShadows))
        header[0] = 0;

    // The depth-bounds test keeps the shading to the depth range of the light's sphere. A
    // parallel camera's depth range is left open: it draws without the test.
    bool bounded = false;
    IDirect3DDevice9* device = tz::graphics::D3DDevice();
    if ((mOptions & kOptionDepthBounds) && device && viewer.GetProjectionType() != kParallelProjection) {
        const float* m = viewer.GetViewProjection().m;
        const float* c = light->mBoundsCentre;
        const float r = light->mBoundsRadius;
        // The w of the sphere's centre after the view-projection, which for a perspective camera
        // is its depth along the view.
        const float d = c[0] * m[3] + c[1] * m[7] + c[2] * m[11] + m[15];
        float zmin = d - r, zmax = d + r;
        const float* p = viewer.GetProjection().m;
        const float a = p[6], b = p[14];
        // Turns view depth into depth-buffer values: with a = 1.01 and b = -1.01, a centre at 15
        // and radius 5 go from 10 and 20 to 0.909 and 0.9595. Where the sphere reaches the camera
        // or behind it, the value is left undivided, because dividing by zero or a negative depth
        // gives no usable bound.
        if (zmin > 1e-6f)
            zmin = (a * zmin + b) / zmin;
        if (zmax > 1e-6f)
            zmax = (a * zmax + b) / zmax;
        device->SetRenderState(D3DRENDERSTATETYPE(kDepthBoundsState), kDepthBoundsCode);
        device->SetRenderState(D3DRENDERSTATETYPE(kDepthMinState), FloatBits(zmin));
        device->SetRenderState(D3DRENDERSTATETYPE(kDepthMaxState), FloatBits(zmax));
        bounded = true;
    }
    // The volumes light the scene's points under them, which they find from the scene's depth:
    // the camera's depth target, where it is a texture (read through a copy while it is bound).
    tz::graphics::Raster* sceneDepth = GameRender::SceneDepthTexture(viewer);
    if (sceneDepth)
        tz::graphics::RequestTexture(kSceneDepthSampler, sceneDepth);
    // A point light reads the sun's shadow map of this frame, which hid the sun from parts of
    // the scene under it (a point light has no shadow map of its own).
    const bool sunShadows = light->mType == kPoint && !(light->mFlags & kFlagCastsShadows) &&
                            SunMapUsable(mSunMap != eSunMap::kNone);
    // Only the sampler is bound, not the mode in the header, which stays 0 for this light.
    // SunMapUsable has just set the sun's matrix, replacing one a spot light may have left.
    if (sunShadows)
        BindShadowSampler(true);
    DrawVolume(light, mVolumes[light->mType], (mOptions & kOptionReverseTest) ? 1 : 0, textures, textureCount, context);
    if (sunShadows)
        BindShadowSampler(false);
    if (sceneDepth)
        tz::graphics::RequestTexture(kSceneDepthSampler, nullptr);
    // The test is device state and would otherwise cut off whatever is drawn next.
    if (bounded)
        device->SetRenderState(D3DRENDERSTATETYPE(kDepthBoundsState), 0);
    // No path leaves the function between saving the mode and this line, so the header is always
    // restored.
    if (header)
        header[0] = savedMode;
    if (light->mFlags & kFlagDebugVolume)
        DrawDebugLight(light, context);
    PopShaderDataScope("DrawLight");
}

// Draws the same volume again with the debug material. It sets the world matrix and light data
// itself, inside a scope of its own, instead of relying on what DrawLight set.
void LightRenderer::DrawDebugLight(Light* light, cDrawStatistics* context)
{
    if (light->mType < kPoint || light->mType > kLine)
        return;
    PushShaderDataScope("DrawDebugLight");
    D3DMATRIX world{};
    std::memcpy(&world, light->mVolume, sizeof world);
    tz::graphics::SetWorldMatrix(world, kWorldMatrixKind);
    SetShaderData(kIdLight, light, true);
    DrawVolume(light, mVolumes[light->mType], 5, nullptr, 0, context);
    PopShaderDataScope("DrawDebugLight");
}

// ---- Global lights ------------------------------------------------------------------------

void LightRenderer::RenderGlobalLights(uint32_t, int32_t, IViewer* const* viewers, cDrawStatistics* context)
{
    const cDirectPropertyList& app = AppPropertyList();
    if (!app.GetBool(kAppPropLightsOn))
        return;
    PushShaderDataScope("RenderGlobalLights");
    cViewer* viewer = FirstViewer(viewers);
    if (!viewer || !viewer->BeginUpdate()) {
        // The early way out must pop the scope as well, or the scopes would no longer match.
        PopShaderDataScope("RenderGlobalLights");
        return;
    }
    SetShaderData(kIdShadowMatrix, SharedShadowMatrix(), true);
    for (uint32_t i = 0; i < kGlobalSlots; ++i) {
        // Each slot owns 20 floats of the block, so slot 1 starts at float 20.
        float* e = mGlobalBlock + 20 * i;
        const Light* light = mGlobal[i];
        if (light && (light->mFlags & kFlagEnabled)) {
            const float d = light->mDiffusePower, s = light->mSpecularPower;
            const float f = light->mFillDiffusePower, g = light->mFillSpecularPower;
            // Five groups of four: position, diffuse colour times its power, the bare powers, then
            // the same two groups for the fill light. A colour of 0.5 with power 2 is stored as
            // 1.0, and the fourth value of each power group is the specular power.
            const float entry[20] = {light->mPosition[0], light->mPosition[1], light->mPosition[2], 0,
                                     light->mColor[0] * d, light->mColor[1] * d, light->mColor[2] * d, s,
                                     d, d, d, s,
                                     light->mFillColor[0] * f, light->mFillColor[1] * f, light->mFillColor[2] * f, g,
                                     f, f, f, g};
            std::memcpy(e, entry, sizeof entry);
            // Decided by the fill colour alone: a coloured fill with zero power still switches the
            // fill on, and a black one switches it off.
            const bool fill = light->mFillColor[0] != 0 || light->mFillColor[1] != 0 || light->mFillColor[2] != 0;
            // Kind 0 casts no shadow and 1 is the ordinary kind; 2 needs both flags. It is kept in
            // a member because shader data receives its address.
            mShadowKinds[i][0] = !(light->mFlags & kFlagCastsShadows) ? 0
                                 : (light->mFlags & kFlagShadowKind2)  ? 2
                                                                       : 1;
            SetShaderData(kIdGlobalActive + i, &kOne, true);
            SetShaderData(kIdFill + i, fill ? &kOne : nullptr, true);
            SetShaderData(kIdSpecular + i, (light->mFlags & kFlagSpecular) ? &kOne : nullptr, true);
            SetShaderData(kIdShadowKind + i, mShadowKinds[i], true);
        } else {
            // An empty or disabled slot is cleared completely, so that a light from an earlier
            // frame can't go on shining through old values or switches.
            std::memset(e, 0, 20 * sizeof(float));
            mShadowKinds[i][0] = 0;
            SetShaderData(kIdGlobalActive + i, nullptr, true);
            SetShaderData(kIdFill + i, nullptr, true);
            SetShaderData(kIdSpecular + i, nullptr, true);
            SetShaderData(kIdShadowKind + i, nullptr, true);
        }
    }
    SetShaderData(kIdGlobalBlock, mGlobalBlock, true);
    BindShadowTarget(!(mOptions & kOptionNoGlobalShadows));
    tz::graphics::Raster* texture = nullptr;
    // The setting and a non-zero id are both needed; if the texture is missing, the pass runs
    // without one.
    if (app.GetBool(kAppPropGlobalTexture) && mGlobalTextureId)
        texture = TextureRaster(mGlobalTextureId, 0);
    const Volume& quad = mVolumes[kParallel];
    const Materials::cMaterial* material = quad.mMaterials[2];
    tz::graphics::RenderStateBlock* block = GameRender::SelectMaterialPass(material, 0);
    // The quad's corners are the screen's, which only the pass's own shader reads as such. A
    // material the data does not define draws with the manager's invalid state, which would
    // place the quad as a model at whatever world transform the last draw left: none is drawn.
    if (block && !material->mLoaded) {
        // The message is logged once, though the material is checked on every pass.
        if (!mToldNoGlobalMaterial)
            AppLog("light renderer: the global lights' material 0x%08X is not defined; their pass draws nothing",
                   kVolumeMaterials[kParallel][2]);
        mToldNoGlobalMaterial = true;
        block = nullptr;
    }
    if (block)
        if (quad.mVertices && quad.mIndices) {
            if (mObserver)
                mObserver(mObserverContext, nullptr, 2);
            // Six indices make the two triangles of the quad.
            OV::Draw1(block, quad.mVertices, quad.mIndices, texture ? &texture : nullptr, texture ? 1 : 0, 0, 6,
                      context);
        }
    BindShadowTarget(false);
    viewer->EndUpdate();
    PopShaderDataScope("RenderGlobalLights");
}

// Switches shadow reading on or off as a whole: the mode in the header, its upload and the
// sampler. Disabling writes mode 0, and without a header only the sampler is changed.
void LightRenderer::BindShadowTarget(bool enable)
{
    if (uint8_t* header = ShadowHeader()) {
        const uint32_t mode = enable ? uint32_t(mShadowMode) : 0;
        std::memcpy(header, &mode, sizeof mode);
        SetShaderData(kIdShadowHeader, header, true);
    }
    BindShadowSampler(enable);
}

// Puts the sun's shadow texture on the shadow sampler or takes it off, leaving the header alone.
// DrawLight uses it directly for point lights, whose header mode must stay 0.
void LightRenderer::BindShadowSampler(bool enable)
{
    static const uint32_t shadowId = Zo::StdC::FNV1HashString8NoCase("rtShadow");
    // In mode 0 the sampler is left as it is, for enabling and disabling alike.
    if (mShadowMode == 0)
        return;
    tz::graphics::Raster* raster = enable ? TextureRaster(shadowId, kShadowTextureGroup) : nullptr;
    const bool fetch4 = mShadowMode == 4 || mShadowMode == 5;
    // A missing shadow texture is treated like disabling. In modes 4 and 5 the fetch4 switch is
    // undone too, because it stays on the sampler after the texture has gone.
    if (!raster) {
        tz::graphics::RequestTexture(kShadowSampler, nullptr);
        if (fetch4)
            tz::graphics::SetSamplerState(kShadowSampler, 8, kFetch4Off);
        return;
    }
    tz::graphics::RequestTexture(kShadowSampler, raster);
    tz::graphics::SetSamplerState(kShadowSampler, 1, 3);
    tz::graphics::SetSamplerState(kShadowSampler, 2, 3);
    tz::graphics::SetSamplerState(kShadowSampler, 7, 1);
    const uint32_t filter = (mShadowMode == 6 || mShadowMode == 7) ? 2 : 1;
    tz::graphics::SetSamplerState(kShadowSampler, 5, filter);
    tz::graphics::SetSamplerState(kShadowSampler, 6, filter);
    if (fetch4)
        tz::graphics::SetSamplerState(kShadowSampler, 8, kFetch4On);
}

// ---- The sun's shadow map -----------------------------------------------------------------

void LightRenderer::RenderGlobalShadows(uint32_t flags, int32_t layer, IViewer* const* viewers,
                                        cDrawStatistics* context)
{
    // Draws the sun's map from values in the shadow header, read as floats: direction from 4, bias
    // at 9, view from 10 and cull from 17. Without a header the defaults below serve.
    const cDirectPropertyList& app = AppPropertyList();
    if (app.GetBool(kAppPropNoShadows))
        return;
    const auto* value = static_cast<const float*>(GetShaderData(kIdShadowHeader));
    float direction[3] = {0.61f, 0.0f, -0.92f};
    if (value)
        std::memcpy(direction, value + 4, sizeof direction);
    // Mode 0 means no shadow map, so mSunMap is not touched.
    if (mShadowMode == 0)
        return;
    float bias = -0.0001f;
    float view[7] = {0, 0, 0, 0, 0, 0, 120.0f};
    float cull[6] = {};
    if (value) {
        bias = value[9];
        for (int i = 0; i < 6; ++i)
            view[i] = value[10 + i];
        // The far distance is the sum of values 15 and 16, and value 15 is also passed as the near
        // offset: 10 and 120 give a far of 130.
        view[6] = value[16] + value[15];
        for (int i = 0; i < 6; ++i)
            cull[i] = value[17 + i];
    }
    auto p = [&app](uint32_t id) { return app.GetBool(id) ? 1u : 0u; };
    // Packs eleven App settings into one number, a bit for each: 94 and 97 alone give 32 + 1 = 33.
    const uint32_t options = 32 * p(94) | 8 * p(95) | 16 * p(92) | 4 * p(93) | 2 * p(98) | 1 * p(97) | 64 * p(107) |
                             128 * p(108) | 256 * p(109) | 512 * p(110) | 1024 * p(112);
    GlobalShadowRenderer* sun = mGlobalShadows;
    if (!sun)
        return;
    // The setters must run before Setup, which builds the camera from them. The focus point is not
    // set here and keeps its last value.
    sun->SetShadowDirection(direction);
    sun->mDepthBias = bias;
    sun->SetShadowView(view[0], view[1], view[2], view[3], view[4], view[5], view[6]);
    sun->SetShadowCull(cull[0], cull[1], cull[2], cull[3], cull[4], cull[5]);
    sun->mUserValue = int32_t(options);
    sun->Setup(FirstViewer(viewers));
    sun->Render(layer, flags, context);
    // A renderer that can't render leaves kNone, which keeps models and volumes from reading a map
    // that was not drawn.
    mSunMap = sun->CanRender() ? eSunMap::kDrawn : eSunMap::kNone;
    // The spot lights' maps rewrite the shared matrix later in the frame: the volumes keep the
    // sun's.
    std::memcpy(mSunShadowMatrix, SharedShadowMatrix(), sizeof mSunShadowMatrix);
}

// Besides answering, a true result sets the sun's saved matrix, so callers ask only when they are
// about to read the map. The caller supplies the map's state: models need kDrawn, while point
// lights also accept kModelsDone.
bool LightRenderer::SunMapUsable(bool drawn)
{
    if (!drawn || mShadowMode == 0 || (mOptions & kOptionNoGlobalShadows))
        return false;
    SetShaderData(kIdShadowMatrix, mSunShadowMatrix, true);
    return true;
}

bool LightRenderer::BeginSunShadowedModels()
{
    if (!SunMapUsable(mSunMap == eSunMap::kDrawn))
        return false;
    // SunMapUsable has set the matrix by now; the header mode and sampler stay on until
    // EndSunShadowedModels. When false is returned, nothing has been bound.
    BindShadowTarget(true);
    return true;
}

void LightRenderer::EndSunShadowedModels()
{
    // Within a frame the map goes from kDrawn to kModelsDone here, and to kNone at the end of the
    // local-light pass. A state of kNone is left alone, so calling this without a map does not
    // make one appear usable.
    BindShadowTarget(false);
    // The next frame's models wait for that frame's map; this frame's volumes still read it.
    if (mSunMap == eSunMap::kDrawn)
        mSunMap = eSunMap::kModelsDone;
}
