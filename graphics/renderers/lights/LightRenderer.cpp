/*
 * Keeps the lights of a scene in a doubly linked list and builds, for each light type, a mesh in
 * unit space that a light's matrix can scale and place. The constructor settles which sphere tree
 * to use and fills the four GPU volumes, so replacement services have to be set before it runs to
 * supply the materials. Lights then come from a bare type, a level description or a property list,
 * and all three routes pass through CreateLight. Each light that gets a tree leaf is tied to it by
 * a slot number: the leaf holds the slot, two parallel arrays map it to leaf and light, and the
 * light holds the slot plus one. Changes to position, target, radius or length must end in
 * UpdateLightBounds, or the leaf stays where it was.
 */
#include "graphics/renderers/lights/LightRenderer.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "compat/d3d9/d3d9.h"
#include "data/descriptors/tables/LevelLights.h"
#include "gameplay/rules/SphereTree.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/lighting/ILightingEnvironment.h"
#include "graphics/renderers/common/GeodesicSphere.h"
#include "graphics/world/VertexFormats.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "web/shared/WeldVertices.h"

#include <cmath>
#include <cstring>

namespace {

// Flat facets cut inside the curve their corners lie on, so the corners are pushed out by 5% to
// make up for it.
constexpr float kVolumeScale = 1.05f;
constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kIndex16 = 101;
constexpr uint32_t kTriangleList = 4;
constexpr const char* kUnnamed = "<unnamed>";

Materials::cMaterialManager* gMaterials = nullptr;
cTextureManager* gTextures = nullptr;
// Tells a deliberate null from no override: after SetServices(materials, nullptr), Textures()
// returns null instead of asking the graphics system. Passing two nulls clears the flag and brings
// the global services back.
bool gServicesSet = false;

// Case is ignored, so "Spot" and "SPOT" share one id. Lookups compare ids alone, never the text.
uint32_t NameId(const char* text)
{
    return Zo::StdC::FNV1HashString8NoCase(text);
}

// Indices are cut to 16 bits, so a mesh must stay below 65536 vertices; the largest index pushed
// here is 129.
void Push(std::vector<uint16_t>& out, uint32_t a, uint32_t b, uint32_t c)
{
    out.push_back(uint16_t(a));
    out.push_back(uint16_t(b));
    out.push_back(uint16_t(c));
}

void PushVertex(std::vector<float>& out, float x, float y, float z)
{
    out.push_back(x);
    out.push_back(y);
    out.push_back(z);
}

// Gives the category bit a leaf is inserted with. Parallel lights would fall to the default, but
// CreateLight gives them no leaf.
uint32_t TreeBit(int32_t type)
{
    switch (type) {
    case LightRenderer::kPoint: return LightRenderer::kTreeBitPoint;
    case LightRenderer::kSpot: return LightRenderer::kTreeBitSpot;
    case LightRenderer::kLine: return LightRenderer::kTreeBitLine;
    default: return LightRenderer::kTreeBitOther;
    }
}

// Accepts a property stored either as a vector or as an RGB colour; the second form is tried only
// when the first fails.
bool ReadVector3(const cPropertyList* list, uint32_t id, float (&out)[3])
{
    return cPropertyList::GetVector3(list, id, out) || cPropertyList::GetColorRGB(list, id, out);
}

} // namespace

namespace LightRendererServices {
Materials::cMaterialManager* Materials()
{
    if (gServicesSet)
        return gMaterials;
    return static_cast<Materials::cMaterialManager*>(GetMaterialManager());
}
cTextureManager* Textures()
{
    if (gServicesSet)
        return gTextures;
    cGraphicsSystem* graphics = GetGraphicsSystem();
    return graphics ? graphics->GetTextureManager() : nullptr;
}
} // namespace LightRendererServices

// Rows are indexed by light type and columns match Volume::mMaterials. A zero means no material
// for that column, and BuildVolume skips it.
const uint32_t LightRenderer::kVolumeMaterials[4][6] = {
    {0, 0, 0xED2B949Bu, 0, 0, 0},
    {0x75D4C8CDu, 0x2BA2BC5Du, 0x988A8C92u, 0x04A5C241u, 0xA1713F2Bu, 0x664A7A70u},
    {0x2F0FF9FDu, 0x132C486Du, 0x26E0B2B8u, 0xBB2F91D1u, 0x64A6FA5Bu, 0x538D45CAu},
    {0x0820ABAFu, 0x3091BC7Bu, 0x8EDC6FE2u, 0xDE097997u, 0xC3082CB1u, 0x75EC6B3Cu},
};

void LightRenderer::SetServices(Materials::cMaterialManager* materials, cTextureManager* textures)
{
    gMaterials = materials;
    gTextures = textures;
    gServicesSet = materials || textures;
}

// ---- Meshes -------------------------------------------------------------------------------

void LightRenderer::BuildScreenQuad(Mesh& out)
{
    // The third component is the corner's number, 0 to 3, not a depth. Both triangles share the
    // diagonal from corner 0 to corner 3 and turn the same way.
    out.mVertices = {-1, -1, 0, -1, 1, 1, 1, -1, 2, 1, 1, 3};
    out.mIndices = {0, 2, 3, 0, 3, 1};
}

void LightRenderer::BuildPointVolume(Mesh& out)
{
    const uint32_t count = GameRender::GeodesicVertexCount(1);
    std::vector<float> vertices(size_t(count) * 3);
    // Before welding no vertex is shared: every three consecutive vertices form one triangle, so
    // there are as many indices as vertices.
    std::vector<uint16_t> indices(count);
    GameRender::BuildGeodesicSphere(vertices.data(), 1);
    // Each triangle's winding reversed: the volume is seen from inside.
    for (uint32_t i = 0; i < count / 3; ++i) {
        // Triangle 0 becomes 2, 1, 0 and triangle 1 becomes 5, 4, 3.
        indices[3 * i] = uint16_t(3 * i + 2);
        indices[3 * i + 1] = uint16_t(3 * i + 1);
        indices[3 * i + 2] = uint16_t(3 * i);
    }
    // Goes in as the full vertex count and comes back as the number left after merging. The index
    // count does not change, since the triangles stay and only refer to shared vertices.
    uint32_t kept = count;
    WeldVertices("F3", vertices.data(), kept, indices.data(), int32_t(count));
    vertices.resize(size_t(kept) * 3);
    for (float& v : vertices)
        v *= kVolumeScale;
    out.mVertices = std::move(vertices);
    out.mIndices = std::move(indices);
}

// Builds a cone with its apex at the origin and its base at z = -1, from four rings of eight
// vertices. Ring i (1 to 4) starts at vertex 8 * (i - 1), so the base ring is 24 to 31. All faces
// are wound so that their right-handed normals point into the cone.
void LightRenderer::BuildSpotVolume(Mesh& out)
{
    out.mVertices.clear();
    out.mIndices.clear();
    for (uint32_t i = 1; i <= 4; ++i) {
        const float c = float(i) / 4.0f;
        for (uint32_t j = 0; j < 8; ++j) {
            const float a = float(j) * kPi / 4.0f;
            // Only the radius is enlarged, not the depth: ring 2 has c = 0.5, giving radius 0.525
            // at z = -0.5.
            PushVertex(out.mVertices, c * std::cos(a) * kVolumeScale, c * std::sin(a) * kVolumeScale, -c);
        }
    }
    PushVertex(out.mVertices, 0, 0, 0);  // 32: the apex
    PushVertex(out.mVertices, 0, 0, -1); // 33: the base centre
    for (uint32_t j = 0; j < 7; ++j)
        Push(out.mIndices, 32, j + 1, j);
    // Closes the fan from the last ring vertex back to the first; the loop would otherwise need j
    // + 1 to wrap round.
    Push(out.mIndices, 32, 0, 7);
    for (uint32_t d = 1; d <= 3; ++d) {
        // First vertex of the lower of the two rings being joined. With d = 1 and j = 0, f is 8
        // and the quad 0, 1, 9, 8 is split into triangles 1, 8, 0 and 1, 9, 8.
        const uint32_t e = 8 * d;
        for (uint32_t j = 0; j < 7; ++j) {
            const uint32_t f = e + j;
            Push(out.mIndices, f - 7, f, f - 8);
            Push(out.mIndices, f - 7, f + 1, f);
        }
        // The last quad wraps to the start of both rings: for d = 1 it joins 7 and 15 to 0 and 8.
        // Running the loop to j = 7 would reach into the next ring instead.
        Push(out.mIndices, e - 8, e + 7, e - 1);
        Push(out.mIndices, e - 8, e, e + 7);
    }
    for (uint32_t j = 0; j < 7; ++j)
        Push(out.mIndices, 33, j + 24, j + 25);
    // The base fan runs in the opposite direction to the apex fan, because it closes the other end
    // and must also face inwards.
    Push(out.mIndices, 33, 31, 24);
}

// Builds a closed cylinder from z = 0 to z = -1 with 64 sides. Even vertices lie on the z = 0 rim
// and the odd one after each is its partner at z = -1, so side j uses 2j and 2j + 1. Halfway along
// an edge the radius is still about 1.049, outside the unit circle.
void LightRenderer::BuildLineVolume(Mesh& out)
{
    out.mVertices.clear();
    out.mIndices.clear();
    for (uint32_t j = 0; j < 64; ++j) {
        const float a = float(j) * kPi / 32.0f;
        const float x = kVolumeScale * std::cos(a), y = kVolumeScale * std::sin(a);
        PushVertex(out.mVertices, x, y, 0);
        PushVertex(out.mVertices, x, y, -1);
    }
    PushVertex(out.mVertices, 0, 0, 0);  // 128
    PushVertex(out.mVertices, 0, 0, -1); // 129
    for (uint32_t j = 0; j < 63; ++j) {
        Push(out.mIndices, 2 * j, 2 * j + 2, 2 * j + 1);
        Push(out.mIndices, 2 * j + 1, 2 * j + 2, 2 * j + 3);
    }
    // Joins the last pair, 126 and 127, back to the first pair, 0 and 1.
    Push(out.mIndices, 126, 0, 127);
    Push(out.mIndices, 127, 0, 1);
    for (uint32_t j = 0; j < 63; ++j)
        Push(out.mIndices, 128, 2 * j + 2, 2 * j);
    Push(out.mIndices, 128, 0, 126);
    for (uint32_t j = 0; j < 63; ++j)
        Push(out.mIndices, 129, 2 * j + 1, 2 * j + 3);
    Push(out.mIndices, 129, 127, 1);
}

// Fills a volume from a CPU mesh; type selects only the row of materials. The counts and materials
// are set even when the buffers cannot be made.
void LightRenderer::BuildVolume(Volume& volume, const Mesh& mesh, int32_t type)
{
    volume.mVertexCount = mesh.VertexCount();
    volume.mIndexCount = uint32_t(mesh.mIndices.size());
    volume.mPrimitive = kTriangleList;
    if (Materials::cMaterialManager* materials = LightRendererServices::Materials())
        for (int i = 0; i < 6; ++i)
            if (const uint32_t id = kVolumeMaterials[type][i])
                volume.mMaterials[i] = materials->GetMaterial(id);
    // Without a graphics core the buffers stay null and nothing is drawn.
    volume.mDeclaration = ParseVertexFormat("V3F");
    if (!volume.mDeclaration)
        return;
    volume.mVertices = CreateVertexBuffer(volume.mDeclaration, volume.mVertexCount, 0);
    volume.mIndices = CreateIndexBuffer(&kIndex16, 0, volume.mIndexCount, 0, kTriangleList);
    if (volume.mVertices)
        if (void* data = volume.mVertices->Lock(tz::graphics::kLockWrite, 0, 0)) {
            // The mesh holds three tightly packed floats per vertex, which is the layout "V3F"
            // declares, so it is copied in one block.
            std::memcpy(data, mesh.mVertices.data(), mesh.mVertices.size() * sizeof(float));
            volume.mVertices->Unlock();
        }
    if (volume.mIndices) {
        tz::graphics::IndexBufferLock lock{};
        if (volume.mIndices->Lock(tz::graphics::kLockWrite, &lock) && lock.data) {
            std::memcpy(lock.data, mesh.mIndices.data(), mesh.mIndices.size() * sizeof(uint16_t));
            volume.mIndices->Unlock(&lock);
        }
    }
}

void LightRenderer::ReleaseVolume(Volume& volume)
{
    DestroyIndexBuffer(volume.mIndices);
    DestroyVertexBuffer(volume.mVertices);
    if (volume.mDeclaration)
        DestroyVertexDeclaration(volume.mDeclaration);
    // Resetting the whole struct leaves no pointer to a destroyed buffer behind.
    volume = Volume{};
}

// ---- Construction -------------------------------------------------------------------------

LightRenderer::LightRenderer(Gameplay::SphereTree* tree) : mTree(tree)
{
    // A tree passed in is borrowed. mOwnTree is set only for one created here, and that is how the
    // destructor knows what to destroy.
    if (!mTree) {
        mOwnTree = Gameplay::SphereTree::Create(kOwnTreeCapacity);
        mTree = mOwnTree;
    }
    Mesh quad, sphere, cone, cylinder;
    BuildScreenQuad(quad);
    BuildPointVolume(sphere);
    BuildSpotVolume(cone);
    BuildLineVolume(cylinder);
    BuildVolume(mVolumes[kParallel], quad, kParallel);
    BuildVolume(mVolumes[kPoint], sphere, kPoint);
    BuildVolume(mVolumes[kSpot], cone, kSpot);
    BuildVolume(mVolumes[kLine], cylinder, kLine);
    // The depth-bounds test is offered as a surface format of the adapter.
    if (IDirect3D9* d3d = tz::graphics::Driver().d3d)
        if (d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_SURFACE,
                                   D3DFORMAT(kDepthBoundsCode)) == D3D_OK)
            mOptions |= kOptionDepthBounds;
}

LightRenderer::~LightRenderer()
{
    for (Volume& v : mVolumes)
        ReleaseVolume(v);
    // DestroyLight moves mLights on to the next light, so the loop ends when the list is empty. It
    // has to run before the tree goes, because each light removes its own leaf.
    while (mLights)
        DestroyLight(mLights);
    if (mOwnTree)
        Gameplay::SphereTree::Destroy(mOwnTree);
    mOwnTree = nullptr;
    mTree = nullptr;
    SetSceneLighting(nullptr);
}

void LightRenderer::SetSceneLighting(ILightingEnvironment* lighting)
{
    // The new reference is taken before the old one is dropped, so setting the same object again
    // cannot release it to zero in between.
    if (lighting)
        lighting->AddRef();
    if (mSceneLighting)
        mSceneLighting->Release();
    mSceneLighting = lighting;
}

// ---- Lights -------------------------------------------------------------------------------

LightRenderer::Light* LightRenderer::CreateLight(int32_t type, const char* name)
{
    auto* light = new Light{};
    for (float& c : light->mColor)
        c = 1.0f;
    light->mTypeValue = float(type);
    light->mDiffusePower = 1.0f;
    light->mSpecularPower = 1.0f;
    light->mRadius = 1.0f;
    light->mTarget[2] = 1.0f;
    light->mBoundsRadius = 1.0f;
    // Elements 0, 5, 10 and 15 are the diagonal, so the volume matrix starts as the identity.
    for (int i = 0; i < 4; ++i)
        light->mVolume[i * 5] = 1.0f;
    light->mType = type;
    light->mLength = 1.0f;
    light->mShadowBias = -0.01f;
    light->mOwner = this;
    if (name && *name) {
        // strncpy adds no terminator when it fills the buffer, hence the explicit zero. The id is
        // hashed from the stored copy, so it belongs to the name as cut.
        std::strncpy(light->mName, name, kNameLength - 1);
        light->mName[kNameLength - 1] = 0;
        light->mNameId = NameId(light->mName);
    } else {
        std::strcpy(light->mName, kUnnamed);
        light->mNameId = 0;
    }
    // New lights go to the head, so name lookups meet the most recently created light first.
    light->mNext = mLights;
    if (mLights)
        mLights->mPrevious = light;
    mLights = light;
    if (type != kParallel) {
        // The tree needs valid bounds at insertion. mIndexSlot is still 0 here, so this call only
        // fills in the fields and moves no leaf.
        UpdateLightBounds(light);
        if (mTree)
            if (Gameplay::SphereTreeNode* leaf =
                    mTree->Insert(light->mBoundsCentre, light->mBoundsRadius, 0, TreeBit(type))) {
                uint32_t slot;
                // Freed slots are reused before the arrays grow. The two arrays grow together, so
                // one slot is valid in both.
                if (!mFreeEntries.empty()) {
                    slot = mFreeEntries.back();
                    mFreeEntries.pop_back();
                } else {
                    slot = uint32_t(mEntries.size());
                    mEntries.push_back(nullptr);
                    mEntryLights.push_back(nullptr);
                }
                // Lets code that holds a leaf find its light through mEntryLights.
                leaf->mUserValue = slot;
                mEntries[slot] = leaf;
                mEntryLights[slot] = light;
                // Stored one higher so that 0 can mean "not in the tree": the light in slot 0
                // holds 1.
                light->mIndexSlot = slot + 1;
            }
    } else {
        light->mDistance = 0.5f;
        // For a parallel light mPosition holds a direction, as in SetLightDirection. Three
        // components of 0.577 give a length of about 1.
        light->mPosition[0] = -0.577f;
        light->mPosition[1] = -0.577f;
        light->mPosition[2] = 0.577f;
        light->mRadius = 0.0f;
        light->mTarget[0] = 1.0f;
        light->mTarget[2] = 0.0f;
    }
    return light;
}

// The fields the three level descriptions share, in their order.
template <class Description>
void LightRenderer::CopyDescription(Light* light, const Description& d)
{
    SetLightColor(light, d.mDiffuse_color.x, d.mDiffuse_color.y, d.mDiffuse_color.z);
    light->mDiffusePower = d.mDiffuse_lamp_power;
    light->mSpecularPower = d.mSpecular_lamp_power;
    // The description gives the inner radius as a fraction of the radius: 0.25 with a radius of 8
    // is stored as 2.
    light->mInnerRadius = d.mInner_radius * d.mRadius;
    light->mGobo = d.mGoboKey.mInstance;
    SetFlag(light, kFlagSpecular, d.mHas_spec);
    SetFlag(light, kFlagEnabled, d.mEnable);
    SetFlag(light, kFlagDebugVolume, d.mShow_volume);
}

LightRenderer::Light* LightRenderer::CreatePointLight(const char* name, const OV::cPointLightData& d)
{
    Light* light = CreateLight(kPoint, name);
    // CreateLight put the leaf in the tree at the origin with radius 1, and this resizes it. The
    // light stays at the origin until SetLightPosition is called.
    SetLightRadius(light, d.mRadius);
    CopyDescription(light, d);
    return light;
}

LightRenderer::Light* LightRenderer::CreateSpotLight(const char* name, const OV::cSpotLightData& d)
{
    Light* light = CreateLight(kSpot, name);
    SetLightRadius(light, d.mRadius);
    SetLightLength(light, d.mLength);
    CopyDescription(light, d);
    // Also a fraction, here of the length: 0.5 with a length of 20 gives 10.
    light->mSpotFalloff = d.mFalloff * d.mLength;
    SetFlag(light, kFlagCastsShadows, d.mShadow_caster);
    SetFlag(light, kFlagShowFrustum, d.mShow_frustum);
    light->mShadowBias = d.mShadow_bias;
    return light;
}

LightRenderer::Light* LightRenderer::CreateLineLight(const char* name, const OV::cLineLightData& d)
{
    // A line light's bounds follow its position and target, so it is those two setters that place
    // its leaf.
    Light* light = CreateLight(kLine, name);
    SetLightRadius(light, d.mRadius);
    SetLightLength(light, d.mLength);
    CopyDescription(light, d);
    return light;
}

// Returns null when there is no property list or its type id matches none of the four names. A
// property that is absent leaves CreateLight's default in place.
LightRenderer::Light* LightRenderer::CreateLightFromProperties(const Zo::ResourceKey& key)
{
    IPropertyManager* manager = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (!manager || !manager->GetPropertyList(key.mInstance, key.mGroup, list) || !list)
        return nullptr;
    uint32_t typeId = 0;
    int32_t signedId = 0;
    // The type id may be stored unsigned or signed; the signed form is read only when the unsigned
    // one is absent.
    if (!cPropertyList::GetUInt32(list, kPropType, typeId) && cPropertyList::GetInt32(list, kPropType, signedId))
        typeId = uint32_t(signedId);
    int32_t type = -1;
    // The order matters: the index of the matching name is used directly as the light type.
    static const char* const kTypeNames[4] = {"Parallel", "Point", "Spot", "Line"};
    for (int32_t i = 0; i < 4; ++i)
        if (typeId == NameId(kTypeNames[i]))
            type = i;
    if (type < 0) {
        // No light exists yet to hold the reference, so it is given back here.
        list->Release();
        return nullptr;
    }
    const char* name = nullptr;
    // The fallback is an ordinary name and gets a hashed id, unlike a null or empty name, which
    // CreateLight files under id 0.
    if (!cPropertyList::GetCString(list, kPropName, name) || !name)
        name = "<none>";
    Light* light = CreateLight(type, name);
    // The light keeps the reference the manager gave.
    light->mPropertyList = list;

    float v[3];
    float f;
    bool b;
    if (ReadVector3(list, kPropColor, v))
        SetLightColor(light, v[0], v[1], v[2]);
    if (cPropertyList::GetFloat(list, kPropDiffusePower, f))
        light->mDiffusePower = f;
    if (cPropertyList::GetFloat(list, kPropSpecularPower, f))
        light->mSpecularPower = f;
    if (cPropertyList::GetBool(list, kPropEnabled, b))
        SetFlag(light, kFlagEnabled, b);
    if (cPropertyList::GetBool(list, kPropSpecular, b))
        SetFlag(light, kFlagSpecular, b);
    if ((type == kParallel || type == kSpot) && cPropertyList::GetBool(list, kPropCastsShadows, b))
        SetFlag(light, kFlagCastsShadows, b);

    if (type != kParallel) {
        if (type == kSpot && cPropertyList::GetFloat(list, kPropShadowBias, f))
            light->mShadowBias = f;
        // Position, target and radius must all be in place before the volume matrix below is built
        // from them.
        if (ReadVector3(list, kPropPosition, v))
            SetLightPosition(light, v);
        if ((type == kSpot || type == kLine) && ReadVector3(list, kPropTarget, v))
            SetLightTarget(light, v);
        if (cPropertyList::GetFloat(list, kPropRadius, f))
            SetLightRadius(light, f);
        // Taken as an absolute distance here, not as the fraction a level description uses.
        if (cPropertyList::GetFloat(list, kPropInnerRadius, f))
            light->mInnerRadius = f;
        const char* gobo = nullptr;
        if (cPropertyList::GetCString(list, kPropGobo, gobo) && gobo)
            light->mGobo = NameId(gobo);
        // The volume is scaled by the light's radius (its default when the list has none).
        const float r = light->mRadius;
        float* m = light->mVolume;
        // Clears the identity set by CreateLight, so elements not written below are zero.
        std::memset(m, 0, sizeof light->mVolume);
        if (type == kPoint) {
            m[0] = m[5] = m[10] = r;
        } else {
            float d[3];
            for (int i = 0; i < 3; ++i)
                d[i] = light->mTarget[i] - light->mPosition[i];
            const float distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            light->mDistance = distance;
            light->mLength = distance;
            // The small term keeps the division finite when position and target coincide: the
            // scale is then 10000 and n is zero.
            const float s = 1.0f / std::sqrt(distance * distance + 1e-8f);
            const float n[3] = {d[0] * s, d[1] * s, d[2] * s};
            // Picks a helper axis along which the direction is small, since a cross product with a
            // parallel axis would vanish. A light pointing along z has x and y both zero and gets
            // the y axis.
            float a[3] = {0, 0, 1};
            if (d[1] * d[1] > d[0] * d[0] && d[2] * d[2] > d[0] * d[0])
                a[0] = 1, a[2] = 0;
            else if (d[2] * d[2] > d[1] * d[1])
                a[1] = 1, a[2] = 0;
            // Unit axes: the volume spans the whole radius whichever way the light points.
            float u[3], w[3];
            NormalizeVector3(u, Vector3Cross(u, a, n));
            NormalizeVector3(w, Vector3Cross(w, n, u));
            for (int i = 0; i < 3; ++i) {
                m[i] = r * w[i];
                m[4 + i] = r * u[i];
                // The mesh extends towards z = -1, so its third axis runs from target back to
                // position. With the position at the origin and the target at (0, 0, 10) this axis
                // is (0, 0, -10), and the mesh point (0, 0, -1) lands on the target.
                m[8 + i] = light->mPosition[i] - light->mTarget[i];
            }
            // mLength was written directly above, and a spot's bounds depend on it, so they are
            // worked out again.
            UpdateLightBounds(light);
        }
        for (int i = 0; i < 3; ++i)
            m[12 + i] = light->mPosition[i];
        m[15] = 1.0f;
    } else {
        if (cPropertyList::GetBool(list, kPropShadowKind2, b))
            SetFlag(light, kFlagShadowKind2, b);
        if (ReadVector3(list, kPropDirection, v))
            SetLightDirection(light, v);
        if (ReadVector3(list, kPropFillColor, v))
            SetLightFillColor(light, v[0], v[1], v[2]);
        if (cPropertyList::GetFloat(list, kPropFillDiffusePower, f))
            light->mFillDiffusePower = f;
        if (cPropertyList::GetFloat(list, kPropFillSpecularPower, f))
            light->mFillSpecularPower = f;
    }
    return light;
}

void LightRenderer::DestroyLight(Light* light)
{
    // Null and lights of another renderer are ignored. The owner is read from the light itself, so
    // the pointer must still refer to a live light.
    if (!light || light->mOwner != this)
        return;
    if (light->mIndexSlot) {
        const uint32_t slot = light->mIndexSlot - 1;
        if (mTree && slot < mEntries.size() && mEntries[slot])
            mTree->Remove(mEntries[slot]);
        // Both entries are emptied before the slot is offered for reuse. The arrays never shrink,
        // so the slots held by other lights stay valid.
        mEntries[slot] = nullptr;
        mEntryLights[slot] = nullptr;
        mFreeEntries.push_back(slot);
        light->mIndexSlot = 0;
    }
    for (Light*& g : mGlobal)
        if (g == light)
            g = nullptr;
    // The visible array outlives the frame (App property 88 reuses it): the light leaves it.
    uint32_t kept = 0;
    // Closes the gap in place and keeps the order: A, B, C without B becomes A, C.
    for (uint32_t i = 0; i < mVisibleCount; ++i)
        if (mVisible[i] != light)
            mVisible[kept++] = mVisible[i];
    mVisibleCount = kept;
    if (light->mPropertyList)
        light->mPropertyList->Release();
    light->mPropertyList = nullptr;
    if (light->mPrevious)
        light->mPrevious->mNext = light->mNext;
    else
        mLights = light->mNext;
    if (light->mNext)
        light->mNext->mPrevious = light->mPrevious;
    delete light;
}

// Compares addresses without reading through the argument, so it can be asked about a light that
// has already been destroyed.
bool LightRenderer::OwnsLight(const Light* light) const
{
    for (const Light* l = mLights; l; l = l->mNext)
        if (l == light)
            return true;
    return false;
}

LightRenderer::Light* LightRenderer::FindLightByName(const char* name) const
{
    // Null searches for id 0 and so finds the newest unnamed light, if there is one.
    const uint32_t id = name ? NameId(name) : 0;
    for (Light* l = mLights; l; l = l->mNext)
        if (l->mNameId == id)
            return l;
    return nullptr;
}

// Continues towards older lights from the given one; starting from FindLightByName, repeated calls
// visit every light with the same id.
LightRenderer::Light* LightRenderer::FindNextLightByName(const Light* light) const
{
    if (!light)
        return nullptr;
    for (Light* l = light->mNext; l; l = l->mNext)
        if (l->mNameId == light->mNameId)
            return l;
    return nullptr;
}

void LightRenderer::SetGlobalLightTexture(const char* name)
{
    if (!name || !*name) {
        mGlobalTexture[0] = 0;
        mGlobalTextureId = 0;
        return;
    }
    std::strncpy(mGlobalTexture, name, sizeof mGlobalTexture - 1);
    mGlobalTexture[sizeof mGlobalTexture - 1] = 0;
    mGlobalTextureId = NameId(mGlobalTexture);
}

const Gameplay::SphereTreeNode* LightRenderer::GetIndexEntry(const Light* light) const
{
    // The stored slot is one-based, so a value equal to the array size is still valid.
    if (!light || !light->mIndexSlot || light->mIndexSlot > mEntries.size())
        return nullptr;
    return mEntries[light->mIndexSlot - 1];
}

// ---- Accessors ----------------------------------------------------------------------------

void LightRenderer::SetLightCastsShadows(Light* light, bool on)
{
    // Requests for other light types are silently ignored, so the flag is never set on them
    // through this method.
    if (light->mType == kSpot || light->mType == kParallel)
        SetFlag(light, kFlagCastsShadows, on);
}

void LightRenderer::SetLightShadowKind2(Light* light, bool on)
{
    if (light->mType == kParallel)
        SetFlag(light, kFlagShadowKind2, on);
}

void LightRenderer::SetLightColor(Light* light, float r, float g, float b)
{
    light->mColor[0] = r;
    light->mColor[1] = g;
    light->mColor[2] = b;
}

void LightRenderer::SetLightFillColor(Light* light, float r, float g, float b)
{
    light->mFillColor[0] = r;
    light->mFillColor[1] = g;
    light->mFillColor[2] = b;
}

void LightRenderer::UpdateDistance(Light* light)
{
    float d = 0;
    for (int i = 0; i < 3; ++i)
        d += (light->mTarget[i] - light->mPosition[i]) * (light->mTarget[i] - light->mPosition[i]);
    light->mDistance = std::sqrt(d);
}

void LightRenderer::SetLightPosition(Light* light, const float position[3])
{
    std::memcpy(light->mPosition, position, sizeof light->mPosition);
    // Only these two types measure a distance to a target. For a parallel light this method would
    // overwrite the direction.
    if (light->mType == kSpot || light->mType == kLine)
        UpdateDistance(light);
    UpdateLightBounds(light);
}

void LightRenderer::SetLightTarget(Light* light, const float target[3])
{
    std::memcpy(light->mTarget, target, sizeof light->mTarget);
    UpdateDistance(light);
    UpdateLightBounds(light);
}

void LightRenderer::SetLightRadius(Light* light, float radius)
{
    light->mRadius = radius;
    UpdateLightBounds(light);
}

void LightRenderer::SetLightLength(Light* light, float length)
{
    light->mLength = length;
    UpdateLightBounds(light);
}

void LightRenderer::SetLightDirection(Light* light, const float v[3])
{
    // The unit direction is kept in mPosition. No bounds update is needed, as parallel lights have
    // no leaf.
    NormalizeVector3(light->mPosition, v);
}

void LightRenderer::SetLightTransform(Light* light, const Matrix4& matrix)
{
    std::memcpy(light->mVolume, matrix.m, sizeof light->mVolume);
    // Forces the last column to 0, 0, 0, 1 so the matrix stays affine. Only the volume matrix
    // changes; position and bounds keep their values.
    light->mVolume[3] = light->mVolume[7] = light->mVolume[11] = 0.0f;
    light->mVolume[15] = 1.0f;
}

void LightRenderer::UpdateLightBounds(Light* light)
{
    if (light->mType == kSpot) {
        std::memcpy(light->mBoundsCentre, light->mPosition, sizeof light->mBoundsCentre);
        // The sphere is centred on the apex and takes the larger extent: length 10 and radius 4
        // give 10. It uses mLength, so changing the target alone does not resize it.
        light->mBoundsRadius = light->mLength > light->mRadius ? light->mLength : light->mRadius;
    } else if (light->mType == kLine) {
        float d = 0;
        for (int i = 0; i < 3; ++i) {
            light->mBoundsCentre[i] = 0.5f * (light->mPosition[i] + light->mTarget[i]);
            d += (light->mTarget[i] - light->mPosition[i]) * (light->mTarget[i] - light->mPosition[i]);
        }
        // Half the distance between the ends, around their midpoint: ends at z = 0 and z = 10 give
        // centre 5 and radius 5.
        light->mBoundsRadius = 0.5f * std::sqrt(d);
    } else {
        std::memcpy(light->mBoundsCentre, light->mPosition, sizeof light->mBoundsCentre);
        light->mBoundsRadius = light->mRadius;
    }
    // A light without a slot, such as a parallel one or one still being created, only has its
    // fields updated.
    if (light->mIndexSlot && mTree)
        if (Gameplay::SphereTreeNode* leaf = mEntries[light->mIndexSlot - 1])
            mTree->Move(leaf, light->mBoundsCentre, light->mBoundsRadius);
}
