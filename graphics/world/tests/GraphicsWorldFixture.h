#pragma once
// A headless Direct3D 9 device installed as the graphics core's device, with the core's
// shader-data table and the engine's shader-data state fresh for each test.

#include <gtest/gtest.h>

class IDirect3D9;
class IDirect3DDevice9;

class GraphicsWorldFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The float4 constant register of the vertex (true) or pixel bank.
    const float* Register(uint32_t index, bool vertex = true) const;

    IDirect3D9* mD3D = nullptr;
    IDirect3DDevice9* mDevice = nullptr;
};
