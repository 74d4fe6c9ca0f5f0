#include "GraphicsWorldFixture.h"

#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/world/ShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/BufferPool.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceInfo.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderDataTable.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

void GraphicsWorldFixture::SetUp()
{
    compat::d3d9::ResetConfig();
    tz::graphics::ResetDriverState();
    mD3D = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(mD3D, nullptr);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 640;
    pp.BackBufferHeight = 480;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.Windowed = 1;
    ASSERT_EQ(mD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &mDevice),
              D3D_OK);
    tz::graphics::Driver().device = mDevice;
    tz::graphics::Driver().d3d = mD3D;
    tz::graphics::RefreshDeviceInfo();
    tz::graphics::InitStateCache();
    ASSERT_EQ(tz::graphics::InitIndexRangePool(), 1);
    ASSERT_EQ(tz::graphics::InitVertexRangePool(), 1);
    ASSERT_EQ(tz::graphics::InitDynamicIndexBuffers(), 1);
    ASSERT_EQ(tz::graphics::InitDynamicVertexBuffers(), 1);
    tz::graphics::InitPipelineRegistry();
    tz::graphics::InitShaderData();
    ResetShaderDataState();
    compat::d3d9::ClearCallLog();
}

void GraphicsWorldFixture::TearDown()
{
    ResetShaderDataState();
    tz::graphics::DestroyDynamicVertexBuffers();
    tz::graphics::DestroyDynamicIndexBuffers();
    tz::graphics::DestroyVertexRangePool();
    tz::graphics::DestroyIndexRangePool();
    tz::graphics::Driver().device = nullptr;
    tz::graphics::Driver().d3d = nullptr;
    tz::graphics::ResetDriverState();
    if (mDevice)
        mDevice->Release();
    if (mD3D)
        mD3D->Release();
}

const float* GraphicsWorldFixture::Register(uint32_t index, bool vertex) const
{
    const compat::d3d9::DeviceMirror& m = compat::d3d9::Mirror(mDevice);
    return vertex ? m.vertexConstants[index] : m.pixelConstants[index];
}
