/*
 * Drives a swatch manager, its items and their models against fakes of the window layer, cameras,
 * animation worlds, light and sounds, and checks the calls and reference counts those fakes
 * record. The fixture wires the fakes into the neighbours before it starts the manager, since
 * start-up looks them up there. Most tests then add an item, attach it to a window and step frames
 * through the manager's Tick, which updates the items. Tests of timing or messages call the item
 * directly, and the last group sets up a model with no item at all. Teardown withdraws the global
 * manager before shutting it down.
 */
#include "bake/blockdata/BlockDataManager.h"
#include "editor/model/EditorSingletons.h"
#include "editor/ui/SwatchItem.h"
#include "editor/ui/SwatchManager.h"
#include "editor/ui/SwatchModel.h"
#include "editor/ui/tests/EditorUIFixture.h"
#include "editor/ui/tests/FakeSwatchLayer.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/assets/AssetLookups.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "app/resources/tests/FolderResources.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <functional>

using namespace EditorUITest;
using KernelTest::Held;

namespace {

// Shared by the whole process because the neighbours take a plain function for the button query.
// It outlives a test, so SetUp clears it.
std::map<uint32_t, bool> gButtons;
bool ButtonDown(uint32_t button)
{
    // Indexing inserts false for a button not seen before, so a button no test has set reads as
    // up.
    return gButtons[button];
}

// Counts its updates and shutdowns; runs a hook on update.
class CountingItem final : public cSwatchItem
{
public:
    // The hook runs after the count and before the base update, so it can add or remove items
    // while the manager is in the middle of its walk over them.
    void Update(uint32_t ms) override
    {
        ++mUpdates;
        // Calling an empty std::function throws, and most tests set no hook.
        if (mOnUpdate)
            mOnUpdate();
        cSwatchItem::Update(ms);
    }
    void Shutdown() override
    {
        ++mShutdowns;
        cSwatchItem::Shutdown();
    }
    int mUpdates = 0;
    int mShutdowns = 0;
    std::function<void()> mOnUpdate;
};

class SwatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gButtons.clear();
        // The manager finds its world by this name during Setup, so both entries must be in place
        // before Setup runs.
        mWorlds.mWorlds[u"SwatchManager"] = &mSharedWorld;
        mWorlds.mWorlds[u"CustomSwatchAnimWorld"] = &mOwnWorld;
        mNeighbours->mpAnimWorlds = &mWorlds;
        mNeighbours->mpLayer = &mLayer;
        mNeighbours->mpCameras = &mCameras;
        mNeighbours->mpSounds = &mSounds;
        mNeighbours->mpSharedLight = &mLight;
        mNeighbours->mpBakeJobs = &mBakeJobs;
        mNeighbours->mIsMouseButtonDown = &ButtonDown;
        mNeighbours->mEditorCameraFactory = [](cPropertyList*) -> ICameraController* { return nullptr; };
        AppLogCapture(true); // the manager's start-up lines
        mManager = new cSwatchManager;
        // This reference is the fixture's own and is given back by Release in TearDown.
        mManager->AddRef();
        mManager->Setup();
        SetSwatchManager(mManager);
        // A 64 by 64 window whose centre is (100 + 164) / 2 = 132 on both axes; the position test
        // starts from that value.
        mWindow.mArea[0] = 100;
        mWindow.mArea[1] = 100;
        mWindow.mArea[2] = 164;
        mWindow.mArea[3] = 164;
    }
    void TearDown() override
    {
        SetSwatchManager(nullptr);
        // The first test has already shut the manager down when it gets here, so Shutdown has to
        // tolerate a second call.
        mManager->Shutdown();
        mManager->Release();
        AppLogCapture(false);
        // The mapper is global and one test installs its own; resetting it here keeps that from
        // reaching the next test.
        SetModelTypeIdMapper(nullptr);
    }
    // The pointer returned carries no reference for the test. One that reads the item after the
    // manager may have let go of it must call AddRef first and Release at the end.
    CountingItem* NewItem()
    {
        auto* item = new CountingItem;
        mManager->AddItem(item);
        return item;
    }

    // Members are destroyed in reverse order, so the fakes go before the neighbours that point at
    // them. That works because TearDown has released the manager by then.
    ServerInPlace mServer;
    NeighboursInPlace mNeighbours;
    FakeAnimWorld mSharedWorld;
    // Serves models set up with a world of their own, while the manager's Tick advances
    // mSharedWorld. Keeping two lets a test tell which one was used.
    FakeAnimWorld mOwnWorld;
    FakeAnimWorlds mWorlds;
    FakeSwatchLayer mLayer;
    FakeManagedCameras mCameras;
    FakeSounds mSounds;
    FakeLight mLight;
    FakeBakeJobs mBakeJobs;
    cSwatchManager* mManager = nullptr;
    FakeWindow mWindow;
};

TEST_F(SwatchTest, SetupMakesTheCameraTheWorldAndTheCursorsAndShutdownUndoesThem)
{
    EXPECT_EQ(mCameras.mCamera.mName, "swatchcamera");
    EXPECT_EQ(mCameras.mCamera.mControllerId, 0x00FCC521u);
    EXPECT_EQ(mCameras.mCamera.mActivations, 1);
    EXPECT_EQ(mSharedWorld.mLog, (Log{"init 1100"}));
    EXPECT_EQ(mLayer.mCursors[0x648FBF1u], u"cursor-grab_open");
    EXPECT_EQ(mLayer.mCursors[0x6493807u], u"cursor-grab_close");
    ASSERT_NE(mManager->GetRollover(), nullptr);
    mManager->Shutdown();
    EXPECT_TRUE(mLayer.mCursors.empty());
    EXPECT_EQ(mSharedWorld.mLog.back(), "shutdown");
    EXPECT_EQ(mCameras.mCamera.mShutdowns, 1);
    EXPECT_EQ(mManager->GetSwatchCamera(), nullptr);
}

// A second manager is started beside the fixture's, this time with no animation worlds. The absent
// world costs one log line and does not stop the start.
TEST_F(SwatchTest, SetupSaysWhatStartedAndWhatIsAbsent)
{
    FakeLayouts layouts;
    mNeighbours->mpLayouts = &layouts;
    mNeighbours->mpAnimWorlds = nullptr;
    // Capture is already on from SetUp. Calling it again starts an empty record, without which the
    // first manager's start-up lines would spoil the exact comparison below.
    AppLogCapture(true);
    cSwatchManager* manager = new cSwatchManager;
    manager->AddRef();
    manager->Setup();
    // Copied before the next capture call empties the record and before shutdown can add to it.
    const std::vector<std::string> lines = AppLogLines();
    AppLogCapture(true);
    manager->Shutdown();
    manager->Release();
    // Comparing the whole vector fixes the order as well as the text, and fails on any further
    // line.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "swatch manager: creature animation world \"SwatchManager\" absent, skipped (the editor "
                         "UI is given no animation worlds)",
                         "swatch manager started: 2 rollovers loaded, camera \"swatchcamera\" with the editor "
                         "controller, grab cursors 0x0648FBF1 and 0x06493807"}));
}

TEST_F(SwatchTest, TheAbsentWorldsLineNamesWhatIsMissing)
{
    // Worlds given but none of the name, against no worlds at all (the case above).
    mWorlds.mWorlds.erase(u"SwatchManager");
    AppLogCapture(true);
    cSwatchManager* manager = new cSwatchManager;
    manager->AddRef();
    manager->Setup();
    const std::vector<std::string> lines = AppLogLines();
    AppLogCapture(true);
    manager->Shutdown();
    manager->Release();
    // Stops the test before lines[0] would read from an empty vector.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "swatch manager: creature animation world \"SwatchManager\" absent, skipped (the editor's "
                        "animation worlds have none of that name)");
}

// 0.5 s at 125 ms a frame is used up after 4 frames (125, 250, 375, 500), so the other 4 of the 8
// must not update the item.
TEST_F(SwatchTest, AnItemLingersForItsTimeOfFramesAndIsThenReleased)
{
    CountingItem* item = NewItem();
    // Keeps the item alive past RemoveItem, so that its count can still be read.
    item->AddRef();
    mManager->SetLingerTime(item, 0.5f);
    for (int frame = 0; frame < 8; ++frame)
        mManager->Tick(125);
    EXPECT_EQ(item->mUpdates, 4); // 500 ms of frames
    EXPECT_FALSE(mManager->IsLingering(item));
    // The count was 3 before the frames ran; the end of the lingering gave one reference back
    // without taking the item out of the map.
    EXPECT_EQ(item->GetRefCount(), 2); // ours and the item map's
    mManager->RemoveItem(item);
    EXPECT_EQ(item->GetRefCount(), 1);
    item->Release();
}

// Two clocks run in one Tick. The world is given 0.2 s for a 1000 ms frame, while lingering and
// the camera get the full 1000 ms. From 1.5 s the item has 0.5 s left after the first frame and
// none after the second; counted in steps of 0.2 s it would still have 1.1 s left.
TEST_F(SwatchTest, ALongFrameAdvancesTheWorldByAFifthButCountsFullyAgainstLingering)
{
    CountingItem* item = NewItem();
    mManager->SetLingerTime(item, 1.5f);
    mManager->Tick(1000);
    EXPECT_FLOAT_EQ(mSharedWorld.mAdvances.back(), 0.2f);
    EXPECT_TRUE(mManager->IsLingering(item));
    mManager->Tick(1000);
    EXPECT_FALSE(mManager->IsLingering(item));
    EXPECT_EQ(mCameras.mCamera.mUpdates, (std::vector<uint32_t>{1000, 1000}));
}

TEST_F(SwatchTest, AnItemAddedAndRemovedInOneFrameIsShutDownOnceAndLetGo)
{
    CountingItem* item = NewItem();
    item->AddRef();
    // Two of the three references are the manager's, taken by AddItem; the third is the test's.
    EXPECT_EQ(item->GetRefCount(), 3);
    mManager->RemoveItem(item);
    // The second removal finds nothing to do: the shutdown count stays at 1 and no reference is
    // dropped twice.
    mManager->RemoveItem(item);
    // The item was gone before its first frame, so this Tick must not update it, and afterwards
    // only the test's reference is left.
    mManager->Tick(16);
    EXPECT_EQ(item->mShutdowns, 1);
    EXPECT_EQ(item->mUpdates, 0);
    EXPECT_EQ(item->GetRefCount(), 1);
    item->Release();
}

// Each item removes the other, so whichever is updated first wins. The walk's order is not
// assumed, which is why the checks add up both items' counters.
TEST_F(SwatchTest, AnItemDroppedByAnotherItemsUpdateIsNotUpdatedAgain)
{
    CountingItem* a = NewItem();
    CountingItem* b = NewItem();
    // Both counters are read after the Tick, when the manager has let go of one of the items;
    // without these references that read could touch freed memory.
    a->AddRef();
    b->AddRef();
    a->mOnUpdate = [this, b] { mManager->RemoveItem(b); };
    b->mOnUpdate = [this, a] { mManager->RemoveItem(a); };
    mManager->Tick(16);
    // Had the removed item still been updated, the sum would be 2 and its own hook would have
    // removed the survivor too.
    EXPECT_EQ(a->mUpdates + b->mUpdates, 1);
    EXPECT_EQ(a->mShutdowns + b->mShutdowns, 1);
    EXPECT_EQ(mManager->GetItemCount(), 1u);
    a->Release();
    b->Release();
}

TEST_F(SwatchTest, AnItemAddedDuringTheWalkWaitsForTheNextFrame)
{
    CountingItem* a = NewItem();
    CountingItem* added = nullptr;
    a->mOnUpdate = [this, &added] {
        // Adds one item only; without the test the second Tick would add another and overwrite the
        // pointer being checked.
        if (!added)
            added = NewItem();
    };
    mManager->Tick(16);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->mUpdates, 0);
    mManager->Tick(16);
    // The new item is one frame behind: after two Ticks it has 1 update and the item that added it
    // has 2.
    EXPECT_EQ(added->mUpdates, 1);
    EXPECT_EQ(a->mUpdates, 2);
}

TEST_F(SwatchTest, AnInteractiveItemHandsTheMouseToTheSwatchCamera)
{
    CountingItem* item = NewItem();
    item->Attach(&mWindow, &mWindow, 0, false, false, 1, false, false);
    item->SetInteractive(true);
    sUIMessage down;
    down.mType = 6;
    down.mButton = 1002;
    // A refused press must not capture the mouse either. The log checked after the next press
    // holds a single capture, which covers both calls.
    EXPECT_FALSE(item->HandleUIMessage(&mWindow, down)); // no controller yet
    mCameras.mCamera.mHasController = true;
    EXPECT_TRUE(item->HandleUIMessage(&mWindow, down));
    EXPECT_EQ(mLayer.mLog, (Log{"capture 1"}));
    // Copied from the press so that the release carries the same button.
    sUIMessage up = down;
    up.mType = 7;
    EXPECT_TRUE(item->HandleUIMessage(&mWindow, up));
    EXPECT_EQ(mLayer.mLog, (Log{"capture 1", "release 1"}));
    // Shutting down hands the camera's control back.
    mManager->RemoveItem(item);
    EXPECT_EQ(mCameras.mCamera.mControl, (std::vector<bool>{false}));
}

// Traces key types to set-up ids. For example, 0x2B978C46 stands for model type 0x9EA3031A, which
// the mapper sends to list 0x1001, whose key holds 0x1001 + 0xA000 = 0xB001. A list without the
// key, an unmapped type and an unknown type all end at the fallback 0xFF4641E7.
TEST_F(SwatchTest, CameraSetUpIdsComeFromTheModelTypeListsWithTheFallback)
{
    // Each kind's model type maps to a list of the model-type group; the vehicle's has no
    // set-up key and the building's does not map.
    SetModelTypeIdMapper([](uint32_t type) -> int32_t {
        switch (type)
        {
        case 0x9EA3031Au: return 0x1001; // crt
        case 0xDFAD9F51u: return 0x1002; // cll
        case 0xBCD73E89u: return 0x1003; // flr
        case 0x98E03C0Du: return 0x1004; // ufo
        case 0x7D433FADu: return 0x1005; // vcl
        default: return -1;
        }
    });
    ListingPropertyManager properties;
    // The property manager is global and the replacement lives on this test's stack, so the
    // previous one has to be put back before the test returns.
    IPropertyManager* previous = GetPropertyManager();
    SetPropertyManager(&properties);
    for (uint32_t list = 0x1001; list <= 0x1004; ++list)
        SetKey(properties.Make(list, 0x40600100u), 0xB02D871Cu, {list + 0xA000u, 0, 0});
    // This list exists but gets no key, which sets it apart from the types that map to no list.
    properties.Make(0x1005, 0x40600100u);
    struct Case
    {
        uint32_t type;
        uint32_t expected;
    };
    for (const Case c : {Case{0x2B978C46u, 0xB001u}, Case{0x3D97A8E4u, 0xB002u}, Case{0x438F6347u, 0xB003u},
                         Case{0x476A98C7u, 0xB004u}, Case{0x24682294u, 0xFF4641E7u}, Case{0x2399BE55u, 0xFF4641E7u},
                         Case{0, 0xFF4641E7u}, Case{0x2F4E681Bu, 0xFF4641E7u}, Case{0x00E6BCE5u, 0xFF4641E7u},
                         Case{0x00B1B104u, 0xFF4641E7u}, Case{0x12345678u, 0xFF4641E7u}})
        EXPECT_EQ(cSwatchItem::CameraSetupIdOf({1, c.type, 2}), c.expected) << std::hex << c.type;
    SetPropertyManager(previous);
}

TEST_F(SwatchTest, HoverTurnsTheItemAtItsRateAndPlaysTheSoundOnlyWithNoButtonDown)
{
    CountingItem* item = NewItem();
    item->Attach(&mWindow, &mWindow, 0, false, false, 1, false, false);
    sUIMessage hover;
    hover.mType = kUIMessageHoverChange;
    hover.mValue = 1;
    hover.mpSender = &mWindow;
    // With a button held the hover is refused altogether: the message is not consumed, no sound
    // starts and the item does not count as hovered.
    gButtons[1002] = true;
    EXPECT_FALSE(item->HandleUIMessage(&mWindow, hover));
    EXPECT_TRUE(mSounds.mStarted.empty());
    EXPECT_FALSE(item->IsHovering());
    gButtons[1002] = false;
    EXPECT_TRUE(item->HandleUIMessage(&mWindow, hover));
    EXPECT_EQ(mSounds.mStarted, (std::vector<uint32_t>{0xBB58117Eu}));
    EXPECT_TRUE(item->IsHovering());
    // Called directly so that exactly 100 ms pass. The angle of 0.15 means a rate of 1.5 a second,
    // and the current angle reaches the target within the same update.
    item->Update(100);
    EXPECT_NEAR(item->GetTargetAngle(), 0.15f, 1e-6);
    EXPECT_NEAR(item->GetCurrentAngle(), 0.15f, 1e-6);
    hover.mpSender = nullptr; // another window
    EXPECT_TRUE(item->HandleUIMessage(&mWindow, hover));
    EXPECT_FALSE(item->IsHovering());
}

TEST_F(SwatchTest, ThePositionFollowsEightPercentAFrameAndSnapsWithinAPixel)
{
    CountingItem* item = NewItem();
    item->Attach(&mWindow, &mWindow, 0, false, false, 1, false, false);
    EXPECT_FLOAT_EQ(item->GetCurrentPosition()[0], 132.0f);
    // The swatch moves 500 pixels right: each 16 ms frame closes 8 % of the distance.
    mWindow.mArea[0] += 500;
    // Both edges move by 500, so the size stays at 64 and only the centre changes, from 132 to
    // 632.
    mWindow.mArea[2] += 500;
    item->Update(16);
    // The first frame covers 0.08 * 500 = 40 and leaves 460; the second covers 0.08 * 460 = 36.8,
    // which gives 208.8.
    EXPECT_NEAR(item->GetCurrentPosition()[0], 132.0f + 40.0f, 1e-3);
    item->Update(16);
    EXPECT_NEAR(item->GetCurrentPosition()[0], 132.0f + 40.0f + 0.08f * 460.0f, 1e-3);
    // Steps of 8 % alone only approach the target. The distance drops below one pixel after about
    // 75 frames, so 200 leave ample room for the snap that makes the exact comparison below hold.
    for (int frame = 0; frame < 200; ++frame)
        item->Update(16);
    EXPECT_EQ(item->GetCurrentPosition()[0], 632.0f);
}

TEST_F(SwatchTest, AnItemAtRestAndHiddenKeepsNoModel)
{
    CountingItem* item = NewItem();
    item->Attach(&mWindow, &mWindow, 0, false, false, 1, false, false);
    item->SetModelKey({0x77, 0, 0x88});
    item->SetVisible(false);
    for (int frame = 0; frame < 5; ++frame)
        mManager->Tick(16);
    EXPECT_EQ(item->GetModel(), nullptr);
    // The fake manager records the models it makes, so an empty list shows that none was loaded
    // and dropped again in between.
    EXPECT_TRUE(mLayer.mModelManager.mModels.empty());
    // Visible again, it loads its model once, and setting the same key again does not reload.
    item->SetVisible(true);
    mManager->Tick(16);
    ASSERT_NE(item->GetModel(), nullptr);
    EXPECT_EQ(mLayer.mModelManager.mModels.size(), 1u);
    item->SetModelKey({0x77, 0, 0x88});
    mManager->Tick(16);
    EXPECT_EQ(mLayer.mModelManager.mModels.size(), 1u);
    EXPECT_EQ(mLayer.mModelManager.mModels[0]->mKey, (Zo::ResourceKey{0x77, 0, 0x88}));
}

TEST_F(SwatchTest, TheResourceNoticeOfTheItemReloadsAndNeverConsumes)
{
    CountingItem* item = NewItem();
    item->AttachOne({0x77, 0, 0x88}, &mWindow, false, false, 1, false, -1);
    mManager->Tick(16);
    auto* model = static_cast<FakeModel*>(item->GetModel());
    ASSERT_NE(model, nullptr);
    // Two channels let the check below see that the reload reaches each of them.
    model->mChannels = 2;
    // Loading may have set states already; clearing them leaves only what the notices cause.
    model->mStates.clear();
    // Differs from the item's key in the instance alone, so it must be ignored.
    auto* other = new cResourceChangedMessage({0x78, 0, 0x88});
    other->AddRef();
    EXPECT_FALSE(item->HandleMessage(kMsgResourceChanged, other));
    EXPECT_TRUE(model->mStates.empty());
    auto* notice = new cResourceChangedMessage({0x77, 0, 0x88});
    notice->AddRef();
    // The result is false even when the item reacts, so the notice stays available to other
    // listeners.
    EXPECT_FALSE(item->HandleMessage(kMsgResourceChanged, notice));
    EXPECT_EQ(model->mStates, (std::vector<std::vector<uint32_t>>{{0, 0xB37B55B2u}, {1, 0xB37B55B2u}}));
    notice->Release();
    other->Release();
}

TEST_F(SwatchTest, AttachmentsFollowTheModelInTheSharedDisplay)
{
    Held<cPropertyList> list;
    // Keys and transforms are matched by index. The middle key is zero, so of three entries two
    // attachments come out.
    SetKeys(list.get(), 0x02A907B6u, {{0x501, 0, 0x502}, {0, 0, 0}, {0x503, 0, 0x504}});
    Transform locals[3];
    const float up[3] = {0, 0, 2};
    for (Transform& local : locals)
        local.SetPosition(up);
    ZoVariant transforms;
    transforms.Assign(kVariantTypeTransform, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, locals,
                      sizeof(Transform), 3);
    list->SetProperty(0x04FF954Au, transforms);
    mLayer.mModelManager.mpList = list.get();
    CountingItem* item = NewItem();
    item->AttachOne({0x77, 0, 0x88}, &mWindow, false, false, 1, false, -1);
    mManager->Tick(16);
    // Builds the attachments from the property list; the Tick after it places them relative to the
    // model.
    item->Reload();
    ASSERT_EQ(item->GetAttachments().size(), 2u); // the zero key adds none
    mManager->Tick(16);
    auto* attachment = static_cast<FakeModel*>(item->GetAttachments()[0]);
    EXPECT_EQ(attachment->mKey, (Zo::ResourceKey{0x501, 0, 0x502}));
    // The model's box (-1..1) is centred already: the attachment sits 2 above the model.
    Transform model;
    item->GetModel()->GetTransform(model);
    EXPECT_NEAR(attachment->mTransform.mPosition[2], model.mPosition[2] + 2.0f, 1e-5);
    mManager->RemoveItem(item);
    // The layer belongs to the fixture and outlives this test's list, so its pointer is cleared
    // before the list goes.
    mLayer.mModelManager.mpList = nullptr;
}

// The window spans -20 to 44 across and 780 to 844 down. Moving it 20 right gives 0 to 64, and
// moving it 44 up gives 736 to 800. Clipping instead would leave 44 by 20 and distort the aspect
// of 1.
TEST_F(SwatchTest, ASwatchNearTheEdgeKeepsItsSizeAndIsShiftedInside)
{
    CountingItem* item = NewItem();
    FakeWindow edge;
    edge.mArea[0] = -20;
    edge.mArea[1] = 780;
    edge.mArea[2] = 44;
    edge.mArea[3] = 844;
    item->Attach(&edge, &edge, 0, false, false, 1, false, false);
    item->FitViewport();
    auto& camera = mLayer.mObjects.back()->mCamera;
    EXPECT_EQ(camera.mRect[0], 0);
    EXPECT_EQ(camera.mRect[2], 64);
    EXPECT_EQ(camera.mRect[1], 736);
    EXPECT_EQ(camera.mRect[3], 800);
    EXPECT_FLOAT_EQ(camera.mAspect, 1.0f);
    // The item is attached to a window on this test's stack, so it must go before the window does,
    // not in TearDown.
    mManager->RemoveItem(item);
}

TEST_F(SwatchTest, AnOwnWorldCreatureGoesWithUnloadAndItsTypeChoosesItsMode)
{
    struct Case
    {
        int32_t type;
        int32_t mode;
    };
    // The creature's key is the same in each case, so the mode can only come from the type passed
    // to LoadCreature. The last type matches none of the others and shows the default of 2.
    for (const Case c : {Case{int32_t(0x372E2C04), 5}, Case{int32_t(0x65672ADE), 6}, Case{int32_t(0xCCC35C46), 6},
                         Case{int32_t(0x9EA3031A), 0}, Case{0x1234, 2}})
    {
        cSwatchModel model;
        model.Setup(&mWindow, 0, true, false);
        IAnimCreature* creature = model.LoadCreature({1, 0x2B978C46u, 2}, 1, c.type);
        ASSERT_NE(creature, nullptr);
        EXPECT_EQ(creature->GetCreatureMode(), c.mode) << std::hex << c.type;
        EXPECT_EQ(mOwnWorld.mHeld.size(), 2u); // made and added
        model.Unload();
        // Only the pointer's value is compared, since the creature may no longer exist after
        // Unload.
        EXPECT_TRUE(std::find(mOwnWorld.mHeld.begin(), mOwnWorld.mHeld.end(), creature) == mOwnWorld.mHeld.end());
        // Whatever the world still holds would add to the next case's count of 2.
        mOwnWorld.mHeld.clear();
        model.Shutdown();
    }
}

TEST_F(SwatchTest, RemovingAModelThatIsNotAPlainModelChangesNothing)
{
    cSwatchModel model;
    model.Setup(&mWindow, 0, true, false);
    IDisplayModel* kept = model.AddModel(5, 6);
    ASSERT_NE(kept, nullptr);
    // Was not added to this model, so removing it must neither drop the plain model in place nor
    // touch the stranger's use count.
    FakeModel stranger;
    model.RemoveModel(&stranger);
    EXPECT_EQ(model.GetPlainModels().size(), 1u);
    EXPECT_EQ(stranger.mUses, 1);
    model.Shutdown();
}

TEST_F(SwatchTest, TheLightFollowsTheCameraEachFrameAndShutdownReleasesOnce)
{
    cSwatchModel model;
    model.Setup(&mWindow, 0, true, true);
    // The whole log is compared, so the order of the light's set-up calls is fixed too.
    EXPECT_EQ(mLight.mLog, (Log{"prepareA", "prepareB", "mode 32", "setup", "models", "kind", "enable"}));
    // One reference is the model's; the count returns to 1 once the model shuts down.
    EXPECT_EQ(mLight.mRefs, 2);
    // One frame makes four calls on the light, and the update comes last so that it works with
    // that frame's target, position and up vector.
    model.Update(16);
    ASSERT_EQ(mLight.mFrames.size(), 4u);
    EXPECT_EQ(mLight.mFrames[0].what, "target");
    EXPECT_EQ(mLight.mFrames[0].f, 1.0f); // up (0, 0, 1)
    EXPECT_EQ(mLight.mFrames[1].what, "position");
    EXPECT_EQ(mLight.mFrames[2].what, "up");
    EXPECT_EQ(mLight.mFrames[3].what, "update");
    model.Shutdown();
    // The second call must change nothing: the light, the layer's world and the animation world
    // each record a single shutdown.
    model.Shutdown();
    EXPECT_EQ(mLight.mShutdowns, 1);
    EXPECT_EQ(mLight.mRefs, 1);
    ASSERT_EQ(mLayer.mWorlds.size(), 1u);
    EXPECT_EQ(mLayer.mWorlds[0]->mShutdowns, 1);
    EXPECT_EQ(mLayer.mWorlds[0]->mRefs, 0);
    EXPECT_EQ(mOwnWorld.mRefs, 1); // the manager's own, after ours went
    EXPECT_EQ(std::count(mOwnWorld.mLog.begin(), mOwnWorld.mLog.end(), "shutdown"), 1);
    EXPECT_EQ(mLayer.mWorlds[0]->mpRendered, &mOwnWorld);
    EXPECT_EQ(mLayer.mWorlds[0]->mRendererValue, 17);
    EXPECT_EQ(mLayer.mWorlds[0]->mSetups, (std::vector<uint32_t>{0x13567133u}));
}

TEST_F(SwatchTest, ASharedSwatchTakesALayeredObjectAndGivesItBackOnShutdown)
{
    cSwatchModel model;
    // The third argument is false, so the model shares the display. It gets a layered object
    // instead of a world, and no light although the last argument asks for one.
    model.Setup(&mWindow, 3, false, true);
    ASSERT_EQ(mLayer.mObjects.size(), 1u);
    // Still read after Shutdown, which works because the fake layer keeps the object it handed
    // out.
    FakeLayeredObject& object = *mLayer.mObjects[0];
    EXPECT_EQ(object.mpWindow, &mWindow);
    EXPECT_EQ(object.mLayerValue, 3);
    EXPECT_FALSE(object.mVisible);
    EXPECT_EQ(mLight.mRefs, 1); // the light is for swatches with a world of their own
    IDisplayModel* shown = model.AddModel(5, 6);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(static_cast<FakeModel*>(shown)->mCreationFlags, 38u);
    EXPECT_NE(shown->GetFlags() & 0x800u, 0u);
    EXPECT_EQ(object.mModels, (std::vector<IDisplayModel*>{shown}));
    model.Shutdown();
    // Repeated to show that the layered object is given back once: its references end at 0, not
    // below, and one removal is recorded.
    model.Shutdown();
    EXPECT_EQ(object.mRefs, 0);
    EXPECT_EQ(mLayer.mObjectsRemoved, 1);
    EXPECT_TRUE(object.mModels.empty());
    shown->Release();
}

// A building's swatch asks the block data manager for its model: a baked building shows its
// baked model (the list's model key 0x40637E34!0x91 as 'a' without its low byte, held by the
// folder), an unbaked one its own key while its bake is queued under the baked group 'b'.
TEST_F(SwatchTest, ABuildingSwatchShowsTheModelTheBlockDataManagerResolves)
{
    constexpr uint32_t kSource = 0x40637E00u, kModelType = 0x2F4E681Bu;
    // The folder holds a baked model for instance 0x91 only, so building 0x21 resolves to it while
    // building 0x22, whose list names 0x92, finds none.
    FolderResources resources(u"mdl", kModelType, {"0x40636100!0x00000091.mdl"});
    ASSERT_TRUE(resources.IsReady());
    KernelTest::FakePropertyManager lists;
    for (const auto& [instance, model] : {std::pair{0x21u, 0x91u}, std::pair{0x22u, 0x92u}})
    {
        Held<cPropertyList> list;
        list->SetResourceKey({instance, kPropertyListTypeId, kSource});
        ZoVariant key;
        key.SetKey(ZoVariant::Key{{model, kModelType, 0x40637E34u}});
        list->SetProperty(0x00F9EFBBu, key);
        lists.Add(list.get());
    }
    auto* blocks = new BlockData::cBlockDataManager;
    blocks->AddRef();
    blocks->Initialize();
    mNeighbours->mpBlocks = blocks;

    const Zo::ResourceKey baked{0x21u, cSwatchItem::kTypeBuilding, kSource};
    const Zo::ResourceKey unbaked{0x22u, cSwatchItem::kTypeBuilding, kSource};
    CountingItem* first = NewItem();
    first->AttachOne(baked, &mWindow, false, false, 1, false, -1);
    CountingItem* second = NewItem();
    second->AttachOne(unbaked, &mWindow, false, false, 1, false, -1);
    // The indices below rely on the first item's model being made before the second's.
    mManager->Tick(16);
    ASSERT_EQ(mLayer.mModelManager.mModels.size(), 2u);
    const Zo::ResourceKey& shownBaked = mLayer.mModelManager.mModels[0]->mKey;
    EXPECT_EQ(shownBaked.mInstance, 0x91u);
    // The list's group 0x40637E34 becomes 0x40636100: the byte 0x7E is replaced by 0x61, the
    // letter 'a', and the low byte is cleared.
    EXPECT_EQ(shownBaked.mGroup, 0x40636100u);
    const Zo::ResourceKey& shownUnbaked = mLayer.mModelManager.mModels[1]->mKey;
    EXPECT_EQ(shownUnbaked.mInstance, 0x22u);
    EXPECT_EQ(shownUnbaked.mGroup, kSource);
    std::vector<BlockData::sQueuedBake> queued;
    blocks->ListQueue(queued);
    ASSERT_EQ(queued.size(), 1u);
    // The queued key keeps the building's instance and type; only the group changes, from
    // 0x40637E00 to 0x40636200, where 0x62 is the letter 'b'.
    EXPECT_EQ(queued[0].mKey, (Zo::ResourceKey{0x22u, cSwatchItem::kTypeBuilding, 0x40636200u}));

    // The items go first, then the pointer in the neighbours, then the block data manager itself,
    // so that nothing asks it for a model once it is shut down.
    mManager->RemoveItem(first);
    mManager->RemoveItem(second);
    mManager->Tick(16);
    mNeighbours->mpBlocks = nullptr;
    blocks->Shutdown();
    blocks->Release();
}

} // namespace
