// The sprite sheets drawn on the headless Vulkan device: a green box in a model world drawn by
// the bake renderer's orthographic view sheet into a 512 x 512 target, once as the top view and
// once as the side atlas, each view in its own viewport.
#include "bake/stages/targets/SpriteSheets.h"

#include "app/kernel/tests/FakePropertyManager.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/world/models/ModelRecord.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "graphics/world/tests/DebugBoxModel.h"
#include "graphics/world/tests/FlatColourDraw.h"
#include "graphics/world/tests/HeadlessDevice.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace BakeSprites;

constexpr uint32_t kSide = 512;
constexpr uint32_t kModels = 0x12340000;
constexpr uint32_t kModelInstance = 100;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kClear = 0x00000000u;

cModelInstance* gBox = nullptr;

bool LoadBox(uint32_t, uint32_t, cModelInstance*& out, uint32_t)
{
    out = gBox;
    out->AddRef();
    return true;
}

class SpriteSheetPixelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartFlatColourScene(mHeadless, "float4(0, 1, 0, 1)", mMaterial)) << compat::d3d9::RendererLine();
        mStarted = true;
        // The first sprite pass draws the material's pass 5.
        mMaterial.mPasses[5] = {0, 1};
        gBox = MakeDebugBoxInstance(&mMaterial);
        ASSERT_NE(gBox, nullptr);
        mPreviousLoaders = SetModelInstanceLoaders({&LoadBox, nullptr});
        mModels = new cModelWorldManager;
        mModels->AddRef();
        mProperties.Add(MakeOneLevelDescription(kModelInstance, kModels, 10));
        mWorld = mModels->CreateWorld(7, "sprites", false);
        ASSERT_NE(mWorld, nullptr);
        mWorld->SetEnabled(true);
        mColour = CreateRaster(kSide, kSide, 1, tz::graphics::kRasterRenderTexture, D3DFMT_A8R8G8B8);
        mDepth = CreateRaster(kSide, kSide, 1, tz::graphics::kRasterDepthTexture, D3DFMT_INTZ);
        ASSERT_NE(mColour, nullptr);
        ASSERT_NE(mDepth, nullptr);
    }
    void TearDown() override
    {
        if (mWorld)
            for (ModelHandle handle : mPlaced)
                mWorld->DestroyModel(handle, false);
        if (mModels) {
            mModels->Shutdown();
            mModels->Release();
            SetModelInstanceLoaders(mPreviousLoaders);
        }
        if (gBox)
            gBox->Release();
        gBox = nullptr;
        DestroyRaster(mColour);
        DestroyRaster(mDepth);
        if (mStarted)
            StopFlatColourScene(mHeadless);
        for (const std::string& fault : compat::d3d9::Faults())
            ADD_FAILURE() << "device fault: " << fault;
    }

    void Place(float x, float y, float z)
    {
        const ModelHandle handle = mWorld->CreateModel(kModelInstance, kModels, 0);
        ASSERT_NE(handle, kNoModel);
        mPlaced.push_back(handle);
        ModelRecord* record = mWorld->GetModel(handle);
        ASSERT_NE(record, nullptr);
        Transform placed;
        const float position[3] = {x, y, z};
        placed.SetPosition(position);
        record->transform.Copy(placed);
        record->state |= kModelVisible;
        mWorld->PumpLoads();
    }

    // The sheet drawn into the target through the layer; the target's pixels (ARGB, top row
    // first).
    std::vector<uint32_t> DrawSheet(const Bake::OrthoViewsRequest& request, uint32_t expectedViews)
    {
        auto* layer = new Bake::cOrthoViewsLayer(mWorld, request);
        layer->AddRef();
        EXPECT_TRUE(layer->IsReady());
        layer->SetTargetRasters(mColour, mDepth);
        IViewer* viewers[4] = {};
        EXPECT_EQ(mHeadless.device->BeginScene(), D3D_OK);
        layer->Render(0, 0, viewers, nullptr);
        EXPECT_EQ(mHeadless.device->EndScene(), D3D_OK);
        EXPECT_EQ(layer->GetViewsDrawn(), expectedViews);
        layer->Release();
        std::vector<uint32_t> pixels(size_t(kSide) * kSide, 0xDEADu);
        EXPECT_EQ(mColour->GetPixels(pixels.data(), 0), 1);
        return pixels;
    }
    static uint32_t At(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y)
    {
        return pixels[size_t(y) * kSide + x];
    }

    bool mStarted = false;
    HeadlessDevice mHeadless;
    Materials::cMaterial mMaterial;
    KernelTest::FakePropertyManager mProperties;
    cModelWorldManager* mModels = nullptr;
    cModelWorld* mWorld = nullptr;
    ModelInstanceLoaders mPreviousLoaders;
    std::vector<ModelHandle> mPlaced;
    tz::graphics::Raster* mColour = nullptr;
    tz::graphics::Raster* mDepth = nullptr;
};

struct Probe
{
    uint32_t mX, mY, mExpected;
    const char* mWhat;
};

// Worked by hand. The box (corners +-1) stands at (1, 2, 4): x 0..2, y 1..3, z 3..5; the
// sheets are made for t = 4, so the viewer's window is 4 either way and far is 9.
TEST_F(SpriteSheetPixelTest, EachSheetShowsTheBoxInItsViewportsFromItsCameras)
{
    Place(1.0f, 2.0f, 4.0f);
    const struct
    {
        eSpriteSheet mSheet;
        uint32_t mViews;
        std::vector<Probe> mProbes;
    } cases[] = {
        // A 256 viewport shows 32 pixels a unit about its centre; each camera stands at height
        // 4, so rows 96..160 (z 5..3) in the top views and 352..416 in the bottom ones.
        //   -y at (0, 0), right +x: columns 128 + 32 x = 128..192.
        //   +y at (256, 0), right -x: columns 384 - 32 x = 320..384.
        //   -x at (0, 256), right -y: columns 128 - 32 y = 32..96.
        //   +x at (256, 256), right +y: columns 384 + 32 y = 416..480.
        {eSpriteSheet::kSideAtlas,
         4,
         {
             {160, 128, kGreen, "from -y: the box's centre"},
             {131, 99, kGreen, "from -y: near its top left corner"},
             {96, 128, kClear, "from -y: where a mirrored x would put it"},
             {160, 170, kClear, "from -y: below it"},
             {352, 128, kGreen, "from +y: the box's centre"},
             {416, 128, kClear, "from +y: where an unmirrored x would put it"},
             {64, 384, kGreen, "from -x: the box's centre"},
             {192, 384, kClear, "from -x: where a mirrored y would put it"},
             {448, 384, kGreen, "from +x: the box's centre"},
             {320, 384, kClear, "from +x: where a mirrored y would put it"},
             {128, 300, kClear, "from -x: above the box"},
             {256, 256, kClear, "the atlas's middle"},
         }},
        // The whole 512 target, 64 pixels a unit about (256, 256): columns 256 + 64 x =
        // 256..384 and rows 256 - 64 y = 192..64; the camera at height 8 sees the box 3 to 5
        // below it.
        {eSpriteSheet::kTop,
         1,
         {
             {320, 128, kGreen, "the box's centre"},
             {260, 68, kGreen, "near its top left corner"},
             {380, 188, kGreen, "near its bottom right corner"},
             {320, 384, kClear, "where a downward y would put it"},
             {192, 128, kClear, "where a mirrored x would put it"},
             {320, 200, kClear, "just below it"},
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mSheet == eSpriteSheet::kTop ? "top view" : "side atlas");
        const std::vector<uint32_t> pixels = DrawSheet(MakeSpriteSheetRequest(4.0f, 5, c.mSheet), c.mViews);
        for (const Probe& p : c.mProbes) {
            const uint32_t got = At(pixels, p.mX, p.mY);
            EXPECT_EQ(got, p.mExpected) << p.mWhat << " at (" << p.mX << ", " << p.mY << "): " << std::hex << got;
        }
    }
}

// The bake renderer's world stays out of the frame's scene (not enabled): a sheet draws it all
// the same and leaves it so. Worked by hand as above: the box at (1, 2, 4) seen from -y has its
// centre at (160, 128) of the atlas.
TEST_F(SpriteSheetPixelTest, AWorldKeptOutOfTheSceneIsDrawnIntoTheSheetAndStaysOut)
{
    Place(1.0f, 2.0f, 4.0f);
    mWorld->SetEnabled(false);
    const std::vector<uint32_t> pixels = DrawSheet(MakeSpriteSheetRequest(4.0f, 5, eSpriteSheet::kSideAtlas), 4);
    EXPECT_EQ(At(pixels, 160, 128), kGreen) << std::hex << At(pixels, 160, 128);
    EXPECT_EQ(At(pixels, 96, 128), kClear) << std::hex << At(pixels, 96, 128);
    EXPECT_FALSE(mWorld->IsEnabled());
}

TEST_F(SpriteSheetPixelTest, ABoxBeyondTheFarPlaneIsNotDrawn)
{
    // Far is 2t + 1 = 9 from the camera from -y at y = -4, so the view reaches y = 5: a box at
    // y = 3.5 (faces 6.5 and 8.5 away) is drawn, one at y = 6.5 (its near face 9.5 away) is not.
    const struct
    {
        float mY;
        uint32_t mExpected;
    } cases[] = {{3.5f, kGreen}, {6.5f, kClear}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "box at y " << c.mY);
        Place(0.0f, c.mY, 4.0f);
        const std::vector<uint32_t> pixels =
            DrawSheet(MakeSpriteSheetRequest(4.0f, 5, eSpriteSheet::kSideAtlas), 4);
        EXPECT_EQ(At(pixels, 128, 128), c.mExpected) << std::hex << At(pixels, 128, 128);
        mWorld->DestroyModel(mPlaced.back(), false);
        mPlaced.pop_back();
    }
}

} // namespace
