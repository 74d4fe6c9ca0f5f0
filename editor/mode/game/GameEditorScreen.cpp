/*
 * Joins an editor mode to the game's stats screen. The hooks make a session for a mode, drive it
 * every frame and release it; the session's source answers the screen's questions from the mode;
 * further entries reach the active mode or, for the save services, the live session. A session
 * exists even when its screen could not load its layouts, so code that drives the screen tests
 * mbInitialized first. InstallGameEditorScreens has to run before a mode can make its screen
 * through these hooks.
 */
#include "editor/mode/game/GameEditorScreen.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/PropertyList.h"
#include "editor/mode/game/AbilityStatLineSource.h"
#include "editor/mode/game/AppModeEditor.h"
#include "editor/mode/game/EditorGameGraphics.h"
#include "editor/mode/game/EditorHost.h"
#include "editor/mode/game/EditorScreenHooks.h"
#include "editor/mode/game/GameCreatureInfo.h"
#include "editor/mode/game/GameEditorCallbacks.h"
#include "editor/mode/game/LootCreatureStats.h"
#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetReader.h"

#include <cmath>
#include <unordered_map>

namespace {

// The attribute maxima of the stat bars, one per row (editor property list).
constexpr uint32_t kCfgStatMaxima = 0x0B713879u;
// Where the base statistics record's nine fields sit among the attributes (-1: not read).
constexpr int32_t kBaseFieldAttributes[9] = {4, 5, 0, 1, 2, 7, -1, 9, 10};

// Where the highlight pass gets a part's material information. SetPartMaterialInfoSource can
// replace it, and null turns the pass off.
PartMaterialInfoSource gPartMaterials = &EditorPartMaterialInfo;
bool gLayoutsAbsentLogged = false;
// The screen made last and not yet released: the one the save services reach.
sGameEditorScreen* gLiveScreen = nullptr;
bool gLayoutsLoadedLogged = false;

// The mode's statistics as the display reads them: each value is its own maximum until the
// attribute data gives the creature its maxima.
class cModeStatSnapshot final : public IStatSnapshot
{
public:
    // Only the pointer is kept, so the values must outlive the snapshot; UpdateScreen makes one
    // just for the length of a single call.
    explicit cModeStatSnapshot(const float* values) : mpValues(values) {}
    float GetValue(uint32_t attribute) const override
    {
        // An attribute past the mode's statistics reads as 0 instead of reaching beyond the array.
        return attribute < uint32_t(cAppModeEditor::kStatCount) ? mpValues[attribute] : 0.0f;
    }
    float GetMaximum(uint32_t attribute) const override { return GetValue(attribute); }

private:
    const float* mpValues;
};

// Answers a session whether or not the screen could be initialized; the caller holds it as an
// untyped pointer and gives it back to ReleaseScreen, which drops the reference taken here and
// deletes the session.
void* CreateScreen(cAppModeEditor& mode)
{
    auto* session = new sGameEditorScreen(mode);
    session->mpMode = &mode;
    session->mpScreen = CreateEditorStatsScreen();
    session->mpScreen->AddRef();
    // Stays 0 when the configuration names no layout, and the screen is then initialized with 0.
    uint32_t layout = 0;
    cPropertyList::GetKeyInstance(mode.GetConfiguration(), kGameEditorLayoutKey, layout);
    session->mbInitialized = session->mpScreen->Initialize(&session->mSource, &session->mSource, layout,
                                                           kGameEditorLayoutGroup, false);
    if (!session->mbInitialized)
    {
        // The two flags let each message appear once per run, however often the editor is entered.
        if (!gLayoutsAbsentLogged)
            AppLog("editor screen: the game's stats screen has no layouts to load; it stays hidden");
        gLayoutsAbsentLogged = true;
    }
    else
    {
        if (!gLayoutsLoadedLogged)
            AppLog("editor screen: the game's stats screen shown, its layout %08x and the shared layout loaded", layout);
        gLayoutsLoadedLogged = true;
        session->mpScreen->Show();
        // The undo and redo buttons start as the mode's history stands.
        session->mbUndo = mode.GetUndoPosition() > 1;
        session->mbRedo = mode.CanRedo();
        // An undo position of 1 leaves the undo button dimmed. Both states are kept in the session
        // so that ApplyHistoryButtons can show them again after the screen has been disabled.
        session->mpScreen->SetControlEnabled(cEditorSharedUI::kActionButton1, session->mbUndo);
        session->mpScreen->SetControlEnabled(cEditorSharedUI::kActionButton2, session->mbRedo);
    }
    // The newest session takes over even if an older one still exists or its own screen failed to
    // initialize; LiveScreen filters out the latter.
    gLiveScreen = session;
    return session;
}

void ReleaseScreen(void* screen)
{
    auto* session = static_cast<sGameEditorScreen*>(screen);
    if (!session)
        return;
    // Only the session's own registration is cleared, so releasing an older session leaves a newer
    // one live.
    if (gLiveScreen == session)
        gLiveScreen = nullptr;
    // The shutdown answers a successful Initialize only. It comes before the delete because the
    // screen was given pointers to mSource, which lies inside the session.
    if (session->mbInitialized)
        session->mpScreen->Shutdown();
    session->mpScreen->Release();
    delete session;
}

IUIWindow* ScreenElement(void* screen, uint32_t elementId)
{
    auto* session = static_cast<sGameEditorScreen*>(screen);
    // Null means either that the screen has no layouts or that it has no such control.
    return session && session->mbInitialized ? session->mpScreen->FindControl(elementId) : nullptr;
}

// The screen's part of a frame: the sub-mode, the screen's own update and the stat bars.
void UpdateScreen(sGameEditorScreen& session, cAppModeEditor& mode, uint32_t elapsedMs)
{
    // A sub-mode the mode took by itself (a key, a tool, a load) reaches the screen here; a
    // change the screen asked for is already its own.
    if (session.mpScreen->GetSubMode() != mode.GetSubMode())
        session.mpScreen->SetSubMode(mode.GetSubMode());
    session.mpScreen->Update(elapsedMs);
    cEditorStatisticsDisplay* statistics = session.mpScreen->GetStatistics();
    if (!statistics)
        return;
    uint32_t changed[4] = {};
    const auto& bits = mode.GetChangedStatistics();
    // The mode's bitset is repacked into 32-bit words for the display: attribute 37 becomes bit 5
    // of word 1. Four words hold 128 attributes, so a larger statistics count needs a larger
    // array.
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits.test(i))
            changed[i / 32] |= 1u << (i % 32);
    // The display takes the time in seconds: a frame of 16 ms passes 0.016.
    statistics->Update(cModeStatSnapshot(mode.GetCurrentStatistics()), session.mShown, session.mSpeed, changed,
                       float(elapsedMs) / 1000.0f);
    std::bitset<cAppModeEditor::kStatCount> left;
    // The words are unpacked again after the display has had them, and the bits set at that point
    // are what the mode carries into the next frame.
    for (size_t i = 0; i < left.size(); ++i)
        left.set(i, (changed[i / 32] >> (i % 32)) & 1u);
    mode.SetChangedStatistics(left);
}

void ScreenFrame(void* screen, cAppModeEditor& mode, uint32_t elapsedMs)
{
    auto* session = static_cast<sGameEditorScreen*>(screen);
    if (!session)
        return;
    if (session->mbInitialized)
        UpdateScreen(*session, mode, elapsedMs);
    // Runs even when the screen has no layouts, because the highlight goes into the parts'
    // materials and not to the screen.
    session->mSource.WriteHighlightValues(gPartMaterials);
}

void ScreenStatisticsShown(void* screen)
{
    auto* session = static_cast<sGameEditorScreen*>(screen);
    if (session && session->mbInitialized)
        session->mpScreen->UpdateAbilityStatLines();
}

void ScreenLootShown(void* screen, float gearScore)
{
    auto* session = static_cast<sGameEditorScreen*>(screen);
    if (!session || !session->mbInitialized)
        return;
    session->mpScreen->RefreshSlotRow(0);
    session->mpScreen->RefreshSlotRow(3);
    session->mpScreen->ShowGearScore(gearScore);
}

// The screen goes to the UI state and applies it: its command flow runs the state's request
// (259 asks to leave the editor, through the screen's confirmation when one is needed).
void ScreenResetUIState(void* screen, uint32_t state)
{
    auto* session = static_cast<sGameEditorScreen*>(screen);
    if (session && session->mbInitialized)
        session->mpScreen->ExecuteUICommand(state);
}

// The selected flag (and with both the second one) of the screen's window of the state id.
void ScreenSetUIState(void* screen, uint32_t stateId, bool on, bool both)
{
    auto* session = static_cast<sGameEditorScreen*>(screen);
    if (session && session->mbInitialized)
        session->mpScreen->SetButtonChecked(stateId, on, both);
}

// ---- the process-wide entries over the active mode

OV::cAsset* EditedAsset()
{
    // The active mode is asked for on each call and not remembered, since the edit may have ended
    // in between. No mode, no creature information and no asset all answer null.
    cAppModeEditor* mode = ActiveGameEditorMode();
    cGameCreatureInfo* info = mode ? mode->GetGameCreatureInfo() : nullptr;
    return info ? info->mpCreatureAsset : nullptr;
}

// The screen of the mode in an edit; null before the mode has made it and after it let it go.
sGameEditorScreen* ActiveScreen()
{
    cAppModeEditor* mode = ActiveGameEditorMode();
    return mode ? static_cast<sGameEditorScreen*>(mode->GetGameScreen()) : nullptr;
}

void SetEditorWindowVisible(uint32_t controlId, bool visible)
{
    sGameEditorScreen* session = ActiveScreen();
    if (session && session->mbInitialized)
        session->mpScreen->ShowControl(controlId, visible);
}

const cPropertyList* EditorProperties()
{
    cAppModeEditor* mode = ActiveGameEditorMode();
    return mode ? mode->GetConfiguration() : nullptr;
}

LootInventory* ModeInventory()
{
    cAppModeEditor* mode = ActiveGameEditorMode();
    return mode ? mode->GetLootInventory() : nullptr;
}

bool EditedAssetId(uint32_t* assetId)
{
    const OV::cAsset* asset = EditedAsset();
    if (!asset)
        return false;
    // The pointer may be null when the caller only wants to know whether an asset is being edited.
    if (assetId)
        *assetId = asset->mId;
    return true;
}

const LootSlotPanel* ConnectSlotPanel(bool flair)
{
    cAppModeEditor* mode = ActiveGameEditorMode();
    // A panel is answered only during an asymmetric press, so null is an ordinary result here even
    // while a mode is active.
    if (!mode || !mode->IsAsymmetricPress())
        return nullptr;
    return flair ? mode->GetFlairSlotPanel() : mode->GetPartsSlotPanel();
}

// One key for each rigblock in the model's order. A null part gives 0 and is not skipped, so
// position n in the list stays part n of the model; without a model the list is empty.
std::vector<uint64_t> EditedPartLootKeys()
{
    cAppModeEditor* mode = ActiveGameEditorMode();
    const cEditorModel* model = mode ? mode->GetModel() : nullptr;
    std::vector<uint64_t> keys;
    if (model)
        for (const cEditorRigblock* part : model->GetRigblocks())
            keys.push_back(part ? part->GetLootItemId() : 0);
    return keys;
}

bool ReadCreationUpload(const cEditorCreationRecord& record, sCreationUpload* out)
{
    // The record arrives as the common type, and only a cGameCreationRecord carries the asset and
    // the amount spent. Any other record answers false and leaves the output alone.
    const auto* game = dynamic_cast<const cGameCreationRecord*>(&record);
    if (!game)
        return false;
    if (out)
    {
        out->mpCreatureAsset = game->mpCreatureAsset;
        out->mSpentBudget = game->mSpent;
    }
    return true;
}

} // namespace

// ---- the mode's side of the screen

bool cGameEditorScreenSource::RequestMode(int32_t mode)
{
    // A sub-mode the mode took by itself (a key, a tool, the console) reaches the screen with
    // the mode already in it: the screen follows.
    return mMode.GetSubMode() == mode || mMode.SetSubMode(mode, false);
}

void cGameEditorScreenSource::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    mMode.OnKeyDown(key, modifiers);
}

void cGameEditorScreenSource::OnKeyUp(uint32_t key, uint32_t modifiers)
{
    mMode.OnKeyUp(key, modifiers);
}

uint32_t cGameEditorScreenSource::GetConfigurationId()
{
    return mMode.mModelTypeId;
}

OV::cAsset* cGameEditorScreenSource::GetCreatureAsset()
{
    cGameCreatureInfo* info = mMode.GetGameCreatureInfo();
    return info ? info->mpCreatureAsset : nullptr;
}

bool cGameEditorScreenSource::HasCreatureWord()
{
    return mMode.mCreatureWord != 0;
}

bool cGameEditorScreenSource::HasUnsavedChanges()
{
    // A change of loot counts by itself, even when the model was not modified.
    return mMode.mbModified != 0 || mMode.mbLootChanged != 0;
}

int32_t cGameEditorScreenSource::CheckModel()
{
    return mMode.CheckModel();
}

void cGameEditorScreenSource::SaveCreature()
{
    mMode.SaveCreature(false, 0);
}

int32_t cGameEditorScreenSource::GetSubMode()
{
    return mMode.GetSubMode();
}

bool cGameEditorScreenSource::ShowsSlotsInPalette()
{
    bool on = false;
    // Both parts are needed: the property must be present and must be true, so a configuration
    // without it answers false.
    return cPropertyList::GetBool(mMode.GetConfiguration(), kCfgSlotsInPalette, on) && on;
}

const LootSlotPanel* cGameEditorScreenSource::GetSlotPanel(bool flair)
{
    // Each panel depends on its own palette only: a missing flair palette hides the flair panel
    // but not the parts panel.
    if (flair)
        return mMode.GetFlairPalette() ? mMode.GetFlairSlotPanel() : nullptr;
    return mMode.GetPartsPalette() ? mMode.GetPartsSlotPanel() : nullptr;
}

bool cGameEditorScreenSource::GetBaseStatistics(float (&base)[9])
{
    // The table redirects each field: base[0] takes mBaseStats[4] and base[2] takes mBaseStats[0],
    // while base[6], marked -1, is 0.
    for (int32_t i = 0; i < 9; ++i)
        base[i] = kBaseFieldAttributes[i] < 0 ? 0.0f : mMode.mBaseStats[kBaseFieldAttributes[i]];
    return true;
}

std::vector<float> cGameEditorScreenSource::GetStatMaxima()
{
    uint32_t count = 0;
    const float* data = nullptr;
    if (!cPropertyList::GetArrayFloat(mMode.GetConfiguration(), kCfgStatMaxima, count, data) || !data)
        return {};
    // The values are copied out, so the result does not depend on the property list staying as it
    // is. A missing property gives an empty vector, not a row of zeros.
    return std::vector<float>(data, data + count);
}

bool cGameEditorScreenSource::GetAbilitySlots(uint32_t (&abilities)[5])
{
    return ReadCreatureClassAbilities(GetCreatureAsset(), abilities);
}

void cGameEditorScreenSource::SetAbilitySlotId(int32_t index, uint32_t abilityId)
{
    cGameCreatureInfo* info = mMode.GetGameCreatureInfo();
    // Indices outside 0 to 4 are ignored without notice, as is a call made while there is no
    // creature information.
    if (info && index >= 0 && index < cGameCreatureInfo::kSlotCount)
        info->mSlotIds[index] = abilityId;
}

std::u16string cGameEditorScreenSource::FormatAbilityStatLine(uint32_t abilityId)
{
    // The values scale by the current statistics: the class's attributes with the loot's.
    OV::tAssetReader<OV::PlayerClass> creatureClass(CreatureClassAsset(GetCreatureAsset()));
    cGameAbilityStatSource source(creatureClass.Get(), mMode.mpClassStatistics.get());
    // The leading :: of the call that follows is needed: without it the name would find this
    // member function, which takes a single argument.
    std::u16string line;
    ::FormatAbilityStatLine(line, abilityId, source, nullptr, nullptr);
    return line;
}

// Works in passes: it indexes the parts, describes each one, gathers the scene, and only then
// computes and writes the values. The descriptions must be complete before the first value,
// because EditorHighlightValue is given the whole list and not just its own part.
void cGameEditorScreenSource::WriteHighlightValues(PartMaterialInfoSource source)
{
    const cEditorModel* model = mMode.GetModel();
    if (!model || !source)
        return;
    const auto& rigblocks = model->GetRigblocks();
    // Turns a part pointer into its position in the model. If a part were listed twice, its first
    // position would count, since emplace does not overwrite.
    std::unordered_map<const cEditorRigblock*, int32_t> indices;
    for (size_t i = 0; i < rigblocks.size(); ++i)
        indices.emplace(rigblocks[i], int32_t(i));
    auto indexOf = [&](const cEditorRigblock* part) {
        const auto found = part ? indices.find(part) : indices.end();
        // A null part and one that is not in this model both become -1, so the hover, selected and
        // current parts need no test of their own.
        return found == indices.end() ? -1 : found->second;
    };
    // Sized to the model, with null rigblocks keeping a default description, so the same index is
    // valid in both lists.
    std::vector<sHighlightPart> parts(rigblocks.size());
    for (size_t i = 0; i < rigblocks.size(); ++i)
        if (const cEditorRigblock* part = rigblocks[i])
        {
            parts[i].mLootItemId = part->GetLootItemId();
            parts[i].mTwin = indexOf(part->GetTwin());
            parts[i].mLimbFlags = part->TestFlag(44) || part->TestFlag(45);
            parts[i].mWeapon = mMode.GetPartKind(part) == cAppModeEditor::kPartWeapon;
            // A part's asset is its block; the listed keys are compared by instance and group.
            parts[i].mAssetKey = {part->mBlockInstanceId, 0, part->mBlockGroupId};
        }
    sHighlightScene scene;
    scene.mpInventory = mMode.GetLootInventory();
    scene.mHasCreatureInformation = mMode.GetGameCreatureInfo() != nullptr;
    scene.mHasCreatureAsset = mMode.mpCreatureAsset != nullptr;
    scene.mMatchingTemplates = mMode.GetMatchingTemplates();
    scene.mHover = indexOf(mMode.GetHoverPart());
    scene.mSelected = indexOf(mMode.GetSelectedPart());
    scene.mCurrent = indexOf(mMode.GetCurrentPart());
    scene.mLimbToolEnabled = mMode.IsToolEnabled(kLimbToolId);
    scene.mWeaponToolEnabled = mMode.IsToolEnabled(kWeaponToolId);
    // Declared outside the condition because scene.mpEditableParts may point into it until the
    // last loop has ended.
    cEditorCreatureData data;
    if (scene.mHasCreatureAsset && mMode.ReadCreatureData(data))
    {
        // The middle word is zeroed here as it is in each part's mAssetKey, so keys with the same
        // instance and group compare equal whatever that word held before.
        for (Zo::ResourceKey& key : data.mEditableParts)
            key = {key.mInstance, 0, key.mGroup};
        scene.mpEditableParts = &data.mEditableParts;
    }
    // A part without material information is passed over. As ScreenFrame repeats this pass every
    // frame, the part gets its value once the information exists.
    for (size_t i = 0; i < rigblocks.size(); ++i)
        if (cMaterialInfo* info = rigblocks[i] ? source(*rigblocks[i]) : nullptr)
            WriteHighlightEntry(*info, EditorHighlightValue(parts, int32_t(i), scene));
}

// ---- the live screen as the save services reach it

namespace {

sGameEditorScreen* LiveScreen()
{
    // To the save services, a session whose layouts did not load looks the same as no session.
    return gLiveScreen && gLiveScreen->mbInitialized ? gLiveScreen : nullptr;
}

void ApplyHistoryButtons(sGameEditorScreen& session)
{
    session.mpScreen->SetControlEnabled(cEditorSharedUI::kActionButton1, session.mbUndo);
    session.mpScreen->SetControlEnabled(cEditorSharedUI::kActionButton2, session.mbRedo);
}

} // namespace

bool HasLiveEditorScreen()
{
    return LiveScreen() != nullptr;
}

bool IsLiveEditorScreenEnabled()
{
    const sGameEditorScreen* session = LiveScreen();
    // Without a screen the answer is true, even though HasLiveEditorScreen is then false; callers
    // that need a real screen have to ask both.
    return !session || session->mbEnabled;
}

void SetLiveEditorScreenEnabled(bool on)
{
    sGameEditorScreen* session = LiveScreen();
    if (!session)
        return;
    session->mbEnabled = on;
    session->mpScreen->SetEditingEnabled(on, true);
    // The history buttons come last, from the states kept in the session: set before
    // SetEditingEnabled, they could be changed again by it.
    if (on)
        ApplyHistoryButtons(*session);
}

void ShowLiveEditorScreenStatus(const std::u16string& text)
{
    if (sGameEditorScreen* session = LiveScreen())
        session->mpScreen->ShowStatusText(text);
    // The log gets the status even when there is no screen to show it.
    AppLog("editor screen: status \"%s\"", ConvertToString8FromString16(text).c_str());
}

void SetLiveEditorScreenHistoryButton(bool redo, bool enabled)
{
    sGameEditorScreen* session = LiveScreen();
    // Without a live screen the state is dropped, not saved for later; a screen made afterwards
    // takes its button states from the mode in CreateScreen.
    if (!session)
        return;
    (redo ? session->mbRedo : session->mbUndo) = enabled;
    // A dimmed screen keeps the buttons dimmed; enabled again, it shows them as kept.
    if (session->mbEnabled)
        ApplyHistoryButtons(*session);
}

void OpenLiveEditorScreenExportDialog()
{
    sGameEditorScreen* session = LiveScreen();
    // The message appears only when there is a screen that could not show the layout; without a
    // screen the request ends silently.
    if (session && !session->mpScreen->ShowExportLayout())
        AppLog("editor screen: the export dialog's layout %08x is not in the data", cEditorSharedUI::kExportLayout);
}

// ---- installation

void SetPartMaterialInfoSource(PartMaterialInfoSource source)
{
    // Takes effect with the next frame, because ScreenFrame passes the current source each time.
    gPartMaterials = source;
}

cAppModeEditor* ActiveGameEditorMode()
{
    return cAppModeEditor::Editing();
}

// Registers the functions in three places. The mode's hooks are handed over as one complete set,
// while the other two tables are filled in place and keep any entries not named here.
void InstallGameEditorScreens()
{
    cAppModeEditor::cScreenHooks hooks;
    hooks.mCreate = &CreateScreen;
    hooks.mRelease = &ReleaseScreen;
    hooks.mElement = &ScreenElement;
    hooks.mFrame = &ScreenFrame;
    hooks.mStatisticsShown = &ScreenStatisticsShown;
    hooks.mLootShown = &ScreenLootShown;
    hooks.mResetUIState = &ScreenResetUIState;
    hooks.mSetUIState = &ScreenSetUIState;
    cAppModeEditor::SetScreenHooks(hooks);

    sEditorScreenHooks& screens = EditorScreenHooks();
    screens.mEditedCreatureAsset = &EditedAsset;
    screens.mSetEditorWindowVisible = &SetEditorWindowVisible;
    screens.mEditorPropertyList = &EditorProperties;

    sEditorHostGame& host = EditorHostGame();
    host.mInventory = &ModeInventory;
    host.mEditedCreatureAssetId = &EditedAssetId;
    host.mConnectSlotPanel = &ConnectSlotPanel;
    host.mReadCreationUpload = &ReadCreationUpload;
    host.mPartLootKeys = &EditedPartLootKeys;
    // The wrapper drops the table pointer that InstallGameEditorCallbacks answers.
    host.mInstallGameCallbacks = [] { InstallGameEditorCallbacks(); };
}
