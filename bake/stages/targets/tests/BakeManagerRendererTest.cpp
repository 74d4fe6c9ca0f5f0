// The bake's render requests drawn by the real bake renderer on the headless device into the
// graphics system's named targets: the side becomes the targets' size, the first request
// answers kMsgBakeSplatterDone after the mode's targets, mode 3 draws nothing, and the second
// request and the kept one answer kMsgBakeDrawn.
#include "bake/stages/targets/BakeManagerRenderer.h"

#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/lighting/bake/BakeMessages.h"
#include "graphics/lighting/bake/tests/BakeTestSupport.h"

namespace {

using namespace BakeTest;
using namespace BakeRender;

class BakeManagerRendererTest : public BakeFixture
{
protected:
    void SetUp() override
    {
        BakeFixture::SetUp();
        SetThumbnailRenderer(mManager); // as the graphics system publishes it
        Count(kMsgBakeSplatterDone);
        Count(kMsgBakeDrawn);
        Count(Bake::kMsgBakeSplatterStepDone);
        mModel.meshes = {cMeshData::Create()};
        mModel.transforms.resize(1);
        mRenderer.SetModel(mModel);
        mSettings->AddRef();
    }
    void TearDown() override
    {
        mSettings->Release();
        SetThumbnailRenderer(nullptr);
        BakeFixture::TearDown();
        mModel.meshes[0]->Release();
    }
    Bake::SplatterRequest mModel;
    cBakeManagerRenderer mRenderer;
    cPropertyList* mSettings = new cPropertyList;
};

TEST_F(BakeManagerRendererTest, TheFirstRequestDrawsTheModesTargetsAtTheSettingsSide)
{
    for (int32_t mode : {0, 2})
    {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        mCounter.mCounts.clear();
        mSettings->SetProperty(kPropBakeMode, ZoVariant(int32_t(mode)));
        mSettings->SetProperty(kPropBakeSide, ZoVariant(int32_t(64)));
        ASSERT_TRUE(MakeFirstRenderRequest(mRenderer, mSettings));
        FramesUntil(kMsgBakeSplatterDone);
        EXPECT_EQ(mCounter.Count(kMsgBakeSplatterDone), 1);
        EXPECT_EQ(mCounter.Count(Bake::kMsgBakeSplatterStepDone), mode + 1);
        EXPECT_EQ(mSystem->GetBakeSize(), 64u);
    }
    mCounter.mCounts.clear();
    mSettings->SetProperty(kPropBakeMode, ZoVariant(int32_t(3)));
    EXPECT_TRUE(MakeFirstRenderRequest(mRenderer, mSettings));
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(mCounter.Count(kMsgBakeSplatterDone), 0);
}

TEST_F(BakeManagerRendererTest, TheSecondAndTheKeptRequestDrawTheFinalColourTarget)
{
    ASSERT_TRUE(MakeSecondRenderRequest(mRenderer, nullptr));
    FramesUntil(kMsgBakeDrawn);
    EXPECT_EQ(mCounter.Count(kMsgBakeDrawn), 1);
    EXPECT_FALSE(mRenderer.RenderQueued(kMsgBakeDrawn)); // no first request yet
    ASSERT_TRUE(MakeFirstRenderRequest(mRenderer, nullptr));
    FramesUntil(kMsgBakeSplatterDone);
    EXPECT_EQ(mSystem->GetBakeSize(), 256u); // the side without settings
    mCounter.mCounts.clear();
    ASSERT_TRUE(mRenderer.RenderQueued(kMsgBakeDrawn));
    FramesUntil(kMsgBakeDrawn);
    EXPECT_EQ(mCounter.Count(kMsgBakeDrawn), 1);
}

} // namespace
