/*
 * Each test gets its own headless device: SetUp keeps the two pointers, TearDown rebuilds a
 * HeadlessDevice from them for the stop call, and Register reads the device's mirrored shader
 * constants.
 */
#include "GraphicsWorldFixture.h"
#include "HeadlessDevice.h"

#include "compat/d3d9/D3D9Control.h"

void GraphicsWorldFixture::SetUp()
{
    HeadlessDevice device;
    ASSERT_TRUE(StartHeadlessDevice(device));
    mD3D = device.d3d;
    mDevice = device.device;
}

void GraphicsWorldFixture::TearDown()
{
    HeadlessDevice device{mD3D, mDevice};
    StopHeadlessDevice(device);
    mD3D = nullptr;
    mDevice = nullptr;
}

const float* GraphicsWorldFixture::Register(uint32_t index, bool vertex) const
{
    const compat::d3d9::DeviceMirror& m = compat::d3d9::Mirror(mDevice);
    return vertex ? m.vertexConstants[index] : m.pixelConstants[index];
}
