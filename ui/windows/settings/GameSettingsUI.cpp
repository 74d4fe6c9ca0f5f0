/*
 * Runs the settings screen from opening to its delayed close. ShowGameSettings creates it, Load
 * builds the layout and the panels, and Show makes it modal. Bound windows send their messages
 * through OnBoundMessage to HandleUIMessage, which offers them to the panels before acting itself.
 * Closing has two stages: BeginClose hides the screen and starts a timer, and a later update
 * message applies the changes if wanted and calls FinishClose. The open screen owns one reference
 * to itself, given up in FinishClose or on application shutdown.
 */
#include "ui/windows/settings/GameSettingsUI.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/effects/EffectsManager.h"
#include "app/script/config/ConfigManager.h"
#include "app/kernel/NeighbourServices.h"
#include "audio/game/ISoundSystem.h"
#include "effects/IEffectsWorld.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/framework/EffectBase.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/spinner/WinSpinner.h"
#include "ui/controls/framework/Window.h"
#include "ui/windows/core/CallbackWinProc.h"
#include "ui/windows/core/UIAllocator.h"
#include "ui/windows/layouts/UILayoutManager.h"
#include "ui/windows/core/WindowCreation.h"
#include "ui/windows/core/WindowTransform.h"
#include "ui/windows/widgets/MessageBox.h"
#include "ui/windows/widgets/ModalWindows.h"

#include <algorithm>
#include <cmath>

namespace OV::UI {

using namespace Zo::AxlWin;

namespace {

// Not owned. It may be null, and the callers here check for that before each use.
ISettingsNeighbours* gNeighbours = nullptr;

bool OnBoundMessage(IWindow* window, WinMessage& message, void* screen)
{
    return static_cast<cGameSettingsUI*>(screen)->HandleUIMessage(window, message);
}

// Volume sliders are told apart because they make no click sound when their value changes.
bool IsVolumeSlider(uint32_t id)
{
    for (uint32_t slider : cSoundSettingsPanel::kSliders)
        if (slider == id)
            return true;
    return false;
}

} // namespace

// Hands back the previous object so the caller can put it back later.
ISettingsNeighbours* SetSettingsNeighbours(ISettingsNeighbours* neighbours)
{
    ISettingsNeighbours* previous = gNeighbours;
    gNeighbours = neighbours;
    return previous;
}

ISettingsNeighbours* GetSettingsNeighbours()
{
    return gNeighbours;
}

cGameSettingsUI::cGameSettingsUI() = default;

// A screen that failed to load or was dropped early still has to be taken down here; after a
// normal close mFinished is set and only the effect may be left.
cGameSettingsUI::~cGameSettingsUI()
{
    if (!mFinished)
        CloseAll();
    if (mpScreenEffect)
        mpScreenEffect->Release();
}

int32_t cGameSettingsUI::Release()
{
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

// Looked up anew on each call, so it turns null as soon as the layout is gone; callers have to
// expect that.
IWindow* cGameSettingsUI::GetRoot() const
{
    return mpLayout ? mpLayout->FindWindowByID(kRootWindow, true) : nullptr;
}

// Attaches a procedure that forwards the window's messages to this screen. A window already in the
// list is skipped, since a second procedure would deliver each of its messages twice. The list
// keeps one reference to each procedure, which UnbindWindow gives back.
void cGameSettingsUI::BindWindow(IWindow* window)
{
    if (!window)
        return;
    for (const auto& binding : mBindings)
        if (binding.first == window)
            return;
    auto* procedure =
        NewAllocated<cCallbackWinProc>("OV_UI/cGameSettingsUI", GetAllocator(), &OnBoundMessage, kEventMask, 0, this);
    if (!procedure)
        return;
    procedure->AddRef();
    window->AddWinProc(procedure);
    mBindings.emplace_back(window, procedure);
}

// Null and unbound windows match no entry and are ignored, so callers may pass the result of a
// failed lookup. The procedure pointer is copied first because erasing the entry invalidates the
// iterator.
void cGameSettingsUI::UnbindWindow(IWindow* window)
{
    for (auto it = mBindings.begin(); it != mBindings.end(); ++it)
        if (it->first == window) {
            cCallbackWinProc* procedure = it->second;
            mBindings.erase(it);
            window->RemoveWinProc(procedure);
            procedure->Release();
            return;
        }
}

// Needs a loaded mpLayout. The panel's page moves from its own layout into the shared container
// and is fitted to it.
void cGameSettingsUI::AddPanel(cSettingsPanel& panel, uint32_t layout, uint32_t root)
{
    panel.Init({layout, kSettingsLayoutType, kSettingsLayoutGroup}, this, root);
    IWindow* container = mpLayout->FindWindowByID(kPageContainer, true);
    if (IWindow* page = panel.GetRoot(); page && container) {
        container->AddChild(page);
        FitWindowToParent(page);
    }
    // Added even when no page was found, so CloseAll still closes the panel. The order of this
    // list is the order in which panels see messages.
    mPanels.push_back(&panel);
}

bool cGameSettingsUI::Load(uint32_t context)
{
    mpLayout = new UILayout;
    mpLayout->AddRef();
    // On failure the layout is dropped and nothing else has been set up yet; ShowGameSettings then
    // releases the screen.
    if (!mpLayout->LoadByName(u"GameSettings", kSettingsLayoutGroup, true, kLayerMessageBoxes)) {
        mpLayout->Release();
        mpLayout = nullptr;
        return false;
    }
    IWindow* root = GetRoot();
    UILayoutManager* layouts = GetLayoutManager();
    bool rotated = false;
    if (IWindow* layer = layouts ? layouts->GetLayerWindow(kLayerMessageBoxes) : nullptr; layer && root) {
        const float* rotation = GetWindowRotation(layer);
        // An axis of (0, 0, 1) with an angle of 0 means no rotation. For any other value the root
        // gets a half turn about the Y axis while the pages are added and the credits laid out,
        // and it is reset before the first page is shown.
        if (rotation && !(rotation[0] == 0 && rotation[1] == 0 && rotation[2] == 1 && rotation[3] == 0)) {
            const float turned[4] = {0.0f, 1.0f, 0.0f, float(M_PI)};
            SetWindowRotation(root, turned);
            rotated = true;
        }
    }
    AddPanel(mCredits, cCreditsPanel::kLayout, cCreditsPanel::kRoot);
    AddPanel(mSound, cSoundSettingsPanel::kLayout, cSoundSettingsPanel::kRoot);
    AddPanel(mGraphics, cGraphicsSettingsPanel::kLayout, cGraphicsSettingsPanel::kRoot);
    AddPanel(mGeneral, cGeneralSettingsPanel::kLayout, cGeneralSettingsPanel::kRoot);
    AddPanel(mInterface, cInterfaceSettingsPanel::kLayout, cInterfaceSettingsPanel::kRoot);
    AddPanel(mControlsHelp, cControlsHelpPanel::kLayout, cControlsHelpPanel::kRoot);
    // Without a help page for this context, its tab is disabled and lets the mouse pass through.
    if (!mControlsHelp.SetupForContext(context))
        if (IWindow* tab = mpLayout->FindWindowByID(kControlsHelpTab, true)) {
            tab->SetFlags(kWinEnabled, false);
            tab->SetFlags(kWinIgnoresMouse, true);
        }
    mCredits.FillCreditsFrame();
    if (rotated)
        ResetWindowRotation(root);
    // A tab's command id is the control id of its page. The first tab is checked and its page
    // shown by hand, as no toggle message has arrived yet.
    if (IWindow* tab = mpLayout->FindWindowByID(kFirstTab, true)) {
        tab->SetState(tab->GetState() | kButtonChecked);
        if (IWindow* page = mpLayout->FindWindowByID(tab->GetCommandID(), true))
            page->SetFlags(kWinEnabled | kWinVisible, true);
    }
    SetWindowFlags(root, kWinVisible, true);
    RegisterHandlers(true);
    return true;
}

// The flag makes repeated calls harmless: CloseAll removes the handlers without knowing whether
// Load got far enough to add them.
void cGameSettingsUI::RegisterHandlers(bool add)
{
    Zo::Messaging::MessageServer* server = SettingsMessageServer();
    if (!server || add == mHandlersRegistered)
        return;
    for (uint32_t id : {kMsgAppShutdown, kMsgFullScreenToggled}) {
        if (add)
            server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), id);
        else
            server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), id, Zo::Messaging::kPriorityAny);
    }
    mHandlersRegistered = add;
}

// The sliders are bound one by one in addition to the root, so their own messages arrive with the
// slider as the window, which is what IsVolumeSlider checks.
bool cGameSettingsUI::Show()
{
    IWindow* root = GetRoot();
    BindWindow(root);
    for (uint32_t slider : cSoundSettingsPanel::kSliders)
        BindWindow(mpLayout->FindWindowByID(slider, true));
    if (mpScreenEffect) {
        mpScreenEffect->Release();
        mpScreenEffect = nullptr;
    }
    if (EffectsManager* effects = GetEffectsManager())
        if (effects->CreateEffect(kScreenEffect, mpScreenEffect) && mpScreenEffect)
            mpScreenEffect->StartEffect(0);
    if (UILayoutManager* layouts = GetLayoutManager()) {
        // All layers are hidden first, then the two that the screen needs come back; the other
        // order would hide those as well. BeginClose does the reverse.
        layouts->ShowAllLayers(false);
        layouts->ShowLayer(kLayerMessageBoxes, true);
        layouts->ShowLayer(kLayerTooltips, true);
    }
    SendSettingsMessage(kMsgShown);
    return DoModal(root, nullptr, true);
}

void cGameSettingsUI::PlayClick()
{
    if (ISoundSystem* sound = gNeighbourServices.mSoundSystem)
        sound->StartUISound(kClickSound);
}

// Panels may write options as soon as a control changes, so cancelling means that each of them
// restores what it captured.
void cGameSettingsUI::RevertAll()
{
    for (cSettingsPanel* panel : mPanels)
        panel->Revert();
}

bool cGameSettingsUI::HandleUIMessage(IWindow* window, WinMessage& message)
{
    if ((message.mType == kMsgButtonClick || message.mType == kMsgSpinnerValue) &&
        !(window && IsVolumeSlider(window->GetControlID())))
        PlayClick();
    // Keep the screen alive while a page's handling may close it.
    AddRef();
    // Releases the reference on every way out of the function, whichever return is taken.
    struct Hold
    {
        cGameSettingsUI* mpScreen;
        ~Hold() { mpScreen->Release(); }
    } hold{this};
    // The first panel that returns true ends the handling. A panel that took update messages would
    // keep the close timer below from being checked.
    for (cSettingsPanel* panel : mPanels)
        if (panel->HandleUIMessage(window, message))
            return true;
    IWindow* source = message.mpSource;
    switch (message.mType) {
    case kMsgButtonClick: {
        const uint32_t id = source ? source->GetControlID() : 0;
        switch (id) {
        case kCancelButton:
            // The options are restored before closing starts, and mApplyOnClose is not set on this
            // path.
            RevertAll();
            BeginClose();
            return true;
        case kOkButton:
            // A changed option that needs confirming opens a message box instead of closing. The
            // answer comes back through OnModalEnd, and the screen stays open until then.
            if (GetConfigOption(cGeneralSettingsPanel::kOptionConfirmed) != mGeneral.GetCapturedConfirmed())
                return ShowMessageBox(this, Zo::ResourceKey{kConfirmInstance, kConfirmType, kConfirmGroup});
            mApplyOnClose = true;
            BeginClose();
            return true;
        case kHintsBox:
            SetConfigOption(kOptionHints, IsChecked(source) ? 1 : 0);
            SendSettingsMessage(kMsgHintsOptionChanged);
            return true;
        case kTipsBox:
            // Switching tips off also closes the hint that is showing now.
            if (!IsChecked(source))
                if (ISettingsNeighbours* neighbours = GetSettingsNeighbours())
                    neighbours->CloseCurrentHint();
            SetConfigOption(kOptionTips, IsChecked(source) ? 1 : 0);
            return true;
        case kWindowedOnlyBox:
            SetConfigOption(kOptionWindowedOnly, IsChecked(source) ? 1 : 0);
            return true;
        default:
            return false;
        }
    }
    case kMsgToggleCommand: {
        IWindow* bar = source ? source->GetParent() : nullptr;
        // Only a button directly inside the tab bar counts as a tab; toggles from elsewhere are
        // left alone.
        if (!bar || bar->GetControlID() != kTabBar || !source->AsInterface(kIID_IWinButton))
            return false;
        mCredits.RestartIdleTimer();
        for (auto it = bar->ChildrenBegin(); it != bar->ChildrenEnd(); ++it) {
            if (!(*it)->AsInterface(kIID_IWinButton))
                continue;
            // Goes through all tabs, so the page of the chosen one is shown and enabled and the
            // others are hidden and disabled in the same pass.
            if (IWindow* page = mpLayout->FindWindowByID((*it)->GetCommandID(), true))
                page->SetFlags(kWinVisible | kWinEnabled, *it == source);
        }
        return false;
    }
    case kMsgKeyDown: {
        const uint32_t key = message.GetUInt(1);
        // Enter (13) closes and applies, Escape (27) restores and closes. Every other key is taken
        // as well, so none goes further while the screen is open.
        if (key == 13) {
            mApplyOnClose = true;
            BeginClose();
        } else if (key == 27) {
            RevertAll();
            BeginClose();
        }
        return true;
    }
    case kMsgUpdate:
        // The second stage of closing. Apply comes before FinishClose because it still needs the
        // panels, which are closed there.
        if (mCloseTimer.IsRunning() && mCloseTimer.GetElapsedTime() >= mCloseDelayMs) {
            mCloseTimer.Stop();
            if (mApplyOnClose)
                Apply();
            FinishClose();
        }
        return false;
    default:
        return false;
    }
}

void cGameSettingsUI::OnModalEnd(Window*, int32_t result)
{
    OnMessageBoxAnswer(result);
}

// Refusing puts the option back and leaves the screen open, so the user can go on. Any other
// answer closes it with the changes applied.
void cGameSettingsUI::OnMessageBoxAnswer(int32_t buttonId)
{
    if (buttonId == kAnswerRefuse) {
        mGeneral.RestoreConfirmedOption();
        return;
    }
    mApplyOnClose = true;
    BeginClose();
}

// Hides the screen and ends its modal state but leaves windows, panels and bindings in place,
// since an update message has to arrive later to finish the job.
void cGameSettingsUI::BeginClose()
{
    IWindow* root = GetRoot();
    float seconds = 0.0f;
    if (root) {
        root->SetFlags(kWinVisible, false);
        // The first procedure on the root that offers effect parameters sets the delay, so the
        // windows outlive their closing effect. Without one the delay is 0 and the next update
        // finishes the close.
        for (IWinProc* procedure = root->GetNextWinProc(nullptr); procedure;
             procedure = root->GetNextWinProc(procedure))
            if (auto* effect = static_cast<IEffectParameters*>(procedure->AsInterface(kIID_EffectParameters))) {
                seconds = effect->GetPeriod();
                break;
            }
        EndModal(root, 0, false);
    }
    SetWindowFlags(mpLayout ? mpLayout->FindWindowByID(kClosingWindow, true) : nullptr, kWinIgnoresMouse, false);
    // Seconds become whole milliseconds, 0.25 giving 250. Negative periods are raised to 0, as
    // they would turn into a huge unsigned delay.
    mCloseDelayMs = uint64_t(std::lround(std::max(0.0f, seconds) * 1000.0f));
    mCloseTimer = Zo::StdC::Stopwatch(Zo::StdC::Stopwatch::kUnitsMilliseconds, true);
    if (mpScreenEffect) {
        mpScreenEffect->StopEffect(0);
        mpScreenEffect->Release();
        mpScreenEffect = nullptr;
    }
    if (UILayoutManager* layouts = GetLayoutManager()) {
        layouts->ShowLayer(kLayerMessageBoxes, false);
        layouts->ShowLayer(kLayerTooltips, false);
        layouts->ShowAllLayers(true);
    }
    SendSettingsMessage(kMsgClosing);
}

void cGameSettingsUI::Apply()
{
    mGraphics.Commit();
    // The option's id also serves as the id of the message that announces its change.
    if (GetConfigOption(cGeneralSettingsPanel::kOptionConfirmed) != mGeneral.GetCapturedConfirmed())
        SendSettingsMessage(cGeneralSettingsPanel::kOptionConfirmed);
    // Saving comes last, so options changed during the steps above are included.
    if (ConfigManager* config = GetConfigManager())
        config->SavePreferences();
}

// Counting from the one reference of an open screen: HandleUIMessage holds a second and AddRef
// makes three. The two drops at the end leave one, so the object is deleted only when
// HandleUIMessage lets go.
void cGameSettingsUI::FinishClose()
{
    AddRef();
    IWindow* root = GetRoot();
    UnbindWindow(root);
    for (uint32_t slider : cSoundSettingsPanel::kSliders)
        UnbindWindow(mpLayout ? mpLayout->FindWindowByID(slider, true) : nullptr);
    // Sent while the layout and the panels still exist; CloseAll takes them down next.
    SendSettingsMessage(kMsgClosed);
    CloseAll();
    // The reference the open screen held for itself (the one taken above keeps the screen
    // alive), then that one.
    --mRefCount;
    Release();
}

// The order matters: bindings, then pages, then the screen's layout, then the message handlers. A
// second call finds empty lists and a null layout and does nothing more.
void cGameSettingsUI::CloseAll()
{
    // Every binding goes while its window still lives (the pages' layouts take theirs along).
    while (!mBindings.empty())
        UnbindWindow(mBindings.back().first);
    IWindow* container = mpLayout ? mpLayout->FindWindowByID(kPageContainer, true) : nullptr;
    // Panels close in the reverse of the order in which they were added.
    while (!mPanels.empty()) {
        cSettingsPanel* panel = mPanels.back();
        mPanels.pop_back();
        IWindow* page = panel->GetRoot();
        // The page is taken out of the shared container first, so that it is destroyed with its
        // own layout and not a second time with the screen's.
        if (page && container && page->GetParent() == container) {
            page->AddRef();
            container->RemoveChild(page);
            // The page's layout holds it; it goes with the layout.
            page->Release();
        }
        panel->Close();
    }
    if (mpLayout) {
        mpLayout->Unload(true);
        mpLayout->Release();
        mpLayout = nullptr;
    }
    RegisterHandlers(false);
    mFinished = true;
}

bool cGameSettingsUI::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC*)
{
    // Shutdown skips the timer and Apply: the screen is taken down at once, because no further
    // update message can be counted on.
    if (messageId == kMsgAppShutdown) {
        if (IWindow* root = GetRoot())
            EndModal(root, 0, false);
        AddRef();
        CloseAll();
        --mRefCount; // the screen's own reference; the one taken above keeps it alive
        Release();
        return true;
    }
    if (messageId == kMsgFullScreenToggled) {
        // The mode changed outside these pages, so both panels that depend on it are refreshed.
        mGraphics.SyncFullScreen();
        mInterface.RefreshWindowedOnlyOption();
        return true;
    }
    return false;
}

bool ShowGameSettings(uint32_t context)
{
    // The neighbours may show a screen of their own; true then means that the request was served,
    // though nothing was created here.
    if (ISettingsNeighbours* neighbours = GetSettingsNeighbours())
        if (neighbours->OverrideSettingsScreen(context))
            return true;
    auto* screen = new cGameSettingsUI;
    screen->AddRef(); // the creator's
    if (!screen->Load(context)) {
        screen->Release();
        return false;
    }
    if (!screen->Show()) {
        // Load succeeded, so panels, bindings and handlers exist and are taken down before the
        // creator's reference goes.
        screen->CloseAll();
        screen->Release();
        return false;
    }
    // The open screen keeps itself until it finishes: the creator's reference becomes its own.
    return true;
}

} // namespace OV::UI
