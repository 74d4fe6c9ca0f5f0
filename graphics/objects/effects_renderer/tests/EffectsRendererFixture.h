/*
 * Builds and takes down what a test needs to draw through cEffectsRenderer. SetUp works from the
 * device outwards to the renderer, and TearDown starts with the renderer, because it was handed
 * plain pointers to the resources, the system and the viewer. A test then adds sets with AddSet,
 * using settings from Textured, and draws with mViewer. EffectsDeviceTest adds nothing to its
 * base, so a test on it makes and destroys its own system and models.
 */
#pragma once
// The effects renderer on the headless device: a renderer with the fake resources, its store
// and a viewer on the back buffer, the App properties that let it draw, and a plain device
// fixture for the store and the models.

#include "graphics/objects/effects_renderer/tests/EffectsTestSupport.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/renderer/draw/BufferDraw.h"
#include "graphics/core/renderer/draw/QuadIndexBuffer.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "graphics/objects/effects_renderer/EffectsDrawHelpers.h"
#include "graphics/objects/effects_renderer/EffectsRenderer.h"
#include "graphics/objects/effects_renderer/EffectsRendererSystem.h"
#include "graphics/world/VertexFormats.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/tests/GraphicsWorldFixture.h"
#include "graphics/world/tests/HeadlessDevice.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/mesh/instance/tests/InstanceTestSupport.h"
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"
#include "graphics/lighting/ColorConstant.h"
#include "graphics/mesh/upload/StaticBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace EffectsTest {

using namespace Plexa;

constexpr uint64_t kTexture = 0x1234;

class EffectsRendererTest : public GraphicsWorldFixture
{
protected:
    void SetUp() override
    {
        // The base goes first: the device and the D3D object attached as back buffer on the next
        // line are its members.
        GraphicsWorldFixture::SetUp();
        AttachBackBuffer({mD3D, mDevice});
        mSystem.Create();
        mResources.mTextures = {kTexture};
        // Kinds 0 to 10 have two names each, so 22 name hashes are offered as known materials.
        for (uint32_t kind = 0; kind < 11; ++kind)
            for (bool first : {true, false})
                mResources.mMaterialIds.insert(
                    Zo::StdC::FNV1HashString8NoCase(cEffectsRenderer::ParticleMaterialName(first, kind)));
        AppPropertyList().SetBool(3, true); // effects are drawn
        AppPropertyList().SetBool(0xDCD55DA1, true);
        AppPropertyList().SetBool(0xE83CEDC7, true);
        mRenderer = new cEffectsRenderer(&mResources, &mSystem);
        mRenderer->Initialize(0);
        ASSERT_TRUE(mViewer.Initialize(false));
        mViewer.SetViewportXYWH(0, 0, 640, 480);
        mRenderer->SetViewer(&mViewer, nullptr);
    }
    // Releases the renderer while everything it points to still exists. The vertex declarations
    // are dropped before the base takes the device down.
    void TearDown() override
    {
        mRenderer->Release();
        AppPropertyList().Clear();
        mViewer.Shutdown();
        DetachBackBuffer();
        mSystem.Destroy();
        ClearVertexDeclarationCache();
        GraphicsWorldFixture::TearDown();
    }

    static DrawSettings Textured(uint8_t layer = 0, int16_t priority = 0, uint8_t flags = 0)
    {
        DrawSettings settings;
        settings.mFirstKey = kTexture;
        settings.mDrawMode = 4;
        settings.mLayer = layer;
        settings.mSortPriority = priority;
        // Never culled: the order, not the view, is under test.
        settings.mDrawFlags = uint8_t(flags | DrawSettings::kFlagNoCull);
        return settings;
    }
    // Adds an active set whose box reaches one unit each way from the given point: x = 5 gives (4,
    // -1, -1) to (6, 1, 1). The particle size of 0 keeps the box from growing. The check is an
    // EXPECT because an ASSERT cannot be used in a function that returns a value; after a failure
    // the handle may still be -1.
    int32_t AddSet(RecordingOwner* owner, const DrawSettings& settings, float x, float y = 0.0f, float z = 0.0f)
    {
        int32_t handle = -1;
        EXPECT_TRUE(mRenderer->CreateTextureParticleSet(owner, settings, handle));
        const float box[6] = {x - 1, y - 1, z - 1, x + 1, y + 1, z + 1};
        mRenderer->SetTextureParticleSetBounds(handle, box, 0.0f);
        mRenderer->SetTextureParticleSetActive(handle, true);
        return handle;
    }

    cEffectsRendererSystem mSystem;
    FakeResources mResources;
    cEffectsRenderer* mRenderer = nullptr;
    cViewer mViewer;
};

class EffectsDeviceTest : public GraphicsWorldFixture
{
};

} // namespace EffectsTest
