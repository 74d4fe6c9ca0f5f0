/*
 * Lets the ambient-occlusion bake draw the skin like any other model, then reads the bake's
 * picture back. Register publishes the object as a drawable factory, and BuildMesh copies the
 * context's skin mesh into a static buffer. Each drawable handed out forwards its Draw to Render,
 * which uses whatever buffer the hook holds at that moment, so a rebuild also reaches drawables
 * made earlier. Until BuildMesh has succeeded, Render draws nothing. Turning the result into a
 * texture needs neither the buffer nor the registration.
 */
#include "skinner/paint/MeshAORender.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/ResourceObject.h"
#include "app/resources/ResourceManager.h"
#include "graphics/core/materials/CompiledShader.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/ImageLevel.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/mesh/upload/StaticBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "skinner/SkinMesh.h"
#include "skinner/paint/IPaintContext.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstring>
#include <vector>

namespace Skinner {

namespace {

constexpr uint32_t kAOFormat = 4; // "V3FN3FC4BT2F"
constexpr uint32_t kL8 = 50;
constexpr uint32_t kAOTextureFlags = 4;

// Picks the state block of the skin material for the current pass. A disabled pass, a state index
// out of range or an empty slot falls back to state 0. The result can be null, which BuildMesh
// takes as a reason to build nothing.
tz::graphics::RenderStateBlock* SkinMaterialState()
{
    cGraphicsSystem* system = GetGraphicsSystem();
    Materials::cMaterialManager* materials = system ? system->GetMaterialManager() : nullptr;
    if (!materials)
        return nullptr;
    Materials::cMaterial* m = materials->GetMaterial(kAOSkinMaterial);
    const Materials::cMaterialPass& pass = m->mPasses[Materials::CurrentPass()];
    return pass.mEnabled && pass.mStateIndex < Materials::kMaterialStates && m->mStates[pass.mStateIndex]
               ? m->mStates[pass.mStateIndex]
               : m->mStates[0];
}

// The drawable of a model instance: draws the hook's buffer.
class cAODrawable final : public Zo::tCounted<ICustomDrawable, int32_t>
{
public:
    // The drawable holds a use of the hook until its own destructor, so the hook outlives every
    // drawable that points at it.
    explicit cAODrawable(MeshAORender* hook) : mHook(hook) { mHook->AddRef(); }
    void Draw(cModelInstance&, MeshDrawContext&, void* drawArgument) override { mHook->Render(drawArgument); }
    void SetMaterials(std::vector<Materials::cMaterial*>*) override {}
    bool CollectMeshes(std::vector<cMeshData*>&) override { return false; }
    bool FillTriangleInfo(int32_t, ITrianglePrimitiveSource*&) override { return false; }

private:
    ~cAODrawable() override { mHook->Release(); }
    MeshAORender* mHook;
};

} // namespace

// The context is borrowed: no use is taken and none is released, so it must outlive the calls to
// BuildMesh.
MeshAORender::MeshAORender(IPaintContext* context) : mContext(context) {}

MeshAORender::~MeshAORender()
{
    if (mModel)
        mModel->Release();
    ReleaseBuffer();
}

ICustomDrawable* MeshAORender::CreateDrawable()
{
    return new cAODrawable(this);
}

void MeshAORender::ComputeBounds(float* boundsMin, float* boundsMax, float* radius)
{
    // A fixed box, not measured from the mesh. Its farthest corner, (1, 1, 1), lies about 1.73
    // from the origin, so the radius of 2 encloses it.
    const float lo[3] = {-1, -1, 0}, hi[3] = {1, 1, 1};
    std::memcpy(boundsMin, lo, sizeof lo);
    std::memcpy(boundsMax, hi, sizeof hi);
    *radius = 2.0f;
}

bool MeshAORender::Register(uint32_t instance, uint32_t group)
{
    if (!MakeModelFromDrawable(this, instance, group))
        return false;
    mInstance = instance, mGroup = group, mRegistered = true;
    // The new model is fetched before the old one is released, so registering again under the same
    // key does not drop the last use in between. The lookup may leave this null; the return value
    // reports only the registration.
    IResourceObject* model = nullptr;
    if (ResourceManager* resources = GetResourceManager())
        resources->GetResource(Zo::ResourceKey{instance, kAOModelType, group}, &model, 0, 0, 0, 0);
    if (mModel)
        mModel->Release();
    mModel = model;
    return true;
}

void MeshAORender::Unregister()
{
    // The flag and the cleared pointer make a second call do nothing.
    if (mRegistered)
        UnregisterModelResource(mInstance, mGroup);
    mRegistered = false;
    if (mModel)
        mModel->Release();
    mModel = nullptr;
}

void MeshAORender::ReleaseBuffer()
{
    if (mBuffer)
        mBuffer->Release();
    mBuffer = nullptr;
}

void MeshAORender::BuildMesh()
{
    // The old buffer goes first, so each early return below leaves no buffer rather than a stale
    // one.
    ReleaseBuffer();
    cSkinMesh* mesh = mContext ? mContext->GetSkinMesh() : nullptr;
    if (!mesh || mesh->CornerCount() == 0 || !SkinMaterialState())
        return;
    const int32_t corners = mesh->CornerCount();
    // The loop indexes normals and texture coordinates by corner, so both arrays must cover every
    // corner.
    if (mesh->mCornerNormal.size() < size_t(corners) || mesh->mCornerUv.size() < size_t(corners))
        return;
    cStaticBuffer* buffer = StaticBufferDraw::Begin(kAOSkinMaterial, kStaticTriangles, kAOFormat, 0);
    if (!buffer)
        return;
    bool ok = true;
    // The buffer may grant fewer vertices than asked for: with 100 corners and room for 60, the
    // first pass writes 60 and the second asks for the other 40. The inner loop advances done,
    // while i restarts with each batch.
    for (int32_t done = 0; done < corners && ok;)
    {
        void* data = nullptr;
        uint32_t stride = 0;
        const int32_t n = buffer->AllocVertices(corners - done, &data, &stride);
        if (n <= 0 || !data || stride != sizeof(AOVertex))
        {
            ok = false; // no room, or a layout this writer does not fill: no buffer
            break;
        }
        auto* out = static_cast<uint8_t*>(data);
        for (int32_t i = 0; i < n; ++i, ++done)
        {
            // Zeroed first, so a position, normal or texture coordinate index out of range leaves
            // zeros in the vertex instead of reading past the array.
            AOVertex v{};
            const uint32_t p = mesh->mCornerPosition[size_t(done)];
            const uint32_t nrm = mesh->mCornerNormal[size_t(done)];
            const int32_t uv = mesh->mCornerUv[size_t(done)];
            if (p < mesh->mPositions.size())
                v.mPosition[0] = mesh->mPositions[p].x, v.mPosition[1] = mesh->mPositions[p].y,
                v.mPosition[2] = mesh->mPositions[p].z;
            if (nrm < mesh->mNormals.size())
                v.mNormal[0] = mesh->mNormals[nrm].x, v.mNormal[1] = mesh->mNormals[nrm].y,
                v.mNormal[2] = mesh->mNormals[nrm].z;
            v.mColour = 0xFFFFFFFF;
            if (uv >= 0 && size_t(uv) < mesh->mUvs.size())
                v.mUv[0] = mesh->mUvs[size_t(uv)].x, v.mUv[1] = mesh->mUvs[size_t(uv)].y;
            std::memcpy(out + size_t(i) * sizeof v, &v, sizeof v);
        }
        buffer->CloseBatch();
    }
    // Pending batches are flushed on failure too. Then the buffer either passes to mBuffer with
    // its use, or is released, so a partly filled one is never drawn.
    buffer->Flush();
    if (ok)
        mBuffer = buffer;
    else
        buffer->Release();
}

void MeshAORender::Render(void* drawArgument)
{
    if (!mBuffer)
        return;
    ++mRenders;
    // The draw argument is a 32-bit value carried in a pointer, so the narrowing keeps its low 32
    // bits.
    mBuffer->Dispatch(uint32_t(reinterpret_cast<uintptr_t>(drawArgument)), SkinMaterialState());
}

bool MeshAORender::MakeAOTexture(cTexture*& holder)
{
    cGraphicsSystem* system = GetGraphicsSystem();
    return system && MakeAOTextureFrom(system->GetTargetTexture(cGraphicsSystem::kAORTT), holder);
}

bool MeshAORender::MakeAOTextureFrom(cTexture* result, cTexture*& holder)
{
    cGraphicsSystem* system = GetGraphicsSystem();
    cTextureManager* textures = system ? system->GetTextureManager() : nullptr;
    if (!textures || !result)
        return false;
    OV::Graphics::cImageLevel* level = textures->ReadTextureLevel(result);
    if (!level)
        return false;
    const int32_t w = level->mWidth, h = level->mHeight;
    // The read-back level has four bytes per pixel and the result one, tightly packed: byte 2 here
    // comes from source byte 4 * 2 + 1 = 9.
    std::vector<uint8_t> bytes(size_t(w) * size_t(h), 0);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = level->mPixels[4 * i + 1];
    level->Release();
    cTexture* texture = textures->CreateTexture(uint32_t(w), uint32_t(h), 1, 8, kL8, kAOTextureFlags);
    if (!texture)
        return false;
    if (!(texture->GetState() & cTexture::kStateLoaded))
        textures->LoadTexture(texture);
    tz::graphics::Raster* raster = texture->GetRaster();
    if (raster)
    {
        // Rows as the raster keeps them.
        const uint32_t pitch = raster->GetRowPitch(0);
        // A raster row can be longer than the image row. With a width of 100 and a pitch of 128,
        // row 2 starts at byte 200 in the packed data but at byte 256 here; the padding stays
        // zero. When both lengths agree, the packed bytes are used directly.
        std::vector<uint8_t> rows(size_t(pitch) * size_t(h), 0);
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(rows.data() + size_t(y) * pitch, bytes.data() + size_t(y) * size_t(w), size_t(w));
        raster->SetPixels(pitch == uint32_t(w) ? bytes.data() : rows.data(), 0);
    }
    TexturePtrAssign(holder, texture);
    return true;
}

} // namespace Skinner
