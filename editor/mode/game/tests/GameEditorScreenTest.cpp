// The game's editor mode with its real stats screen: the screen made on Enter and released on
// Exit, its windows answering the mode's element look-ups, the process-wide entries the
// screens and the host read, and the graphics set-up's pipeline and backdrop hooks.

#include "editor/mode/game/GameEditorScreen.h"

#include "editor/mode/game/EditorGameGraphics.h"
#include "editor/mode/game/EditorHost.h"
#include "editor/mode/game/EditorScreenHooks.h"
#include "editor/mode/game/tests/TreeWindow.h"
#include "editor/mode/game/tests/support/GameEditorModeFixture.h"
#include "editor/ui/EditorUINeighbours.h"

#include "app/kernel/PropertyList.h"
#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "simulator/assets/Asset.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace gameeditortest;
using game_test::TreeLayout;
using game_test::TreeLayouts;
using game_test::TreeWindow;

std::vector<std::string> gEvents;

struct GameEditorScreenTest : GameEditorFixture
{
    void SetUp() override
    {
        GameEditorFixture::SetUp();
        gEvents.clear();
        mSavedUI = EditorUINeighbours();
        mSavedStats = EditorStatsDefaults();
        mSavedScreens = EditorScreenHooks();
        mSavedHost = EditorHostGame();
        EditorUINeighbours().mpLayouts = &mLayouts;
        mLayouts.mFill = [](TreeLayout& layout) {
            layout.mRoot.Add(cEditorSharedUI::kTopWindow, {0, 0, 800, 600});
            layout.mRoot.Add(cAppModeEditor::kPartsSlotElement, {0, 0, 100, 40});
            layout.mRoot.Add(cEditorStatsScreen::kStatisticsPanel)->Add(cEditorStatisticsDisplay::kMainPanel);
        };
        EditorStatsDefaults().mTelemetry = [](const char* name, const char* data) {
            gEvents.push_back(std::string(name) + " " + data);
        };
        EditorStatsDefaults().mOpenFlashScreens = false;
        InstallGameEditorScreens();
    }
    void TearDown() override
    {
        if (manager->GetCurrentMode() == static_cast<IAppMode*>(mode))
            manager->SetModeById(kTrundleModeId);
        cAppModeEditor::SetScreenHooks({});
        cAppModeEditor::SetGraphicsHooks({});
        EditorHostGame() = mSavedHost;
        EditorScreenHooks() = mSavedScreens;
        EditorStatsDefaults() = mSavedStats;
        EditorUINeighbours() = mSavedUI;
        GameEditorFixture::TearDown();
    }
    cEditorStatsScreen* Screen() const
    {
        auto* session = static_cast<sGameEditorScreen*>(mode->GetGameScreen());
        return session ? session->mpScreen : nullptr;
    }

    TreeLayouts mLayouts;
    sEditorUINeighbours mSavedUI;
    sEditorStatsNeighbours mSavedStats;
    sEditorScreenHooks mSavedScreens;
    sEditorHostGame mSavedHost;
};

TEST_F(GameEditorScreenTest, EnterMakesTheStatsScreenAndExitReleasesIt)
{
    ZoVariant layout;
    layout.SetKey({{0x00ABCDEFu, 0x24682468u, 0x40464100u}});
    Config().SetProperty(kGameEditorLayoutKey, layout);
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(ActiveGameEditorMode(), mode);
    // The screen loaded the layout the configuration names and the shared one, and is shown.
    // After them the editor's helpers load theirs: the budget meter's, the message rollover's and
    // the two sell-back rollovers'.
    const std::vector<uint32_t> kLoaded{0x00ABCDEFu, 0x9D1FCC2Fu, 0x2793D3E9u, 0x054DCD56u, 0x8104E4B0u, 0x8104E4B0u};
    ASSERT_EQ(mLayouts.mLayouts.size(), kLoaded.size());
    for (size_t i = 0; i < kLoaded.size(); ++i)
    {
        ASSERT_EQ(mLayouts.mLayouts[i]->mLoads.size(), 1u) << i;
        EXPECT_EQ(mLayouts.mLayouts[i]->mLoads[0][0], kLoaded[i]) << i;
    }
    EXPECT_EQ(mLayouts.mLayouts[0]->mLoads[0][0], 0x00ABCDEFu);
    EXPECT_EQ(mLayouts.mLayouts[0]->mLoads[0][2], 0x40464100u);
    EXPECT_TRUE(Screen()->IsVisible());
    EXPECT_EQ(gEvents, (std::vector<std::string>{"TARN_local_UI_TIME_START TARN_UI_TIME_EDITOR"}));
    // The parts slot panel's window is the screen's.
    EXPECT_NE(Screen()->FindControl(cAppModeEditor::kPartsSlotElement), nullptr);

    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
    EXPECT_EQ(mode->GetGameScreen(), nullptr);
    EXPECT_EQ(ActiveGameEditorMode(), nullptr);
    EXPECT_EQ(gEvents.back(), "TARN_local_UI_TIME_STOP TARN_UI_TIME_EDITOR");
}

TEST_F(GameEditorScreenTest, AScreenWithoutLayoutsIsKeptButAnswersNoWindows)
{
    EditorUINeighbours().mpLayouts = nullptr;
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    ASSERT_NE(mode->GetGameScreen(), nullptr);
    EXPECT_FALSE(static_cast<sGameEditorScreen*>(mode->GetGameScreen())->mbInitialized);
    // A frame with an uninitialised screen does nothing.
    mode->Update(0.0f, 0.016f);
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
    EXPECT_EQ(gEvents, (std::vector<std::string>{"TARN_local_UI_TIME_START TARN_UI_TIME_EDITOR"}));
}

TEST_F(GameEditorScreenTest, TheStatisticsPanelComesOnlyWithACreatureAsset)
{
    for (bool withAsset : {false, true})
    {
        OV::cAsset asset("Ok.Creature", 0x1234, 0x77, 0);
        auto* info = new cGameCreatureInfo;
        info->AddRef();
        info->mpCreatureAsset = withAsset ? &asset : nullptr;
        mode->SetCreatureInfo(info);
        info->Release();
        ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
        ASSERT_NE(Screen(), nullptr);
        EXPECT_EQ(Screen()->GetStatistics() != nullptr, withAsset);
        // The screens and the host read the edited creature through the process-wide entries.
        EXPECT_EQ(EditedCreatureId(), withAsset ? 0x1234u : 0u);
        uint32_t id = 0;
        EXPECT_EQ(EditorHostGame().mEditedCreatureAssetId(&id), withAsset);
        mode->Update(0.0f, 0.016f);
        ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
    }
}

TEST_F(GameEditorScreenTest, TheEntriesAnswerFromTheModeWhoseScreenIsUp)
{
    // Nothing is up: every entry gives its neutral answer.
    EXPECT_EQ(EditorScreenHooks().mEditorPropertyList(), nullptr);
    EXPECT_EQ(EditorHostGame().mInventory(), nullptr);
    EXPECT_EQ(EditorHostGame().mConnectSlotPanel(false), nullptr);

    EnterWithInventory();
    EXPECT_EQ(EditorScreenHooks().mEditorPropertyList(), mode->GetConfiguration());
    EXPECT_EQ(EditorHostGame().mInventory(), inventory);
    // The slot panels answer the connection test only while the asymmetric press is on.
    EXPECT_EQ(EditorHostGame().mConnectSlotPanel(false), nullptr);
    mode->SetAsymmetricPress(true);
    EXPECT_EQ(EditorHostGame().mConnectSlotPanel(false), mode->GetPartsSlotPanel());
    EXPECT_EQ(EditorHostGame().mConnectSlotPanel(true), mode->GetFlairSlotPanel());
    mode->SetAsymmetricPress(false);

    // The editor window the collection screen hides is the stats screen's.
    IUIWindow* window = Screen()->FindControl(cAppModeEditor::kPartsSlotElement);
    ASSERT_NE(window, nullptr);
    EditorScreenHooks().mSetEditorWindowVisible(cAppModeEditor::kPartsSlotElement, false);
    EXPECT_EQ(window->GetWindowFlags() & cEditorSharedUI::kFlagShown, 0u);
    EditorScreenHooks().mSetEditorWindowVisible(cAppModeEditor::kPartsSlotElement, true);
    EXPECT_NE(window->GetWindowFlags() & cEditorSharedUI::kFlagShown, 0u);

    // The upload's part keys are the parts' loot items, 0 for a plain part.
    ASSERT_NE(mode->GetModel(), nullptr);
    const size_t before = mode->GetModel()->GetRigblocks().size();
    auto* loot = new cEditorRigblock;
    loot->SetLootItemId(0x0000000500000007ull);
    mode->GetModel()->AddRigblock(loot);
    mode->GetModel()->AddRigblock(new cEditorRigblock);
    const std::vector<uint64_t> keys = EditorHostGame().mPartLootKeys();
    ASSERT_EQ(keys.size(), before + 2);
    EXPECT_EQ(keys[before], 0x0000000500000007ull);
    EXPECT_EQ(keys[before + 1], 0u);
}

uint32_t gCreatureAtScreenStart = 0;
bool gModeAtScreenStart = false;

TEST_F(GameEditorScreenTest, TheScreenBeingSetUpAlreadyReadsTheModeInTheEdit)
{
    // The screen's first step sends the UI-time event: the collection screen and the placard,
    // opened later in the same set-up, read the edited creature as it does here.
    EditorStatsDefaults().mTelemetry = [](const char*, const char*) {
        if (gCreatureAtScreenStart == 0)
            gCreatureAtScreenStart = EditedCreatureId();
        gModeAtScreenStart = ActiveGameEditorMode() == cAppModeEditor::Editing() && ActiveGameEditorMode();
    };
    gCreatureAtScreenStart = 0;
    gModeAtScreenStart = false;
    OV::cAsset asset("Ok.Creature", 0x1234, 0x77, 0);
    auto* info = new cGameCreatureInfo;
    info->AddRef();
    info->mpCreatureAsset = &asset;
    mode->SetCreatureInfo(info);
    info->Release();
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    EXPECT_EQ(gCreatureAtScreenStart, 0x1234u);
    EXPECT_TRUE(gModeAtScreenStart);
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
    // After the edit nothing answers, and the screen's window switch reaches no screen.
    EXPECT_EQ(ActiveGameEditorMode(), nullptr);
    EXPECT_EQ(EditedCreatureId(), 0u);
    EditorScreenHooks().mSetEditorWindowVisible(cAppModeEditor::kPartsSlotElement, false);
}

TEST_F(GameEditorScreenTest, TheLeaveMessageAndTheFlairEditSettingsReachTheScreensStates)
{
    mLayouts.mFill = [](TreeLayout& layout) {
        layout.mRoot.Add(cEditorSharedUI::kTopWindow, {0, 0, 800, 600});
        layout.mRoot.Add(cAppModeEditor::kScreenStateFlair)->mInterfaces.insert(kWindowControlInterface);
    };
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    ASSERT_NE(Screen(), nullptr);
    auto* flair = static_cast<TreeWindow*>(Screen()->FindControl(cAppModeEditor::kScreenStateFlair));
    ASSERT_NE(flair, nullptr);

    // Leaving the level from the options menu is the screen's leave request, state 259: the
    // edit has unsaved changes, so the screen asks first.
    mode->PushUndo(false, nullptr);
    ASSERT_TRUE(mode->IsModified());
    const size_t boxes = mLayouts.mBoxes.size();
    mode->HandleMessage(0x09115020u, nullptr);
    EXPECT_EQ(Screen()->GetPendingCommand(), 259u);
    EXPECT_EQ(mLayouts.mBoxes.size(), boxes + 1);

    // Edit settings of kind 3 select the Flair state's window, both flags (4 and 32); other
    // kinds leave it.
    auto* settings = new cEditSettingsRecord;
    settings->AddRef();
    for (const auto& [kind, flags] : {std::pair{0, 0u}, std::pair{3, 36u}, std::pair{1, 36u}})
    {
        settings->mViewKind = kind;
        mode->ApplyEditSettings(settings);
        EXPECT_EQ(flair->mControlFlags, flags) << kind;
    }
    settings->Release();
}

TEST_F(GameEditorScreenTest, TheFlairSubModeShowsTheSlotWindowOnlyWhenTheSlotsAreNotInThePalette)
{
    mLayouts.mFill = [](TreeLayout& layout) {
        layout.mRoot.Add(cEditorSharedUI::kTopWindow, {0, 0, 800, 600});
        layout.mRoot.Add(cEditorStatsScreen::kSlotPanelWindow);
    };
    for (bool inPalette : {false, true})
    {
        ZoVariant setting;
        setting.SetBool(inPalette);
        Config().SetProperty(kCfgSlotsInPalette, setting);
        ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
        ASSERT_NE(Screen(), nullptr);
        auto* slots = static_cast<TreeWindow*>(Screen()->FindControl(cEditorStatsScreen::kSlotPanelWindow));
        ASSERT_NE(slots, nullptr);
        // Shown with the screen exactly when the slots are in the palette; sub-mode 3 shows it
        // and leaving it hides it again only when they are not.
        EXPECT_EQ(slots->Visible(), inPalette);
        Screen()->SetSubMode(3);
        EXPECT_TRUE(slots->Visible()) << inPalette;
        Screen()->SetSubMode(0);
        EXPECT_EQ(slots->Visible(), inPalette);
        ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
    }
}

TEST_F(GameEditorScreenTest, TheGameCreationRecordCarriesItsUpload)
{
    OV::cAsset asset("Ok.Creature", 5, 0x77, 0);
    cGameCreationRecord game;
    game.mSpent = 17;
    game.mpCreatureAsset = &asset;
    sCreationUpload upload;
    ASSERT_TRUE(EditorHostGame().mReadCreationUpload(game, &upload));
    EXPECT_EQ(upload.mpCreatureAsset, &asset);
    EXPECT_EQ(upload.mSpentBudget, 17);
    cEditorCreationRecord common;
    EXPECT_FALSE(EditorHostGame().mReadCreationUpload(common, &upload));
}

struct GraphicsCall
{
    IEditorDrawTarget* target;
    bool hasInformation;
    uint32_t modelType;
};
std::vector<GraphicsCall> gDrawRegistrations;
std::vector<std::string> gLevels;
int gBackdropReleases = 0;

TEST_F(GameEditorScreenTest, SetupGraphicsRegistersTheDrawTargetAndLoadsTheBackdrop)
{
    gDrawRegistrations.clear();
    gLevels.clear();
    gBackdropReleases = 0;
    cAppModeEditor::cGraphicsHooks hooks;
    hooks.mRegisterDrawCallbacks = [](IEditorDrawTarget* target, bool info, uint32_t type) {
        gDrawRegistrations.push_back({target, info, type});
        return true;
    };
    hooks.mLoadBackdropLevel = [](const std::string& name) {
        gLevels.push_back(name);
        return true;
    };
    hooks.mReleaseGraphics = [] { ++gBackdropReleases; };
    cAppModeEditor::SetGraphicsHooks(hooks);

    auto* info = new cGameCreatureInfo;
    info->AddRef();
    info->mModelType = int32_t(kCreatureModelType);
    mode->SetCreatureInfo(info);
    info->Release();
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    ASSERT_EQ(gDrawRegistrations.size(), 1u);
    EXPECT_EQ(gDrawRegistrations[0].target, static_cast<IEditorDrawTarget*>(mode));
    EXPECT_TRUE(gDrawRegistrations[0].hasInformation);
    EXPECT_EQ(gDrawRegistrations[0].modelType, 0x465C50BAu);
    EXPECT_EQ(gLevels, (std::vector<std::string>{"Lobby_Spaceship_Veski.level"}));
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));

    // The configuration names the level.
    const std::string level = "Test.Level";
    ZoVariant name;
    name.SetString8(&level);
    properties.List(kCreatureModelType, kConfigGroup).SetProperty(kBackdropLevelProperty, name);
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    EXPECT_EQ(gLevels.back(), "Test.Level");
    EXPECT_EQ(mode->GetBackdropLevel(), "Test.Level");
    // The draw target's shadow data is the mode's zero word.
    ASSERT_NE(mode->GetShadowData(), nullptr);
    EXPECT_EQ(*static_cast<const uint32_t*>(mode->GetShadowData()), 0u);

    // Leaving the editor keeps what the backdrop started (the game mode may use it); the mode's
    // shutdown releases it, once.
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
    EXPECT_EQ(gBackdropReleases, 0);
    manager->Shutdown();
    EXPECT_EQ(gBackdropReleases, 1);
}

} // namespace

namespace {

std::vector<std::string> gScreenCalls;
int gScreenObject = 0;

TEST_F(GameEditorScreenTest, AStoredValidityShowsTheStatisticsThenTheLootOnTheScreen)
{
    gScreenCalls.clear();
    cAppModeEditor::cScreenHooks hooks;
    hooks.mCreate = [](cAppModeEditor&) -> void* { return &gScreenObject; };
    hooks.mRelease = [](void*) {};
    hooks.mStatisticsShown = [](void* screen) {
        gScreenCalls.push_back(screen == &gScreenObject ? "statistics" : "statistics elsewhere");
    };
    hooks.mLootShown = [](void* screen, float) {
        gScreenCalls.push_back(screen == &gScreenObject ? "loot" : "loot elsewhere");
    };
    cAppModeEditor::SetScreenHooks(hooks);
    EnterWithInventory();
    gScreenCalls.clear();
    mode->StoreValidity();
    EXPECT_EQ(gScreenCalls, (std::vector<std::string>{"statistics", "loot"}));

    // Without an inventory owner the loot panel is not refreshed.
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    gScreenCalls.clear();
    mode->StoreValidity();
    EXPECT_EQ(gScreenCalls, (std::vector<std::string>{"statistics"}));
}

} // namespace

namespace {

TEST_F(GameEditorScreenTest, TheSlotPanelBindsToTheScreensSlotWindowsAndRedrawsThemOnAStoredValidity)
{
    // The slot layout lists one weapon window under the screen's parts slot element.
    constexpr uint32_t kWeaponWindow = 0x0A11A001u;
    ZoVariant slots;
    slots.SetKey({{0x0A11F001u, 0x02FBB2B1u, 0x40600000u}});
    Config().SetProperty(CreatureLayoutKeys::kSlots, slots);
    ZoVariant windows;
    windows.Assign(kVariantTypeUInt32, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, &kWeaponWindow, 4, 1);
    properties.List(0x0A11F001u, 0x40600000u).SetProperty(0x92133818u, windows); // "techSlotWindows"
    mLayouts.mFill = [](TreeLayout& layout) {
        layout.mRoot.Add(cEditorSharedUI::kTopWindow, {0, 0, 800, 600});
        TreeWindow* element = layout.mRoot.Add(cAppModeEditor::kPartsSlotElement, {0, 0, 100, 40});
        element->Add(LootSlotPanel::kButtonWindow);
        element->Add(kWeaponWindow)->Add(LootSlotPanel::kEmptyWindow);
    };
    // The slot key comes with the creature's data.
    mode->mbHasCreatureData = true;
    auto* info = new cGameCreatureInfo;
    info->AddRef();
    info->mCreatureId = 77;
    info->mpCreatureAsset = catalogue.Get(loot_test::kClawAsset);
    info->SetInventoryOwner(inventory);
    mode->SetCreatureInfo(info);
    info->Release();
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    ASSERT_NE(mode->GetPartsSlotPanel(), nullptr);
    auto* element = static_cast<TreeWindow*>(Screen()->FindControl(cAppModeEditor::kPartsSlotElement));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->At(LootSlotPanel::kButtonWindow)->mProcedures.size(), 1u);
    TreeWindow* weapon = element->At(kWeaponWindow);
    EXPECT_EQ(weapon->mProcedures.size(), 1u);
    EXPECT_EQ(weapon->GetWindowFlags() & 2u, 2u);

    // The empty weapon slot is drawn with its empty marker.
    EXPECT_FALSE(weapon->At(LootSlotPanel::kEmptyWindow)->Visible());
    mode->StoreValidity();
    EXPECT_TRUE(weapon->At(LootSlotPanel::kEmptyWindow)->Visible());

    // Leaving the editor lets the slot windows go.
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
    EXPECT_TRUE(weapon->mProcedures.empty());
    EXPECT_TRUE(element->At(LootSlotPanel::kButtonWindow)->mProcedures.empty());
}

} // namespace

namespace {

TEST_F(GameEditorScreenTest, ASubModeTheModeTookReachesTheScreenAtTheNextFrame)
{
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    ASSERT_NE(Screen(), nullptr);
    ASSERT_EQ(Screen()->GetSubMode(), 0);
    mode->SetSubMode(3, false);
    ASSERT_EQ(mode->GetSubMode(), 3);
    EXPECT_EQ(Screen()->GetSubMode(), 0); // nothing told it yet
    mode->Update(0.0f, 0.016f);
    EXPECT_EQ(Screen()->GetSubMode(), 3);
    EXPECT_EQ(mode->GetSubMode(), 3);
    mode->SetSubMode(0, false);
    mode->Update(0.0f, 0.016f);
    EXPECT_EQ(Screen()->GetSubMode(), 0);
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
}

} // namespace

namespace {

std::map<const cEditorRigblock*, cMaterialInfo*> gPartInfos;

float HighlightOf(const cMaterialInfo& info)
{
    const int32_t at = info.FindData(kHighlightEntry);
    if (at < 0)
        return -1.0f;
    const cMaterialInfoData* entry = info.GetEntries()[size_t(at)];
    float payload[4] = {-1, -1, -1, -1};
    if (entry && entry->mPayload && entry->mPayloadSize == sizeof payload)
        std::memcpy(payload, entry->mPayload, sizeof payload);
    return payload[1] == 0 && payload[2] == 0 && payload[3] == 0 ? payload[0] : -2.0f;
}

TEST_F(GameEditorScreenTest, EachFrameWritesThePartsHighlightIntoTheirMaterialInformation)
{
    SetPartMaterialInfoSource([](const cEditorRigblock& part) {
        const auto found = gPartInfos.find(&part);
        return found == gPartInfos.end() ? nullptr : found->second;
    });
    const Zo::Test::tOnScopeEnd restoreInfoSource{[&] {
        SetPartMaterialInfoSource(&EditorPartMaterialInfo);
        gPartInfos.clear();
    }};
    OV::cAsset asset("Ok.Creature", 0x1234, 0x77, 0);
    auto* info = new cGameCreatureInfo;
    info->AddRef();
    info->mpCreatureAsset = &asset;
    mode->SetCreatureInfo(info);
    info->Release();
    // The creature lets the player edit block (0x51, 0x61).
    mode->mbHasCreatureData = true;
    mode->mCreatureData.mEditableParts = {{0x51, 0x2B978C46u, 0x61}};
    ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
    cEditorModel* model = mode->GetModel();
    ASSERT_NE(model, nullptr);
    // Part 0: the listed block, hovered; part 1 its twin; part 2 plain; part 3 has no render object.
    cEditorRigblock* parts[4];
    cMaterialInfo infos[3];
    for (int i = 0; i < 4; ++i)
    {
        parts[i] = new cEditorRigblock;
        parts[i]->AddRef();
        model->AddRigblock(parts[i]);
        if (i < 3)
            gPartInfos[parts[i]] = &infos[i];
    }
    parts[0]->mBlockInstanceId = 0x51;
    parts[0]->mBlockGroupId = 0x61;
    parts[0]->SetTwin(parts[1]);
    parts[1]->SetTwin(parts[0]);
    mode->SetHoverPart(parts[0], 0);
    ASSERT_EQ(mode->GetHoverPart(), parts[0]);
    mode->Update(0.0f, 0.016f);
    EXPECT_FLOAT_EQ(HighlightOf(infos[0]), 9.0f / 255.0f); // (0 + 8 + 1) / 255
    EXPECT_FLOAT_EQ(HighlightOf(infos[1]), 9.0f / 255.0f);
    EXPECT_FLOAT_EQ(HighlightOf(infos[2]), 1.0f);
    // Hovering the plain part: nothing of the list is picked, every value is 1.
    mode->SetHoverPart(parts[2], 0);
    mode->Update(0.0f, 0.016f);
    for (const cMaterialInfo& written : infos)
        EXPECT_FLOAT_EQ(HighlightOf(written), 1.0f);
    EXPECT_EQ(infos[0].GetEntries().size(), 1u); // the one entry, rewritten
    mode->SetHoverPart(nullptr, 0);
    parts[0]->SetTwin(nullptr);
    parts[1]->SetTwin(nullptr);
    for (cEditorRigblock* part : parts)
        part->Release();
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
}

} // namespace
