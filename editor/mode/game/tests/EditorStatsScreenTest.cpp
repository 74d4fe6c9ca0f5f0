#include "editor/mode/game/EditorStatsScreen.h"

#include "editor/mode/EditorCreatureInfo.h"
#include "editor/mode/IEditorScreenHost.h"
#include "editor/mode/IEditorServices.h"
#include "editor/mode/game/tests/TreeWindow.h"
#include "editor/ui/EditorUINeighbours.h"
#include "editor/ui/tests/EditorUIFixture.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "simulator/assets/Asset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace game_test;

namespace {

// Global because the callbacks below capture nothing. It outlives a test, so SetUp empties it, and
// some tests empty it again after Start to drop the telemetry entry made there.
std::vector<std::string> gCalls;

// Gives fixed, neutral answers. The checks in these tests rest on the mode, the layouts and the
// callbacks, not on what the host is asked.
class Host final : public IEditorScreenHost
{
public:
    bool HasBakedCreature() override { return false; }
    bool RequestMode(int32_t) override { return true; }
    cPaletteTabs* GetPaletteTabs(int32_t) override { return nullptr; }
    bool HasCameraController() override { return false; }
    void ZoomCamera(float) override {}
    void TurnCamera(float) override {}
    void OnKeyDown(uint32_t, uint32_t) override {}
    void OnKeyUp(uint32_t, uint32_t) override {}
    bool OnButtonDown(const float*) override { return false; }
    bool OnButtonUp(const float*) override { return false; }
    void OnPointerMoved(const float*) override {}
    void OnWheel(uint32_t, const float*) override {}
    int32_t GetModelTypeCount() override { return 1; }
    uint32_t GetConfigurationId() override { return 0; }
    int32_t GetState() override { return 0; }
    void ResetTool(int32_t) override {}
    bool IsModified() override { return false; }
    bool GetNoPromptFlag() override { return false; }
    sEditorCreationKey GetCurrentKey() override { return {}; }
    void RunPendingUIAnimation() override {}
    void Leave(int32_t, int32_t, bool) override {}
    void Confirm(bool, int32_t) override {}
    int32_t CompareWithSecondKey(const sEditorCreationKey&) override { return 0; }
    void ActivateKeyHint(int32_t) override {}
    // Both results are output parameters and have to be written, or the caller would read whatever
    // they held before.
    void TestStoredKey(const sEditorCreationKey&, bool& a, bool& b) override { a = b = false; }
    bool IsCreation(const Zo::ResourceKey&) override { return false; }
    void ActivateComparisonHint() override {}
};

class Mode final : public IEditorStatsMode
{
public:
    OV::cAsset* GetCreatureAsset() override { return mpAsset; }
    bool HasCreatureWord() override { return false; }
    bool HasUnsavedChanges() override { return mChanged; }
    int32_t CheckModel() override { return mStatus; }
    void SaveCreature() override { gCalls.push_back("save"); }
    bool IsBaking() override { return mBaking; }
    int32_t GetSubMode() override { return 0; }
    bool ShowsSlotsInPalette() override { return false; }
    const LootSlotPanel* GetSlotPanel(bool) override { return nullptr; }
    bool GetBaseStatistics(float (&base)[9]) override
    {
        // The values themselves do not matter here. What the tests use is the number of maxima
        // returned by GetStatMaxima, two, which sets up two bars.
        std::fill(base, base + 9, 10.0f);
        return true;
    }
    std::vector<float> GetStatMaxima() override { return {20, 20}; }
    bool GetAbilitySlots(uint32_t (&abilities)[5]) override
    {
        // Distinct ids that can be recognised in other forms: 0xA0 appears as 160 in the tooltip
        // log and as the instance of the first image loaded.
        const uint32_t ids[5] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4};
        std::copy(ids, ids + 5, abilities);
        return true;
    }
    // A slot that is never assigned keeps its 0, which is how a test sees that slot 1 was passed
    // over.
    void SetAbilitySlotId(int32_t index, uint32_t id) override { mSlotIds[index] = id; }
    std::u16string FormatAbilityStatLine(uint32_t) override { return u"line"; }

    OV::cAsset* mpAsset = nullptr;
    bool mChanged = false;
    int32_t mStatus = 0;
    bool mBaking = false;
    uint32_t mSlotIds[5] = {};
};

// Counts references without deleting itself, because the tests create it on the stack. It has to
// outlive any request that still refers to it.
class Target final : public IEditingTarget
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    IComponentContainer* GetComponentContainer() override { return nullptr; }
    uint64_t GetCreatureKey() override { return 5; }
    int32_t mRefs = 1;
};

class EditorStatsScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gCalls.clear();
        // The neighbours are process-wide. The copy is put back in TearDown, since the layouts
        // pointer installed below refers to a member of this fixture and would dangle in the next
        // test.
        mSaved = EditorUINeighbours();
        EditorUINeighbours().mpLayouts = &mLayouts;
        // Called with the layout being loaded and adds the windows the screen looks up by id. A
        // window left out here is one the screen cannot find.
        mLayouts.mFill = [](TreeLayout& layout) {
            TreeWindow& root = layout.mRoot;
            root.Add(cEditorSharedUI::kTopWindow, {0, 0, 800, 600});
            TreeWindow* stats = root.Add(cEditorStatsScreen::kStatisticsPanel);
            stats->Add(cEditorStatisticsDisplay::kMainPanel);
            TreeWindow* abilities = root.Add(cEditorStatsScreen::kAbilityPanel);
            for (uint32_t id : cEditorStatsScreen::kAbilityWindows)
                abilities->Add(id)->Add(cEditorStatsScreen::kAbilityIcon);
            // The left and top edges become the tooltip position, logged as "40,50".
            root.Add(cEditorStatsScreen::kTooltipAnchor, {40, 50, 60, 70});
        };
        mNeighbours.mTelemetry = [](const char* name, const char* data) {
            gCalls.push_back(std::string(name) + " " + data);
        };
        // Logs name, ability id and position in one string. The floats are cut to integers so that
        // the text has no decimals.
        mNeighbours.mShowAbilityTooltip = [](const char* name, uint32_t ability, float x, float y) {
            gCalls.push_back("show " + std::string(name) + " " + std::to_string(ability) + " " +
                             std::to_string(int(x)) + "," + std::to_string(int(y)));
        };
        mNeighbours.mHideTooltip = [](const char* name) { gCalls.push_back("hide " + std::string(name)); };
        mNeighbours.mPlayEffect = [](uint32_t id, int32_t mode) {
            gCalls.push_back("play " + std::to_string(id) + " " + std::to_string(mode));
        };
        mNeighbours.mStopEffect = [](uint32_t id) { gCalls.push_back("stop " + std::to_string(id)); };
        // By default the first effect never ends, so a bake stays in its opening stage until a
        // test replaces this callback.
        mNeighbours.mEffectEnded = [](uint32_t) { return false; };
        mNeighbours.mOpenFlashScreens = false;
        mScreen = new cEditorStatsScreen(mNeighbours);
        // The fixture's own reference, given up in TearDown. The screen is reference counted and
        // is not deleted directly.
        mScreen->AddRef();
    }
    void TearDown() override
    {
        // The screen goes while the test's layouts are still installed, and the old neighbours
        // come back after it.
        mScreen->Release();
        EditorUINeighbours() = mSaved;
    }
    bool Start() { return mScreen->Initialize(&mHost, &mMode, 0x1234, 0x40464100, false); }
    void SendEditRequest(Target& target)
    {
        // Handed straight to the screen instead of being posted, so the result can be checked on
        // return. The test drops only its own reference to the message. The screen can keep the
        // request pending while a dialog is open.
        auto* message = new OV::MessageBasicRC(cEditorStatsScreen::kMsgEditCreature);
        message->AddRef();
        message->SetObjectParam(0, &target);
        mScreen->HandleMessage(cEditorStatsScreen::kMsgEditCreature, message);
        message->Release();
    }

    sEditorUINeighbours mSaved;
    EditorUITest::ServerInPlace mServer;
    TreeLayouts mLayouts;
    Host mHost;
    Mode mMode;
    sEditorStatsNeighbours mNeighbours;
    cEditorStatsScreen* mScreen = nullptr;
};

TEST_F(EditorStatsScreenTest, ACreatureWithoutAssetGetsNoPanelsButBothTelemetryEvents)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(mScreen->GetStatistics(), nullptr);
    EXPECT_TRUE(mMode.mSlotIds[0] == 0 && mMode.mSlotIds[2] == 0);
    mScreen->Shutdown();
    // The start event comes from Initialize and the stop event from Shutdown. Both are sent even
    // though there is no asset and therefore no panel.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"TARN_local_UI_TIME_START TARN_UI_TIME_EDITOR",
                                                "TARN_local_UI_TIME_STOP TARN_UI_TIME_EDITOR"}));
}

TEST_F(EditorStatsScreenTest, ACreatureAssetGetsTheStatisticsAndTheShownAbilitySlots)
{
    // Has to exist before Start, because the screen decides during Initialize whether it builds
    // the panels.
    OV::cAsset creature("Veski.Creature", 77, 0x77, 0);
    mMode.mpAsset = &creature;
    ASSERT_TRUE(Start());
    ASSERT_NE(mScreen->GetStatistics(), nullptr);
    EXPECT_EQ(mScreen->GetStatistics()->GetFullBaseWidths().size(), 2u);
    // Slots 0, 2, 3 and 4; slot 1 is left alone.
    EXPECT_EQ(std::vector<uint32_t>(mMode.mSlotIds, mMode.mSlotIds + 5),
              (std::vector<uint32_t>{0xA0, 0, 0xA2, 0xA3, 0xA4}));
    // The first icon loaded is that of slot 0, with the ability id as the instance of the image
    // key.
    EXPECT_EQ(mLayouts.mImageLoads.front(), (Zo::ResourceKey{0xA0, 0x2F7D0004, 0x099DFB88}));
    mScreen->Shutdown();
}

TEST_F(EditorStatsScreenTest, EnteringAnAbilityTwiceHidesTheFirstTooltipAndNumbersTheNext)
{
    OV::cAsset creature("Veski.Creature", 77, 0x77, 0);
    mMode.mpAsset = &creature;
    ASSERT_TRUE(Start());
    gCalls.clear();
    const uint32_t first = cEditorStatsScreen::kAbilityWindows[0];
    // The second window stands for slot 2, since slot 1 has no window. Its ability is therefore
    // 0xA2, the 162 in the log.
    const uint32_t second = cEditorStatsScreen::kAbilityWindows[1];
    mScreen->HandleWindowEvent(first, cEditorStatsScreen::kPointerEnters, 1);
    // No leave event came for the first window, so the screen has to hide that tooltip itself. The
    // number in the name goes up with each tooltip, which keeps a hide call from hitting a newer
    // one.
    mScreen->HandleWindowEvent(second, cEditorStatsScreen::kPointerEnters, 1);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"show EditorAbilityTooltip1 160 40,50",
                                                "hide EditorAbilityTooltip1",
                                                "show EditorAbilityTooltip2 162 40,50"}));
    mScreen->HandleWindowEvent(second, cEditorStatsScreen::kPointerLeaves, 1);
    EXPECT_EQ(gCalls.back(), "hide EditorAbilityTooltip2");
    EXPECT_TRUE(mScreen->GetTooltipName().empty());
    mScreen->Shutdown();
}

TEST_F(EditorStatsScreenTest, ASwitchWithoutChangesGoesAtOnceAndWithChangesAsksFirst)
{
    ASSERT_TRUE(Start());
    EditorUITest::RecordingHandler switches;
    mServer->AddHandler(&switches, cEditorStatsScreen::kMsgSwitchCreature);
    Target target;
    SendEditRequest(target);
    // With nothing unsaved, the request becomes a switch message at once and no message box is
    // opened.
    ASSERT_EQ(switches.mReceived.size(), 1u);
    EXPECT_TRUE(mLayouts.mBoxes.empty());

    // The result of the model check selects the dialog, while the pending dialog number stays 270
    // for the three of them.
    const struct
    {
        int32_t mStatus;
        uint32_t mDialog;
    } kCases[] = {{0, 0x9653E4F7}, {5, 0x4EE2DEE1}, {2, 0xD7AA1A81}};
    mMode.mChanged = true;
    for (const auto& c : kCases)
    {
        mMode.mStatus = c.mStatus;
        SendEditRequest(target);
        ASSERT_FALSE(mLayouts.mBoxes.empty());
        EXPECT_EQ(mLayouts.mBoxes.back(), (Zo::ResourceKey{c.mDialog, 0x00B1B104, 0x490F6945})) << c.mStatus;
        EXPECT_EQ(mScreen->GetPendingDialog(), 270u);
    }
    // Still the one from before the loop: a dialog that has not been answered does not switch.
    EXPECT_EQ(switches.mReceived.size(), 1u);
    // The over-budget dialog's "go on" switches; "stay" drops the request.
    mMode.mStatus = 5;
    SendEditRequest(target);
    // The answer goes to the receiver registered with the message box, as a button press would.
    // This button raises the count from 1 to 2.
    mLayouts.mpAnswer->OnMessageBoxAnswer(cEditorSharedUI::kButtonFourth);
    EXPECT_EQ(switches.mReceived.size(), 2u);
    SendEditRequest(target);
    mLayouts.mpAnswer->OnMessageBoxAnswer(cEditorSharedUI::kButtonThird);
    EXPECT_EQ(mScreen->GetPendingRequest(), nullptr);
    EXPECT_EQ(switches.mReceived.size(), 2u);
    // The handler is a local of this test, so the server must let go of it before it leaves scope.
    mServer->RemoveHandler(&switches, cEditorStatsScreen::kMsgSwitchCreature, Zo::Messaging::kPriorityAny);
    mScreen->Shutdown();
}

TEST_F(EditorStatsScreenTest, ABakeEndingWhileTheFirstEffectPlaysStopsItWithoutTheClosingEffect)
{
    ASSERT_TRUE(Start());
    gCalls.clear();
    mMode.mBaking = true;
    mScreen->Update(16);
    // The second update finds the first effect still running and must not start it again, hence
    // the single "play" entry below.
    mScreen->Update(16);
    EXPECT_EQ(mScreen->GetPlayingEffect(), cEditorStatsScreen::kBakeEffect);
    mMode.mBaking = false;
    mScreen->Update(16);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"play 4162547174 1", "stop 4162547174"}));
    EXPECT_EQ(mScreen->GetPlayingEffect(), 0u);

    // Once the first effect ended the loop plays; its end brings the closing effect.
    gCalls.clear();
    mNeighbours.mEffectEnded = [](uint32_t) { return true; };
    // The test continues with a fresh screen created from the changed callbacks. Its reference
    // takes the place of the old one, and TearDown releases it.
    mScreen->Release();
    mScreen = new cEditorStatsScreen(mNeighbours);
    mScreen->AddRef();
    ASSERT_TRUE(Start());
    gCalls.clear();
    mMode.mBaking = true;
    mScreen->Update(16);
    // The first update starts the opening effect. This one finds it ended, stops it and starts the
    // loop. The update after the bake stops the loop and plays the closing effect, with mode 0
    // where the other two had 1.
    mScreen->Update(16);
    mMode.mBaking = false;
    mScreen->Update(16);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"play 4162547174 1", "stop 4162547174", "play 1093272104 1",
                                                "stop 1093272104", "play 1137059437 0"}));
    mScreen->Shutdown();
}

} // namespace
