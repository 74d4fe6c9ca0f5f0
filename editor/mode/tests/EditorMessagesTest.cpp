// The editor mode's messages: screen requests during a save, price totals, dropped files and
// the tools' editor events.

#include "editor/mode/tests/support/EditorModeTestSupport.h"
#include "editor/mode/tests/support/StoredModelFactory.h"
#include "editor/mode/tests/support/FakeViewer.h"
#include "editor/mode/tests/support/RecordingSaveServices.h"
#include "editor/model/tests/support/FakeEffectsManager.h"

#include "editor/model/files/BinaryModelFile.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/model/files/tests/ModelFileTestSupport.h"
#include "editor/parts/tests/support/FakeBlockData.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"

#include "editor/model/placement/PlacementMessages.h"
#include "editor/parts/IPartSkins.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/Locale.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/FileDropTarget.h"
#include "editor/model/EditorModelMessages.h"
#include "editor/tools/EditorEventMessage.h"
#include "editor/tools/IPartDragSteps.h"
#include "editor/tools/PartBudget.h"
#include "editor/tools/SurfaceDragTool.h"
#include "editor/parts/EditorRigblock.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace editormodetest;

constexpr uint32_t kScreenRequest = 0x01EE1009u;
// The message that the recorder counts. The mode sends it when a screen request can be acted on at
// once, and holds it back while a save is running.
constexpr uint32_t kDeferred = 0x0153C326u;

struct Messages : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        mode->SetCreatureInfo(new cEditorCreatureInfo);
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
        // The handler is registered for this one id, so the counts in the tests are not disturbed
        // by other messages.
        server.AddHandler(static_cast<Zo::Messaging::IHandler*>(&recorder), kDeferred);
    }
    void TearDown() override
    {
        // Taken out with the same handler and id as in SetUp, and before the base class takes down
        // what it set up.
        server.RemoveHandler(static_cast<Zo::Messaging::IHandler*>(&recorder), kDeferred, Zo::Messaging::kPriorityAny);
        EditorModeFixture::TearDown();
    }
    // Hands a message straight to the mode, without the server and its queue. The reference held
    // around the call lets a test pass a message fresh from new: it is freed on the way out unless
    // the mode took a reference of its own. A null message is passed on as it is.
    bool Handle(uint32_t id, Zo::Messaging::IMessageRC* message)
    {
        if (message)
            message->AddRef();
        const bool handled = mode->HandleMessage(id, message);
        if (message)
            message->Release();
        return handled;
    }
};

TEST_F(Messages, AScreenRequestDuringASaveWaitsForItsEnd)
{
    // A save state other than 0 stands for a running save. The request is then remembered as
    // after-save action 3, and nothing is sent.
    mode->mSaveState = 2;
    EXPECT_FALSE(Handle(kScreenRequest, nullptr));
    EXPECT_EQ(mode->GetAfterSaveAction(), 3);
    EXPECT_EQ(recorder.Count(kDeferred), 0u);
    mode->mSaveState = 0;
    // The action remembered by the first request is cleared by hand, so that the 0 checked below
    // shows that the second request stored nothing.
    mode->SetAfterSaveAction(0);
    EXPECT_FALSE(Handle(kScreenRequest, nullptr));
    EXPECT_EQ(mode->GetAfterSaveAction(), 0);
    EXPECT_EQ(recorder.Count(kDeferred), 1u);
}

TEST_F(Messages, APriceTotalIsAddedToTheBudget)
{
    ASSERT_NE(mode->GetBudget(), nullptr);
    // The test compares with the count before the message, so it does not depend on the budget the
    // mode starts with.
    const int32_t before = mode->GetBudget()->GetCount(0);
    const float centre[3] = {0, 0, 0};
    Handle(kMsgEditorPartsRemoved, new cEditorPartsRemovedMessage(45.0f, centre));
    EXPECT_EQ(mode->GetBudget()->GetCount(0), before + 45);
}

TEST(PriceTextAnchor, TheViewMeetsThePlaneFacingTheCameraOnlyInFront)
{
    // Each row gives a view direction and a position, then whether there is an anchor and where.
    // For direction (0, 1, 0) and position (1, 5, 2) the plane is y = 5, which the view axis meets
    // at (0, 5, 0). The direction (0, 2, 0) shows that its length does not matter.
    struct Case
    {
        float mForward[3];
        float mPosition[3];
        bool mbHits;
        float mAnchor[3];
    };
    // Eye at the origin; the anchor is the point of the view axis level with the position.
    const Case cases[] = {
        {{0, 1, 0}, {1, 5, 2}, true, {0, 5, 0}},
        {{0, 2, 0}, {3, 4, -1}, true, {0, 4, 0}},
        {{0, 1, 0}, {0, -5, 0}, false, {}}, // behind the camera
        {{0, 0, 0}, {0, 5, 0}, false, {}},  // no view
    };
    const float eye[3] = {0, 0, 0};
    for (const Case& c : cases)
    {
        // Filled with a value that no row expects, so an anchor that was never written fails the
        // comparison.
        float anchor[3] = {9, 9, 9};
        EXPECT_EQ(PriceTextAnchor(eye, c.mForward, c.mPosition, anchor), c.mbHits);
        if (c.mbHits) {
            for (int i = 0; i < 3; ++i)
                EXPECT_FLOAT_EQ(anchor[i], c.mAnchor[i]);
        }
    }
}

TEST_F(Messages, APriceTextShowsWhereTheCameraSeesThePartsAndThePriceComesBackEitherWay)
{
    // The expected text "+$45" depends on the locale, so the test registers and selects United
    // States English. The scope guard resets it even when an ASSERT leaves the test early.
    Zo::StdC::ResetLocale();
    Zo::StdC::RegisterLocaleRecords(Zo::StdC::kEnglishLanguageRecord, Zo::StdC::kUnitedStatesCountryRecord);
    const Zo::Test::tOnScopeEnd resetLocale{[&] { Zo::StdC::ResetLocale(); }};
    ASSERT_TRUE(Zo::StdC::SetLocale(u"en-us"));
    FakeEffectsManager effects;
    cFakeViewer viewer; // at (0, -10, 0) looking along +y
    manager->SetViewer(&viewer);
    // Declared after the viewer and so run before the viewer is destroyed; the manager never keeps
    // a pointer to a dead local.
    const Zo::Test::tOnScopeEnd dropViewer{[&] { manager->SetViewer(nullptr); }};
    // This key names the marker for the price text. It is set after the fixture has already
    // entered the mode, hence the switch to another mode and back.
    SetKey(Config(), 0xD3A86351u, 1, 2, 3);
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId)); // the configuration is read again
    struct Case
    {
        float mCentre[3];
        bool mbText;
    };
    // The camera stands at y = -10 and looks along +y. The first two centres lie 10 and 15 ahead
    // of it; the third, at y = -20, lies behind it and gets no text, though its price is still
    // paid back.
    const Case cases[] = {{{0, 0, 0}, true}, {{2, 5, 1}, true}, {{0, -20, 0}, false}};
    for (const Case& c : cases)
    {
        // The fake keeps the effects it has made, so the list is emptied to count those of this
        // row alone.
        effects.mMade.clear();
        const int32_t before = mode->GetBudget()->GetCount(0);
        Handle(kMsgEditorPartsRemoved, new cEditorPartsRemovedMessage(45.0f, c.mCentre));
        EXPECT_EQ(mode->GetBudget()->GetCount(0), before + 45);
        ASSERT_EQ(effects.mMade.size(), c.mbText ? 1u : 0u);
        if (c.mbText)
        {
            EXPECT_EQ(effects.mMade[0]->mId, 0xA0B518B8u);
            // The order matters here: the effect gets its transform before it is started.
            EXPECT_EQ(effects.mMade[0]->mCalls, (std::vector<std::string>{"transform", "start 0"}));
            // The effect stands at the centre of the removed parts, not at the point where the
            // view axis meets their plane.
            for (int i = 0; i < 3; ++i)
                EXPECT_FLOAT_EQ(effects.mMade[0]->mTransform.mPosition[i], c.mCentre[i]);
            // The scale is the same for both centres in front of the camera, although one is 10
            // away and the other 15.
            EXPECT_FLOAT_EQ(effects.mMade[0]->mTransform.mScale, 0.5f);
            EXPECT_EQ(mode->GetPriceText(), u"+$45");
        }
    }
    // Without the marker key there is no text, and the price still comes back.
    Config().RemoveProperty(0xD3A86351u);
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    // The last row above made no effect, but emptying the list again keeps this check independent
    // of the order of the rows.
    effects.mMade.clear();
    const int32_t before = mode->GetBudget()->GetCount(0);
    const float centre[3] = {0, 0, 0};
    Handle(kMsgEditorPartsRemoved, new cEditorPartsRemovedMessage(45.0f, centre));
    EXPECT_EQ(mode->GetBudget()->GetCount(0), before + 45);
    EXPECT_TRUE(effects.mMade.empty());
}

TEST_F(Messages, ADroppedFileIsOfferedOnlyWithTheThreeLettersOfAnEditorKind)
{
    struct Case
    {
        const char* mPath;
        bool mbOffered;
    };
    // What counts is the ending after the last dot of the file name, whole and in either case. So
    // "crtx" does not pass for "crt", and the dot in "dir.crt/g" belongs to the folder.
    const Case cases[] = {{"/home/a/Beast.CRT", true}, {"b.crt", true}, {"c.cll", true},    {"d.crtx", false},
                          {"e.abcd", false},           {"f.png", false}, {"no_extension", false}, {"dir.crt/g", false}};
    // With reading switched off the import returns false for every row, so the recorded paths, not
    // the result, tell whether a file was offered.
    mode->mbDroppedReadable = false;
    for (const Case& c : cases)
    {
        mode->mDroppedPaths.clear();
        EXPECT_FALSE(mode->ImportModelFile(c.mPath));
        EXPECT_EQ(mode->mDroppedPaths.size(), c.mbOffered ? 1u : 0u) << c.mPath;
    }
    // A file that reads but holds no model changes nothing and shows the load-failure callout.
    mode->mbDroppedReadable = true;
    mode->mDroppedBytes = {1, 2, 3, 4, 5};
    // The model pointer is compared before and after: a failed import must not replace the edited
    // model with an empty one.
    cEditorModel* before = mode->GetModel();
    EXPECT_FALSE(mode->ImportModelFile("h.crt"));
    EXPECT_EQ(mode->GetModel(), before);
}

TEST_F(Messages, ADroppedCreationBecomesANewCreationUnderAFreshKey)
{
    constexpr uint32_t kPartGroup = 0x40626000u;
    constexpr uint32_t kCreature = 0x2B978C46u;
    // The part in the file refers to block 1 of this group, so the fake must know that block
    // before the file is loaded.
    FakeBlockData blocks;
    blocks.Block(1, kPartGroup);
    // The creation file: one part of block 1 at (0, 0, 1.5).
    auto* data = new cEditorModelData;
    data->AddRef();
    ModelBlockRecord block;
    InitNewBlockRecord(block);
    block.SetU32(ModelRecordField::kBlockGroupId, kPartGroup);
    block.SetU32(ModelRecordField::kBlockInstanceId, 1);
    block.SetF32(ModelRecordField::kScale, 1.0f);
    // The field is a byte offset and the position is three floats, so 8 skips x and y and reaches
    // z.
    block.SetF32(ModelRecordField::kPosition + 8, 1.5f);
    data->mBlocks.push_back(block);
    ByteStream file;
    // The bytes come from the real writer, so the import has to read the real binary format.
    ASSERT_TRUE(WriteBinaryModel(&file, data));
    data->Release();
    mode->mDroppedBytes = file.mBytes;
    mode->mbDroppedReadable = true;
    mode->mSettings.mEditorModelType = kCreature;
    FakeEditorModelWorld world;
    // The world is a local object. The reference taken here keeps its count above zero while the
    // mode and the parts use it.
    world.AddRef();
    mode->SetMainModelWorld(&world);

    // The key comes from the save services' key maker.
    cRecordingSaveServices services;
    // A chosen instance number, which must turn up in the new model's key below.
    services.mNextInstance = 0x77u;
    mode->SetSaveServices(&services);
    cStoredModelFactory factory(kCreature, {});
    // The result is kept and checked after the save services are taken away again. An ASSERT
    // inside the block would leave the mode with a pointer to a dead local.
    bool imported = false;
    {
        // The stored models are in place just for the length of the import, as the braces show.
        cStoredModels stored({}, factory);
        imported = mode->ImportModelFile("/tmp/Beast.CRT");
    }
    mode->SetSaveServices(nullptr);
    ASSERT_TRUE(imported);
    cEditorModel* model = mode->GetModel();
    ASSERT_EQ(model->GetRigblockCount(), 1);
    // The instance is the one from the key maker and the type is the creature's, so the creation
    // does not take over a key from the dropped file.
    EXPECT_EQ(model->mKey, (Zo::ResourceKey{0x77u, kCreature, 0x40626200u}));
    EXPECT_NE(std::find(services.mLog.begin(), services.mLog.end(), "new key"), services.mLog.end());
    EXPECT_EQ(mode->mbLoadedShared, 1);
    // Its part is shown in the main world, and the creation can be written: it is the first step.
    ASSERT_NE(model->GetRigblock(0)->mpModelInstance, nullptr);
    EXPECT_EQ(model->GetRigblock(0)->mpModelInstance->mpOwner, &world);
    EXPECT_EQ(mode->GetUndoCount(), 1u);
    // The parts have instances in the local world, so the model is emptied while that world is
    // still there, and the mode lets go of it after that.
    model->Clear();
    mode->SetMainModelWorld(nullptr);
}

TEST_F(Messages, TheEditorCommandsSwitchMessageEditsTheNamedConfiguration)
{
    auto* message = new OV::MessageBasicRC(0x022D308Bu, 1);
    message->AddRef();
    // Field 0 carries the id of the editor configuration to switch to.
    message->SetUInt32(0, 0xF86BD1D6u);
    // Through the server, as the "editor" command sends it: the switch ends the edit and
    // starts a new one while the message is delivered.
    server.Send(0x022D308Bu, message);
    message->Release();
    EXPECT_TRUE(mode->IsActive());
    EXPECT_EQ(mode->GetModelTypeId(), 0xF86BD1D6u);
    ASSERT_NE(mode->GetCreatureInfo(), nullptr);
    // The switch starts on a new model and does not load a stored one.
    EXPECT_EQ(mode->GetCreatureInfo()->mbNewModel, 1);
}

TEST_F(Messages, DroppedFilesReachTheImportOnlyWhileTheAppLetsThemIn)
{
    mode->mbDroppedReadable = false;
    auto* dropped = new FilesDroppedMessage({u"/home/a/Beast.crt", u"second.crt"});
    // The same message is handled twice, so the test holds a reference that keeps it alive after
    // the first call.
    dropped->AddRef();
    // This application property decides whether dropped files are let in. While it is off the drop
    // does not even reach the point where paths are recorded.
    AppPropertyList().SetBool(0x0594A0FBu, false);
    EXPECT_FALSE(Handle(kMsgFilesDropped, dropped));
    EXPECT_TRUE(mode->mDroppedPaths.empty());
    AppPropertyList().SetBool(0x0594A0FBu, true);
    EXPECT_FALSE(Handle(kMsgFilesDropped, dropped));
    // Of the two dropped files the first alone is taken, and its 16-bit path arrives as a narrow
    // string.
    EXPECT_EQ(mode->mDroppedPaths, (std::vector<std::string>{"/home/a/Beast.crt"}));
    // A drop without files changes nothing.
    mode->mDroppedPaths.clear();
    EXPECT_FALSE(Handle(kMsgFilesDropped, new FilesDroppedMessage({})));
    EXPECT_TRUE(mode->mDroppedPaths.empty());
    // The property outlives the fixture, so it is switched off again for the tests that follow.
    AppPropertyList().SetBool(0x0594A0FBu, false);
    dropped->Release();
}

TEST_F(Messages, TheLoadFailureMessageShowsItsCallout)
{
    // Checked first, so that the 26 below is known to come from the message and not from an
    // earlier callout.
    ASSERT_EQ(mode->GetLastCalloutMessage(), 28u);
    // The message carries nothing that the mode needs, so a null pointer will do.
    EXPECT_FALSE(Handle(0x060B3D03u, nullptr));
    // Bit 26 of the first word: the load failure.
    EXPECT_EQ(mode->GetLastCalloutMessage(), 26u);
}

TEST_F(Messages, TheReloadMessageLoadsTheCreatureInformationsModelInBuildMode)
{
    const Zo::ResourceKey key{0x5601u, 0x2B978C46u, 0x41626200u};
    // The stored creation has one part of block 1 at height 1, which gives the part count of 1
    // checked below.
    cStoredModelFactory factory(key.mType, {{1, 0x40626000u, -1, 1.0f, {0.0f, 0.0f, 1.0f}}});
    FakeBlockData blocks;
    blocks.Block(1, 0x40626000u);
    mode->GetCreatureInfo()->mModelKey = key;
    // The test starts outside build mode, so that the return to sub-mode 0 can be seen.
    mode->SetSubMode(1, true);
    {
        cStoredModels stored({key}, factory);
        EXPECT_FALSE(Handle(0x051CC0B8u, nullptr));
    }
    EXPECT_EQ(mode->GetSubMode(), 0);
    EXPECT_EQ(mode->GetModel()->GetRigblockCount(), 1);
    EXPECT_EQ(mode->GetModel()->mKey, key);
    EXPECT_EQ(mode->mbLoadedShared, 1);
}

TEST_F(Messages, TheEditedModelsNameChangeUpdatesTheNameTest)
{
    // Sent by the model itself when it is renamed.
    mode->SetModelName(u"");
    // An empty name sets both of these bits in the first validity word; a proper name clears both.
    EXPECT_EQ(mode->GetValidity()[0] & 0x100010u, 0x100010u);
    mode->SetModelName(u"Rex");
    EXPECT_EQ(mode->GetValidity()[0] & 0x100010u, 0u);
    // Another model's name is not the edited one's.
    auto* other = new cEditorModel;
    other->AddRef();
    // The empty name would set the bits again if the mode did not check which model sent the
    // change.
    other->SetName(u"");
    EXPECT_EQ(mode->GetValidity()[0] & 0x100010u, 0u);
    other->Release();
}

TEST_F(Messages, AnEditorEventForAnotherModelIsNotKept)
{
    auto* other = new cEditorModel;
    other->AddRef();
    cEditorEventMessage::Fields fields;
    fields.mKind = kEditorEventPartAttached;
    // The event names a model that the mode is not editing. It is refused with false, and nothing
    // is kept as pending.
    fields.mpModel = other;
    EXPECT_FALSE(Handle(kMsgEditorEvent, new cEditorEventMessage(fields)));
    EXPECT_EQ(mode->GetPendingPartEvent(), nullptr);
    // The same fields with the edited model are accepted, so the model alone makes the difference.
    fields.mpModel = mode->GetModel();
    EXPECT_TRUE(Handle(kMsgEditorEvent, new cEditorEventMessage(fields)));
    EXPECT_NE(mode->GetPendingPartEvent(), nullptr);
    other->Release();
}

} // namespace

namespace {

// A set of skins that ignores what it is told. Its presence is enough to send a colour pick down
// the path for a creature with a skin.
class cNoSkins final : public IPartSkins
{
public:
    void SetMaterialForPart(cEditorRigblock*, uint32_t) override {}
};

TEST_F(Messages, AColourPickActsOnlyOnTheThreeColourSlotsWithOrWithoutASkin)
{
    struct Case
    {
        bool mbSkin;
        int32_t mSlot;
        int32_t mSkinSlotChanged; // -1: none
        int32_t mTemplateSlot;    // -1: none
    };
    // With a skin, slot -1 means slot 0, slot 2 is itself, and 3 is out of range and changes
    // nothing. Without a skin the pick goes to the paint template, where slot 1 is taken while -1,
    // 3 and 7 are dropped.
    const Case cases[] = {
        {true, -1, 0, -1}, {true, 2, 2, -1},  {true, 3, -1, -1},  {false, 1, -1, 1},
        {false, 3, -1, -1}, {false, -1, -1, -1}, {false, 7, -1, -1},
    };
    cNoSkins skins;
    // The path without a skin needs a paint template; with this set, the mode records the slot it
    // would colour in mTemplateSlots.
    mode->mbHasPaintTemplate = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mSlot) + (c.mbSkin ? " with a skin" : " without"));
        // The skin pointer and the flag for the main skin are changed together, so that the mode
        // does not see one without the other.
        mode->mpSkins = c.mbSkin ? &skins : nullptr;
        mode->mbMainSkin = c.mbSkin;
        mode->mTemplateSlots.clear();
        mode->mSoundCommands.clear();
        // White is also the value of a default ModelColor, which the check below expects for the
        // slots left alone.
        for (int i = 0; i < 3; ++i)
            mode->GetModel()->SetSkinColor(i, 1, 1, 1);
        auto* message = new OV::MessageBasicRC(0x90E08F60u);
        // The colour is packed as alpha, red, green, blue, a byte each. Field 3 says whether the
        // pick comes from the palette, and field 4 is the slot.
        message->SetUInt32(0, 0xFF336699u);
        message->SetUInt32(3, 0);
        message->SetInt32(4, c.mSlot);
        EXPECT_FALSE(Handle(0x90E08F60u, message));
        for (int i = 0; i < 3; ++i)
        {
            const ModelColor expected =
                i == c.mSkinSlotChanged ? ModelColor{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f} : ModelColor{};
            EXPECT_EQ(mode->GetModel()->GetSkinColor(i), expected) << i;
        }
        EXPECT_EQ(mode->mTemplateSlots,
                  c.mTemplateSlot < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.mTemplateSlot});
        // The sound follows every pick: x + 2y + 4z of the colour.
        ASSERT_EQ(mode->mSoundCommands.size(), 1u);
        EXPECT_EQ(mode->mSoundCommands[0].first, 0x717E837Au);
        // The bytes are 51, 102 and 153, so the value is (51 + 204 + 612) / 255 = 3.4, also for
        // the picks that change no colour.
        EXPECT_NEAR(mode->mSoundCommands[0].second, (0x33 + 2 * 0x66 + 4 * 0x99) / 255.0f, 1e-5f);
    }
    // The skins are a local object, so the mode must not keep the pointer after the test.
    mode->mpSkins = nullptr;
}

} // namespace

namespace {

// The part drag tool with no body to place on: every drag step leaves the part free.
class cNoBody final : public IPartDragSteps
{
public:
    using Parts = IPartDragSteps::Parts;
    void SnapshotUnmirrored(cEditorRigblock*, const Parts&) override {}
    void PreMove(cEditorRigblock*, const Parts&) override {}
    void PostMoveUpdate(cEditorRigblock*, const Parts&) override {}
    void EndMove(cEditorRigblock*, const Parts&) override {}
    void Flag58FollowUp(cEditorRigblock*, const Parts&) override {}
    void Recompute(cEditorRigblock*, const Parts&) override {}
    float FindSnapPlacement(cEditorRigblock*, const float*, const Matrix3&, const Parts&, bool, float*, Matrix3&,
                            bool&) override
    {
        // A negative result says that no snap placement was found; the output arguments are left
        // as they came.
        return -1.0f;
    }
    bool PlaceOnBodySurface(cEditorRigblock*, const float*, const float*, const Parts&, float*) override
    {
        return false;
    }
    void PlaceFree(cEditorRigblock*, const float*, const float*, const float*, const float*) override {}
    void CollectMarkers(cEditorModel*, std::vector<IPartMarker*>&) override {}
    float GetModelRadius(const cEditorModel*) override { return 1.0f; }
    // The one step here that does any work, since the test needs a real detachment. It expects a
    // part that has a parent.
    void DetachFromParent(cEditorRigblock* part) override { part->GetParent()->RemoveChild(part); }
    void SetSideMirrored(cEditorRigblock*, int32_t) override {}
    void PostAudioEvent(uint32_t) override {}
};

TEST_F(Messages, ThePartDragToolsReleaseIsKeptAsThePendingPartEvent)
{
    cEditorModel* model = mode->GetModel();
    ASSERT_NE(model, nullptr);
    auto* parent = new cEditorRigblock;
    auto* part = new cEditorRigblock;
    parent->AddRef();
    part->AddRef();
    // Both parts get the edited model, because the mode does not keep an event that names another
    // one.
    parent->SetModel(model);
    part->SetModel(model);
    parent->AddChild(part);

    cNoBody steps;
    // The ray function takes the pointer position as x and y and looks straight down from height
    // 10, so 10 pixels of movement are 10 units in the model.
    auto* tool = new cSurfaceDragTool(&steps, [](float x, float y, float origin[3], float direction[3]) {
        origin[0] = x, origin[1] = y, origin[2] = 10;
        direction[0] = 0, direction[1] = 0, direction[2] = -1;
        return true;
    });
    tool->AddRef();
    tool->SetUp(part, 0, 0, 0);
    tool->MouseDown(kEditorButtonLeft, 100, 100, 0);
    tool->MouseMove(110, 100, 0); // past the threshold: the part comes off its parent
    tool->OnMouseUp(kEditorButtonLeft, 110, 100, 0);
    // The tool is let go before the queue is processed, so the waiting event must carry what the
    // mode needs by itself.
    tool->Release();
    // The release puts its event in the server's queue. The mode has nothing pending until the
    // queue is processed.
    ASSERT_EQ(mode->GetPendingPartEvent(), nullptr);
    server.ProcessQueue();

    const auto* kept = dynamic_cast<const cEditorEventMessage*>(mode->GetPendingPartEvent());
    ASSERT_NE(kept, nullptr);
    // The part came off its parent and found no new place, so the event kept is the detachment and
    // not an attachment.
    EXPECT_EQ(kept->GetKind(), kEditorEventPartDetached);
    EXPECT_EQ(kept->GetPart(), part);
    part->Shutdown();
    parent->Shutdown();
    part->Release();
    parent->Release();
}

} // namespace

namespace {

// A colour picked for a slot while the creature has no built skin goes through the paint
// template: the current template (made from the creature's own paint, kept with it) takes the
// colour in that slot and gives it to the creature, the other slots untouched, one undo step
// that undoes it. A pick whose template is to come from the paint palette's picked item makes
// none without a paint palette, and changes nothing; a slot of -1 names none on this path.
TEST_F(Messages, AColourPickedWithoutASkinSetsThePaintTemplatesSlotAndGivesItToTheCreature)
{
    // With these two set, the mode carries out the template colouring and the undo snapshots for
    // real; the colour test above works from recorded slots instead.
    mode->mbRealTemplateColour = true;
    mode->mbRealSnapshots = true;
    mode->mpSkins = nullptr;
    mode->mbMainSkin = false;
    cEditorModel* model = mode->GetModel();
    ASSERT_NE(model, nullptr);
    model->mModelType = ModelType::kTribeCreature;
    for (int i = 0; i < 3; ++i)
        model->SetSkinColor(i, 1, 1, 1);
    // Stores the white creature as the step that the picks build on, so the counts below are
    // compared with this one.
    mode->PushUndo(false, nullptr);
    const size_t before = mode->GetUndoCount();
    // Sends one pick with the colour, the palette flag and the slot in fields 0, 3 and 4, and
    // returns whether the mode handled the message.
    auto pick = [this](uint32_t argb, uint32_t fromPalette, int32_t slot) {
        auto* message = new OV::MessageBasicRC(0x90E08F60u);
        message->SetUInt32(0, argb);
        message->SetUInt32(3, fromPalette);
        message->SetInt32(4, slot);
        return Handle(0x90E08F60u, message);
    };
    // 0xFF336699: (0x33, 0x66, 0x99) / 255 = (0.2, 0.4, 0.6).
    EXPECT_FALSE(pick(0xFF336699u, 0, 1));
    EXPECT_EQ(model->GetSkinColor(1), (ModelColor{0.2f, 0.4f, 0.6f}));
    EXPECT_EQ(model->GetSkinColor(0), (ModelColor{1, 1, 1}));
    EXPECT_EQ(model->GetSkinColor(2), (ModelColor{1, 1, 1}));
    cPaintTemplate* current = mode->GetPaintTemplate();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetModel(), model);
    EXPECT_EQ(current->GetSlot(1).mColour[2], 0.6f);
    EXPECT_EQ(current->GetSlot(0).mColour[0], 1.0f) << "made from the creature's own paint";
    EXPECT_EQ(mode->GetUndoCount(), before + 1);

    // A second pick into slot 2 keeps the same template.
    EXPECT_FALSE(pick(0xFF000000u, 0, 2));
    // The same pointer shows that the template was kept and not made anew, so the colour of the
    // first pick stays in it.
    EXPECT_EQ(mode->GetPaintTemplate(), current);
    EXPECT_EQ(model->GetSkinColor(2), (ModelColor{0, 0, 0}));
    EXPECT_EQ(mode->GetUndoCount(), before + 2);

    // From the palette, without a paint palette: no template, nothing changes; slot -1 likewise.
    EXPECT_FALSE(pick(0xFFFF0000u, 1, 0));
    EXPECT_FALSE(pick(0xFFFF0000u, 0, -1));
    EXPECT_EQ(mode->GetModel()->GetSkinColor(0), (ModelColor{1, 1, 1}));
    EXPECT_EQ(mode->GetUndoCount(), before + 2);

    // One undo takes back the second pick alone: slot 2 is white again while slot 1 keeps its
    // colour. The model is asked from the mode again, so the check holds for whichever object it
    // edits after the undo.
    mode->Undo(false, true);
    EXPECT_EQ(mode->GetModel()->GetSkinColor(2), (ModelColor{1, 1, 1}));
    EXPECT_EQ(mode->GetModel()->GetSkinColor(1), (ModelColor{0.2f, 0.4f, 0.6f}));
}

} // namespace
