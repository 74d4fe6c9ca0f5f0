/*
 * Runs the editor's statistics screen: Initialize fills the statistics and ability panels and
 * opens the Flash screens, Update polls the mode for the bake effect and the chat, and Shutdown
 * takes it all down again. It also guards the move to another creature. HandleMessage stores the
 * requested target and, if there are unsaved changes, asks with a message box; OnMessageBoxAnswer
 * then switches, saves first or drops the request. A save chosen there ends in SendSwitch when the
 * saved message arrives. The mode and the neighbour hooks may be null and are tested before use.
 */
#include "editor/mode/game/EditorStatsScreen.h"

#include "editor/mode/game/EditorCollectionUI.h"
#include "editor/mode/game/EditorNamePlacard.h"
#include "editor/mode/game/LootSlotPanel.h"
#include "editor/mode/EditorCreatureInfo.h"
#include "editor/mode/IEditorServices.h"
#include "editor/ui/EditorUINeighbours.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/NeighbourServices.h"
#include "ui/flash/IGameUI.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <cstdio>
#include <vector>

namespace {


// Showing puts the chat in layout 1 and hiding restores its layout; without a game UI or chat
// nothing happens.
void ShowGameChat(bool show)
{
    IGameUI* ui = gNeighbourServices.mGameUI;
    IChatUI* chat = ui ? ui->GetChatUI() : nullptr;
    if (chat && show)
        chat->SetLayout(1);
    else if (chat)
        chat->RestoreLayout();
}

sEditorStatsNeighbours MakeDefaults()
{
    sEditorStatsNeighbours defaults;
    defaults.mShowChat = &ShowGameChat;
    return defaults;
}

} // namespace

// Built on the first call and returned by reference, so an owner can fill in further hooks before
// CreateEditorStatsScreen passes the table on.
sEditorStatsNeighbours& EditorStatsDefaults()
{
    static sEditorStatsNeighbours defaults = MakeDefaults();
    return defaults;
}

cEditorStatsScreen* CreateEditorStatsScreen() { return new cEditorStatsScreen(EditorStatsDefaults()); }

// Covers a screen destroyed without Shutdown. Shutdown sets the panel pointers to null, so neither
// is released twice, but it leaves the pending request, which is released here.
cEditorStatsScreen::~cEditorStatsScreen()
{
    // A dialog box still open would answer this screen after it is gone.
    if (IUILayouts* layouts = EditorUINeighbours().mpLayouts)
        layouts->ForgetMessageBoxAnswer(this);
    if (mpPendingRequest)
        mpPendingRequest->Release();
    if (mpStatisticsPanel)
        mpStatisticsPanel->Release();
    if (mpAbilityPanel)
        mpAbilityPanel->Release();
}

// All four ids give the same cEditorStatsScreen pointer, and no reference is added.
void* cEditorStatsScreen::Cast(uint32_t id)
{
    if (id == kCastStats || id == kCastObject || id == kCastWinProc || id == kCastScreen)
        return this;
    return nullptr;
}

bool cEditorStatsScreen::Initialize(IEditorScreenHost* host, IEditorStatsMode* mode, uint32_t layoutInstance,
                                    uint32_t layoutGroup, bool noSavePrompt)
{
    // Sent before Init, so the start is reported even when Init then fails.
    if (mNeighbours.mTelemetry)
        mNeighbours.mTelemetry("TARN_local_UI_TIME_START", "TARN_UI_TIME_EDITOR");
    if (!Init(host, layoutInstance, layoutGroup, noSavePrompt))
        return false;
    mpMode = mode;
    mpSlotPanelWindow = FindControl(kSlotPanelWindow);
    // The panels and Flash screens need a creature to describe; without one their pointers stay
    // null and later calls pass them by.
    if (mode && mode->GetCreatureAsset())
    {
        if (IUIWindow* panel = FindControl(kStatisticsPanel))
        {
            // The screen keeps the panel beyond this call, so it holds a reference until Shutdown
            // or the destructor.
            panel->AddRef();
            mpStatisticsPanel = panel;
            mpStatistics = std::make_unique<cEditorStatisticsDisplay>(panel);
            float base[9] = {};
            mode->GetBaseStatistics(base);
            mpStatistics->InitStatBars(base, mode->GetStatMaxima());
        }
        if (IUIWindow* abilities = FindControl(kAbilityPanel))
        {
            abilities->AddRef();
            // Must be stored before SetUpAbilityIcons, which reads the member.
            mpAbilityPanel = abilities;
            ShowUIWindow(abilities, true);
            SetUpAbilityIcons();
        }
        if (mNeighbours.mOpenFlashScreens)
        {
            mpCollection = cTarnEditorCollectionUI::Create();
            mpPlacard = cTarnEditorNamePlacard::Create();
        }
    }
    if (mode && mode->HasCreatureWord() && mNeighbours.mShowChat)
        mNeighbours.mShowChat(true);
    return true;
}

// Two tables run side by side: kAbilityWindows[i] is the window and kAbilitySlots[i] the place of
// its ability in the five-entry slot record, so one entry has no window.
void cEditorStatsScreen::SetUpAbilityIcons()
{
    uint32_t slots[5] = {};
    if (!mpMode || !mpAbilityPanel || !mpMode->GetAbilitySlots(slots))
        return;
    IUILayouts* layouts = EditorUINeighbours().mpLayouts;
    for (int32_t i = 0; i < 4; ++i)
    {
        const uint32_t ability = slots[kAbilitySlots[i]];
        IUIWindow* window = mpAbilityPanel->FindChild(kAbilityWindows[i]);
        // An empty slot gets no icon and no window procedure, so hovering over it does not reach
        // this screen through that window.
        if (ability == 0 || !window)
            continue;
        mpMode->SetAbilitySlotId(kAbilitySlots[i], ability);
        if (IUIWindow* icon = window->FindChild(kAbilityIcon); icon && layouts)
            icon->SetDrawableImage(layouts->LoadUIImage({ability, kIconType, kIconGroup}));
        // Brings the window's pointer events to HandleWindowEvent, which opens the tooltip for the
        // id stored below.
        window->AddWindowProcedure(this);
        mAbilityIds[i] = ability;
    }
}

// Relies on SetUpAbilityIcons having stored the ids; a slot whose id is 0 keeps its caption.
void cEditorStatsScreen::UpdateAbilityStatLines()
{
    if (!mpAbilityPanel || !mpMode || !mpMode->GetCreatureAsset())
        return;
    for (int32_t i = 0; i < 4; ++i)
        if (IUIWindow* window = mpAbilityPanel->FindChild(kAbilityWindows[i]); window && mAbilityIds[i] != 0)
            if (IUIWindow* line = window->FindChild(kAbilityStatLine))
                line->SetCaption(mpMode->FormatAbilityStatLine(mAbilityIds[i]));
}

bool cEditorStatsScreen::Shutdown()
{
    // A dialog box still open would answer this screen after it is gone.
    if (IUILayouts* layouts = EditorUINeighbours().mpLayouts)
        layouts->ForgetMessageBoxAnswer(this);
    if (mNeighbours.mShowChat)
        mNeighbours.mShowChat(false);
    cTarnEditorCollectionUI::Close(mpCollection);
    mpCollection = nullptr;
    cTarnEditorNamePlacard::Destroy(mpPlacard);
    mpPlacard = nullptr;
    if (mpAbilityPanel)
    {
        // Taken off while the panel is still held, because the windows would otherwise go on
        // calling this screen.
        for (uint32_t id : kAbilityWindows)
            if (IUIWindow* window = mpAbilityPanel->FindChild(id))
                window->RemoveWindowProcedure(this);
        mpAbilityPanel->Release();
        mpAbilityPanel = nullptr;
    }
    // The display has a bare pointer to the panel, so it goes before the panel's reference is
    // released.
    mpStatistics.reset();
    if (mpStatisticsPanel)
    {
        mpStatisticsPanel->Release();
        mpStatisticsPanel = nullptr;
    }
    mpMode = nullptr;
    if (mNeighbours.mTelemetry)
        mNeighbours.mTelemetry("TARN_local_UI_TIME_STOP", "TARN_UI_TIME_EDITOR");
    return cEditorSharedUI::Shutdown();
}

void cEditorStatsScreen::Update(uint32_t elapsedMs)
{
    cEditorSharedUI::Update(elapsedMs);
    UpdateBakeEffect();
    if (mpMode && mpMode->HasCreatureWord() && mNeighbours.mUpdateChat)
        mNeighbours.mUpdateChat();
}

// mEffect is the state: 0 for idle, kBakeEffect for the opening effect and kBakeLoopEffect once
// that has ended. It is polled on each Update, so every step happens at most once per bake.
void cEditorStatsScreen::UpdateBakeEffect()
{
    if (!mpMode)
        return;
    const auto play = [this](uint32_t id, int32_t mode) {
        if (mNeighbours.mPlayEffect)
            mNeighbours.mPlayEffect(id, mode);
    };
    const auto stop = [this](uint32_t id) {
        if (mNeighbours.mStopEffect)
            mNeighbours.mStopEffect(id);
    };
    if (mpMode->IsBaking())
    {
        if (mEffect == 0)
        {
            play(kBakeEffect, 1);
            mEffect = kBakeEffect;
        }
        else if (mEffect == kBakeEffect && mNeighbours.mEffectEnded && mNeighbours.mEffectEnded(kBakeEffect))
        {
            stop(kBakeEffect);
            play(kBakeLoopEffect, 1);
            mEffect = kBakeLoopEffect;
        }
        return;
    }
    // A bake that finishes during the opening effect just stops it; the closing effect follows
    // only the loop.
    if (mEffect == kBakeEffect)
        stop(kBakeEffect);
    else if (mEffect == kBakeLoopEffect)
    {
        stop(kBakeLoopEffect);
        play(kBakeDoneEffect, 0);
    }
    // Back to idle, so the next bake starts again with the opening effect.
    mEffect = 0;
}

void cEditorStatsScreen::Hide()
{
    cEditorSharedUI::Hide();
    if (mpCollection)
        mpCollection->SetVisible(false);
}

void cEditorStatsScreen::Show()
{
    cEditorSharedUI::Show();
    if (mpMode && mpMode->ShowsSlotsInPalette())
        ShowUIWindow(mpSlotPanelWindow, true);
    else
        ShowUIWindow(mpSlotPanelWindow, false);
    if (mpCollection)
        mpCollection->SetVisible(true);
}

// Leaves the old sub-mode, calls SetMode, then enters the new one, so what belongs to sub-mode 3
// is hidden before the change and shown after it. Choosing the current sub-mode does nothing.
void cEditorStatsScreen::SetSubMode(int32_t subMode)
{
    if (subMode == mSubMode)
        return;
    // With the slots shown in the palette, the second palette comes and goes with sub-mode 3
    // and the slot-panel window stays as the screen's Show left it.
    const bool inPalette = mpMode && mpMode->ShowsSlotsInPalette();
    cPaletteTabs* secondPalette = mpEditor ? mpEditor->GetPaletteTabs(3) : nullptr;
    if (mSubMode == 3)
    {
        if (inPalette)
            ShowPalettePanels(secondPalette, false);
        else
            ShowUIWindow(mpSlotPanelWindow, false);
    }
    SetMode(subMode);
    mSubMode = subMode;
    if (subMode == 3)
    {
        if (inPalette)
            ShowPalettePanels(secondPalette, true);
        else
            ShowUIWindow(mpSlotPanelWindow, true);
        for (uint32_t id : {0x0578EC50u, 0xF006EFA5u, 0xB006EF6Eu})
            ShowControl(id, true);
    }
}

// mListening keeps the handler from being added twice. It stays false when there is no message
// server, so a later call can still register.
void cEditorStatsScreen::RegisterMessages()
{
    cEditorSharedUI::RegisterMessages();
    if (Zo::Messaging::MessageServer* server = GetMessageManager(); server && !mListening)
    {
        server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgEditCreature);
        mListening = true;
    }
}

void cEditorStatsScreen::UnregisterMessages()
{
    if (Zo::Messaging::MessageServer* server = GetMessageManager(); server && mListening)
    {
        // Has to pass the same IHandler base pointer that AddHandler was given, hence the same
        // cast.
        server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgEditCreature,
                              Zo::Messaging::kPriorityAny);
        mListening = false;
    }
    cEditorSharedUI::UnregisterMessages();
}

void cEditorStatsScreen::SetPendingRequest(IEditingTarget* target)
{
    // Added before the old reference is released, so setting the target already held cannot
    // destroy it in between.
    if (target)
        target->AddRef();
    if (mpPendingRequest)
        mpPendingRequest->Release();
    mpPendingRequest = target;
}

// The question and the save flag are cleared before the server is looked up, so a later saved
// message does not switch again. The request itself stays held until it is replaced or dropped.
void cEditorStatsScreen::SendSwitch()
{
    mPendingDialog = 0;
    mSwitchAfterSave = false;
    Zo::Messaging::MessageServer* server = GetMessageManager();
    if (!server)
        return;
    auto* message = new OV::MessageBasicRC(kMsgSwitchCreature);
    // Own reference for the duration of the send, given back right after it.
    message->AddRef();
    if (mpPendingRequest)
        message->SetObjectParam(0, mpPendingRequest);
    server->Send(kMsgSwitchCreature, message);
    message->Release();
}

// The way out when the user stays with the current creature; it also clears the collection
// screen's busy state.
void cEditorStatsScreen::DropRequest()
{
    SetPendingRequest(nullptr);
    mPendingDialog = 0;
    mSwitchAfterSave = false;
    cTarnEditorCollectionUI::ClearBusy(mpCollection);
}

bool cEditorStatsScreen::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (messageId == kMsgEditCreature)
    {
        const auto* basic = dynamic_cast<const OV::MessageBasicRC*>(message);
        // A message of another type, or one without parameters, gives a null request, and the
        // switch then goes out without an object.
        SetPendingRequest(basic && basic->GetParamCount() >= 1 ? basic->GetObjectParam<IEditingTarget>(0) : nullptr);
        if (mpMode && mpMode->HasUnsavedChanges())
        {
            const int32_t status = mpMode->CheckModel();
            // Model status 0 offers to save, 5 selects the over-budget text, and other values the
            // invalid-model text. OnMessageBoxAnswer reads the key to know what the buttons mean.
            mDialogKey = status == 0 ? kDialogSave : status == 5 ? kDialogOverBudget : kDialogInvalid;
            mPendingDialog = kSwitchDialog;
            if (IUILayouts* layouts = EditorUINeighbours().mpLayouts)
                layouts->ShowMessageBoxByKey({mDialogKey, kBoxType, kBoxGroup}, this);
        }
        else
            SendSwitch();
        return false;
    }
    if (messageId == kMsgSlotsChanged)
    {
        RefreshSlotRow(mpMode ? mpMode->GetSubMode() : 0);
        return false;
    }
    // The flag is set only by the save button of the switch dialog, so an ordinary save does not
    // change the creature.
    if (messageId == kMsgEditorCreationSaved && mSwitchAfterSave)
        SendSwitch();
    return cEditorSharedUI::HandleMessage(messageId, message);
}

// The third button cancels in each dialog. In the save dialog the first button switches without
// saving and the fourth saves first; in the other two the fourth switches and the remaining
// buttons do nothing.
void cEditorStatsScreen::OnMessageBoxAnswer(uint32_t button)
{
    if (mPendingDialog != kSwitchDialog)
        return;
    if (button == kButtonThird)
    {
        DropRequest();
        return;
    }
    if (mDialogKey == kDialogSave)
    {
        if (button == kButtonFirst)
            SendSwitch();
        else if (button == kButtonFourth && mpMode)
        {
            // Set before saving, so that a saved message arriving during SaveCreature already
            // finds it.
            mSwitchAfterSave = true;
            mpMode->SaveCreature();
        }
    }
    else if (button == kButtonFourth)
        SendSwitch();
}

int32_t cEditorStatsScreen::AbilityWindowIndex(uint32_t controlId) const
{
    for (int32_t i = 0; i < 4; ++i)
        if (kAbilityWindows[i] == controlId)
            return i;
    return -1;
}

bool cEditorStatsScreen::HandleWindowEvent(uint32_t controlId, uint32_t kind, int32_t state)
{
    // For a command, state carries the id of the button instead of a pointer state.
    if (kind == kCommand && uint32_t(state) == kSubModeButton)
    {
        SetSubMode(3);
        return true;
    }
    if ((kind != kPointerEnters && kind != kPointerLeaves) || state != 1 || controlId == kIgnoredWindow)
        return false;
    const bool enters = kind == kPointerEnters;
    if (controlId == cEditorStatisticsDisplay::kMainPanel)
    {
        if (mpStatistics)
            mpStatistics->OnMainPanelHover(enters);
        return false;
    }
    const int32_t index = AbilityWindowIndex(controlId);
    if (index < 0)
        return false;
    if (!enters)
    {
        if (mNeighbours.mHideTooltip)
            mNeighbours.mHideTooltip(mTooltipName.c_str());
        mTooltipName.clear();
        return false;
    }
    // Entering one ability window without having left the last would otherwise leave the old
    // tooltip open with its name lost.
    if (!mTooltipName.empty() && mNeighbours.mHideTooltip)
        mNeighbours.mHideTooltip(mTooltipName.c_str());
    // The counter gives each tooltip a new name, so hiding by name cannot hit a later one.
    ++mTooltipCounter;
    char name[48];
    std::snprintf(name, sizeof name, "%s%i", kTooltipPrefix, mTooltipCounter);
    mTooltipName = name;
    // Stays at 0, 0 when the anchor control is missing.
    float area[4] = {};
    if (IUIWindow* anchor = FindControl(kTooltipAnchor))
        anchor->GetScreenArea(area);
    if (mNeighbours.mShowAbilityTooltip)
        mNeighbours.mShowAbilityTooltip(mTooltipName.c_str(), mAbilityIds[index], area[0], area[1]);
    return false;
}

// Kind 0 marks the parts slot window and kind 3 the slot-panel window; other sub-modes have no
// slot row and are ignored. The marker shows while the panel has at least one highlighted item.
void cEditorStatsScreen::RefreshSlotRow(int32_t panelKind)
{
    if (!mpMode || (panelKind != 0 && panelKind != 3))
        return;
    const LootSlotPanel* panel = mpMode->GetSlotPanel(panelKind == 3);
    IUIWindow* window = panelKind == 3 ? mpSlotPanelWindow : FindControl(kPartsSlotWindow);
    if (!panel || !window)
        return;
    std::vector<uint64_t> items;
    panel->GetHighlightedItems(items);
    ShowUIWindow(window->FindChild(kSlotMarker), !items.empty());
}

// Always returns 0; without a placard the score is dropped.
int32_t cEditorStatsScreen::ShowGearScore(float score)
{
    if (mpPlacard)
        mpPlacard->UpdateGearScore(score);
    return 0;
}
