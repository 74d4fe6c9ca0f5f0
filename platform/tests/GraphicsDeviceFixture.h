/*
 * Gives each test a fresh 640 by 480 device, reset driver state and an empty call log, and
 * afterwards turns recorded device faults into test failures. Driver state is global, so it is
 * reset both before and after a test to keep tests independent.
 */
#pragma once
// A headless Direct3D 9 device installed as the driver's device, for the tests of the
// shader, block and draw parts of the graphics driver.

#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "compat/d3dx9/D3DX9Control.h"
#include "compat/d3dx9/d3dx9.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceInfo.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/PixelShaderGenerator.h"
#include "platform/src/graphics/core/device/target/dx9/VertexShaderGenerator.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <gtest/gtest.h>

#include <string>

#include <cstring>

class GraphicsDeviceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Earlier settings of the compatibility layers must be gone before the device is created
        // from them.
        compat::d3d9::ResetConfig();
        compat::d3dx9::Reset();
        tz::graphics::ResetDriverState();
        mD3D = Direct3DCreate9(D3D_SDK_VERSION);
        // A failed assertion leaves SetUp at once, yet TearDown still runs; that is why it checks
        // both pointers before releasing them.
        ASSERT_NE(mD3D, nullptr);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 640;
        pp.BackBufferHeight = 480;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_COPY;
        pp.Windowed = 1;
        pp.EnableAutoDepthStencil = 1;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        ASSERT_EQ(mD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &mDevice),
                  D3D_OK);
        // The calls below take no device argument, so the driver has to know the device first.
        tz::graphics::Driver().device = mDevice;
        tz::graphics::Driver().d3d = mD3D;
        tz::graphics::RefreshDeviceInfo();
        tz::graphics::InitStateCache();
        tz::graphics::link::SetPixelShaderVersion(0);
        tz::graphics::link::FrameCounter() = 0;
        // Comes last, so that the log holds only the test's own calls and none from this setup.
        compat::d3d9::ClearCallLog();
    }

    void TearDown() override
    {
        // What the runtime's debug layer would have reported about the driver's calls.
        for (const std::string& fault : compat::d3d9::Faults())
            ADD_FAILURE() << "device fault: " << fault;
        // Cached shaders belong to the device, so they go while it still exists.
        tz::graphics::ClearVertexShaderCache();
        tz::graphics::ClearPixelShaderCache();
        // The fragment tables are global; zeroing them keeps one test's entries from reaching the
        // next.
        std::memset(&tz::graphics::GetVertexFragmentTables(), 0, sizeof(tz::graphics::VertexFragmentTables));
        std::memset(&tz::graphics::GetPixelFragmentTables(), 0, sizeof(tz::graphics::PixelFragmentTables));
        tz::graphics::link::SetPixelShaderVersion(0);
        // The driver drops its pointers before the objects are released, so that none is left
        // dangling.
        tz::graphics::Driver().device = nullptr;
        tz::graphics::Driver().d3d = nullptr;
        tz::graphics::ResetDriverState();
        if (mDevice)
            mDevice->Release();
        if (mD3D)
            mD3D->Release();
        compat::d3dx9::Reset();
    }

    const compat::d3d9::DeviceMirror& Mirror() const { return compat::d3d9::Mirror(mDevice); }

    IDirect3D9* mD3D = nullptr;
    IDirect3DDevice9* mDevice = nullptr;
};
