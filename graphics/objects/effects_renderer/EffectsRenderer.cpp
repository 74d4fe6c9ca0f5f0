/*
 * Draws the effects of a view through D3D9: textured particle sets, model particle sets, single
 * models, text labels and debug boxes. Callers create entries and get integer handles; setters
 * change the record behind a handle, and released slots are used again. Draw runs the passes
 * chosen by its bits in a fixed order and lets the owners of particle sets stream vertices or
 * instances back into this object, with shader data and render states set up around them. The sort
 * pass fills the layer lists that the layer passes read. Initialize must load the table materials
 * before sets that use them are created.
 */
#include "graphics/objects/effects_renderer/EffectsRenderer.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/renderer/draw/BufferDraw.h"
#include "graphics/lighting/ColorConstant.h"
#include "graphics/mesh/upload/StaticBuffer.h"
#include "graphics/world/DrawEntries.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/KeptView.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/text/TextDrawer.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/objects/effects_renderer/EffectsDrawHelpers.h"
#include "graphics/objects/effects_renderer/EffectsModel.h"
#include "graphics/objects/effects_renderer/EffectsRendererSystem.h"
#include "graphics/world/VertexFormats.h"
#include "graphics/world/Viewer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Plexa {

namespace {

constexpr uint32_t kShaderDataLightSample = 537;

// Render-state values.
constexpr uint32_t kBlendSourceAlpha = 5, kBlendInverseSourceAlpha = 6;
// Two blend factors share one word, the source factor in the low half and the destination factor
// in the high half: 6 << 16 | 5 is 0x60005. In D3D9 terms that gives source * alpha + target * (1
// - alpha).
constexpr uint32_t kBlendAlpha = kBlendInverseSourceAlpha << 16 | kBlendSourceAlpha;
constexpr uint32_t kCompareLessEqual = 4, kCompareGreater = 5, kCompareAlways = 8;
constexpr uint32_t kCullNone = 1, kCullClockwise = 2;
constexpr uint32_t kShaderDataBoxCentre = 550;
constexpr uint32_t kShaderDataClearedLight = 547;

// App properties.
constexpr uint32_t kPropDrawEffects = 3;               // bool
constexpr uint32_t kPropSingleModelAlphaCut = 14;      // float
constexpr uint32_t kPropInstanceAlphaCut = 56;         // float
constexpr uint32_t kPropInstancingAllowed = 0xDCD55DA1; // bool
constexpr uint32_t kPropAppendInstances = 0xE83CEDC7;  // bool
constexpr uint32_t kPropInstancingVertices = 0x04780D12; // uint32, a third of the vertex limit
constexpr uint32_t kPropMinimumInstances = 0x04780D18; // int32
constexpr uint32_t kPropFrustumGrowth[2] = {0x013D7382, 0x063B0756}; // float

// Vertex modes and the immediate-draw format slot of each particle vertex kind.
struct ParticleKind
{
    uint32_t mMode;
    uint32_t mFormat;
    // Offsets of the vertex elements, ended by -1. The longest row, kind 4, has five offsets, so
    // with the end mark it fills the array exactly.
    int32_t mOffsets[6];
};
constexpr uint32_t kModePoints = 2, kModeQuads = 3, kModeLines = 4;
// Indexed by the kind number that sets keep in mVertexKind, so moving a row changes how existing
// settings draw. Row 1 lists no offsets: ChooseParticleKind passes over it, and KindOf falls back
// to it.
constexpr ParticleKind kKinds[10] = {
    {kModeQuads, 2, {0, 12, 16, -1}},      {kModeQuads, 2, {-1}},
    {kModeQuads, 6, {0, 16, 32, 36, -1}},  {kModeQuads, 7, {0, 16, 32, 36, -1}},
    {kModeQuads, 8, {0, 16, 32, 44, 48, -1}}, {kModePoints, 0, {0, 12, -1}},
    {kModePoints, 2, {0, 12, 16, -1}},     {kModePoints, 3, {0, 12, 16, -1}},
    {kModeLines, 2, {0, 12, 16, -1}},      {kModeQuads, 2, {0, 64, -1}},
};

const ParticleKind& KindOf(uint32_t kind)
{
    // A kind outside the table is treated as kind 1, quads of four vertices in format slot 2, so
    // streaming still has a vertex count and a format to work with.
    return kind < 10 ? kKinds[kind] : kKinds[1];
}

uint32_t VerticesPerParticle(uint32_t mode)
{
    // An unknown mode gives 0. ReserveVertices tests for that before it divides by the result.
    return mode == kModePoints ? 1 : mode == kModeQuads ? 4 : mode == kModeLines ? 2 : 0;
}

uint32_t PrimitiveOf(uint32_t mode)
{
    return mode == kModePoints ? Materials::kDrawPoints : mode == kModeLines ? Materials::kDrawLines
                                                                              : Materials::kDrawQuads;
}

void BoxCentre(const float box[6], float out[3])
{
    // An empty box has no meaningful middle, so the origin stands in for it. Sets whose bounds
    // were not given yet therefore sort and take light as if they were at (0, 0, 0).
    if (IsEmptyBox(box)) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    for (int i = 0; i < 3; ++i)
        out[i] = (box[i] + box[i + 3]) * 0.5f;
}

const Materials::cMaterial* AsMaterial(const void* material)
{
    return static_cast<const Materials::cMaterial*>(material);
}

void ApplyState(tz::graphics::RenderStateBlock* state)
{
    // A null state is allowed and leaves the device as it is, which lets callers pass on the
    // result of PassState without a test of their own.
    if (!state)
        return;
    SaveMaterialShaderData(state);
    state->Apply();
}

// A world matrix of rows 0 to 2 and the position row 3 (kind 2: a general matrix).
void SetWorld(const float rows[4][4])
{
    D3DMATRIX world{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            world.m[r][c] = rows[r][c];
    tz::graphics::SetWorldMatrix(world, 2);
}

template <typename T> bool InRange(const std::vector<T>& records, int32_t handle)
{
    // Tests the range only, not whether the slot is in use. Methods for which a released slot
    // matters also look at the owner, model or handler pointer of the record.
    return handle >= 0 && size_t(handle) < records.size();
}

const char* const kFirstTable[11] = {
    "Particles_Decal",          "Particles_DecalInvertDepth",    "Particles_DecalIgnoreDepth",
    "Particles_DepthDecal",     "Particles_Additive",            "Particles_AdditiveInvertDepth",
    "Particles_AdditiveIgnoreDepth", "Particles_Modulate",       "Particles_NormalMap",
    "Particles_DepthNormalMap", "Particles_AlphaTestDissolve"};
const char* const kSecondTable[4] = {"ParticlesLightFog_Decal", "ParticlesLightFog_DecalInvertDepth",
                                     "ParticlesLightFog_DecalIgnoreDepth", "ParticlesLightFog_DepthDecal"};

} // namespace

cTextureParticleSet::cTextureParticleSet() { MakeEmptyBox(mBounds); }
cModelParticleSet::cModelParticleSet() { MakeEmptyBox(mBounds); }

const char* cEffectsRenderer::ParticleMaterialName(bool firstTable, uint32_t drawKind)
{
    // A null name becomes the id 0xFFFFFFFF in the constructor, and Initialize then leaves that
    // table slot without a material.
    if (drawKind > 10)
        return nullptr;
    // Kinds 0 to 3 have a name of their own in the second table. Kinds 4 to 10 share one name, so
    // kind 4 gives "Particles_Additive" whichever table is asked for.
    if (!firstTable && drawKind < 4)
        return kSecondTable[drawKind];
    return kFirstTable[drawKind];
}

cEffectsRenderer::cEffectsRenderer(IEffectsRendererResources* resources, cEffectsRendererSystem* system)
    : mResources(resources), mSystem(system)
{
    for (uint32_t table = 0; table < 2; ++table)
        for (uint32_t kind = 0; kind < kTableSize; ++kind) {
            const char* name = ParticleMaterialName(table == 0, kind);
            mMaterialIds[table][kind] = name ? Zo::StdC::FNV1HashString8NoCase(name) : 0xFFFFFFFF;
        }
}

// Shutdown leaves the single models and the light registry alone, so they are let go here. The
// registry has to be last, because RemoveSample gives the samples back through it.
cEffectsRenderer::~cEffectsRenderer()
{
    Shutdown();
    for (cSingleModel& model : mSingleModels) {
        RemoveSample(model.mLightSample);
        if (model.mModel)
            model.mModel->Release();
        if (model.mHandler) {
            model.mHandler->ReleaseEntry(model.mHandlerHandle);
            model.mHandler->Release();
        }
    }
    if (mLightRegistry)
        mLightRegistry->Release();
}

int32_t cEffectsRenderer::Release()
{
    // The count is copied to a local because the member no longer exists once the object has
    // deleted itself.
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

uint32_t cEffectsRenderer::GetParticleMaterialId(bool firstTable, uint32_t drawKind) const
{
    return drawKind < kTableSize ? mMaterialIds[firstTable ? 0 : 1][drawKind] : 0xFFFFFFFF;
}

// Runs in full from Initialize. Draw calls it with instancing false when the change count of the
// app properties has moved, and then the instancing settings keep the values they got at
// initialization.
void cEffectsRenderer::ReadAppProperties(bool instancing)
{
    const cDirectPropertyList& app = AppPropertyList();
    // Remembered so that Draw can compare one number per call and read the properties again only
    // after a change.
    mSeenChangeCount = app.GetChangeCount();
    mSettings.mDrawEnabled = app.GetBool(kPropDrawEffects);
    mSettings.mSingleModelAlphaCut = app.GetFloat(kPropSingleModelAlphaCut);
    mSettings.mInstanceAlphaCut = app.GetFloat(kPropInstanceAlphaCut);
    mFrustumGrowth[0] = mFrustumGrowth[1] = 0.0f;
    // The result is kept beside the value, so a property that is absent leaves the frustum alone
    // instead of growing it by zero.
    mHasFrustumGrowth[0] = cPropertyList::GetFloat(&app, kPropFrustumGrowth[0], mFrustumGrowth[0]);
    mHasFrustumGrowth[1] = cPropertyList::GetFloat(&app, kPropFrustumGrowth[1], mFrustumGrowth[1]);
    if (!instancing)
        return;
    bool on = false;
    // The property has to exist and be true; an absent one counts as off.
    mSettings.mInstancingAllowed = cPropertyList::GetBool(&app, kPropInstancingAllowed, on) && on;
    on = false;
    mSettings.mAppendInstances = cPropertyList::GetBool(&app, kPropAppendInstances, on) && on;
    uint32_t vertices = 0;
    // The property holds a third of the limit, so 500 gives 1500 vertices. Without the property
    // the limit is 3000.
    mSettings.mInstancingVertexLimit =
        cPropertyList::GetUInt32(&app, kPropInstancingVertices, vertices) ? vertices * 3 : 3000;
    int32_t minimum = 0;
    // Zero, negative and absent values all give 10. The test for a positive number comes before
    // the cast, which would turn -1 into a huge unsigned minimum and rule out instancing.
    mSettings.mMinimumInstances =
        cPropertyList::GetInt32(&app, kPropMinimumInstances, minimum) && minimum > 0 ? uint32_t(minimum) : 10;
}

bool cEffectsRenderer::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC*)
{
    return messageId == kGrabMessage;
}

bool cEffectsRenderer::Initialize(uint32_t)
{
    ReadAppProperties(true);
    // The server is fetched and the handler added only while none is held, so a second Initialize
    // without a Shutdown between does not register this object twice.
    if (!mMessageServer && (mMessageServer = GetMessageManager()))
        mMessageServer->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kGrabMessage);
    // A material that cannot be found does not make initialization fail. Its slot stays null, and
    // CreateTextureParticleSet later refuses sets that need it.
    for (uint32_t table = 0; table < 2; ++table)
        for (uint32_t kind = 0; kind < kTableSize; ++kind)
            mMaterials[table][kind] = mMaterialIds[table][kind] != 0xFFFFFFFF && mResources
                                          ? mResources->GetMaterial(mMaterialIds[table][kind])
                                          : nullptr;
    mInitialized = true;
    return true;
}

// Ends the particle sets, so their handles are invalid afterwards. Single models, labels and the
// light registry stay; the registry is still needed here to remove the samples of the sets.
bool cEffectsRenderer::Shutdown()
{
    if (mScratchViewer)
        mScratchViewer->Shutdown();
    mScratchViewer.reset();
    if (mMessageServer)
        mMessageServer->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kGrabMessage,
                                      Zo::Messaging::kPriorityAny);
    mMessageServer = nullptr;
    mDrawnModelSet = nullptr;
    mViewer = nullptr;
    if (mCamera)
        mCamera->Release();
    mCamera = nullptr;
    // The lists hold plain pointers into mTextureSets and must not outlast the records cleared
    // further down.
    for (auto& list : mLayerLists)
        list.clear();
    for (cTextureParticleSet& set : mTextureSets) {
        ReleaseTexture(set.mTexture1);
        ReleaseTexture(set.mTexture2);
        RemoveSample(set.mLightSample);
        ReleaseCachedBuffer(set);
    }
    mTextureSets.clear();
    mActiveTextureSets.clear();
    mFreeTextureSets.clear();
    for (cModelParticleSet& set : mModelSets) {
        if (set.mModel)
            set.mModel->Release();
        RemoveSample(set.mLightSample);
    }
    mModelSets.clear();
    mActiveModelSets.clear();
    mFreeModelSets.clear();
    mInitialized = false;
    return true;
}

// Takes the handle released last, or grows the vector when none is free. Growth can move the
// records, so references and pointers to them must not be kept across a call. A reused record
// still holds its old contents, and the caller resets it.
template <typename T> int32_t cEffectsRenderer::Allocate(std::vector<T>& records, std::vector<int32_t>& freeList)
{
    if (freeList.empty()) {
        records.emplace_back();
        return int32_t(records.size() - 1);
    }
    const int32_t handle = freeList.back();
    freeList.pop_back();
    return handle;
}

// Gives a texture that must go back through ReleaseTexture. The built-in key yields the
// placeholder of the system, which is lent and not counted; the key for no resource yields null
// without asking the resources.
void* cEffectsRenderer::ResolveTexture(uint64_t key)
{
    if (key == kNoResource)
        return nullptr;
    if (key == kBuiltInResourceKey)
        return mSystem ? static_cast<void*>(mSystem->GetPlaceholder()) : nullptr;
    return mResources ? mResources->AcquireTexture(key) : nullptr;
}

void cEffectsRenderer::BindTexture(uint32_t stage, void* texture)
{
    tz::graphics::Raster* raster = nullptr;
    // The placeholder is already a raster, while other textures are opaque pointers that the
    // resources translate. The comparison has to come first so that the placeholder is not handed
    // to TextureRaster.
    if (texture && mSystem && texture == static_cast<void*>(mSystem->GetPlaceholder()))
        raster = mSystem->GetPlaceholder();
    else if (texture && mResources)
        raster = mResources->TextureRaster(texture);
    // With no raster the stage keeps what was bound before; nothing is unbound here.
    if (raster)
        tz::graphics::SetTexture(stage, raster);
}

void cEffectsRenderer::ReleaseTexture(void*& texture)
{
    // The placeholder belongs to the store.
    if (texture && (!mSystem || texture != static_cast<void*>(mSystem->GetPlaceholder())) && mResources)
        mResources->ReleaseTexture(texture);
    // Cleared in all cases, so releasing the same field twice does no harm.
    texture = nullptr;
}

// Returns a model that carries a reference for the caller, who releases it with the entry. The
// built-in key gives the default model directly. A missing key or a failed load gives it only when
// mUseDefaults is set, otherwise null.
cEffectsModel* cEffectsRenderer::ResolveModel(uint64_t key)
{
    cEffectsModel* cube = mSystem ? mSystem->GetDefaultModel() : nullptr;
    auto withCube = [cube]() {
        // The system keeps its own hold on the default model, so a reference is added for the
        // entry that will later call Release.
        if (cube)
            cube->AddRef();
        return cube;
    };
    if (key == kBuiltInResourceKey)
        return withCube();
    if (key == kNoResource)
        return mUseDefaults ? withCube() : nullptr;
    if (cEffectsModel* model = mResources ? mResources->LoadModel(key) : nullptr)
        return model;
    return mUseDefaults ? withCube() : nullptr;
}

// Adds the sample on first use and moves it afterwards, so an entry owns at most one sample.
// Without a registry nothing happens, and SetLightRegistry places samples for active entries
// later.
void cEffectsRenderer::PlaceSample(LightSample*& sample, const float point[3])
{
    if (!mLightRegistry)
        return;
    if (sample)
        mLightRegistry->MoveSample(sample, point);
    else
        sample = mLightRegistry->AddSample(point);
}

void cEffectsRenderer::RemoveSample(LightSample*& sample)
{
    if (sample && mLightRegistry)
        mLightRegistry->RemoveSample(sample);
    // The pointer is dropped even without a registry, so the record does not keep a sample it
    // cannot give back.
    sample = nullptr;
}

// Copies the offsets of a kind and closes them with -1; the return value leaves the end mark out.
// Kind 4 writes 0, 16, 32, 44, 48, -1 and returns 5. A kind of 10 or more writes just the end mark
// and returns 0.
uint32_t cEffectsRenderer::GetParticleVertexLayout(uint32_t kind, int32_t offsets[8])
{
    uint32_t count = 0;
    if (kind < 10)
        for (; count < 6 && kKinds[kind].mOffsets[count] >= 0; ++count)
            offsets[count] = kKinds[kind].mOffsets[count];
    if (count < 8)
        offsets[count] = -1;
    return count;
}

// Takes the first usable kind from a list that must end with 32, which is also the answer when
// nothing fits or the list is null. Kinds 1 and above 9 are passed over: {1, 12, 6, 32} gives 6.
uint32_t cEffectsRenderer::ChooseParticleKind(const uint32_t* wanted)
{
    for (; wanted && *wanted != 32; ++wanted)
        if (*wanted == 0 || (*wanted >= 2 && *wanted <= 9))
            return *wanted;
    return 32;
}

uint32_t cEffectsRenderer::ChooseMaterialVertexKind(uint64_t materialKey, uint32_t a, uint32_t, uint32_t)
{
    // No custom particle kinds are registered: the resource cache's choice stands.
    return mResources ? mResources->DefaultParticleKind(materialKey, a) : a;
}

// ---- Texture particle sets -------------------------------------------------------------

bool cEffectsRenderer::CreateTextureParticleSet(IParticleSetOwner* owner, const DrawSettings& settings,
                                                int32_t& handle)
{
    const void* material = nullptr;
    const void* info = nullptr;
    void* texture1 = nullptr;
    void* texture2 = nullptr;
    // In material mode the first key names the material and the second the texture. In the other
    // modes the mode number picks a table material and both keys are textures.
    if (settings.mDrawMode == DrawSettings::kMaterialMode) {
        material = mResources ? mResources->FindMaterial(settings.mFirstKey, &info) : nullptr;
        if (!material)
            return false;
        texture1 = ResolveTexture(settings.mSecondKey);
        const uint32_t high = uint32_t(settings.mSecondKey >> 32);
        // A key whose high word is at least 0x40000000 and has 0x28 in bits 8 to 15 also loads a
        // partner texture, whose key differs in that byte alone. A high word of 0x40002812 becomes
        // 0x40002C12, and the low word stays the same.
        if (settings.mSecondKey != kNoResource && high >= 0x40000000 && ((high >> 8) & 0xFF) == 0x28) {
            const uint32_t replaced = (high & ~0xFF00u) | 0x2C00u;
            texture2 = ResolveTexture(uint64_t(replaced) << 32 | uint32_t(settings.mSecondKey));
        }
    } else {
        // The same two flags make StreamLayer clear the light data for the batch, so the choice of
        // table and that step belong together.
        const bool first = settings.mDrawFlags & (DrawSettings::kFlagLight | DrawSettings::kFlagNoFog);
        material = settings.mDrawMode < kTableSize ? mMaterials[first ? 0 : 1][settings.mDrawMode] : nullptr;
        texture1 = ResolveTexture(settings.mFirstKey);
        texture2 = ResolveTexture(settings.mSecondKey);
        // Outside material mode the first texture is required unless defaults are allowed. Both
        // textures may have been acquired by now, so they are given back before failing. The
        // second may be null without harm.
        if (!material || (!texture1 && !mUseDefaults)) {
            ReleaseTexture(texture1);
            ReleaseTexture(texture2);
            return false;
        }
    }
    // The slot is taken after the last step that can fail, so a refused set leaves no half-filled
    // record behind.
    handle = Allocate(mTextureSets, mFreeTextureSets);
    cTextureParticleSet& set = mTextureSets[size_t(handle)];
    // A released set stays in mActiveTextureSets until the next sort. If its slot is reused before
    // that, mListed must survive the reset, or activating the new set would list the same index
    // twice and draw it twice.
    const bool listed = set.mListed;
    set = cTextureParticleSet{};
    set.mListed = listed;
    set.mOwner = owner;
    set.mSettings = settings;
    set.mTexture1 = texture1;
    set.mTexture2 = texture2;
    set.mMaterial = material;
    set.mInfo = info;
    return true;
}

void cEffectsRenderer::ReleaseTextureParticleSet(int32_t handle)
{
    // A null owner marks a free slot. The test keeps a second release from putting the handle on
    // the free list again, which would give one slot to two sets. It also means that a set needs
    // an owner to be released through here.
    if (!InRange(mTextureSets, handle) || !mTextureSets[size_t(handle)].mOwner)
        return;
    cTextureParticleSet& set = mTextureSets[size_t(handle)];
    ReleaseTexture(set.mTexture1);
    ReleaseTexture(set.mTexture2);
    RemoveSample(set.mLightSample);
    ReleaseCachedBuffer(set);
    set.mOwner = nullptr;
    // The index is not taken out of the active list here; SortTextureSets drops it when it finds
    // the set inactive.
    set.mActive = false;
    set.mShaderData.reset();
    mFreeTextureSets.push_back(handle);
}

// Widens the box by half a particle on each side, since the particles reach past their centres: 0
// to 10 with a size of 2 becomes -1 to 11. The light sample moves to the new centre.
void cEffectsRenderer::SetTextureParticleSetBounds(int32_t handle, const float box[6], float particleSize)
{
    if (!InRange(mTextureSets, handle))
        return;
    cTextureParticleSet& set = mTextureSets[size_t(handle)];
    std::copy(box, box + 6, set.mBounds);
    // An empty box is left as it is, so that later tests still recognise it as empty and skip
    // culling.
    if (!IsEmptyBox(set.mBounds))
        for (int i = 0; i < 3; ++i) {
            set.mBounds[i] -= particleSize * 0.5f;
            set.mBounds[i + 3] += particleSize * 0.5f;
        }
    float centre[3];
    BoxCentre(set.mBounds, centre);
    PlaceSample(set.mLightSample, centre);
    // The cached vertices belong to the old bounds. Dropping them makes the next draw ask the
    // owner to stream again; an owner with a static buffer has to come through here for new
    // vertices to show.
    ReleaseCachedBuffer(set);
}

void cEffectsRenderer::SetTextureParticleSetActive(int32_t handle, bool active)
{
    if (!InRange(mTextureSets, handle))
        return;
    cTextureParticleSet& set = mTextureSets[size_t(handle)];
    set.mActive = active;
    // Switching off just clears the flag, and the sort removes the index later. A set switched off
    // and on between two sorts is therefore still listed and must not be added again.
    if (active && !set.mListed) {
        mActiveTextureSets.push_back(uint16_t(handle));
        set.mListed = true;
    }
}

// The tint is sent as the colour constant when the set is drawn from its static buffer, so it can
// change without streaming the vertices again.
void cEffectsRenderer::SetTextureParticleSetTint(int32_t handle, const float color[3], float alpha)
{
    if (!InRange(mTextureSets, handle))
        return;
    float* tint = mTextureSets[size_t(handle)].mTint;
    std::copy(color, color + 3, tint);
    tint[3] = alpha;
}

// ---- Model particle sets ---------------------------------------------------------------

void cEffectsRenderer::ComputeInstancing(cModelParticleSet& set)
{
    set.mInstancing = -1;
    if (!set.mModel)
        return;
    const auto& meshes = set.mModel->GetMeshes();
    // Instancing is considered when at least one mesh stays below the vertex limit; a model whose
    // meshes are all at or above it is left at -1.
    const bool small = std::any_of(meshes.begin(), meshes.end(), [this](const cEffectsModel::Mesh& mesh) {
        return mesh.mVertexCount < mSettings.mInstancingVertexLimit;
    });
    if (!small || meshes.empty())
        return;
    // The first mesh's format among the plain formats: by its text when the model built the
    // mesh, else by its declaration, element by element.
    const cEffectsModel::Mesh& first = meshes[0];
    for (uint32_t i = 0; i < cEffectsRendererSystem::kFormatCount; ++i) {
        const char* plain = cEffectsRendererSystem::PlainFormat(i);
        const bool equal = first.mFormat && *first.mFormat
                               ? std::strcmp(first.mFormat, plain) == 0
                               : first.mDeclaration && VertexDeclarationsEqual(first.mDeclaration, GetVertexDeclaration(plain));
        if (equal) {
            set.mInstancing = int32_t(i);
            return;
        }
    }
}

bool cEffectsRenderer::CreateModelParticleSet(IParticleSetOwner* owner, const DrawSettings& settings, int32_t& handle)
{
    cEffectsModel* model = ResolveModel(settings.mFirstKey);
    // Unlike a texture set, this one fails only for a missing model. A material that is not found
    // stays null, and the set is created all the same.
    if (!model)
        return false;
    const void* material = nullptr;
    const void* info = nullptr;
    if (settings.mDrawMode == DrawSettings::kMaterialMode && mResources)
        material = mResources->FindMaterial(settings.mSecondKey, &info);
    handle = Allocate(mModelSets, mFreeModelSets);
    cModelParticleSet& set = mModelSets[size_t(handle)];
    // Kept across the reset for the same reason as in CreateTextureParticleSet: the index may
    // still be in the active list, waiting for DrawModelSets to drop it.
    const bool listed = set.mListed;
    set = cModelParticleSet{};
    set.mListed = listed;
    set.mOwner = owner;
    set.mSettings = settings;
    set.mModel = model;
    set.mMaterial = material;
    set.mInfo = info;
    ComputeInstancing(set);
    return true;
}

void cEffectsRenderer::ReleaseModelParticleSet(int32_t handle)
{
    // The owner doubles as the mark of a used slot, so a repeated release returns here and the
    // handle goes on the free list once.
    if (!InRange(mModelSets, handle) || !mModelSets[size_t(handle)].mOwner)
        return;
    cModelParticleSet& set = mModelSets[size_t(handle)];
    if (set.mModel)
        set.mModel->Release();
    set.mModel = nullptr;
    RemoveSample(set.mLightSample);
    set.mOwner = nullptr;
    set.mActive = false;
    mFreeModelSets.push_back(handle);
}

// Stores the box as given. The room that the models need around it depends on the model radius, so
// DrawModelSets adds it when it culls, using the size factor kept here.
void cEffectsRenderer::SetModelParticleSetBounds(int32_t handle, const float box[6], float sizeFactor)
{
    if (!InRange(mModelSets, handle))
        return;
    cModelParticleSet& set = mModelSets[size_t(handle)];
    std::copy(box, box + 6, set.mBounds);
    set.mSizeFactor = sizeFactor;
    float centre[3];
    BoxCentre(set.mBounds, centre);
    PlaceSample(set.mLightSample, centre);
}

void cEffectsRenderer::SetModelParticleSetActive(int32_t handle, bool active)
{
    if (!InRange(mModelSets, handle))
        return;
    cModelParticleSet& set = mModelSets[size_t(handle)];
    set.mActive = active;
    if (active && !set.mListed) {
        mActiveModelSets.push_back(uint16_t(handle));
        set.mListed = true;
    }
}

void cEffectsRenderer::SetModelParticleSetTint(int32_t handle, const float color[3], float alpha)
{
    if (!InRange(mModelSets, handle))
        return;
    float* tint = mModelSets[size_t(handle)].mTint;
    std::copy(color, color + 3, tint);
    tint[3] = alpha;
}

// ---- Single models ---------------------------------------------------------------------

bool cEffectsRenderer::CreateSingleModel(uint64_t modelKey, int32_t& handle, float baseScale)
{
    ISingleModelHandler* handler = mResources ? mResources->FindSingleModelHandler(modelKey) : nullptr;
    int32_t handlerHandle = -1;
    cEffectsModel* model = nullptr;
    if (handler) {
        if (!handler->Create(modelKey, handlerHandle, baseScale))
            return false;
        // The reference is taken only after Create has succeeded. ReleaseSingleModel undoes both
        // steps, first the entry inside the handler and then the reference.
        handler->AddRef();
    } else if (!(model = ResolveModel(modelKey))) {
        return false;
    }
    handle = Allocate(mSingleModels, mFreeSingleModels);
    cSingleModel& entry = mSingleModels[size_t(handle)];
    entry = cSingleModel{};
    entry.mModel = model;
    entry.mHandler = handler;
    entry.mHandlerHandle = handlerHandle;
    entry.mBaseScale = baseScale;
    return true;
}

void cEffectsRenderer::ReleaseSingleModel(int32_t handle)
{
    if (!InRange(mSingleModels, handle))
        return;
    cSingleModel& entry = mSingleModels[size_t(handle)];
    // With neither model nor handler the slot is free already, and releasing it again would put
    // its handle on the free list twice.
    if (!entry.mModel && !entry.mHandler)
        return;
    if (entry.mHandler) {
        entry.mHandler->ReleaseEntry(entry.mHandlerHandle);
        entry.mHandler->Release();
    }
    if (entry.mModel)
        entry.mModel->Release();
    RemoveSample(entry.mLightSample);
    // Resets the pointers that mark the slot as used, as well as its visibility, so the drawing
    // loops pass over it until it is allocated again.
    entry = cSingleModel{};
    mFreeSingleModels.push_back(handle);
}

void cEffectsRenderer::SetSingleModelVisible(int32_t handle, bool visible)
{
    if (!InRange(mSingleModels, handle))
        return;
    cSingleModel& entry = mSingleModels[size_t(handle)];
    if (entry.mHandler)
        entry.mHandler->SetVisible(entry.mHandlerHandle, visible);
    // Recorded for handler entries too, although the drawing here skips entries without a model.
    entry.mVisible = visible;
}

void cEffectsRenderer::SetSingleModelTransform(int32_t handle, const Transform& transform)
{
    if (!InRange(mSingleModels, handle))
        return;
    cSingleModel& entry = mSingleModels[size_t(handle)];
    if (entry.mHandler) {
        entry.mHandler->SetTransform(entry.mHandlerHandle, transform);
        return;
    }
    entry.mTransform.Assign(transform);
    // The scale is marked as present even if the caller's transform had none, because the base
    // scale has to take effect. A scale of 2 with a base scale of 0.5 ends up as 1.
    entry.mTransform.mFlags |= Transform::kFlagScale;
    entry.mTransform.mScale *= entry.mBaseScale;
    PlaceSample(entry.mLightSample, entry.mTransform.mPosition);
}

void cEffectsRenderer::SetSingleModelColor(int32_t handle, const float color[3], float alpha)
{
    if (!InRange(mSingleModels, handle))
        return;
    cSingleModel& entry = mSingleModels[size_t(handle)];
    if (entry.mHandler) {
        entry.mHandler->SetColor(entry.mHandlerHandle, color, alpha);
        return;
    }
    std::copy(color, color + 3, entry.mColor);
    entry.mColor[3] = alpha;
}

// The value has a meaning for handlers alone, so an entry with its own model ignores it.
void cEffectsRenderer::SetSingleModelCustom(int32_t handle, uint32_t value, float f)
{
    if (InRange(mSingleModels, handle) && mSingleModels[size_t(handle)].mHandler)
        mSingleModels[size_t(handle)].mHandler->SetCustom(mSingleModels[size_t(handle)].mHandlerHandle, value, f);
}

void cEffectsRenderer::SetSingleModelMaterial(int32_t handle, uint64_t materialKey)
{
    if (!InRange(mSingleModels, handle))
        return;
    cSingleModel& entry = mSingleModels[size_t(handle)];
    if (entry.mHandler) {
        entry.mHandler->SetMaterial(entry.mHandlerHandle, materialKey);
        return;
    }
    // Cleared first so that a failed or impossible lookup cannot leave the data of the old
    // material beside the new one. A material that is not found puts the entry back to drawing
    // without one.
    entry.mMaterialInfo = nullptr;
    entry.mMaterial = mResources ? mResources->FindMaterial(materialKey, &entry.mMaterialInfo) : nullptr;
}

// Applies to entries with their own model. The owner is stored before the message goes out, so a
// receiver that looks at the model already finds the new owner.
void cEffectsRenderer::SetSingleModelOwner(int32_t handle, Zo::COM::IRefCount* owner)
{
    if (!InRange(mSingleModels, handle) || !mSingleModels[size_t(handle)].mModel)
        return;
    cEffectsModel* model = mSingleModels[size_t(handle)].mModel;
    model->SetOwner(owner);
    if (mResources)
        mResources->SendModelMessage(kOwnerMessage, model);
}

// Writes words from the start of an entry's own parameter block, which is sent when the entry is
// drawn. Words past the given count keep their earlier values. Model particle sets and entries run
// by a handler have no such block, and the call returns false for them.
bool cEffectsRenderer::SetEntryShaderData(const EntryShaderDataTarget& target)
{
    // The block holds 64 words: a longer write is refused before anything is copied.
    if (target.mWordCount > 64 || (target.mWordCount && !target.mWords))
        return false;
    std::array<uint32_t, 64>* block = nullptr;
    if (target.mKind == EntryShaderDataTarget::kTextureParticleSet) {
        if (!InRange(mTextureSets, target.mHandle))
            return false;
        cTextureParticleSet& set = mTextureSets[size_t(target.mHandle)];
        auto& data = set.mShaderData;
        if (!data) {
            // Made on first use, starting from the material's own parameters when it has them.
            data = std::make_unique<std::array<uint32_t, 64>>();
            const auto* info = static_cast<const cMaterialInfo*>(set.mInfo);
            const int32_t at = info ? info->FindData(kShaderDataIDCustomParams) : -1;
            if (at >= 0) {
                const cMaterialInfoData* entry = info->GetEntries()[size_t(at)];
                // At most 256 bytes are copied, the size of 64 words. A shorter payload leaves the
                // rest of the block at zero, which make_unique put there.
                if (entry->mPayload)
                    std::memcpy(data->data(), entry->mPayload, std::min<size_t>(entry->mPayloadSize, 256));
            }
        }
        block = data.get();
    } else if (target.mKind == EntryShaderDataTarget::kSingleModel) {
        if (!InRange(mSingleModels, target.mHandle) || mSingleModels[size_t(target.mHandle)].mHandler)
            return false;
        auto& data = mSingleModels[size_t(target.mHandle)].mModelInfo;
        // A single model starts from zeros instead of the parameters of its material, so words
        // that were not written are sent as 0.
        if (!data)
            data = std::make_unique<std::array<uint32_t, 64>>();
        block = data.get();
    } else {
        return false;
    }
    std::copy(target.mWords, target.mWords + target.mWordCount, block->begin());
    return true;
}

// ---- Viewer, light samples, pointer ----------------------------------------------------

void cEffectsRenderer::SetViewer(cViewer* viewer, IGameCameraControl* camera)
{
    // The viewer is kept as a plain pointer and is not released in Shutdown, so the caller has to
    // keep it alive until it is replaced. The camera is held by reference.
    mViewer = viewer;
    zostl::IntrusivePtrAssign(mCamera, camera);
}

void cEffectsRenderer::SetLayerTarget(uint32_t layer, uint64_t key)
{
    // Layers 1 to 3 can have a target of their own, stored at index 0 to 2. Layer 0 is drawn
    // straight through the viewer, so a target for it is ignored.
    if (layer >= 1 && layer <= 3)
        mLayerTargets[layer - 1] = key;
}

// Moves the samples from one registry to another. The old ones are removed first, while
// mLightRegistry still points to the registry that made them. Then active sets and visible models
// get new ones; an inactive set gets its sample when its bounds are set again.
void cEffectsRenderer::SetLightRegistry(ILightSampleRegistry* registry)
{
    if (registry == mLightRegistry)
        return;
    for (cTextureParticleSet& set : mTextureSets)
        RemoveSample(set.mLightSample);
    for (cModelParticleSet& set : mModelSets)
        RemoveSample(set.mLightSample);
    for (cSingleModel& entry : mSingleModels)
        RemoveSample(entry.mLightSample);
    zostl::IntrusivePtrAssign(mLightRegistry, registry);
    if (!registry)
        return;
    float centre[3];
    for (uint16_t index : mActiveTextureSets) {
        cTextureParticleSet& set = mTextureSets[index];
        if (set.mActive) {
            BoxCentre(set.mBounds, centre);
            PlaceSample(set.mLightSample, centre);
        }
    }
    for (uint16_t index : mActiveModelSets) {
        cModelParticleSet& set = mModelSets[index];
        if (set.mActive) {
            BoxCentre(set.mBounds, centre);
            PlaceSample(set.mLightSample, centre);
        }
    }
    for (cSingleModel& entry : mSingleModels)
        if (entry.mVisible && entry.mModel) {
            BoxCentre(entry.mModel->GetBounds(), centre);
            PlaceSample(entry.mLightSample, centre);
        }
}

// Stores the pointer until FillViewData answers it once. The buttons become bits 1, 2 and 4, so
// the first and third together give 5. A later call before that answer replaces the earlier one.
void cEffectsRenderer::SetPointer(int32_t x, int32_t y, bool button0, bool button1, bool button2)
{
    mPointer[0] = x;
    mPointer[1] = y;
    mButtons = (button0 ? 1u : 0u) | (button1 ? 2u : 0u) | (button2 ? 4u : 0u);
    mPointerPending = true;
}

void cEffectsRenderer::SetPositionOverride(const float position[3])
{
    std::copy(position, position + 3, mPositionOverride);
}

void cEffectsRenderer::OffsetView(float x, float y)
{
    if (!mViewer)
        return;
    int32_t rect[4];
    mViewer->GetViewportRect(rect);
    const float width = float(rect[2] - rect[0]), height = float(rect[3] - rect[1]);
    // A viewport without area would make the division below meaningless, so the offset is dropped.
    if (width <= 0.0f || height <= 0.0f)
        return;
    // The viewer takes the offset as a fraction of the viewport: 64 pixels in a width of 1280
    // become 0.05.
    mViewer->SetViewOffset(x / width, y / height);
}

bool cEffectsRenderer::StartScreenFilter(const uint8_t*, int32_t& handle)
{
    handle = -1;
    return false;
}

// Fills the record with the camera, the view projection and, when a pointer request is waiting, a
// ray through the pointer. Without a viewer the fields are left as they were. The address is kept
// in mViewData and read again by Draw, so the record has to outlive its use there.
void cEffectsRenderer::FillViewData(EffectsViewCamera& record)
{
    if (mViewer) {
        const Matrix4& camera = mViewer->GetCameraMatrix();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                record.mCameraRows[r][c] = camera.m[r * 4 + c];
        // The override replaces the position but not the camera rows, and the pointer ray below
        // starts from the replaced position as well.
        const float* position = mUsePositionOverride ? mPositionOverride : record.mCameraRows[3];
        std::copy(position, position + 3, record.mCameraPosition);
        std::copy(mViewer->GetViewProjection().m, mViewer->GetViewProjection().m + 16, record.mViewProjection);
        record.mPointerValid = 0;
        int32_t rect[4];
        mViewer->GetViewportRect(rect);
        const float width = float(rect[2] - rect[0]), height = float(rect[3] - rect[1]);
        // An empty viewport has no pointer direction: the request is answered invalid.
        if (mPointerPending && width > 0.0f && height > 0.0f) {
            // Turns pixels into the -1 to 1 range of clip space, with y turned round because
            // pixels count downwards. In an 800 by 600 viewport at the origin, the pixel (600,
            // 150) becomes (0.5, 0.5).
            const float nx = 2.0f * (float(mPointer[0]) - float(rect[0])) / width - 1.0f;
            const float ny = 1.0f - 2.0f * (float(mPointer[1]) - float(rect[1])) / height;
            const float* m = mViewer->GetInverseViewProjection().m;
            float p[4];
            // Takes the point at depth 1, the far end of the D3D depth range, back to world space
            // as the row vector (nx, ny, 1, 1) times the inverse matrix.
            for (int c = 0; c < 4; ++c)
                p[c] = nx * m[c] + ny * m[4 + c] + 1.0f * m[8 + c] + m[12 + c];
            float direction[3];
            // The division by w undoes the perspective and is left out when w is zero. Subtracting
            // the camera position makes the point a direction, which is normalized next.
            for (int i = 0; i < 3; ++i)
                direction[i] = (p[3] != 0.0f ? p[i] / p[3] : p[i]) - record.mCameraPosition[i];
            NormalizeVector3(record.mPointerDirection, direction);
            std::copy(record.mCameraPosition, record.mCameraPosition + 3, record.mPointerOrigin);
            record.mPointerValid = 1;
            // A bit is set where a button differs from the last answered request: 1 before and 3
            // now gives 2. The old state moves on only with an answer, so a change during an empty
            // viewport is reported later.
            record.mChangedButtons = mButtons ^ mPreviousButtons;
            record.mButtons = mButtons;
            mPreviousButtons = mButtons;
        }
    }
    mViewData = &record;
    // The request is used up even if it could not be answered, so an old pointer position does not
    // turn up in a later frame.
    mPointerPending = false;
}

// ---- Camera link -----------------------------------------------------------------------

bool cEffectsRenderer::CameraControlled() const
{
    return mCamera && mCamera->AcceptsControl();
}

int32_t cEffectsRenderer::GetCameraValue(uint32_t id)
{
    return mCamera ? mCamera->GetValue(id) : -1;
}

// A camera that accepts control gets single properties chosen by the flags. Otherwise the whole
// transform goes to the viewer and the flags are not looked at.
void cEffectsRenderer::SetCameraTransform(const Transform& transform, uint32_t flags)
{
    if (!CameraControlled()) {
        if (mViewer)
            mViewer->SetCameraTransform(transform);
        return;
    }
    const bool alternate = flags & kFlagAlternate;
    // The position is sent on each controlled call, while scale and orientation need their flags.
    // kFlagPositionA and kFlagAlternate together pick one of four property ids.
    const uint32_t positionId = (flags & kFlagPositionA) ? (alternate ? 0x0101B542 : 0x0101B541)
                                                         : (alternate ? 0x0101B537 : 0x0101B534);
    mCamera->SetProperty(positionId, transform.mPosition, 3);
    if (flags & kFlagScale)
        mCamera->SetProperty(alternate ? 0x0101D445 : 0x0101D4C7, &transform.mScale, 1);
    if (flags & kFlagOrientation) {
        // The transposed rotation as a quaternion (x, y, z, w).
        const float* r = transform.mRotation.m;
        float m[9] = {r[0], r[3], r[6], r[1], r[4], r[7], r[2], r[5], r[8]};
        float q[4];
        const float trace = m[0] + m[4] + m[8];
        // The four branches solve for the largest quaternion component first, because the others
        // are divided by it and a value near zero would ruin them. The identity has a trace of 3,
        // so s is 4, w is 1 and the rest are 0.
        if (trace > 0.0f) {
            const float s = std::sqrt(trace + 1.0f) * 2.0f;
            q[3] = 0.25f * s;
            q[0] = (m[5] - m[7]) / s;
            q[1] = (m[6] - m[2]) / s;
            q[2] = (m[1] - m[3]) / s;
        } else if (m[0] > m[4] && m[0] > m[8]) {
            const float s = std::sqrt(1.0f + m[0] - m[4] - m[8]) * 2.0f;
            q[3] = (m[5] - m[7]) / s;
            q[0] = 0.25f * s;
            q[1] = (m[1] + m[3]) / s;
            q[2] = (m[6] + m[2]) / s;
        } else if (m[4] > m[8]) {
            const float s = std::sqrt(1.0f + m[4] - m[0] - m[8]) * 2.0f;
            q[3] = (m[6] - m[2]) / s;
            q[0] = (m[1] + m[3]) / s;
            q[1] = 0.25f * s;
            q[2] = (m[5] + m[7]) / s;
        } else {
            const float s = std::sqrt(1.0f + m[8] - m[0] - m[4]) * 2.0f;
            q[3] = (m[1] - m[3]) / s;
            q[0] = (m[6] + m[2]) / s;
            q[1] = (m[5] + m[7]) / s;
            q[2] = 0.25f * s;
        }
        mCamera->SetProperty(alternate ? 0x0101D51F : 0x0101D576, q, 4);
    }
}

// A value of zero or less means that it should stay as it is, so a caller can change one lens
// value alone. The camera gets the field of view in turns, as passed in.
void cEffectsRenderer::SetCameraLens(float fovTurns, float nearClip, float farClip, uint32_t flags)
{
    if (CameraControlled()) {
        const bool alternate = flags & kFlagAlternate;
        if (fovTurns > 0.0f)
            mCamera->SetProperty(alternate ? 0x0109D352 : 0x0109D174, &fovTurns, 1);
        if (nearClip > 0.0f)
            mCamera->SetProperty(alternate ? 0x0109D372 : 0x0109D1AA, &nearClip, 1);
        if (farClip > 0.0f)
            mCamera->SetProperty(alternate ? 0x0109D375 : 0x0109D1AF, &farClip, 1);
        return;
    }
    if (!mViewer)
        return;
    // The viewer works in degrees, so 0.125 turns become 45.
    if (fovTurns > 0.0f)
        mViewer->SetFieldOfView(fovTurns * 360.0f);
    if (nearClip > 0.0f)
        mViewer->SetNearClip(nearClip);
    if (farClip > 0.0f)
        mViewer->SetFarClip(farClip);
}

// Sets the mode directly, without touching mModeStack. A later pop can therefore put back a mode
// from the stack over it. The low 32 bits of the key are the mode.
void cEffectsRenderer::SetCameraMode(uint64_t key)
{
    if (mCamera && key != 0 && key != kNoResource)
        mCamera->SetMode(uint32_t(key));
}

// Sets a mode and returns its place in the stack, which PopCameraMode needs to undo it. The result
// is at least 1, because entry 0 holds the mode from before the first push; -1 means that nothing
// was pushed.
int32_t cEffectsRenderer::PushCameraMode(uint64_t key)
{
    if (!mCamera || key == kNoResource)
        return -1;
    if (mModeStack.empty())
        mModeStack.push_back(int32_t(mCamera->GetMode()));
    const uint32_t mode = uint32_t(key);
    mCamera->SetMode(mode);
    mModeStack.push_back(int32_t(mode));
    return int32_t(mModeStack.size() - 1);
}

// Modes may be popped in any order. With mode 7 saved, pushing 20 and 30 gives indices 1 and 2.
// Popping 1 leaves 7, -1, 30 and the camera unchanged; popping 2 then drops 30 and the -1,
// restores 7 and empties the stack.
void cEffectsRenderer::PopCameraMode(int32_t index)
{
    // An index outside the stack, or the saved entry itself, is ignored.
    if (index <= 0 || size_t(index) >= mModeStack.size())
        return;
    if (size_t(index) + 1 < mModeStack.size()) {
        // An entry below the top is marked instead of erased, so the indices already given out for
        // the entries above it stay right.
        mModeStack[size_t(index)] = -1;
        return;
    }
    mModeStack.pop_back();
    // Entries popped earlier from below the top are dropped now. The loop stops at entry 0, which
    // holds the saved mode.
    while (mModeStack.size() > 1 && mModeStack.back() == -1)
        mModeStack.pop_back();
    if (mCamera && !mModeStack.empty())
        mCamera->RestoreMode(uint32_t(mModeStack.back()));
    // With the saved mode alone left, the stack is emptied, so the next push saves the mode that
    // the camera has at that time.
    if (mModeStack.size() == 1)
        mModeStack.clear();
}

// ---- Text labels -----------------------------------------------------------------------

bool cEffectsRenderer::CreateTextLabel(const char16_t* text, uint64_t fontKey, float size, uint32_t space,
                                       uint32_t alignment, int32_t& handle)
{
    handle = Allocate(mLabels, mFreeLabels);
    cEffectsTextLabel& label = mLabels[size_t(handle)];
    label = cEffectsTextLabel{};
    // A null text becomes an empty string, since the drawer is later given the c_str of the label
    // without a test.
    label.mText = text ? text : u"";
    label.mFontKey = fontKey;
    label.mSize = size;
    label.mSpace = space;
    label.mAlignment = alignment;
    // The size is measured once, at creation, with the same style and size that DrawLabels sets.
    // Without a drawer the width and height keep their initial values.
    if (mTextDrawer) {
        mTextDrawer->SetTextStyle(label.FontId());
        if (size > 0.0f)
            mTextDrawer->SetTextSize(size);
        mTextDrawer->MeasureText(label.mText.c_str(), label.mWidth, label.mHeight);
    }
    return true;
}

void cEffectsRenderer::ReleaseTextLabel(int32_t handle)
{
    if (!InRange(mLabels, handle))
        return;
    mLabels[size_t(handle)] = cEffectsTextLabel{};
    mFreeLabels.push_back(handle);
}

void cEffectsRenderer::SetTextLabelVisible(int32_t handle, bool visible)
{
    if (InRange(mLabels, handle))
        mLabels[size_t(handle)].mVisible = visible;
}

void cEffectsRenderer::FrameSize(float& width, float& height) const
{
    // The back buffer's size while the device has one.
    const tz::graphics::Raster& back = tz::graphics::Driver().backBuffer;
    width = back.width ? float(back.width) : mScreenSize[0];
    height = back.height ? float(back.height) : mScreenSize[1];
}

void cEffectsRenderer::SetTextLabelPlacement(int32_t handle, const float position[3], float scale, float red,
                                             float green, float blue, float alpha, float offsetX, float offsetY)
{
    if (!InRange(mLabels, handle))
        return;
    cEffectsTextLabel& label = mLabels[size_t(handle)];
    // A label in space 1 is anchored where its world position lands on the screen. For the others,
    // and without a viewer, the anchor stays at (0, 0), the middle of the frame, and the position
    // is ignored.
    float ndc[3] = {0, 0, 0};
    if (label.mSpace == 1 && mViewer)
        mViewer->ProjectPoint(position, ndc);
    float width = 0.0f, height = 0.0f;
    FrameSize(width, height);
    label.Place(ndc[0], ndc[1], width, height, scale, offsetX, offsetY);
    label.mColor[0] = red;
    label.mColor[1] = green;
    label.mColor[2] = blue;
    label.mAlpha = alpha;
}

void cEffectsRenderer::DrawLabels(cViewer* viewer)
{
    // Most frames show no label: the camera is left alone then.
    const bool anyVisible =
        std::any_of(mLabels.begin(), mLabels.end(), [](const cEffectsTextLabel& label) { return label.mVisible; });
    if (!mTextDrawer || !viewer || !anyVisible || !viewer->BeginUpdate())
        return;
    // The labels' places are pixels of the frame (as SetTextLabelPlacement measured them): the
    // glyphs go through a camera that maps those pixels onto the target, and the viewer's own
    // camera comes back after them.
    {
        // Bound to this inner block on purpose: the camera is put back when the block ends, before
        // EndUpdate runs on the viewer.
        const tz::graphics::cKeptView kept;
        float width = 0.0f, height = 0.0f;
        FrameSize(width, height);
        if (width > 0.0f && height > 0.0f) {
            D3DMATRIX pixels{};
            // Maps pixels to clip space for row vectors. With a width of 1280, x = 0 gives -1, 640
            // gives 0 and 1280 gives 1. The y scale is negative because pixels count down from the
            // top, so y = 0 gives 1.
            pixels.m[0][0] = 2.0f / width;
            pixels.m[1][1] = -2.0f / height;
            pixels.m[2][2] = 1.0f;
            pixels.m[3][0] = -1.0f;
            pixels.m[3][1] = 1.0f;
            pixels.m[3][3] = 1.0f;
            D3DMATRIX identity{};
            for (int i = 0; i < 4; ++i)
                identity.m[i][i] = 1.0f;
            tz::graphics::DriverData& driver = tz::graphics::Driver();
            driver.camera.view = identity;
            driver.camera.projection = pixels;
            driver.camera.viewProjection = pixels;
            // The driver's camera is written directly, so its transposed copy has to be kept in
            // step by hand, and the change flag below has to be set as well.
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    driver.camera.viewProjectionTransposed.m[i][j] = pixels.m[j][i];
            driver.changed |= tz::graphics::kChangedCamera;
            if (driver.device) {
                driver.device->SetTransform(D3DTS_VIEW, &identity);
                driver.device->SetTransform(D3DTS_PROJECTION, &pixels);
            }
            const float rows[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
            SetWorld(rows);
        }
        for (const cEffectsTextLabel& label : mLabels) {
            if (!label.mVisible)
                continue;
            mTextDrawer->SetTextStyle(label.FontId());
            if (label.mSize > 0.0f)
                mTextDrawer->SetTextSize(label.mSize);
            mTextDrawer->SetTextColor(label.mColor[0], label.mColor[1], label.mColor[2]);
            mTextDrawer->SetTextAlpha(label.mAlpha);
            mTextDrawer->SetTextScale(label.mScale);
            mTextDrawer->DrawText(label.mX, label.mY, label.mText.c_str());
        }
    }
    viewer->EndUpdate();
}

// ---- Streaming -------------------------------------------------------------------------

uint32_t cEffectsRenderer::ReserveVertices(uint32_t particleCount, void** vertices, uint32_t* stride)
{
    *vertices = nullptr;
    *stride = 0;
    const ParticleKind& kind = KindOf(mStreamKind);
    const uint32_t per = VerticesPerParticle(kind.mMode);
    Materials::cBufferDraw* draw = Materials::GetBufferDraw();
    if (!per || !draw || particleCount == 0)
        return 0;
    // The limit is divided before it is multiplied, so a request is cut at a whole particle and a
    // quad is not split between two buffers.
    const uint32_t wanted = std::min(particleCount, Materials::kBufferDrawVertices / per) * per;
    // Locked vertices are turned back into particles, rounding down: 10 vertices for quads count
    // as 2 particles.
    uint32_t granted = draw->LockMore(wanted, vertices, stride, nullptr) / per;
    if (granted == 0) {
        // A full buffer: draw what it holds and try once more, so an owner that streams
        // until its particles are granted always gets on.
        Flush();
        granted = draw->LockMore(wanted, vertices, stride, nullptr) / per;
    }
    return granted;
}

bool cEffectsRenderer::ReserveIndexed(uint32_t vertexCount, void** vertices, uint32_t* stride, uint32_t indexCount,
                                      uint16_t** indices)
{
    Materials::cBufferDraw* draw = Materials::GetBufferDraw();
    return draw && draw->LockWithIndices(vertexCount, vertices, stride, indexCount, indices, nullptr);
}

// Draws what has been streamed so far with the states and shader data now in force. That is why
// StreamLayer calls it before it closes the scopes of a batch.
void cEffectsRenderer::Flush()
{
    Materials::cBufferDraw* draw = Materials::GetBufferDraw();
    if (!draw)
        return;
    const ParticleKind& kind = KindOf(mStreamKind);
    draw->DrawPlain(PrimitiveOf(kind.mMode), nullptr);
    ++mStatistics.mFlushes;
}

// ---- Model instances -------------------------------------------------------------------

ModelInstanceRecord* cEffectsRenderer::GetInstanceBuffer(uint32_t count, uint32_t* stride)
{
    mPendingInstances = std::min(count, cEffectsRendererSystem::kInstances);
    if (stride)
        *stride = sizeof(ModelInstanceRecord);
    return mSystem ? mSystem->GetScratch() : nullptr;
}

// Draws the pending records either as one instanced call or one by one. mDrawnModelSet and
// mCurrentInstancing say which model and format to use, and DrawModelSets sets them just while the
// owner streams.
void cEffectsRenderer::DrawInstances()
{
    const uint32_t count = mPendingInstances;
    // Cleared before the early returns, so a batch is drawn once at most, even if a step below
    // fails.
    mPendingInstances = 0;
    if (count == 0 || !mSystem)
        return;
    ++mStatistics.mInstanceBatches;
    tz::graphics::SetBlendFunction(kBlendAlpha);
    tz::graphics::SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    tz::graphics::SetRenderState(D3DRS_ALPHAFUNC, kCompareGreater);
    ModelInstanceRecord* records = mSystem->GetScratch();
    // Small batches are drawn one by one even when the format allows instancing. This path takes
    // the records as they are; the alpha and frustum tests per instance belong to the loop further
    // down.
    if (mCurrentInstancing >= 0 && count >= mSettings.mMinimumInstances) {
        const uint32_t start = cEffectsRendererSystem::BatchStart(count, mSystem->mUsedInstances,
                                                                  mSettings.mAppendInstances);
        tz::graphics::VertexBuffer* buffer = mSystem->GetInstanceBuffer();
        if (!buffer)
            return;
        // A batch at the start of the buffer may discard the old contents. One placed behind
        // earlier batches must keep them, since the device may still be reading them.
        const uint32_t mode = start == 0 ? 6 : 10; // write discarding, write without overwriting
        auto* vertices = static_cast<InstanceVertex*>(
            buffer->Lock(mode, start * sizeof(InstanceVertex), count * sizeof(InstanceVertex)));
        if (!vertices)
            return;
        // Marks where a following batch may be appended: a start of 100 with 50 instances leaves
        // 150.
        mSystem->mUsedInstances = start + count;
        for (uint32_t i = 0; i < count; ++i)
            vertices[i] = cEffectsRendererSystem::PackInstance(records[i]);
        buffer->Unlock();
        // Position and colour come from the instance stream here, so the world matrix is set to
        // identity and the colour constant to white.
        const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        SetWorld(identity);
        cEffectsModel* model = mDrawnModelSet ? mDrawnModelSet->mModel : nullptr;
        if (model && !model->GetMeshes().empty()) {
            const cEffectsModel::Mesh& mesh = model->GetMeshes()[0];
            PushShaderDataScope("cEffectsRenderer::ReleaseAndDrawModelBuffer");
            const float white[4] = {1, 1, 1, 1};
            SetColorConstant(white);
            // The state of the mesh's own material goes first and that of the set second, so the
            // set wins where both change the same state.
            ApplyState(cEffectsModel::PassState(AsMaterial(mesh.mMaterial)));
            ApplyState(cEffectsModel::PassState(AsMaterial(mDrawnModelSet->mMaterial)));
            tz::graphics::FlushRenderStates();
            if (mesh.mGeometry && mesh.mGeometry->Indices())
                DrawBuffersInstanced(4, mSystem->GetInstancedDeclaration(mCurrentInstancing), mesh.mGeometry->Stream(0),
                                     0, mesh.mVertexCount, mesh.mGeometry->Indices(), 0,
                                     mesh.mGeometry->Indices()->count, buffer, start, count, nullptr);
            PopShaderDataScope();
        }
        ++mStatistics.mInstancedDraws;
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const ModelInstanceRecord& record = records[i];
        // Written as a negated test so that an alpha that is not a number is skipped too, like one
        // at or below the cut.
        if (!(record.mColor[3] > mSettings.mInstanceAlphaCut))
            continue;
        const float* row0 = record.mMatrix[0];
        // The length of the first matrix row is taken as the scale of the whole instance, which
        // presumes the same scale on the three axes.
        const float s = std::sqrt(row0[0] * row0[0] + row0[1] * row0[1] + row0[2] * row0[2]);
        if (mFrustumValid && mDrawnModelSet && mDrawnModelSet->mModel) {
            const float* bounds = mDrawnModelSet->mModel->GetBounds();
            float min[3], max[3];
            for (int a = 0; a < 3; ++a) {
                // The box reaches equally far both ways from the instance position, by the larger
                // of the two sides of the model bounds. Bounds from -1 to 3 at a scale of 2 give 6
                // in both directions.
                const float extent = std::max(bounds[a + 3], -bounds[a]) * s;
                min[a] = record.mMatrix[3][a] - extent;
                max[a] = record.mMatrix[3][a] + extent;
            }
            if (mFrustum.ClassifyBox(min, max, 0) & cFrustum::kOutsideBit)
                continue;
        }
        if (mDrawnModelSet && mDrawnModelSet->mModel) {
            SetWorld(record.mMatrix);
            mDrawnModelSet->mModel->Draw(record.mColor, AsMaterial(mDrawnModelSet->mMaterial), 0, nullptr);
        }
        ++mStatistics.mSingleDraws;
    }
}

// ---- Stages ----------------------------------------------------------------------------

void cEffectsRenderer::GetLayerClearColor(uint32_t layer, float out[4]) const
{
    const bool normal = layer >= 1 && layer <= 3 && mNormalClear[layer - 1];
    const float normalColor[4] = {0.5f, 0.5f, 1.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
        out[i] = normal ? normalColor[i] : 0.0f;
}

// Rebuilds the layer lists from the active sets and drops the inactive ones on the way. The lists
// keep pointers to the records, so they hold until mTextureSets grows. A Draw with layer passes
// but no sort pass uses the lists of the last sort again.
void cEffectsRenderer::SortTextureSets(cViewer* viewer)
{
    for (auto& list : mLayerLists)
        list.clear();
    float eye[3] = {0, 0, 0};
    // Elements 12 to 14 are the translation row of the camera matrix, the place of the eye.
    if (viewer)
        std::copy(viewer->GetCameraMatrix().m + 12, viewer->GetCameraMatrix().m + 15, eye);
    size_t kept = 0;
    for (uint16_t index : mActiveTextureSets) {
        cTextureParticleSet& set = mTextureSets[index];
        if (!set.mActive) {
            set.mListed = false;
            continue;
        }
        // Packs the surviving indices to the front of the list being read. The write position
        // cannot pass the read position, so nothing is overwritten before it has been seen.
        mActiveTextureSets[kept++] = index;
        const uint32_t layer = set.mSettings.mLayer;
        // A set with a layer of 4 or more stays active but gets into no list and is not drawn.
        if (layer >= 4)
            continue;
        float centre[3];
        BoxCentre(set.mBounds, centre);
        // The squared distance is handed to the sort key, which saves a square root for each set.
        float d2 = 0.0f;
        for (int i = 0; i < 3; ++i)
            d2 += (centre[i] - eye[i]) * (centre[i] - eye[i]);
        mLayerLists[layer].emplace_back(ParticleSortKey(set.mSettings.mSortPriority, d2, set.mSettings.mSortOffset),
                                        &set);
        if (layer >= 1)
            mNormalClear[layer - 1] = set.mSettings.mDrawFlags & DrawSettings::kFlagUser1;
    }
    mActiveTextureSets.resize(kept);
    // Larger keys are drawn first. The stable sort leaves sets with equal keys in their active
    // order, so they do not swap places from frame to frame.
    for (auto& list : mLayerLists)
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
}

// Needs a layer from 1 to 3, as it indexes by layer - 1. The scratch viewer is made on first use
// and shared by the layers; if it cannot be set up, the layer is drawn through the main viewer
// instead.
cViewer* cEffectsRenderer::LayerViewer(uint32_t layer, cViewer& viewer)
{
    if (!mScratchViewer) {
        mScratchViewer = std::make_unique<cViewer>();
        if (!mScratchViewer->Initialize(false)) {
            mScratchViewer.reset();
            return &viewer;
        }
    }
    // The scratch viewer draws the view into the layer's target, which it clears first.
    cViewer& scratch = *mScratchViewer;
    // Copied again on each call, since the camera may have moved and the target of the previous
    // layer has to be replaced.
    scratch.CopyFrom(viewer, false, false);
    scratch.SetDepthTarget(nullptr);
    const uint64_t key = mLayerTargets[layer - 1];
    scratch.SetRenderTargetByKey(uint32_t(key), uint32_t(key >> 32), true, 0);
    float clear[4];
    GetLayerClearColor(layer, clear);
    scratch.SetClearColor(clear[0], clear[1], clear[2], clear[3]);
    if (scratch.BeginUpdate()) {
        scratch.ClearTargets(IViewer::kClearColour);
        scratch.EndUpdate();
    }
    // Draw comes here for an empty layer as well while this flag is set, so that old contents of
    // the target are cleared once.
    mClearLayerTarget[layer - 1] = false;
    return &scratch;
}

void cEffectsRenderer::ReleaseCachedBuffer(cTextureParticleSet& set)
{
    if (set.mCachedBuffer)
        set.mCachedBuffer->Release();
    set.mCachedBuffer = nullptr;
}

// The counterpart of the streaming ReserveVertices for a set being recorded into a static buffer.
// Four vertices per particle are assumed, which holds because DrawCachedSet lets quad kinds alone
// through.
uint32_t cEffectsRenderer::cStaticSink::ReserveVertices(uint32_t particleCount, void** vertices, uint32_t* stride)
{
    *vertices = nullptr;
    *stride = 0;
    cStaticBuffer* buffer = StaticBufferDraw::Current();
    if (!buffer || particleCount == 0)
        return 0;
    const uint32_t wanted = std::min(particleCount, Materials::kBufferDrawVertices / 4) * 4;
    const int32_t granted = buffer->AllocVertices(int32_t(wanted), vertices, stride);
    // AllocVertices gives a signed count; zero or less means no room and is reported as 0
    // particles.
    return granted > 0 ? uint32_t(granted) / 4 : 0;
}

bool cEffectsRenderer::cStaticSink::ReserveIndexed(uint32_t vertexCount, void** vertices, uint32_t* stride,
                                                   uint32_t indexCount, uint16_t** indices)
{
    cStaticBuffer* buffer = StaticBufferDraw::Current();
    return buffer && buffer->AllocIndexed(int32_t(vertexCount), vertices, stride, int32_t(indexCount), indices);
}

void cEffectsRenderer::cStaticSink::Flush()
{
    if (cStaticBuffer* buffer = StaticBufferDraw::Current())
        buffer->CloseBatch();
}

// Draws a set from its static buffer, which is filled on first use by the same owner call that
// streams normally, but with mStaticSink as the receiver. A result of false makes StreamLayer
// stream the set in the usual way.
bool cEffectsRenderer::DrawCachedSet(cTextureParticleSet& set)
{
    // Quads of kinds 0, 2, 3 and 4 only.
    const uint32_t kind = set.mSettings.mVertexKind;
    if (kind != 0 && (kind < 2 || kind > 4))
        return false;
    if (!set.mCachedBuffer) {
        if (!StaticBufferDraw::Exists())
            return false;
        cStaticBuffer* buffer = StaticBufferDraw::Begin(0, kStaticQuads, KindOf(kind).mFormat, 0);
        if (!buffer)
            return false;
        if (set.mOwner)
            set.mOwner->StreamVertices(&mStaticSink);
        buffer->Flush();
        set.mCachedBuffer = buffer; // the reference Begin gave
    }
    // Sent on each draw, outside the recorded vertices, so a new tint shows without a new buffer.
    SetColorConstant(set.mTint);
    // Once for each state of the material; the first is applied already.
    const Materials::cMaterial* material = AsMaterial(set.mMaterial);
    set.mCachedBuffer->Dispatch(0, nullptr);
    if (material)
        for (uint32_t i = 1; i < Materials::kMaterialStates; ++i)
            if (material->mStates[i])
                set.mCachedBuffer->Dispatch(0, material->mStates[i]);
    return true;
}

// Draws one sorted layer, joining neighbouring sets with equal settings into a batch. Three shader
// data scopes are nested: one for the layer, one for the batch and one for the set. Streamed
// vertices are drawn later by Flush, so a scope may close only after the vertices that need it
// have been drawn.
void cEffectsRenderer::StreamLayer(uint32_t layer, uint32_t passBits, cViewer* viewer)
{
    uint32_t required = 0;
    if (passBits & kPassShadow)
        required |= DrawSettings::kFlagShadow;
    if (passBits & kPassUser2)
        required |= DrawSettings::kFlagUser2;
    if (!viewer || !viewer->BeginUpdate())
        return;
    PushShaderDataScope("cEffectsRenderer::StreamTextureParticles1");
    const cTextureParticleSet* previous = nullptr;
    bool batchOpen = false;
    // A set that changed shader data keeps its scope open until its batch is drawn, and the
    // next set starts a batch of its own.
    bool setScopeOpen = false;
    // Draws first and then pops from the inside out: the scope of the last set, if it is still
    // open, and then the scope of the batch. In the other order the vertices would be drawn with
    // the shader data of the scope outside.
    auto closeBatch = [&]() {
        if (!batchOpen)
            return;
        Flush();
        if (setScopeOpen)
            PopShaderDataScope();
        PopShaderDataScope();
        setScopeOpen = batchOpen = false;
    };
    for (auto& [key, set] : mLayerLists[layer]) {
        (void)key;
        // With both pass bits given, a set needs both flags; a set with one of them is skipped.
        if ((set->mSettings.mDrawFlags & required) != required)
            continue;
        // Sets with empty bounds are drawn, because there is nothing to test them by. The same
        // goes for sets marked against culling and for a draw without a viewer.
        if (!(set->mSettings.mDrawFlags & DrawSettings::kFlagNoCull) && mFrustumValid && !IsEmptyBox(set->mBounds) &&
            (mFrustum.ClassifyBox(set->mBounds, set->mBounds + 3, 0) & cFrustum::kOutsideBit))
            continue;
        // Compared with the set drawn last and not with the neighbour in the list, since sets that
        // are filtered out or culled between two equal ones do not have to break their batch.
        const bool newBatch = !previous || setScopeOpen || previous->mMaterial != set->mMaterial ||
                              previous->mInfo != set->mInfo || previous->mTexture1 != set->mTexture1 ||
                              previous->mTexture2 != set->mTexture2 ||
                              previous->mSettings.mVertexKind != set->mSettings.mVertexKind ||
                              previous->mLightSample != set->mLightSample ||
                              (previous->mSettings.mDrawFlags & DrawSettings::kFlagStaticBuffer) !=
                                  (set->mSettings.mDrawFlags & DrawSettings::kFlagStaticBuffer);
        if (newBatch) {
            closeBatch();
            PushShaderDataScope("cEffectsRenderer::StreamTextureParticles2");
            batchOpen = true;
            // Has to be set before the owners stream, because ReserveVertices and Flush derive the
            // vertex count and the primitive from it. closeBatch above still needs the old value
            // for its last flush.
            mStreamKind = set->mSettings.mVertexKind;
            tz::graphics::RenderStateBlock* state = cEffectsModel::PassState(AsMaterial(set->mMaterial));
            if (set->mSettings.mDrawFlags & (DrawSettings::kFlagLight | DrawSettings::kFlagNoFog)) {
                static const float kNoLight[4] = {0, 0, 0, 0};
                SetShaderData(kShaderDataClearedLight, kNoLight, true);
            }
            ApplyState(state);
            if (set->mInfo)
                static_cast<const cMaterialInfo*>(set->mInfo)->ApplyShaderData();
            BindTexture(0, set->mTexture1);
            if (set->mTexture2)
                BindTexture(1, set->mTexture2);
            if (Materials::cBufferDraw* draw = Materials::GetBufferDraw()) {
                // The previous batch of the buffer is ended before a new one begins with the
                // primitive and vertex format of this kind.
                draw->EndBatch(nullptr);
                draw->BeginBatch(PrimitiveOf(KindOf(mStreamKind).mMode), KindOf(mStreamKind).mFormat);
            }
        }
        PushShaderDataScope("cEffectsRenderer::StreamTextureParticles3");
        if (set->mLightSample)
            SetShaderData(kShaderDataLightSample, &set->mLightSample->mValue);
        if (set->mShaderData)
            SetShaderData(kShaderDataIDCustomParams, set->mShaderData->data());
        if ((set->mSettings.mDrawFlags & 3) != 3) {
            BoxCentre(set->mBounds, set->mCentre);
            set->mCentre[3] = 1.0f;
            SetShaderData(kShaderDataBoxCentre, set->mCentre, true);
        }
        // Streaming is the normal path and also the way out when the cached draw returns false. A
        // set released after the last sort can still be in the list and has no owner, hence the
        // test.
        if (!(set->mSettings.mDrawFlags & DrawSettings::kFlagStaticBuffer) || !DrawCachedSet(*set))
            if (set->mOwner)
                set->mOwner->StreamVertices(this);
        // If the set changed nothing, its scope is closed at once and the next set may join the
        // batch. Otherwise the scope stays open and forces the next set into a new batch, whose
        // closeBatch draws this one first.
        setScopeOpen = IsShaderDataScopeChanged();
        if (!setScopeOpen)
            PopShaderDataScope();
        ++mStatistics.mParticleSets;
        previous = set;
    }
    closeBatch();
    if (Materials::cBufferDraw* draw = Materials::GetBufferDraw())
        draw->EndBatch(nullptr);
    PopShaderDataScope();
    viewer->EndUpdate();
}

// Has the owner of each visible set fill and draw instances through GetInstanceBuffer and
// DrawInstances. It also does the upkeep that SortTextureSets does for texture sets: inactive sets
// leave the active list here, and their slots can be listed again.
void cEffectsRenderer::DrawModelSets(uint32_t passBits, cViewer* viewer)
{
    mDrawnModelSet = nullptr;
    if (!viewer || !viewer->BeginUpdate())
        return;
    uint32_t required = 0;
    if (passBits & kPassShadow)
        required |= DrawSettings::kFlagShadow;
    if (passBits & kPassUser2)
        required |= DrawSettings::kFlagUser2;
    size_t kept = 0;
    for (uint16_t index : mActiveModelSets) {
        cModelParticleSet& set = mModelSets[index];
        if (!set.mActive) {
            set.mListed = false;
            continue;
        }
        // Kept before the filter and the frustum test, so a set that is skipped in this pass stays
        // active for the next one.
        mActiveModelSets[kept++] = index;
        // Meshes may arrive after the set was created, so the instancing format chosen then has to
        // be worked out again.
        if (set.mModel && set.mModel->FinishLoad())
            ComputeInstancing(set);
        if ((set.mSettings.mDrawFlags & required) != required)
            continue;
        if (!(set.mSettings.mDrawFlags & DrawSettings::kFlagNoCull) && !IsEmptyBox(set.mBounds) && mFrustumValid) {
            float box[6];
            std::copy(set.mBounds, set.mBounds + 6, box);
            // The bounds cover the particles without the size of the models, so they grow by the
            // scaled radius: a factor of 2 and a radius of 1.5 add 3 on each side.
            const float grow = set.mSizeFactor * (set.mModel ? set.mModel->GetRadius() : 0.0f);
            for (int i = 0; i < 3; ++i) {
                box[i] -= grow;
                box[i + 3] += grow;
            }
            if (mFrustum.ClassifyBox(box, box + 3, 0) & cFrustum::kOutsideBit)
                continue;
        }
        mDrawnModelSet = &set;
        PushShaderDataScope("cEffectsRenderer::RenderActiveModelParticleSet");
        if (set.mInfo)
            static_cast<const cMaterialInfo*>(set.mInfo)->ApplyShaderData();
        if (set.mLightSample)
            SetShaderData(kShaderDataLightSample, &set.mLightSample->mValue);
        // DrawInstances reads mCurrentInstancing to pick the instanced declaration. It is put back
        // to -1 after the set, so the next one does not inherit a format that is not its own.
        if (mSettings.mInstancingAllowed && set.mInstancing >= 0) {
            mCurrentInstancing = set.mInstancing;
            BoxCentre(set.mBounds, set.mCentre);
            set.mCentre[3] = 1.0f;
            SetShaderData(kShaderDataBoxCentre, set.mCentre, true);
        }
        if (set.mOwner)
            set.mOwner->StreamInstances(this);
        PopShaderDataScope();
        mCurrentInstancing = -1;
    }
    mActiveModelSets.resize(kept);
    mDrawnModelSet = nullptr;
    viewer->EndUpdate();
}

void cEffectsRenderer::DrawSingleModels(cViewer* viewer)
{
    if (!viewer || !viewer->BeginUpdate())
        return;
    for (cSingleModel& entry : mSingleModels) {
        // Free slots and entries run by a handler have no model and are passed over.
        if (!entry.mModel)
            continue;
        // Called before the visibility test, so the loading of hidden models can finish as well
        // and they are ready when they are shown.
        entry.mModel->FinishLoad();
        if (!entry.mVisible || !(entry.mColor[3] > mSettings.mSingleModelAlphaCut))
            continue;
        float box[6];
        std::copy(entry.mModel->GetBounds(), entry.mModel->GetBounds() + 6, box);
        TransformBoxByTransform(box, entry.mTransform);
        if (mFrustumValid && !IsEmptyBox(box) && (mFrustum.ClassifyBox(box, box + 3, 0) & cFrustum::kOutsideBit))
            continue;
        PushShaderDataScope("cEffectsRenderer::RenderSingleModels");
        const Transform& t = entry.mTransform;
        // Builds rotation times scale with the position in row 3. Without the rotation flag the
        // identity is used, so a scale of 2 puts 2 on the diagonal.
        float rows[4][4] = {};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                rows[r][c] = ((t.mFlags & Transform::kFlagRotation) ? t.mRotation.m[r * 3 + c] : (r == c ? 1.0f : 0.0f)) *
                             t.mScale;
        for (int c = 0; c < 3; ++c)
            rows[3][c] = t.mPosition[c];
        rows[3][3] = 1.0f;
        if (entry.mMaterialInfo)
            static_cast<const cMaterialInfo*>(entry.mMaterialInfo)->ApplyShaderData();
        if (entry.mLightSample)
            SetShaderData(kShaderDataLightSample, &entry.mLightSample->mValue);
        if (entry.mModelInfo)
            SetShaderData(kShaderDataIDCustomParams, entry.mModelInfo->data());
        SetWorld(rows);
        if (const Materials::cMaterial* material = AsMaterial(entry.mMaterial)) {
            // The model is drawn once for each state that the material has, with the index telling
            // Draw which one to use. Without a material there is a single draw.
            for (uint32_t i = 0; i < Materials::kMaterialStates; ++i)
                if (material->mStates[i])
                    entry.mModel->Draw(entry.mColor, material, i, nullptr);
        } else {
            entry.mModel->Draw(entry.mColor, nullptr, 0, nullptr);
        }
        PopShaderDataScope();
        ++mStatistics.mSingleDraws;
    }
    viewer->EndUpdate();
}

// Draws one box as 12 lines of two vertices each. An empty box, a missing buffer or a refused lock
// draws nothing.
void cEffectsRenderer::AddBox(const float box[6], uint32_t color)
{
    // Twelve edges by their corner pairs; corner i takes the maximum x for bit 0, y for bit 1
    // and z for bit 2.
    static constexpr uint8_t kEdges[24] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 4, 1, 5, 2, 6, 3, 7, 0, 2, 1, 3, 4, 6, 5, 7};
    Materials::cBufferDraw* draw = Materials::GetBufferDraw();
    void* data = nullptr;
    uint32_t stride = 0;
    if (!draw || IsEmptyBox(box) || !draw->LockVertices(0, 24, &data, &stride))
        return;
    auto* bytes = static_cast<uint8_t*>(data);
    for (uint32_t v = 0; v < 24; ++v) {
        const uint32_t corner = kEdges[v];
        // Corner 5 has bits 0 and 2 set, so it takes the maximum x, the minimum y and the maximum
        // z.
        const float point[3] = {box[(corner & 1) ? 3 : 0], box[(corner & 2) ? 4 : 1], box[(corner & 4) ? 5 : 2]};
        // The position fills the first 12 bytes of a vertex and the colour the next 4. Stepping by
        // the stride from the lock leaves room for anything that follows them in the format.
        std::memcpy(bytes + v * stride, point, sizeof point);
        std::memcpy(bytes + v * stride + 12, &color, 4);
    }
    draw->Draw(Materials::kDrawLines, AsMaterial(mBoundsMaterial), nullptr, nullptr);
    ++mStatistics.mBoxes;
}

void cEffectsRenderer::DrawBoundingBoxes(cViewer* viewer)
{
    // Looked up on first use, so the material is not requested unless boxes are drawn.
    if (!mBoundsMaterial && mResources)
        mBoundsMaterial = mResources->GetMaterial(Zo::StdC::FNV1HashString8NoCase("GenericStatic"));
    if (!viewer || !viewer->BeginUpdate())
        return;
    PushShaderDataScope("cEffectsRenderer::RenderBoundingBoxes");
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    SetWorld(identity);
    // Sets without a static buffer are drawn in the first round and those with one in the second,
    // in a darker colour, which tells them apart where boxes overlap.
    for (bool cached : {false, true})
        for (uint16_t index : mActiveTextureSets) {
            const cTextureParticleSet& set = mTextureSets[index];
            if (bool(set.mSettings.mDrawFlags & DrawSettings::kFlagStaticBuffer) == cached)
                AddBox(set.mBounds, cached ? 0xFF7F007F : 0xFFFF00FF);
        }
    for (bool cached : {false, true})
        for (uint16_t index : mActiveModelSets) {
            const cModelParticleSet& set = mModelSets[index];
            if (bool(set.mSettings.mDrawFlags & DrawSettings::kFlagStaticBuffer) == cached)
                AddBox(set.mBounds, cached ? 0xFF7F7F00 : 0xFFFF00FF);
        }
    for (const cSingleModel& entry : mSingleModels)
        if (entry.mVisible && entry.mModel) {
            float box[6];
            std::copy(entry.mModel->GetBounds(), entry.mModel->GetBounds() + 6, box);
            TransformBoxByTransform(box, entry.mTransform);
            AddBox(box, 0xFF00FF00);
        }
    PopShaderDataScope();
    viewer->EndUpdate();
}

// The base states for single models and model sets: linear filtering, depth test and write, and
// alpha blending. The alpha test against 0 drops fully transparent pixels, so they do not write
// depth either. Draw changes depth write and culling afterwards for the texture layers.
void cEffectsRenderer::SetMainStates()
{
    for (uint32_t sampler = 0; sampler < 2; ++sampler) {
        tz::graphics::SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        tz::graphics::SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        tz::graphics::SetSamplerState(sampler, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    }
    tz::graphics::SetRenderState(D3DRS_CULLMODE, kCullClockwise);
    tz::graphics::SetRenderState(D3DRS_ZFUNC, kCompareLessEqual);
    tz::graphics::SetRenderState(D3DRS_ZWRITEENABLE, 1);
    tz::graphics::SetBlendFunction(kBlendAlpha);
    tz::graphics::SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    tz::graphics::SetRenderState(D3DRS_ALPHAFUNC, kCompareGreater);
    tz::graphics::SetRenderState(D3DRS_ALPHAREF, 0);
}

// Runs the requested passes in a fixed order: single models, model sets, sorting, layers, labels
// and boxes. The models write depth first, so the particles drawn later are hidden behind them. A
// null viewer is replaced by the one from SetViewer.
void cEffectsRenderer::Draw(uint32_t passBits, uint32_t, cViewer* viewer)
{
    if (AppPropertyList().GetChangeCount() != mSeenChangeCount)
        ReadAppProperties(false);
    if (!mSettings.mDrawEnabled || passBits == 0)
        return;
    if (!viewer)
        viewer = mViewer;
    // Cleared on each call that gets this far, so the counts describe one call and not a whole
    // frame made of several.
    mStatistics = {};
    if (!(passBits & 0xF886))
        return;
    // With this bit the caller's render states stay in force: neither the states set before the
    // passes nor those put back at the end are touched here.
    const bool keep = passBits & kPassKeepStates;
    // Updated before the passes, because they send the values of the samples as shader data.
    if (mLightRegistry)
        mLightRegistry->UpdateSamples(viewer);
    if (!keep)
        SetMainStates();
    // Culling is possible only with a viewer. The planes are built once and shared by the passes,
    // including DrawInstances when an owner calls it.
    mFrustumValid = viewer != nullptr;
    if (viewer) {
        mFrustum.SetFromMatrix(viewer->GetViewProjection());
        for (int i = 0; i < 2; ++i)
            if (mHasFrustumGrowth[i])
                mFrustum.ExpandPlanes(mFrustumGrowth[i]);
    }
    if (passBits & kPassSingleModels)
        DrawSingleModels(viewer);
    if ((passBits & kPassModelSets) && !mActiveModelSets.empty())
        DrawModelSets(passBits, viewer);
    if ((passBits & kPassSort) && !mActiveTextureSets.empty())
        SortTextureSets(viewer);
    if ((passBits & kPassLayers) && !mActiveTextureSets.empty()) {
        if (!keep) {
            // Particles still test against the depth of the models but do not write their own, so
            // they do not cut holes into each other. Culling is off so that they show from both
            // sides.
            tz::graphics::SetRenderState(D3DRS_ZWRITEENABLE, 0);
            tz::graphics::SetRenderState(D3DRS_CULLMODE, kCullNone);
        }
        for (uint32_t layer = 0; layer < 4; ++layer) {
            if (!(passBits & (kPassLayer0 << layer)))
                continue;
            cViewer* through = viewer;
            // A layer with its own target goes through the scratch viewer when it has sets to draw
            // or is due for a clear. A layer without a target is drawn into the main view.
            if (layer >= 1 && viewer && mLayerTargets[layer - 1] != kNoResource &&
                (!mLayerLists[layer].empty() || mClearLayerTarget[layer - 1]))
                through = LayerViewer(layer, *viewer);
            if (!mLayerLists[layer].empty())
                StreamLayer(layer, passBits, through);
        }
    }
    if (passBits & kPassLabels)
        DrawLabels(viewer);
    if (!keep) {
        tz::graphics::SetRenderState(D3DRS_ZFUNC, kCompareLessEqual);
        tz::graphics::SetRenderState(D3DRS_ZWRITEENABLE, 1);
        // Packed like kBlendAlpha: source factor 2 is one and destination factor 1 is zero in
        // D3D9, so later draws replace the target instead of blending with it.
        tz::graphics::SetBlendFunction(0x10002);
        tz::graphics::SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        tz::graphics::SetRenderState(D3DRS_ALPHAFUNC, kCompareAlways);
    }
    // The wish for boxes comes from the record last given to FillViewData; without such a record
    // none are drawn. They follow the restored states, so they are not blended.
    if ((passBits & kPassBounds) && mViewData && mViewData->mDebugBounds)
        DrawBoundingBoxes(viewer);
    if (!keep)
        tz::graphics::SetRenderState(D3DRS_CULLMODE, kCullClockwise);
    // The planes belong to the viewer of this call. Marking them invalid keeps a DrawInstances
    // outside Draw from culling against an old view.
    mFrustumValid = false;
}

} // namespace Plexa
