/*
 * Loses the device once and checks what the driver rebuilds. The test creates dynamic and managed
 * buffers and two rasters, binds some of them, lets Present report the loss and runs the fixture's
 * reset sequence. Afterwards it compares the driver's objects with the mirror of the device:
 * resources exist again, render states are back, and texture and stream bindings start empty.
 */
#include "GraphicsFixture.h"

#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"

using namespace tz::graphics;
using compat::d3d9::GetConfig;

namespace {

using GraphicsDeviceLostTest = GraphicsFixture;

TEST_F(GraphicsDeviceLostTest, EverythingInTheDefaultPoolComesBackAfterTheReset)
{
    // The first Present reports the loss; the polls and the failed Reset then drive both waiting
    // loops in ResetLikeTheDevice.
    GetConfig().presentLostOn = 1;
    GetConfig().lostPolls = 2;
    GetConfig().resetFailures = 1;
    const VertexElementDescription d[] = {{0, 2, 0, 0}};
    uint32_t declarationStorage[12] = {};
    VertexDeclaration* decl = VertexDeclaration::Init(declarationStorage, 1, d);
    VertexBuffer dynamic{}, managed{};
    // The last argument separates the two buffers: 1 makes the dynamic one, which the reset must
    // rebuild, and 0 the managed one, which must keep its device buffer.
    ASSERT_NE(VertexBuffer::Init(&dynamic, decl, 8, 1), nullptr);
    ASSERT_NE(VertexBuffer::Init(&managed, decl, 8, 0), nullptr);
    const uint32_t format = D3DFMT_INDEX32;
    IndexBuffer indices{};
    ASSERT_NE(IndexBuffer::Init(&indices, &format, 6, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 4), nullptr);
    Raster texture{}, target{};
    ASSERT_NE(Raster::Init(&texture, 8, 8, 1, kRasterTexture | kRasterDynamic, D3DFMT_A8R8G8B8), nullptr);
    ASSERT_NE(Raster::Init(&target, 16, 16, 1, kRasterRenderTexture, D3DFMT_A8R8G8B8), nullptr);
    ASSERT_EQ(SetTexture(1, &texture), D3D_OK);
    ASSERT_EQ(SetStreamSource(0, managed.D3DBuffer(), 0, 12), D3D_OK);
    Camera camera;
    Camera::Init(&camera);
    camera.SetTarget(0, &target);
    camera.viewport = {0, 0, 16, 16, 0.0f, 1.0f};
    ASSERT_EQ(camera.BeginUpdate(), 1);
    IDirect3DVertexBuffer9* managedBuffer = managed.D3DBuffer();
    // 1 differs from the default of 2, so finding it after the reset proves that the requested
    // value was restored and not just the defaults.
    SetRenderState(D3DRS_CULLMODE, 1);
    FlushAllStates();

    ASSERT_EQ(Device()->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    ASSERT_EQ(ResetLikeTheDevice(), D3D_OK);
    EXPECT_FALSE(compat::d3d9::IsLost(Device()));
    // Dynamic buffers are made again and their handles follow.
    ASSERT_NE(dynamic.D3DBuffer(), nullptr);
    ASSERT_NE(indices.D3DBuffer(), nullptr);
    // Eight vertices of 12 bytes make the 96 bytes locked here.
    void* p = dynamic.Lock(kBufferWrite | kBufferDiscard, 0, 96);
    EXPECT_NE(p, nullptr);
    dynamic.Unlock();
    EXPECT_EQ(managed.D3DBuffer(), managedBuffer) << "managed buffers survive";
    EXPECT_EQ(GetRingSlot(0).capacity, GetBufferPoolSettings().ringSize);
    EXPECT_NE(GetRingSlot(3).buffer, nullptr);
    // Listed rasters are back; the restored state binds no texture until one is asked for.
    ASSERT_NE(texture.Texture(), nullptr);
    EXPECT_EQ(Driver().shadow.textures[1], nullptr);
    ASSERT_EQ(SetTexture(1, &texture), D3D_OK);
    EXPECT_EQ(Mirror().textures[1], texture.Texture());
    ASSERT_NE(target.Texture(), nullptr);
    EXPECT_EQ(Mirror().renderStates[D3DRS_CULLMODE], 1u) << "states restored";
    // The managed buffer was bound to stream 0 before the loss; it survives, but its binding does
    // not.
    EXPECT_EQ(Mirror().streams[0].buffer, nullptr);
    ASSERT_EQ(camera.BeginUpdate(), 1) << "the target cache rebinds after the reset";
    IDirect3DSurface9* level = nullptr;
    // GetSurfaceLevel returns a counted reference, which has to be released after the comparison
    // or it would show up as a leak.
    static_cast<IDirect3DTexture9*>(target.Resource())->GetSurfaceLevel(0, &level);
    EXPECT_EQ(Mirror().renderTargets[0], level);
    level->Release();

    // Moves the device back to the back buffer so that the target is no longer bound when it is
    // released.
    camera.SetTarget(0, &Driver().backBuffer);
    camera.BeginUpdate();
    texture.Release();
    target.Release();
    dynamic.Release();
    managed.Release();
    indices.Release();
    decl->ReleaseAndForget();
}

} // namespace
