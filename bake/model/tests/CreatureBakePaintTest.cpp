// A built creature's bake paint through the real bake queue and paint system on the headless
// device: a painter busy with another painting when the paint is queued, the paint ended and
// told once with its maps under its key, a cancelled paint, two creatures' paints in a row, the
// editor's paint taking the slot of a creature's, and the refusal without a queue.
#include "bake/model/CreatureBakePaint.h"

#include "bake/blockdata/BlockDataManager.h"
#include "bake/blockdata/paint/PaintSystemBakes.h"
#include "editor/model/EditorSkinPart.h"
#include "skinner/SkinnerInterface.h"
#include "skinner/paint/tests/PaintSystemFixture.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include <vector>

using namespace Skinner;
using namespace Skinner::Testing;

namespace {

// The fixture's skin and paint system, which the queue's painter paints with.
cCreatureSkin* gSkin = nullptr;
PaintSystem* gSystem = nullptr;

constexpr uint32_t kInstance = 0x6E76B39Au;
constexpr uint32_t kColourGroup = 0x40622900u;
constexpr uint32_t kSpecularGroup = 0x40622901u;

void FillTestRequest(cPaintBakeJob& request)
{
    request.mTextureKey[0] = kInstance;
    request.mTextureKey[1] = 0x2F4E681Cu;
    request.mTextureKey[2] = kColourGroup;
    request.mTextureSize = 16;
}

class CreatureBakePaintTest : public PaintSystemTest
{
protected:
    void SetUp() override
    {
        PaintSystemTest::SetUp();
        gSkin = mSkin;
        gSystem = mSystem_;
        mManager = new BlockData::cBlockDataManager;
        mManager->AddRef();
        mManager->Initialize();
        mManager->SetPaintBakes(&mBakes);
        mPart = new ::cOVEditorSkinPart;
        mPart->AddRef();
    }
    void TearDown() override
    {
        mPaint.Cancel();
        mManager->Shutdown();
        mManager->SetPaintBakes(nullptr);
        mManager->Release();
        mPart->Release();
        gSkin = nullptr;
        gSystem = nullptr;
        PaintSystemTest::TearDown();
    }
    const char* Start()
    {
        return mPaint.Start(mManager, *mPart, &FillTestRequest, [this](bool painted) { mEnds.push_back(painted); });
    }
    // One frame in the editor host's order: the manager, then the paint system.
    void Step()
    {
        mManager->Update();
        mSystem_->Update(16);
        Frame();
    }

    BlockData::cPaintSystemBakes mBakes{[](const cPaintBakeJob&) { return gSkin; }, [] { return gSystem; }};
    BlockData::cBlockDataManager* mManager = nullptr;
    ::cOVEditorSkinPart* mPart = nullptr;
    cCreatureBakePaint mPaint;
    std::vector<bool> mEnds;
};

TEST_F(CreatureBakePaintTest, APaintQueuedWhileThePainterIsBusyIsPaintedOnceItIsFree)
{
    // Another painting holds the painter when the creature's paint is queued.
    PaintRequest* other = MakeRequest();
    ASSERT_TRUE(mSystem_->StartRequest(other));
    ASSERT_EQ(Start(), nullptr);
    EXPECT_TRUE(mPaint.IsQueued());
    Step();
    EXPECT_EQ(mSystem_->GetRequest(), other) << "the queue waits for the painter";
    bool ownStarted = false;
    bool otherEndedFirst = false;
    for (int frame = 0; frame < 600 && mEnds.empty(); ++frame)
    {
        Step();
        const PaintRequest* painting = mSystem_->GetRequest();
        if (painting && painting->mOutputKey.mInstance == kInstance && !ownStarted)
        {
            ownStarted = true;
            otherEndedFirst = other->mDone != 0;
        }
    }
    EXPECT_TRUE(ownStarted);
    EXPECT_TRUE(otherEndedFirst);
    ASSERT_EQ(mEnds, std::vector<bool>{true}) << "its end is told once, painted";
    EXPECT_FALSE(mPaint.IsQueued());
    // Its maps under its key: colour (low byte 0) and specular (1), at the request's size.
    for (const auto& [output, group] : {std::pair{0u, kColourGroup}, std::pair{1u, kSpecularGroup}})
    {
        SCOPED_TRACE(group);
        EXPECT_EQ(mPaint.MapGroup(output), group);
        const cTexture* map = Textures()->GetTexture(kInstance, group, 0);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(mPaint.FindMap(output), map);
        ASSERT_NE(map->GetRaster(), nullptr);
        EXPECT_EQ(map->GetRaster()->width, 16);
        EXPECT_EQ(map->GetRaster()->height, 16);
    }
    // The maps are held: the texture manager's updates, which unload the textures nothing
    // uses, leave them loaded.
    for (int frame = 0; frame < 40; ++frame)
    {
        Step();
        Textures()->Update();
    }
    EXPECT_EQ(mEnds.size(), 1u);
    for (uint32_t output : {0u, 1u})
    {
        ASSERT_NE(mPaint.FindMap(output), nullptr);
        EXPECT_NE(mPaint.FindMap(output)->GetRaster(), nullptr) << output;
    }
    mPaint.Cancel();
    EXPECT_EQ(mPaint.FindMap(0), nullptr);
}

TEST_F(CreatureBakePaintTest, ACancelledPaintStopsItsPaintingAndIsNotTold)
{
    ASSERT_EQ(Start(), nullptr);
    Step();
    ASSERT_NE(mSystem_->GetRequest(), nullptr);
    EXPECT_EQ(mSystem_->GetRequest()->mOutputKey.mInstance, kInstance);
    mPaint.Cancel();
    EXPECT_FALSE(mPaint.IsQueued());
    Step();
    EXPECT_EQ(mSystem_->GetRequest(), nullptr);
    EXPECT_FALSE(mManager->IsBaking());
    for (int frame = 0; frame < 3; ++frame)
        Step();
    EXPECT_TRUE(mEnds.empty());
}

TEST_F(CreatureBakePaintTest, WithoutABakeQueueThePaintIsRefused)
{
    EXPECT_STREQ(mPaint.Start(nullptr, *mPart, &FillTestRequest, [this](bool painted) { mEnds.push_back(painted); }),
                 "no bake queue runs");
    EXPECT_FALSE(mPaint.IsQueued());
    Step();
    EXPECT_TRUE(mEnds.empty());
}

// A second creature's paint with its own texture key.
constexpr uint32_t kSecondInstance = 0x6E76B39Bu;

void FillSecondRequest(cPaintBakeJob& request)
{
    FillTestRequest(request);
    request.mTextureKey[0] = kSecondInstance;
}

// The instances of the paintings the paint system held, each once, in the order it held them.
struct PaintedOrder
{
    void Look(const PaintRequest* painting)
    {
        if (painting && (mInstances.empty() || mInstances.back() != painting->mOutputKey.mInstance))
            mInstances.push_back(painting->mOutputKey.mInstance);
    }
    std::vector<uint32_t> mInstances;
};

TEST_F(CreatureBakePaintTest, TwoCreaturesPaintsInARowBothLandInTheOrderTheyCame)
{
    cCreatureBakePaint second;
    std::vector<uint32_t> ends;
    ASSERT_EQ(mPaint.Start(mManager, *mPart, &FillTestRequest,
                           [&ends](bool painted) { ends.push_back(painted ? kInstance : 0u); }),
              nullptr);
    ASSERT_EQ(second.Start(mManager, *mPart, &FillSecondRequest,
                           [&ends](bool painted) { ends.push_back(painted ? kSecondInstance : 0u); }),
              nullptr)
        << "the second waits its turn rather than being refused";
    EXPECT_TRUE(second.IsQueued());
    PaintedOrder order;
    for (int frame = 0; frame < 1200 && ends.size() < 2; ++frame)
    {
        Step();
        order.Look(mSystem_->GetRequest());
    }
    EXPECT_EQ(ends, (std::vector<uint32_t>{kInstance, kSecondInstance})) << "both painted, first come first";
    EXPECT_EQ(order.mInstances, (std::vector<uint32_t>{kInstance, kSecondInstance}));
    for (const auto& [paint, instance] : {std::pair{&mPaint, kInstance}, std::pair{&second, kSecondInstance}})
    {
        SCOPED_TRACE(instance);
        const cTexture* map = paint->FindMap(0);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map, Textures()->GetTexture(instance, kColourGroup, 0));
    }
    second.Cancel();
}

TEST_F(CreatureBakePaintTest, TheEditorsPaintAskedWhileACreatureIsPaintedIsTakenAndTheCreaturesLandsAfter)
{
    ASSERT_EQ(Start(), nullptr);
    Step();
    ASSERT_NE(mSystem_->GetRequest(), nullptr);
    ASSERT_EQ(mSystem_->GetRequest()->mOutputKey.mInstance, kInstance);
    // The editor's request is taken at once; the creature's painting makes way for it.
    auto* edited = new cPaintBakeJob;
    edited->AddRef();
    FillTestRequest(*edited);
    edited->mTextureKey[0] = 0x5000u;
    ASSERT_TRUE(mManager->QueueBakeJob(edited));
    EXPECT_TRUE(mPaint.IsQueued());
    PaintedOrder order;
    bool editedDoneFirst = false;
    for (int frame = 0; frame < 1200 && mEnds.empty(); ++frame)
    {
        Step();
        order.Look(mSystem_->GetRequest());
        editedDoneFirst = editedDoneFirst || (edited->mbFinished && mEnds.empty());
    }
    EXPECT_TRUE(edited->mbFinished);
    EXPECT_FALSE(edited->mbCancelled);
    EXPECT_TRUE(editedDoneFirst);
    ASSERT_EQ(mEnds, std::vector<bool>{true}) << "the creature's paint still lands, once";
    EXPECT_EQ(order.mInstances, (std::vector<uint32_t>{0x5000u, kInstance}));
    EXPECT_NE(mPaint.FindMap(0), nullptr);
    edited->Release();
}

TEST_F(CreatureBakePaintTest, ACreaturesPaintCancelledWhileItWaitsIsNeverPaintedNorTold)
{
    cCreatureBakePaint second;
    bool secondTold = false;
    ASSERT_EQ(Start(), nullptr);
    ASSERT_EQ(second.Start(mManager, *mPart, &FillSecondRequest, [&secondTold](bool) { secondTold = true; }),
              nullptr);
    Step();
    second.Cancel();
    EXPECT_FALSE(second.IsQueued());
    PaintedOrder order;
    order.Look(mSystem_->GetRequest());
    for (int frame = 0; frame < 1200 && mEnds.empty(); ++frame)
    {
        Step();
        order.Look(mSystem_->GetRequest());
    }
    ASSERT_EQ(mEnds, std::vector<bool>{true});
    for (int frame = 0; frame < 10; ++frame)
    {
        Step();
        order.Look(mSystem_->GetRequest());
    }
    EXPECT_EQ(order.mInstances, std::vector<uint32_t>{kInstance});
    EXPECT_FALSE(secondTold);
    EXPECT_EQ(mManager->GetWaitingPaintCount(), 0u);
    EXPECT_FALSE(mManager->IsBaking());
}

} // namespace
