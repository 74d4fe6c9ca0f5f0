/*
 * Gives a driver test a fresh device and checks, when the test ends, that the driver used it
 * properly and released everything. SetUp builds the shared driver data in dependency order, and
 * TearDown takes it apart in roughly the reverse order before asking the headless runtime for
 * faults and leaks. ResetLikeTheDevice lets a test walk through a lost device in between, and the
 * small static helpers read the call log and the device mirror.
 */
#pragma once
// Opens the headless Direct3D device for a graphics-driver test the way device creation
// does: driver data, device information, the two built-in rasters, targets, the state cache
// and the buffer pools. Tests may change compat::d3d9::GetConfig() in Configure().

#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "platform/src/graphics/core/device/target/dx9/BufferPool.h"
#include "platform/src/graphics/core/device/target/dx9/Camera.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceInfo.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <gtest/gtest.h>

#include <string>

class GraphicsFixture : public ::testing::Test
{
protected:
    // Runs after the configuration is reset and before the device is created, so changes made here
    // shape the device and do not carry over to the next test. It may also set depthFormat.
    virtual void Configure() {}

    void SetUp() override
    {
        using namespace tz::graphics;
        compat::d3d9::ResetConfig();
        Configure();
        ResetDriverState();
        // A test may have installed its own hook, so the default goes back before the first
        // RefreshDeviceInfo.
        SetDeviceInfoHook(GetDefaultDeviceInfoHook());
        DriverData& d = Driver();
        d.d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d.d3d, nullptr);
        D3DPRESENT_PARAMETERS& p = d.present;
        p = {};
        p.BackBufferWidth = 64;
        p.BackBufferHeight = 32;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = D3DSWAPEFFECT_COPY;
        p.Windowed = 1;
        p.EnableAutoDepthStencil = 1;
        p.AutoDepthStencilFormat = depthFormat;
        ASSERT_EQ(d.d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &d.device),
                  D3D_OK);
        ASSERT_EQ(RefreshDeviceInfo(), 1);
        // Both rasters are set up without a resource of their own; AttachBuiltInSurfaces then
        // gives them the surfaces the device created.
        Raster::Init(&d.backBuffer, 64, 32, 1, kRasterWindow | kRasterCreateLater, p.BackBufferFormat);
        Raster::Init(&d.depthBuffer, 64, 32, 1, kRasterDepthSurface | kRasterCreateLater, p.AutoDepthStencilFormat);
        AttachBuiltInSurfaces();
        ResetTargets();
        InitStateCache();
        ASSERT_EQ(InitIndexRangePool(), 1);
        ASSERT_EQ(InitVertexRangePool(), 1);
        ASSERT_EQ(InitDynamicIndexBuffers(), 1);
        ASSERT_EQ(InitDynamicVertexBuffers(), 1);
    }

    void TearDown() override
    {
        // What the runtime's debug layer would have reported about the driver's calls.
        for (const std::string& fault : compat::d3d9::Faults())
            ADD_FAILURE() << "device fault: " << fault;
        using namespace tz::graphics;
        DriverData& d = Driver();
        DestroyDynamicVertexBuffers();
        DestroyDynamicIndexBuffers();
        DestroyVertexRangePool();
        DestroyIndexRangePool();
        ReleaseTargets();
        d.backBuffer.DropResource();
        d.depthBuffer.DropResource();
        // Google Test runs TearDown even when an assertion stopped SetUp, so either pointer can
        // still be null.
        if (d.device)
            d.device->Release();
        if (d.d3d)
            d.d3d->Release();
        ResetDriverState();
        // The leak report makes sense only now, after the device and the Direct3D object are gone.
        if (expectNoLeaks) {
            for (const std::string& leak : compat::d3d9::LeakReport())
                ADD_FAILURE() << "leaked: " << leak;
        }
    }

    void AttachBuiltInSurfaces()
    {
        using namespace tz::graphics;
        DriverData& d = Driver();
        IDirect3DSurface9* s = nullptr;
        ASSERT_EQ(d.device->GetRenderTarget(0, &s), D3D_OK);
        d.backBuffer.AttachSurface(s);
        // GetRenderTarget and GetDepthStencilSurface return counted references; this helper gives
        // its own up once the raster has the surface.
        s->Release();
        ASSERT_EQ(d.device->GetDepthStencilSurface(&s), D3D_OK);
        d.depthBuffer.AttachSurface(s);
        s->Release();
    }

    // The reset sequence of the device lifetime, built from the driver's own steps.
    HRESULT ResetLikeTheDevice()
    {
        using namespace tz::graphics;
        DriverData& d = Driver();
        while (d.device->TestCooperativeLevel() == D3DERR_DEVICELOST) {
        }
        // Direct3D 9 refuses a Reset while resources in the default pool are alive, so all of
        // these releases must come before it.
        ReleaseTargets();
        ReleaseRasterResources();
        ReleaseDynamicVertexBuffers();
        ReleaseDynamicIndexBuffers();
        d.backBuffer.DropResource();
        d.depthBuffer.DropResource();
        HRESULT hr;
        int tries = 0;
        // Gives up after ten failed calls, so a device that never recovers returns its error
        // instead of hanging the test.
        while (Failed(hr = d.device->Reset(&d.present)) && ++tries < 10) {
        }
        if (Failed(hr))
            return hr;
        RestoreStatesAfterReset();
        // The old surfaces were dropped above, so the built-in rasters need the new ones before
        // ResetTargets runs.
        AttachBuiltInSurfaces();
        ResetTargets();
        RecreateRasterResources();
        RecreateDynamicVertexBuffers();
        RecreateDynamicIndexBuffers();
        return hr;
    }

    static size_t Calls(const char* name) { return compat::d3d9::CountCalls(name); }
    static IDirect3DDevice9* Device() { return tz::graphics::Driver().device; }
    static const compat::d3d9::DeviceMirror& Mirror() { return compat::d3d9::Mirror(Device()); }

    D3DFORMAT depthFormat = D3DFMT_D24S8;
    bool expectNoLeaks = true;
};
