#pragma once
// The scene the preview world's tests draw in: the headless device (Vulkan) with a flat green
// material, a box model (+-1 about its origin) that every model load of the model world gets,
// and the test viewer at the origin looking along +y (90 degrees over 480 rows), so a point
// (x, y, z) shows at column 320 + 240 x / y and row 240 - 240 z / y.

#include "editor/ui/IEditorPreviewWorld.h"

#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/materials/Material.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/tests/DebugBoxModel.h"
#include "graphics/world/tests/FlatColourDraw.h"
#include "graphics/world/tests/HeadlessDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace editormodetest {

class cPreviewBoxScene
{
public:
    static constexpr uint32_t kWidth = 640, kHeight = 480;
    static constexpr uint32_t kClear = 0xFF203040u;
    static constexpr uint32_t kGreen = 0x00FF00u;
    // The key the box's model description is kept under.
    static constexpr uint32_t kModels = 0x12340000;
    static constexpr uint32_t kModelInstance = 100;

    // False (with the failure reported) when the device or the box cannot be made.
    bool Start()
    {
        if (!StartFlatColourScene(mHeadless, "float4(0, 1, 0, 1)", mMaterial))
        {
            ADD_FAILURE() << compat::d3d9::RendererLine();
            return false;
        }
        Mesh() = MakeDebugBoxInstance(&mMaterial);
        if (!Mesh())
            return false;
        mPreviousLoaders = SetModelInstanceLoaders({&LoadBox, nullptr});
        mbLoaders = true;
        if (!StartTestViewer(mViewer, kWidth, kHeight))
            return false;
        mViewers[0] = &mViewer;
        return true;
    }
    // After the model worlds are gone.
    void Stop()
    {
        if (mbLoaders)
            SetModelInstanceLoaders(mPreviousLoaders);
        mbLoaders = false;
        if (Mesh())
            Mesh()->Release();
        Mesh() = nullptr;
        mViewer.Shutdown();
        StopFlatColourScene(mHeadless);
    }

    // The frame drawn through the preview world alone; its pixels (RGB).
    std::vector<uint32_t> Draw(IEditorPreviewWorld& world)
    {
        EXPECT_EQ(mHeadless.device->BeginScene(), D3D_OK);
        EXPECT_EQ(mHeadless.device->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0), D3D_OK);
        world.Render(0, mViewers);
        EXPECT_EQ(mHeadless.device->EndScene(), D3D_OK);
        EXPECT_EQ(mHeadless.device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        std::vector<uint32_t> pixels = ReadBackBufferPixels(mHeadless.device, kWidth, kHeight);
        for (uint32_t& p : pixels)
            p &= 0xFFFFFFu;
        return pixels;
    }
    static uint32_t At(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y)
    {
        return pixels.size() == size_t(kWidth) * kHeight ? pixels[size_t(y) * kWidth + x] : 0xDEADu;
    }
    static uint32_t Background() { return kClear & 0xFFFFFFu; }

    HeadlessDevice mHeadless;
    Materials::cMaterial mMaterial;
    cViewer mViewer;
    IViewer* mViewers[4] = {};

private:
    static cModelInstance*& Mesh()
    {
        static cModelInstance* mesh = nullptr;
        return mesh;
    }
    static bool LoadBox(uint32_t, uint32_t, cModelInstance*& out, uint32_t)
    {
        out = Mesh();
        out->AddRef();
        return true;
    }

    ModelInstanceLoaders mPreviousLoaders;
    bool mbLoaders = false;
};

} // namespace editormodetest
