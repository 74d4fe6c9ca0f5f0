/*
 * Renders into a texture from the render-target manager through its own parallel camera, which
 * maps the unit square onto the whole surface. Create builds the camera and acquires the target;
 * Begin binds the two, saves the requested device states and resets the material, constant count
 * and texture count. A draw then runs through BeginTriangles, which has PrepareMaterial set states
 * and shader inputs before it locks the vertex stream, PushVertex, which fills the reserved room,
 * and Flush, which issues it. End restores the saved states and detaches the surface. mDrawing
 * gates drawing and clearing, while mWrite gates pushing and flushing.
 */
#include "skinner/paint/PaintTarget.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "compat/d3d9/d3d9types.h"
#include "graphics/core/materials/CompiledShader.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/renderer/draw/BufferDraw.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/system/ShaderHelpers.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/world/EngineShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Skinner {

namespace {

constexpr uint32_t kTargetFormat = 21;
constexpr uint32_t kCompareLessEqual = 4;
constexpr uint32_t kCompareAlways = 8;
constexpr uint32_t kIdentityKind = 4;
constexpr uint32_t kShaderDataPassRecord = 513;

// The painter's pass record: pass 0, published while a target draws.
const ShaderPassRecord kPaintPass{0, {0, 0, 0}, 0};

cRenderTargetManager* TargetManager()
{
    cGraphicsSystem* system = GetGraphicsSystem();
    return system ? system->GetRenderTargetManager() : nullptr;
}

// Reads the driver's requested value, so Begin also saves a state that was set but not yet
// flushed.
uint32_t RequestedState(uint32_t state)
{
    return tz::graphics::Driver().requested.renderStates[state];
}

} // namespace

cPaintTarget::cPaintTarget() = default;

cPaintTarget::~cPaintTarget()
{
    Release();
}

// Any earlier surface is released first, so Create can be called again to change size. The size
// has to be stored before SetUpCamera, which builds the viewport and the half-texel shift from it.
// On failure the camera stays allocated until Release.
bool cPaintTarget::Create(uint32_t width, uint32_t height)
{
    Release();
    mHandle = {};
    mWidth = width;
    mHeight = height;
    mTexture = nullptr;
    mCameraStorage = ::operator new(sizeof(tz::graphics::Camera), std::align_val_t(16));
    mCamera = tz::graphics::Camera::Init(mCameraStorage);
    SetUpCamera();
    mChannelMask = kChannelAll;
    cRenderTargetManager* targets = TargetManager();
    if (!targets)
        return false;
    mHandle = targets->AcquireNamed(int32_t(width), int32_t(height), kTargetFormat, 0, "SkinPaint");
    if (mHandle.mPage < 0)
        return false;
    mTexture = targets->GetTargetTexture(mHandle.mPage, mHandle.mSlot);
    return mTexture != nullptr;
}

void cPaintTarget::SetUpCamera()
{
    tz::graphics::Camera& c = *mCamera;
    c.projection = tz::graphics::kProjectionParallel;
    c.unused[0] = c.unused[1] = 0.5f; // the view window's half-sizes
    c.scaleX = c.scaleY = 2.0f;       // and their reciprocals
    c.nearPlane = 1.0f;
    c.farPlane = 3.0f;
    c.viewport = {0, 0, mWidth, mHeight, 0.0f, 1.0f};
    // The rows are right, up, at and position. The eye sits at (0.5, 0.5, -2) looking along +z, so
    // vertices at z 0 are 2 away, midway between the clip planes. The point (0, 0) is (-0.5, -0.5,
    // 2) from the eye, which the negated right and up rows turn into (0.5, 0.5, 2), exactly the
    // edge of the view window.
    const float frame[4][4] = {{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0.5f, 0.5f, -2.0f, 1}};
    std::memcpy(c.frame.m, frame, sizeof frame);
    if (AppPropertyList().GetBool(kPropPixelCentreOffset) && mWidth && mHeight)
    {
        // Moves the eye by half a texel, for instance 0.5 / 512 = 0.00098 on a 512-wide target.
        // The size test above keeps a zero dimension out of the division.
        c.frame.m[3][0] += 0.5f / float(mWidth);
        c.frame.m[3][1] += 0.5f / float(mHeight);
    }
}

void cPaintTarget::Release()
{
    // End still uses the camera, so an open pass has to be closed before the camera's storage is
    // freed below.
    if (mDrawing)
        End();
    if (mHandle.mPage >= 0)
        if (cRenderTargetManager* targets = TargetManager())
            targets->ReleaseTarget(mHandle.mPage, mHandle.mSlot);
    mHandle = {};
    mTexture = nullptr;
    if (mCameraStorage)
        ::operator delete(mCameraStorage, std::align_val_t(16));
    mCameraStorage = nullptr;
    mCamera = nullptr;
}

tz::graphics::Raster* cPaintTarget::GetRaster() const
{
    return mTexture ? mTexture->GetRaster() : nullptr;
}

bool cPaintTarget::Begin()
{
    // Cleared first so that each early return leaves the target marked as not drawing, which turns
    // the later draw calls and End into no-ops.
    mDrawing = false;
    cRenderTargetManager* targets = TargetManager();
    if (!mCamera || !targets || mHandle.mPage < 0)
        return false;
    targets->BindTargetToCamera(mHandle.mPage, mHandle.mSlot, mCamera, true);
    if (!mCamera->BeginUpdate())
    {
        mCamera->EndUpdate();
        return false;
    }
    mDrawing = true;
    // Each pass starts from the default material with no constants or textures counted. The
    // channel mask is not reset and carries over from earlier passes.
    mMaterial = 0;
    mConstantCount = 0;
    mTextureCount = 0;
    // Begin saves the cull mode without changing it, so code drawing on the target may set its own
    // and End will undo that.
    mSavedCull = RequestedState(D3DRS_CULLMODE);
    mSavedDepthWrite = RequestedState(D3DRS_ZWRITEENABLE);
    mSavedDepthLessEqual = RequestedState(D3DRS_ZFUNC) == kCompareLessEqual;
    mSavedAlphaCompare = RequestedState(D3DRS_ALPHAFUNC);
    // This also limits WriteMask: with a channel mask of 15 and a saved value of 7, only red,
    // green and blue are written.
    mSavedColourWrite = RequestedState(D3DRS_COLORWRITEENABLE) & kChannelAll;
    tz::graphics::SetRenderState(D3DRS_ZWRITEENABLE, 0);
    tz::graphics::SetRenderState(D3DRS_ZFUNC, kCompareAlways);
    tz::graphics::SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    tz::graphics::SetRenderState(D3DRS_ALPHAFUNC, kCompareAlways);
    D3DMATRIX identity{};
    for (int i = 0; i < 4; ++i)
        identity.m[i][i] = 1.0f;
    tz::graphics::SetWorldMatrix(identity, kIdentityKind);
    return true;
}

void cPaintTarget::End()
{
    if (!mDrawing)
        return; // Begin failed: nothing was saved or begun
    mDrawing = false;
    tz::graphics::SetRenderState(D3DRS_CULLMODE, mSavedCull);
    tz::graphics::SetRenderState(D3DRS_ZWRITEENABLE, mSavedDepthWrite);
    tz::graphics::SetRenderState(D3DRS_ZFUNC, mSavedDepthLessEqual ? kCompareLessEqual : kCompareAlways);
    tz::graphics::SetRenderState(D3DRS_ALPHAFUNC, mSavedAlphaCompare);
    // Begin does not save the alpha-test switch. It is derived from the saved compare function,
    // where "always" means the test is off.
    tz::graphics::SetRenderState(D3DRS_ALPHATESTENABLE, mSavedAlphaCompare != kCompareAlways ? 1 : 0);
    tz::graphics::SetRenderState(D3DRS_COLORWRITEENABLE, mSavedColourWrite);
    tz::graphics::FlushAllStates();
    // Empties both samplers the painter can use, so a raster read in this pass is not left bound
    // when a later pass renders to it.
    tz::graphics::SetTexture(0, nullptr);
    tz::graphics::SetTexture(1, nullptr);
    mCamera->EndUpdate();
    mCamera->SetTarget(0, nullptr);
}

// Packs the flags into the bits of the colour-write state; red, blue and alpha give 1 + 4 + 8 =
// 13. It reaches the device at the next PrepareMaterial or Clear.
void cPaintTarget::SetChannelMask(bool red, bool green, bool blue, bool alpha)
{
    mChannelMask = (red ? kChannelRed : 0) | (green ? kChannelGreen : 0) | (blue ? kChannelBlue : 0) |
                   (alpha ? kChannelAlpha : 0);
}

void cPaintTarget::SetConstant(int32_t index, float x, float y, float z, float w)
{
    if (index < 0 || index > 2)
        return;
    const float v[4] = {x, y, z, w};
    std::memcpy(mConstants[index], v, sizeof v);
    // The count covers the highest index set. Setting only index 2 makes it 3, and PrepareMaterial
    // then uploads entries 0 and 1 as well.
    mConstantCount = std::max(mConstantCount, index + 1);
}

void cPaintTarget::SetTexture(int32_t slot, tz::graphics::Raster* raster)
{
    if (slot < 0 || slot > 1)
        return;
    // A null raster empties the slot but does not lower the count, which returns to 0 at the next
    // Begin.
    mTextures[slot] = raster;
    if (raster)
        mTextureCount = std::max(mTextureCount, slot + 1);
}

uint32_t cPaintTarget::EffectiveMaterial() const
{
    if (mMaterial)
        return mMaterial;
    return mTextureCount > 0 ? kMaterialTexturedCopy : kMaterialFlatColour;
}

tz::graphics::RenderStateBlock* cPaintTarget::PrepareMaterial()
{
    tz::graphics::SetRenderState(D3DRS_COLORWRITEENABLE, WriteMask());
    // The resolved id is stored, so a default picked for the first draw stays in force until
    // SetMaterial or the next Begin, even if a texture is added in between.
    mMaterial = EffectiveMaterial();
    cGraphicsSystem* system = GetGraphicsSystem();
    Materials::cMaterialManager* materials = system ? system->GetMaterialManager() : nullptr;
    if (!materials)
        return nullptr;
    Materials::cMaterial* material = materials->GetMaterial(mMaterial);
    const Materials::cMaterialPass& pass = material->mPasses[Materials::CurrentPass()];
    // Uses the state block of the current pass when that pass is enabled and its index leads to a
    // block, otherwise block 0. That may be null too, and the loop below then binds textures
    // directly.
    tz::graphics::RenderStateBlock* block =
        pass.mEnabled && pass.mStateIndex < Materials::kMaterialStates && material->mStates[pass.mStateIndex]
            ? material->mStates[pass.mStateIndex]
            : material->mStates[0];
    // A block holds a texture entry for each sampler its material uses; the others ignore it.
    // The block's Apply binds them on the device; without a block they are bound directly.
    for (int32_t i = 0; i < mTextureCount; ++i)
    {
        if (block)
            block->SetTexture(uint32_t(i), mTextures[i]);
        else
            tz::graphics::SetTexture(uint32_t(i), mTextures[i]);
    }
    for (int32_t i = 0; i < mConstantCount; ++i)
        GraphicsCore::SetShaderConstants(mConstants[i], uint32_t(i), 1, 0);
    // The record is handed over by address; it has static storage, so the pointer stays valid
    // after this call returns.
    SetShaderData(kShaderDataPassRecord, &kPaintPass);
    return block;
}

// A return value below n means the stream had less room: asking for 10 with room for 4 returns 4
// and reserves 12 vertices. The caller pushes that many triangles, flushes and reserves again for
// the rest.
int32_t cPaintTarget::BeginTriangles(int32_t n)
{
    mReserved = mPushed = 0;
    mWrite = nullptr;
    if (!mDrawing || n <= 0)
        return 0;
    tz::graphics::RenderStateBlock* block = PrepareMaterial();
    // The requested states go out first (the cache's flush sends them only around blocks),
    // then the material's block on top.
    tz::graphics::FlushAllStates();
    if (block)
        block->Apply();
    tz::graphics::FlushRenderStates();
    Materials::cBufferDraw* stream = Materials::GetBufferDraw();
    if (!stream)
        return 0;
    const int32_t triangles = std::min<int32_t>(n, int32_t(Materials::kBufferDrawVertices / 3));
    void* data = nullptr;
    uint32_t stride = 0;
    // PushVertex copies whole PaintTargetVertex records, so a stride other than 36 bytes would
    // misplace each vertex after the first. On this path mWrite stays null and later pushes and
    // Flush do nothing.
    if (!stream->LockVertices(Materials::kBufferDrawPaintFormat, uint32_t(triangles) * 3, &data, &stride) || !data ||
        stride != sizeof(PaintTargetVertex))
    {
        stream->Unlock();
        return 0;
    }
    mWrite = static_cast<PaintTargetVertex*>(data);
    mReserved = uint32_t(triangles) * 3;
    return triangles;
}

void cPaintTarget::PushVertex(float x, float y, const float coordinate0[2], const float coordinate1[3],
                              uint32_t colour)
{
    // Vertices beyond the reservation are dropped, which keeps writes inside the locked range.
    if (!mWrite || mPushed >= mReserved)
        return;
    PaintTargetVertex v{{x, y, 0.0f}, {coordinate0[0], coordinate0[1]},
                        {coordinate1[0], coordinate1[1], coordinate1[2]}, colour};
    std::memcpy(mWrite + mPushed, &v, sizeof v);
    ++mPushed;
}

// Triangles that were reserved but never pushed are zeroed: with 6 vertices reserved and 3 pushed,
// the last 108 bytes are cleared and the second triangle collapses to a point.
void cPaintTarget::Flush()
{
    if (!mWrite)
        return;
    // Unwritten room becomes degenerate triangles.
    if (mPushed < mReserved)
        std::memset(static_cast<void*>(mWrite + mPushed), 0, size_t(mReserved - mPushed) * sizeof(PaintTargetVertex));
    // Dropping the pointer before the draw ends the reservation, so a second Flush does nothing
    // and new vertices need another BeginTriangles.
    mWrite = nullptr;
    mReserved = mPushed = 0;
    if (Materials::cBufferDraw* stream = Materials::GetBufferDraw())
        stream->DrawPlain(Materials::kDrawTriangles, nullptr);
}

void cPaintTarget::DrawRect(const float min[2], const float max[2], uint32_t colour)
{
    if (BeginTriangles(2) == 0)
        return;
    struct Corner
    {
        float x, y, cu, cv;
    };
    const Corner corners[6] = {{min[0], min[1], 0, 0}, {max[0], min[1], 1, 0}, {max[0], max[1], 1, 1},
                               {max[0], max[1], 1, 1}, {min[0], max[1], 0, 1}, {min[0], min[1], 0, 0}};
    for (const Corner& c : corners)
    {
        // The first coordinate set repeats the position on the target, the second runs 0 to 1
        // across the rectangle. For a rectangle from (0.25, 0.5) to (0.75, 1), the max corner
        // carries (0.75, 1) and (1, 1, 0).
        const float t0[2] = {c.x, c.y};
        const float t1[3] = {c.cu, c.cv, 0.0f};
        PushVertex(c.x, c.y, t0, t1, colour);
    }
    Flush();
}

void cPaintTarget::Clear(float red, float green, float blue, float alpha)
{
    if (!mDrawing)
        return;
    tz::graphics::SetRenderState(D3DRS_COLORWRITEENABLE, WriteMask());
    // The mask is only a request until it is flushed, so this has to come before the camera
    // clears.
    tz::graphics::FlushAllStates();
    const float colour[4] = {red, green, blue, alpha};
    mCamera->Clear(colour, tz::graphics::kClearColour);
}

// The camera moves with its surface because its viewport and half-texel shift were built for that
// size. Mask, material, constants, textures and pass state stay with each object, so neither
// target may be between Begin and End: its End would otherwise close the other one's camera.
void cPaintTarget::SwapSurfaces(cPaintTarget& a, cPaintTarget& b)
{
    std::swap(a.mCamera, b.mCamera);
    std::swap(a.mCameraStorage, b.mCameraStorage);
    std::swap(a.mHandle, b.mHandle);
    std::swap(a.mWidth, b.mWidth);
    std::swap(a.mHeight, b.mHeight);
    std::swap(a.mTexture, b.mTexture);
}

} // namespace Skinner
