/*
 * Runs the editor screen's controls: it loads a layout of the screen's own and a shared one, turns
 * clicks and command numbers into calls on the editor, and shows the editor's state on the
 * buttons. A command usually passes from the window message to RequestCommand, which may open a
 * message box; the answer comes back through OnDialogResult and ends in PerformCommand or
 * ExecuteCommand. The pending command, the id of the open box and the stored key and modified flag
 * carry the request across that wait. Init must come before use, and Shutdown before the last
 * reference goes.
 */
#include "editor/ui/EditorSharedUI.h"

#include "editor/ui/EditorSubModeName.h"

#include "app/kernel/AppLog.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/assets/ICursorManager.h"
#include "app/kernel/NeighbourServices.h"
#include "graphics/core/IRenderFeatures.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/PropertyList.h"
#include "app/shell/AppMessages.h"
#include "editor/mode/EditorCreatureInfo.h"
#include "editor/mode/IEditorScreenHost.h"
#include "app/script/config/ConfigManager.h"
#include "editor/model/EditorCallbackTable.h"
#include "editor/model/EditorEffectPlayer.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/model/placement/PartEvents.h"
#include "editor/ui/EditorUINeighbours.h"
#include "editor/ui/HintManager.h"
#include "editor/ui/PalettePanel.h"
#include "editor/ui/PaletteTabStrip.h"
#include "editor/ui/PaletteTabs.h"
#include "ui/windows/IUILayouts.h"
#include "ui/windows/IEditorNamingPanel.h"
#include "ui/windows/IUIRowList.h"
#include "ui/windows/IUISwatchLayer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr uint32_t kMsgTabClicked = 0x0B63D973u;
// Registering and unregistering both walk this one list, so an id added here is also removed
// again.
constexpr uint32_t kMessageIds[] = {kMsgEditorCreationSaved, kMsgTabClicked};
constexpr uint32_t kLeftButton = 1000;

IUILayouts* Layouts()
{
    return EditorUINeighbours().mpLayouts;
}

// Withdraws the answer from any box still open for it: the box would answer a screen that is gone.
void ForgetAnswer(IMessageBoxAnswer* answer)
{
    if (IUILayouts* layouts = Layouts())
        layouts->ForgetMessageBoxAnswer(answer);
}

IUISwatchLayer* Layer()
{
    return EditorUINeighbours().mpLayer;
}

// Null goes in and comes out as null, which lets callers pass on the result of a failed control
// search and test once at the end.
IWindowControl* StateOf(IUIWindow* window)
{
    return window ? static_cast<IWindowControl*>(window->CastInterface(kWindowControlInterface)) : nullptr;
}

// Sets the enabled and disabled flags together and redraws.
void SetEnabled(IUIWindow* window, bool on)
{
    window->SetFlag(cEditorSharedUI::kFlagEnabled, on);
    window->SetFlag(cEditorSharedUI::kFlagDisabled, !on);
    window->RequestRedraw();
}

} // namespace

// SetEditingEnabled switches these together. 0x05B6E484 is among them, but UpdateStateButton
// decides it again afterwards with more conditions, so that call has to follow the loop over this
// table.
const uint32_t cEditorSharedUI::kEditingControls[15] = {
    0x05B6E49Cu, 0x04766FF0u, 0x05B6E484u, 0x058A3350u, 0x90439D7Cu, 0xF006EFA5u, 0xB006EF6Eu, 0x047BC978u,
    0x04766FE0u, 0x1140129Du, 0x05B6E484u, 0x05D0EF69u, 0x05D0EF68u, 0x0612EFEAu, 0x0A39D35Bu};

const uint32_t cEditorSharedUI::kExportButtons[3] = {0x0864A77Du, 0x0864A768u, 0x0864A771u};

// The procedure of the input blocker (and, with mOverlay, of the second overlay window): while
// the screen blocks input it hands keys and the left button to the editor mode and swallows
// the rest of the pointer's messages.
class cEditorSharedUI::cInputProcedure final : public IUIWinProc
{
public:
    // Holds a plain reference to the screen, which owns this object and deletes it in
    // ReleaseOverlays.
    cInputProcedure(cEditorSharedUI& owner, bool overlay) : mOwner(owner), mOverlay(overlay) {}

    bool HandleUIMessage(IUIWindow* window, const sUIMessage& message) override
    {
        (void)window;
        IEditorScreenHost* editor = mOwner.mpEditor;
        // The blocker's procedure stands aside while input is enabled. The overlay's does not look
        // at that switch and works whenever its window gets a message.
        if (!editor || (!mOverlay && mOwner.IsInputEnabled()))
            return false;
        const float values[3] = {message.mX, message.mY, float(message.mValue)};
        switch (message.mType)
        {
        case 1:
            editor->OnKeyDown(message.mKey, message.mModifiers);
            return true;
        case 2:
            editor->OnKeyUp(message.mKey, message.mModifiers);
            return true;
        default:
            break;
        }
        // The overlay passes on keys alone: messages 5 to 9 are swallowed without reaching the
        // editor, and other types are left unhandled.
        if (mOverlay)
            return message.mType >= 5 && message.mType <= 9;
        switch (message.mType)
        {
        case 5:
        case kWindowMessageCommand:
            return true;
        case 6:
            // A button other than the left is swallowed. For the left one the editor's own answer
            // says whether the message was handled.
            return message.mButton != kLeftButton || editor->OnButtonDown(values);
        case 7:
            if (message.mButton != kLeftButton)
                return true;
            // The blocker is hidden and the capture given up before the editor hears of the
            // release. If OnButtonUp blocks input again through SetInputEnabled, that call then
            // has the last word and is not undone here.
            ShowUIWindow(mOwner.mpBlocker, false);
            mOwner.ReleaseCapture();
            return editor->OnButtonUp(values);
        case 8:
            editor->OnPointerMoved(values);
            return true;
        case 9:
            editor->OnWheel(message.mButton, values);
            return true;
        default:
            return false;
        }
    }

private:
    cEditorSharedUI& mOwner;
    bool mOverlay;
};

int32_t cEditorSharedUI::Release()
{
    // The count is copied to a local because the member no longer exists after the delete.
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

// Repeats much of Shutdown's cleanup, so a screen whose Init failed halfway is also cleared up;
// the helpers do nothing for what is already gone. The layouts get their final Release here, since
// Shutdown merely unloads them. The procedure on the main window is taken off in Shutdown, not
// here.
cEditorSharedUI::~cEditorSharedUI()
{
    ForgetAnswer(&mDialogCallback);
    UnregisterMessages();
    CloseExportLayout();
    ReleaseNamePanel();
    ReleaseOverlays();
    if (mpOwnLayout)
        mpOwnLayout->Release();
    if (mpSharedLayout)
        mpSharedLayout->Release();
}

void* cEditorSharedUI::Cast(uint32_t id)
{
    // The class has several bases, so the pointer is converted to IUIWinProc before it becomes
    // void*. A caller must cast the result back to exactly the type that belongs to the id it
    // asked for.
    if (id == kCastWinProc || id == kCastObject)
        return static_cast<IUIWinProc*>(this);
    return id == kCastScreen ? this : nullptr;
}

IUIWinProc* cEditorSharedUI::GetBlockerProcedure() const
{
    return mpBlockerProcedure;
}

IUIWinProc* cEditorSharedUI::GetOverlayProcedure() const
{
    return mpOverlayProcedure;
}

// The screen's own layout is searched first, so a control there hides one with the same id in the
// shared layout. Either layout may be absent, and the result is null when neither has the control.
IUIWindow* cEditorSharedUI::FindControl(uint32_t id)
{
    IUIWindow* window = mpOwnLayout ? mpOwnLayout->FindWindowByID(id, true) : nullptr;
    if (!window && mpSharedLayout)
        window = mpSharedLayout->FindWindowByID(id, true);
    return window;
}

void cEditorSharedUI::ShowControl(uint32_t id, bool on)
{
    ShowUIWindow(FindControl(id), on);
}

void cEditorSharedUI::SetControlEnabled(uint32_t id, bool on)
{
    if (IUIWindow* control = FindControl(id))
    {
        SetEnabled(control, on);
        // The fill is worked out from the enabled flag, so it has to be refreshed after the flag
        // has changed.
        RefreshButtonFill(id);
    }
}

const uint32_t cEditorSharedUI::kFilledButtons[6] = {kModeButton0,   kModeButton1,   kModeButton2,
                                                     kActionButton1, kActionButton2, kSaveButton};

// Recolours a button of kFilledButtons from its current flags and ignores other ids. Being
// disabled wins over being checked: a checked button that is also disabled gets kDisabledFill, and
// shows kSelectedFill again once it is enabled.
void cEditorSharedUI::RefreshButtonFill(uint32_t id)
{
    if (std::find(std::begin(kFilledButtons), std::end(kFilledButtons), id) == std::end(kFilledButtons))
        return;
    IUIWindow* button = FindControl(id);
    if (!button)
        return;
    IWindowControl* state = StateOf(button);
    const bool dimmed = (button->GetWindowFlags() & kFlagEnabled) == 0;
    const bool checked = state && (state->GetFlags() & 4u) != 0;
    button->SetFillColor(dimmed ? cPaletteTabStrip::kDisabledFill
                         : checked ? cPaletteTabStrip::kSelectedFill
                                   : cPaletteTabStrip::kEnabledFill);
}

// Sets or clears bit 4, and bit 32 too when asked, leaving the other bits alone. With flags 1 and
// alsoBit32, checking gives 1 | 36 = 37 and unchecking gives 1 again. Without alsoBit32, a bit 32
// set earlier stays. The fill is refreshed last because it reads bit 4.
void cEditorSharedUI::SetButtonChecked(uint32_t id, bool on, bool alsoBit32)
{
    IUIWindow* button = FindControl(id);
    IWindowControl* state = StateOf(button);
    if (!state)
        return;
    const uint32_t bits = alsoBit32 ? 4u | 32u : 4u;
    state->SetFlags(on ? state->GetFlags() | bits : state->GetFlags() & ~bits);
    RefreshButtonFill(id);
    button->RequestRedraw();
}

// Builds the screen in steps and returns false at the first layout that can't be created or
// loaded; what was made by then stays in the members for the destructor. The final result tells
// whether the shared layout has a top window, so at that point false comes with a screen that is
// otherwise fully set up.
bool cEditorSharedUI::Init(IEditorScreenHost* editor, uint32_t layoutInstance, uint32_t layoutGroup, bool noSavePrompt)
{
    if (!editor)
        return false;
    mpEditor = editor;
    mNoSavePrompt = noSavePrompt ? 1 : 0;
    IUILayouts* layouts = Layouts();
    if (!layouts)
        return false;
    // Instance 0 means that the screen has no layout of its own. FindControl then serves from the
    // shared layout alone, and IsVisible stays false.
    if (layoutInstance != 0)
    {
        mpOwnLayout = layouts->CreateLayout("OV_UI");
        if (!mpOwnLayout || !mpOwnLayout->Load(layoutInstance, kLayoutType, layoutGroup, true, kLayerWindow))
            return false;
    }
    mpSharedLayout = layouts->CreateLayout("OV_UI");
    // The shared layout's key is the hash of its name with letters lowered, so the spelling of
    // this string picks the layout that is loaded.
    const uint32_t sharedKey =
        Zo::StdC::FNV1HashString8("EditorSharedUI", Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
    if (!mpSharedLayout || !mpSharedLayout->Load(sharedKey, kLayoutType, layoutGroup, true, kLayerWindow))
        return false;

    if (IUIWindow* top = mpOwnLayout ? mpOwnLayout->FindWindowByID(kTopWindow, false) : nullptr)
    {
        top->AddWindowProcedure(this);
        ShowUIWindow(top, false);
    }
    ShowControl(kPaletteA, true);
    ShowControl(kPaletteB, true);
    ShowPanel(0x058A3350u);
    if (IUIWindow* tooltipButton = FindControl(kTooltipButton))
        tooltipButton->AddTooltip(u""); // its text follows the editor's state

    IUIWindow* layerWindow = layouts->FindMainWindowDescendant(kLayerWindow);
    // Without a swatch layer both windows stay null. The code that uses the blocker and the
    // overlay checks for that, and mInputEnabled still records whether input is blocked.
    if (IUISwatchLayer* layer = Layer())
    {
        mpBlocker = layer->CreateWindow(layerWindow);
        if (mpBlocker)
        {
            mpBlocker->SetFlag(kFlagOnTop, true);
            mpBlocker->SetFlag(kFlagEnabled, true);
            // The blocker starts hidden; SetInputEnabled shows it when input is blocked.
            mpBlocker->SetFlag(kFlagShown, false);
            mpBlocker->SetFlag(kFlagDisabled, false);
            mpBlockerProcedure = new cInputProcedure(*this, false);
            mpBlocker->AddWindowProcedure(mpBlockerProcedure);
            mpBlocker->BringToFront();
        }
        mpOverlay = layer->CreateWindow(layerWindow);
        if (mpOverlay)
        {
            mpOverlay->SetFlag(kFlagEnabled, true);
            mpOverlay->SetFlag(kFlagShown, false);
            mpOverlayProcedure = new cInputProcedure(*this, true);
            mpOverlay->AddWindowProcedure(mpOverlayProcedure);
        }
    }

    const bool hasTop = mpSharedLayout->FindWindowByID(kTopWindow, false) != nullptr;
    if (IUIWindow* top = mpSharedLayout->FindWindowByID(kTopWindow, false))
    {
        top->AddWindowProcedure(this);
        ShowUIWindow(top, true);
    }
    if (IUIWindow* picker = FindControl(kTypePicker))
    {
        // Types count as not hidden when the configuration has no property list or the list lacks
        // the property.
        bool hideTypes = false;
        IPropertyManager* properties = GetPropertyManager();
        cPropertyList* list = nullptr;
        if (properties && properties->GetPropertyList(editor->GetConfigurationId(), kConfigurationGroup, list) && list)
        {
            cPropertyList::GetBool(list, kPropertyHideTypes, hideTypes);
            list->Release();
        }
        IUIWindow* typeList = FindControl(kTypeList);
        mpTypeList = typeList ? static_cast<IUIRowList*>(typeList->CastInterface(kUIRowListInterface)) : nullptr;
        const int32_t types = editor->GetModelTypeCount();
        // A choice needs at least two types: with 1 type the picker stays hidden and the list is
        // not filled, with 3 types it is shown with up to 3 rows.
        const bool shown = !(hideTypes || types <= 1);
        ShowUIWindow(picker, shown);
        if (shown && mpTypeList)
        {
            for (int32_t i = 0; i < types; ++i)
            {
                const uint32_t type = editor->GetModelTypeId(i);
                const int32_t row = mpTypeList->AddRow(GetModelTypeName(type));
                // The type's id is kept with its row, so HandleUIMessage and SyncTypePicker can go
                // from row to type and back without relying on the order. A negative row means
                // that nothing was added, and there is nothing to attach the id to.
                if (row >= 0)
                    mpTypeList->SetRowData(row, type);
            }
            mpTypeList->SelectRow(0);
        }
    }

    ShowControl(0x1140129Du, false);
    if (ICursorManager* cursors = GetCursorManagerInterface())
        cursors->SetActiveCursor(kEditorCursor);
    ShowControl(0x04FCC580u, true);
    SetButtonChecked(kModeButton0, true, true);
    // The screen sees the main window's messages; Shutdown takes it off that same window.
    mpMainWindow = layouts->GetMainWindow();
    if (mpMainWindow)
        mpMainWindow->AddWindowProcedure(this);
    SetInputEnabled(true);
    // Handlers are registered last, when the controls they may touch are in place.
    RegisterMessages();
    return hasTop;
}

// Takes each procedure off its window before deleting it, so the window is never left pointing at
// a deleted object. The pointers are cleared on the way, which lets both Shutdown and the
// destructor call this.
void cEditorSharedUI::ReleaseOverlays()
{
    if (mpBlocker)
    {
        if (mpBlockerProcedure)
            mpBlocker->RemoveWindowProcedure(mpBlockerProcedure);
        RemoveUIWindowFromParent(mpBlocker);
        mpBlocker->Release();
        mpBlocker = nullptr;
    }
    delete mpBlockerProcedure;
    mpBlockerProcedure = nullptr;
    if (mpOverlay)
    {
        if (mpOverlayProcedure)
            mpOverlay->RemoveWindowProcedure(mpOverlayProcedure);
        RemoveUIWindowFromParent(mpOverlay);
        mpOverlay->Release();
        mpOverlay = nullptr;
    }
    delete mpOverlayProcedure;
    mpOverlayProcedure = nullptr;
}

// Input is enabled while the blocker still exists, because that is what gives back the mouse
// capture. The overlays go last for the same reason. The layout pointers stay set after the
// unload, and the destructor releases them.
bool cEditorSharedUI::Shutdown()
{
    ForgetAnswer(&mDialogCallback);
    CloseExportLayout();
    ReleaseNamePanel();
    SetInputEnabled(true);
    if (mpMainWindow)
        mpMainWindow->RemoveWindowProcedure(this);
    mpMainWindow = nullptr;
    UnregisterMessages();
    mpTypeList = nullptr; // the layout's
    for (IUILayout* layout : {mpOwnLayout, mpSharedLayout})
        if (layout)
            layout->Unload();
    ReleaseOverlays();
    return true;
}

// A screen without its own layout is never visible, even after Show, and HandleUIMessage then
// ignores its messages.
bool cEditorSharedUI::IsVisible()
{
    return mpOwnLayout && mbOwnLayoutVisible;
}

void cEditorSharedUI::Show()
{
    RegisterMessages();
    for (IUILayout* layout : {mpOwnLayout, mpSharedLayout})
        if (layout)
            layout->SetVisible(true);
    mbOwnLayoutVisible = true;
    cPaletteTabs* paint = mpEditor ? mpEditor->GetPaletteTabs(1) : nullptr;
    // With no palette tabs at all, the container of palette B is hidden as a whole. Otherwise the
    // container stays shown and the panels of tab set 1 are hidden one by one, since SetMode shows
    // and hides panels, not containers, when tabs exist.
    if (!mpEditor || (!mpEditor->GetPaletteTabs(0) && !paint))
    {
        ShowControl(kPaletteB, false);
        return;
    }
    ShowControl(kPaletteB, true);
    if (paint)
        for (int32_t i = 0; cPalettePanel* panel = paint->GetPanel(i); ++i)
            panel->SetVisible(false);
}

void cEditorSharedUI::Hide()
{
    for (IUILayout* layout : {mpOwnLayout, mpSharedLayout})
        if (layout)
            layout->SetVisible(false);
    mbOwnLayoutVisible = false;
    UnregisterMessages();
}

// Init and Show both call this. The flag keeps the second call from adding the handlers twice, and
// it stays false when there is no message server, so a later Show tries again.
void cEditorSharedUI::RegisterMessages()
{
    Zo::Messaging::MessageServer* server = GetMessageManager();
    if (mbRegistered || !server)
        return;
    for (uint32_t id : kMessageIds)
        server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), id);
    mbRegistered = true;
}

void cEditorSharedUI::UnregisterMessages()
{
    Zo::Messaging::MessageServer* server = GetMessageManager();
    if (!mbRegistered || !server)
        return;
    for (uint32_t id : kMessageIds)
        server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), id, Zo::Messaging::kPriorityAny);
    mbRegistered = false;
}

// Continues a command that was waiting for the creation to be saved. A leaving command runs at
// once, while one such as 256 first opens a box, and OnDialogResult runs it whichever button is
// pressed. The result is false even when the message was acted on.
bool cEditorSharedUI::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    (void)message;
    if (messageId != kMsgEditorCreationSaved || mPendingCommand == 0)
        return false;
    if (IsLeavingCommand(mPendingCommand) || mPendingCommand == 270)
        ExecuteCommand(mPendingCommand);
    else
        OpenBox(0x3CC9F2F3u);
    return false;
}

bool cEditorSharedUI::HandleUIMessage(IUIWindow* window, const sUIMessage& message)
{
    (void)window;
    // While input is blocked, this procedure stays out of the way and the blocker's procedure
    // serves the editor.
    if (!IsVisible() || !mInputEnabled)
        return false;
    if (message.mType == kListSelection)
    {
        // A negative row means that nothing is selected, so the editor keeps its model type. The
        // message counts as handled in any case, also when it comes from another list.
        if (message.mControl == kTypeList && mpTypeList && mpEditor)
            if (const int32_t row = mpTypeList->GetSelectedRow(); row >= 0)
                mpEditor->SetModelType(mpTypeList->GetRowData(row));
        return true;
    }
    if (message.mType == kMessagePointerEntered)
    {
        IUILayouts* layouts = Layouts();
        // This part is for entering the main window itself; messages about other windows pass by.
        // The animation runs before the refresh, and false leaves the message open to others.
        if (message.mValue == 1 && mpEditor && layouts && message.mpWindow &&
            message.mpWindow == layouts->GetMainWindow())
        {
            mpEditor->RunPendingUIAnimation();
            if (mpEditor->GetFlagWord() & kFlagRefreshOnEnter)
                mpEditor->RefreshFromScreen();
        }
        return false;
    }
    if (message.mType != kWindowMessageCommand)
        return false;
    // The command number is tried before the control's id. A negative value becomes 0, which no
    // command uses: -1 goes in as 0, comes back false, and the switch below then looks at the
    // control.
    if (ExecuteUICommand(message.mValue >= 0 ? uint32_t(message.mValue) : 0))
        return true;
    switch (message.mControl)
    {
    case kSettingsButton:
        StartEditorSound(kClickSound);
        OpenSettings();
        return true;
    case kExportConfirm:
        if (cPropertyList* preferences = GetPreferences())
        {
            // The agreement is written to the preferences and saved before the export starts.
            preferences->SetProperty(kPrefExportAgreed, ZoVariant(true));
            if (ConfigManager* config = GetConfigManager())
                config->SavePreferences();
        }
        // The button that sent this message belongs to the export layout, so unloading it here
        // would destroy a window whose message is still being handled. The flag makes the next
        // Update close it.
        mCloseExport = 1;
        if (mpEditor)
            mpEditor->RunModelExport();
        return false;
    case kExportCancel:
        mCloseExport = 1;
        return false;
    case kExportAgree:
        if (IUIWindow* confirm = mpExportLayout ? mpExportLayout->FindWindowByID(kExportConfirm, true) : nullptr)
        {
            // Works as a switch: the confirm button becomes enabled if it was disabled, and the
            // other way round. Bit 1 of its control state is kept in step with the window flag.
            const bool on = (confirm->GetWindowFlags() & kFlagEnabled) == 0;
            if (IWindowControl* state = StateOf(confirm))
                state->SetFlags(on ? state->GetFlags() | 1u : state->GetFlags() & ~1u);
            SetEnabled(confirm, on);
        }
        return false;
    case 0x0A1612FBu:
    case 0x0A161301u:
        // Each control flips its own visibility, so if one is shown and the other hidden they
        // change places.
        for (uint32_t id : {0x0A161308u, 0x0A16130Du})
            if (IUIWindow* control = FindControl(id))
                ShowUIWindow(control, (control->GetWindowFlags() & kFlagShown) == 0);
        return true;
    case kActionButton1:
        StartEditorSound(0xC355901Au);
        if (mpEditor)
            mpEditor->OnActionButton1(1, 1);
        return true;
    case kActionButton2:
        StartEditorSound(0x677F1FB8u);
        if (mpEditor)
            mpEditor->OnActionButton2();
        return true;
    case 0x0A39D35Bu:
        OpenBox(0xD3FB10B5u);
        return true;
    case kModeButton2:
        SetMode(2);
        return true;
    case kModeButton1:
        SetMode(1);
        return false;
    case kModeButton0:
        SetMode(0);
        return false;
    default:
        return false;
    }
}

// The id is stored before the box is asked for, because OnDialogResult uses it to tell which
// question was answered. If the box can't be shown, no answer comes and the command remains
// pending.
void cEditorSharedUI::OpenBox(uint32_t box)
{
    mDialogId = box;
    IUILayouts* layouts = Layouts();
    const bool shown = layouts && layouts->ShowMessageBoxByKey({box, kBoxType, kBoxGroup}, &mDialogCallback);
    AppLog("editor screen: message box %08x %s", box, shown ? "shown" : "not shown (not in the data)");
}

bool cEditorSharedUI::ExecuteUICommand(uint32_t command)
{
    // Loading is allowed again with each command, which clears a 0 that an earlier drop may have
    // left. LoadDroppedCreation reads the flag.
    mLoadAllowed = 1;
    switch (command)
    {
    case 256:
    case 261:
    case 264:
        // These commands are just remembered here; nothing runs until another step, such as the
        // saved message in HandleMessage, picks up the pending command.
        mPendingCommand = command;
        StartEditorSound(kClickSound);
        return true;
    case 257:
    case 263:
        mPendingCommand = command;
        RequestCommand(command);
        return true;
    case 258:
        mPendingCommand = 258;
        RequestCommand258();
        return true;
    case 259:
        mPendingCommand = 259;
        RequestCommand259();
        return true;
    case 260:
        mPendingCommand = 260;
        StartEditorSound(kClickSound);
        RequestCommand(260);
        return true;
    case 262:
        mPendingCommand = 262;
        StartEditorSound(kClickSound);
        OpenSettings();
        return true;
    case 265:
        mPendingCommand = 0;
        if (mpEditor)
            ShowKeyHint(mpEditor->GetCurrentKey());
        return true;
    case 266:
        return true;
    case 268:
        if (Zo::Messaging::MessageServer* server = GetMessageManager())
            server->Send(0xF40F8FE4u, nullptr);
        return true;
    case 269:
    {
        StartEditorSound(kClickSound);
        IUIWindow* toggle = FindControl(kViewToggle);
        // The control's shown flag is the current state, so it is negated. A missing control reads
        // as off, and SetViewToggle then returns without doing anything.
        SetViewToggle(!(toggle && (toggle->GetWindowFlags() & kFlagShown)));
        return true;
    }
    default:
        return false;
    }
}

void cEditorSharedUI::RequestCommand259()
{
    mPendingCommand = 259;
    RequestCommand(259);
}

void cEditorSharedUI::RequestCommand258()
{
    mPendingCommand = 258;
    StartEditorSound(0xF515D2C3u);
    RequestCommand(258);
}

// Decides from the editor's state whether a command runs now, needs a question first or gets a
// hint. Unmodified in state 0, command 256 opens 0xB016B570; modified with prompts allowed it
// opens 0xBE186A9A instead. In state 3 it runs without a question.
void cEditorSharedUI::RequestCommand(uint32_t command)
{
    mPendingCommand = command;
    // A key left over from an earlier request must not steer this one, so it is dropped first;
    // only state 1 stores a new one.
    mHasStoredKey = 0;
    if (!mpEditor)
        return;
    mpEditor->RunPendingUIAnimation();
    const sEditorCreationKey current = mpEditor->GetCurrentKey();
    const int32_t state = mpEditor->GetState();
    const bool modified = mpEditor->IsModified();
    const bool noPrompt = mpEditor->GetNoPromptFlag();
    AppLog("editor screen: command %u asked in state %d, %s", command, state, modified ? "modified" : "unmodified");
    // These two don't depend on the modified flag: states 3 and 4 run them at once, and other
    // states ask first.
    if (command == 259 || command == 263)
    {
        if (state == 3 || state == 4)
            ExecuteCommand(command);
        else
            OpenBox(0xC6BDFCCCu);
        return;
    }
    // Does for the immediate path what Proceed does after an answer. With a stored key, that key
    // is checked first and the modified flag is kept, so that the answer to the key's box can pass
    // it to PerformCommand.
    const auto goOn = [&](bool m) {
        if (!mHasStoredKey)
            PerformCommand(command, m);
        else
        {
            CheckStoredKey(mStoredKey);
            mStoredModified = m ? 1 : 0;
        }
    };
    switch (state)
    {
    // State 1 differs from state 0 only in storing the current key, which makes the later steps go
    // through CheckStoredKey.
    case 1:
        mStoredKey = current;
        mHasStoredKey = 1;
        [[fallthrough]];
    case 0:
        // Command 257 asks only about unsaved changes, and mNoSavePrompt plays no part in it.
        // Without changes, or with prompts off, it goes on as unmodified.
        if (command == 257)
        {
            if (noPrompt || !modified)
                goOn(false);
            else
                OpenBox(0x811778DAu);
        }
        else if (!mNoSavePrompt && !noPrompt && modified)
            OpenBox(IsLeavingCommand(command) ? 0x8BF4D3F2u
                    : command == 256          ? 0xBE186A9Au
                    : command == 260          ? 0x12B8BA66u
                                              : 0x9D533CDAu);
        else if (IsLeavingCommand(command))
            goOn(modified);
        else if (!modified)
            OpenBox(command == 256 ? 0xB016B570u : command == 260 ? 0x48EE60F0u : 0x7C1EA6A4u);
        else
            OpenBox(command == 256 ? 0xC2B30789u : command == 260 ? 0xEB3BC709u : 0xEBDC80D5u);
        break;
    // Command 257 and the leaving commands end here with a hint, so the pending command is
    // cleared; otherwise a later saved message would run it. The remaining commands open a key
    // dialog and stay pending for its answer.
    case 2:
        if (command == 257 || IsLeavingCommand(command))
        {
            ShowKeyHint(current);
            mPendingCommand = 0;
        }
        else
            ShowKeyDialog(current, command == 256 ? 0xF46FBEA9u : command == 260 ? 0x3A5EA067u : 0x5CD172A9u);
        break;
    case 3:
        ExecuteCommand(command);
        break;
    case 4:
        if (command == 257 || IsLeavingCommand(command))
        {
            ShowKeyHint(current);
            mPendingCommand = 0;
        }
        else
            ExecuteCommand(command);
        break;
    case 5:
        mPendingCommand = 259;
        OpenBox(0x4EE2DEE1u);
        break;
    default:
        break;
    }
}

// A settings function in the editor's callback table takes precedence over the neighbour's. With
// neither, nothing opens.
void cEditorSharedUI::OpenSettings()
{
    if (cEditorCallbackTable::SettingsFn settings = GetEditorCallbackTable()->mSettings)
        settings();
    else if (EditorUINeighbours().mOpenGameSettings)
        EditorUINeighbours().mOpenGameSettings(kSettingsContext);
}

// Goes on after a save question was answered. A stored key means one more check, and the flag
// waits in mStoredModified until that box is answered.
void cEditorSharedUI::Proceed(bool modified)
{
    if (!mHasStoredKey)
        PerformCommand(mPendingCommand, modified);
    else
    {
        CheckStoredKey(mStoredKey);
        mStoredModified = modified ? 1 : 0;
    }
}

void cEditorSharedUI::OpenNamePanel()
{
    ReleaseNamePanel();
    // Marks the coming answer as the panel's: message boxes and the panel share one callback, and
    // OnDialogResult tells them apart by this id.
    mDialogId = kNamePanelDialog;
    IEditorNamingPanel* (*make)() = EditorUINeighbours().mMakeNamingPanel;
    mpNamePanel = make ? make() : nullptr;
    if (mpNamePanel && !mpNamePanel->Open(mNamePanelArguments[0], mNamePanelArguments[1], &mDialogCallback))
        ReleaseNamePanel(); // the flow stops with the command kept
}

void cEditorSharedUI::ReleaseNamePanel()
{
    if (IEditorNamingPanel* panel = mpNamePanel)
    {
        // The member is cleared before the release, so a call back into the screen during Release
        // finds no panel.
        mpNamePanel = nullptr;
        panel->Release();
    }
}

void cEditorSharedUI::OnDialogResult(uint32_t button)
{
    PostEditorAudioEvent(kClickSound);
    if (mDialogId == kNamePanelDialog)
    {
        // An answer for a panel that has already been released is dropped.
        if (!mpNamePanel)
            return;
        if (mpNamePanel->IsCancelled())
            mPendingCommand = 0;
        else
        {
            // The results are copied out first, since the panel is released at the end of this
            // branch.
            mPanelWindow = mpNamePanel->GetWindowResult();
            mPanelValue = mpNamePanel->GetValueResult();
            if (mpEditor)
                mpEditor->Leave(0, 2, mStoredModified != 0);
        }
        ReleaseNamePanel();
        return;
    }
    const bool first = button == kButtonFirst;
    const bool third = button == kButtonThird;
    const bool fourth = button == kButtonFourth;
    // The boxes are grouped by what their buttons mean, so a new box opened by RequestCommand
    // needs a case here too. A button without a branch does nothing, and the command stays
    // pending.
    switch (mDialogId)
    {
    case 0x8BF4D3F2u:
    case 0xBE186A9Au:
    case 0x12B8BA66u:
    case 0x9D533CDAu:
        if (first)
            ExecuteCommand(mPendingCommand);
        else if (third)
            Proceed(true);
        else if (fourth)
            Proceed(false);
        break;
    case 0x811778DAu:
        if (third)
            Proceed(true);
        else if (fourth)
            Proceed(false);
        break;
    case 0xB016B570u:
    // The boxes of this group were opened for an unmodified creation and those of the next for a
    // modified one. That is why the same fourth button passes false here and true there.
    case 0x48EE60F0u:
    case 0x7C1EA6A4u:
        if (first)
            ExecuteCommand(mPendingCommand);
        else if (fourth)
            Proceed(false);
        break;
    case 0xC2B30789u:
    case 0xEB3BC709u:
    case 0xEBDC80D5u:
        if (first)
            ExecuteCommand(mPendingCommand);
        else if (fourth)
            Proceed(true);
        break;
    case 0xF46FBEA9u:
    case 0x3A5EA067u:
    case 0x5CD172A9u:
    case 0xC6BDFCCCu:
        if (fourth)
            ExecuteCommand(mPendingCommand);
        break;
    case 0xA1520D7Fu:
    case 0xB129F37Eu:
    case 0x7B355311u:
    case 0xF207647Fu:
        // These boxes come from CheckStoredKey. Calling Proceed would check the stored key again
        // and reopen the same box, so the command is performed directly.
        if (fourth)
            PerformCommand(mPendingCommand, mStoredModified != 0);
        break;
    case 0x3CC9F2F3u:
        ExecuteCommand(mPendingCommand);
        break;
    case 0xD3FB10B5u:
        if (fourth)
            if (Zo::Messaging::MessageServer* server = GetMessageManager())
                server->Send(0x0A456076u, nullptr);
        break;
    default:
        break;
    }
}

// Carries out a command whose questions are settled. A leaving command goes through the name panel
// if that is in use, otherwise straight to the editor with nothing left pending. Other commands
// are confirmed and stay pending, so that HandleMessage can finish them when the saved message
// arrives.
void cEditorSharedUI::PerformCommand(uint32_t command, bool modified)
{
    mPendingCommand = command;
    if (!mpEditor)
        return;
    if (IsLeavingCommand(command))
    {
        if (mUseNamePanel)
        {
            // The panel answers later, and OnDialogResult takes the flag from here for its call to
            // Leave.
            mStoredModified = modified ? 1 : 0;
            OpenNamePanel();
            return;
        }
        mPendingCommand = 0;
        mpEditor->Leave(0, 2, modified);
    }
    else
        mpEditor->Confirm(modified, 0);
}

// Runs a command at once, without looking at the state or the modified flag, so questions must
// have been asked before.
void cEditorSharedUI::ExecuteCommand(uint32_t command)
{
    switch (command)
    {
    case 256:
        LoadDroppedCreation();
        break;
    case 258:
        if (mUseNamePanel)
            OpenNamePanel();
        else if (mpEditor)
            mpEditor->Leave(1, 2, true);
        break;
    case 259:
        if (mpEditor)
            mpEditor->Leave(2, 2, true);
        break;
    case 260:
        SwitchToMode0();
        break;
    case 263:
        if (Zo::Messaging::MessageServer* server = GetMessageManager())
            server->Post(kMsgAppQuit, nullptr, 0); // no data: exit code 0
        break;
    default:
        break;
    }
}

// A key with instance 0 names no creation and is refused before the editor is asked.
bool cEditorSharedUI::OnCreationDropped(const Zo::ResourceKey& key)
{
    return key.mInstance != 0 && TryLoadDroppedCreation(key);
}

bool cEditorSharedUI::TryLoadDroppedCreation(const Zo::ResourceKey& key)
{
    if (!mpEditor)
        return false;
    mLoadAllowed = 1;
    if (!mpEditor->IsCreation(key) || !mpEditor->TestDroppedCreationKey(key))
    {
        mpEditor->ActivateComparisonHint();
        return false;
    }
    // A creation that may not be loaded is not refused here. The flag sends LoadDroppedCreation to
    // its reference-key path instead, and for such a creation AcceptsLoading is not asked.
    if (!mpEditor->AllowsLoadingCreation(key))
        mLoadAllowed = 0;
    else if (!mpEditor->AcceptsLoading())
    {
        if (HintManager* hints = GetHintManager())
            hints->ActivateHint(kHintNoLoading);
        return false;
    }
    // The key must be stored before the request, because that can run the command at once: in
    // state 3, RequestCommand(256) calls ExecuteCommand, and LoadDroppedCreation reads mDropKey
    // before this function returns.
    mDropKey = key;
    mPendingCommand = 256;
    RequestCommand(256);
    return true;
}

// Asks the editor about the key again, because a box may have been open since the drop and the
// answers can have changed. A key that is no creation, has model type 0 or may not be loaded takes
// the path at the end, which goes to mode 0 and loads with it as a reference key.
void cEditorSharedUI::LoadDroppedCreation()
{
    if (!mpEditor)
        return;
    const uint32_t modelType = mpEditor->IsCreation(mDropKey) ? mpEditor->GetCreationModelType(mDropKey) : 0;
    const uint32_t kind = modelType ? GetModelKindForModelType(modelType) : 0;
    if (kind && mLoadAllowed && mpEditor->AllowsLoadingCreation(mDropKey))
    {
        if (mpEditor->AcceptsLoading())
            mpEditor->LoadCreation(kind, mDropKey);
        else if (HintManager* hints = GetHintManager())
            hints->ActivateHint(kHintNoLoading);
        return;
    }
    SetMode(0);
    mpEditor->LoadWithReferenceKey(mDropKey);
    if (cEditorEffectPlayer* effects = GetEditorEffectPlayer())
        effects->PlayEffect(kEffectFallbackLoad, 0);
}

// The two answers of the editor choose one of four boxes; for example a false and b true give
// 0xB129F37E. Returns the id of the box, or 0 if none was opened.
uint32_t cEditorSharedUI::CheckStoredKey(const sEditorCreationKey& key)
{
    if (!mpEditor)
        return 0;
    bool a = false;
    bool b = false;
    mpEditor->TestStoredKey(key, a, b);
    const uint32_t box = a && b ? 0xA1520D7Fu : b ? 0xB129F37Eu : a ? 0x7B355311u : 0xF207647Fu;
    return ShowKeyDialog(key, box) ? box : 0;
}

bool cEditorSharedUI::ShowKeyDialog(const sEditorCreationKey& key, uint32_t box)
{
    // A comparison result of 28 means that there is nothing to show, here as well as in
    // ShowKeyHint.
    if (!mpEditor || mpEditor->CompareWithSecondKey(key) == 28)
        return false;
    OpenBox(box);
    return true;
}

void cEditorSharedUI::ShowKeyHint(const sEditorCreationKey& key)
{
    if (!mpEditor)
        return;
    if (const int32_t code = mpEditor->CompareWithSecondKey(key); code != 28)
        mpEditor->ActivateKeyHint(code);
}

// Shows one of three panels that exclude each other. An id that is not among them hides all three.
void cEditorSharedUI::ShowPanel(uint32_t id)
{
    for (uint32_t panel : {0x058A3350u, 0x0615FF74u, 0x0615FF75u})
        ShowControl(panel, panel == id);
}

void cEditorSharedUI::SetShowPairA(bool on)
{
    mShowPairA = on ? 1 : 0;
    ShowControl(0x05B6E49Cu, on);
    ShowControl(0x04766FE0u, on);
}

void cEditorSharedUI::SetShowControlB(bool on)
{
    mShowControlB = on ? 1 : 0;
    ShowControl(0x04766FF0u, on);
}

void cEditorSharedUI::SetShowExtra(bool on)
{
    mShowExtra = on ? 1 : 0;
    ShowControl(0x90439D7Cu, on);
}

// The flag is stored because SetEditingEnabled needs it later: the two controls below may be
// enabled only while it is set.
void cEditorSharedUI::SetAltControls(bool on)
{
    mAltControls = on ? 1 : 0;
    ShowControl(0x0682102Au, !on);
    ShowControl(0x0682102Bu, !on);
    for (uint32_t id : {0x055FDCA8u, 0x047BC958u})
        if (IUIWindow* control = FindControl(id))
            control->SetFlag(kFlagEnabled, on);
}

void cEditorSharedUI::SetShowStateButton(bool on)
{
    mShowStateButton = on ? 1 : 0;
    UpdateStateButton();
}

// Switching on shows just the selected tab's panel, while switching off goes through the panels
// until the first null, whichever was selected. Null tabs are accepted, as an editor may have one
// set and not the other.
void cEditorSharedUI::ShowPalettePanels(cPaletteTabs* tabs, bool on)
{
    if (!tabs)
        return;
    if (on)
    {
        if (cPalettePanel* panel = tabs->GetPanel(tabs->GetSelectedIndex()))
            panel->SetVisible(true);
        return;
    }
    for (int32_t i = 0; cPalettePanel* panel = tabs->GetPanel(i); ++i)
        panel->SetVisible(false);
}

// Selects the row whose stored id is the editor's model type and scrolls to it. If no row has that
// id, the selection stays as it is.
void cEditorSharedUI::SyncTypePicker()
{
    if (!mpTypeList || !mpEditor)
        return;
    const uint32_t type = mpEditor->GetModelType();
    for (int32_t row = 0, count = mpTypeList->GetRowCount(); row < count; ++row)
        if (mpTypeList->GetRowData(row) == type)
        {
            mpTypeList->SelectRow(row);
            mpTypeList->ScrollToRow(row);
            return;
        }
}

void cEditorSharedUI::SwitchToMode0()
{
    // SetMode returns early when mode 0 is already shown, so the tool and the button are reset
    // here regardless of its result.
    SetMode(0);
    if (mpEditor)
        mpEditor->ResetTool(0);
    SetButtonChecked(kModeButton0, true, true);
}

void cEditorSharedUI::ShowStatusText(const std::u16string& text)
{
    if (IUIWindow* status = FindControl(kStatusText))
        status->SetCaption(text);
    mStatusTimer = kStatusMs;
}

void cEditorSharedUI::Update(uint32_t elapsedMs)
{
    // Subtracted in 64 bits so that an elapsed time longer than what is left gives a negative
    // number and not a wrapped one: 100 left and 250 elapsed give -150, which becomes 0.
    const int64_t left = int64_t(mStatusTimer) - int64_t(elapsedMs);
    mStatusTimer = int32_t(left > 0 ? left : 0);
    if (IUIWindow* status = FindControl(kStatusText))
    {
        // The text fades evenly over kStatusMs: a full timer gives alpha 255, half of it 127.5 +
        // 0.5 = 128, and 0 gives 0. Alpha sits in the top byte, so the colour below it is kept.
        const uint32_t alpha = uint32_t(float(mStatusTimer) / float(kStatusMs) * 255.0f + 0.5f);
        status->SetTextColor((status->GetTextColor() & 0x00FFFFFFu) | alpha << 24);
        status->RequestRedraw();
    }
    if (mpEditor && mpEditor->HasCameraController())
        MoveHeldCamera();
    if (mCloseExport)
    {
        CloseExportLayout();
        mCloseExport = 0;
    }
}

// Applies one step per call for each button held down, so opposite buttons held together cancel
// out. The buttons are looked up in the screen's own layout alone, and the caller has already
// checked that there is an editor.
void cEditorSharedUI::MoveHeldCamera()
{
    struct Step
    {
        uint32_t mButton;
        bool mZoom;
        float mStep;
    };
    const Step steps[] = {{kZoomIn, true, -0.015f}, {kZoomOut, true, 0.015f}, {kTurnLeft, false, -0.02f},
                          {kTurnRight, false, 0.02f}};
    for (const Step& step : steps)
    {
        IUIWindow* button = mpOwnLayout ? mpOwnLayout->FindWindowByID(step.mButton, true) : nullptr;
        IWindowControl* state = StateOf(button);
        if (!state || !(state->GetFlags() & kButtonPressed))
            continue;
        if (step.mZoom)
            mpEditor->ZoomCamera(step.mStep);
        else
            mpEditor->TurnCamera(step.mStep);
    }
}

void cEditorSharedUI::SetViewToggle(bool on)
{
    IUIWindow* toggle = FindControl(kViewToggle);
    // The control's shown flag is the only record of this state, so a missing control or an
    // unchanged state ends the call before hints, effects or render flags are touched.
    if (!toggle || on == ((toggle->GetWindowFlags() & kFlagShown) != 0))
        return;
    if (HintManager* hints = GetHintManager())
        hints->SetHintsEnabled(!on, false);
    cEditorEffectPlayer* effects = GetEditorEffectPlayer();
    IRenderFeatures* renderer = gNeighbourServices.mRenderFeatures;
    if (on)
    {
        if (renderer)
            renderer->SetFeatureFlags(kViewRenderState, kViewRenderValue);
        if (effects)
            effects->PlayEffectDefault(kViewEffect, true);
        ShowControl(kViewToggle, true);
        ShowControl(0x065E561Du, true);
        ShowControl(0x065E4EF4u, false);
        SetButtonChecked(0x047BC8D8u, true, false);
    }
    else
    {
        SetButtonChecked(0x047BC8D8u, false, false);
        ShowControl(0x065E4EF4u, true);
        ShowControl(kViewToggle, false);
        ShowControl(0x065E561Du, false);
        if (effects)
            effects->StopEffect(kViewEffect, 0);
        if (renderer)
            renderer->ClearFeatureFlags(kViewRenderState, kViewRenderValue);
    }
}

bool cEditorSharedUI::SetMode(int32_t mode)
{
    // RequestMode comes last in the chain, so the editor is asked only about a real change that
    // can be made: mode 2 needs a baked creature. If it refuses, nothing on the screen has changed
    // yet.
    if (!mpEditor || mode == mMode || (mode == 2 && !mpEditor->HasBakedCreature()) || !mpEditor->RequestMode(mode))
        return false;
    AppLog("editor screen: mode %d (%s)", mode, EditorSubModeName(mode));
    PostEditorAudioEvent(kModeSound);
    SetViewToggle(false);

    // If the editor has neither set of tabs, the container itself is shown or hidden. As soon as
    // one set exists, visibility goes through the panels, and a set that is missing is passed on
    // as null and ignored.
    const auto showTabs = [this](int32_t index, uint32_t container, bool on) {
        cPaletteTabs* tabs = mpEditor->GetPaletteTabs(index);
        if (!mpEditor->GetPaletteTabs(0) && !mpEditor->GetPaletteTabs(1))
        {
            ShowControl(container, on);
            return;
        }
        ShowPalettePanels(tabs, on);
    };
    const uint32_t modeTwoHidden[] = {kModeTwoControl, 0x0578EC50u, 0xF006EFA5u, 0xB006EF6Eu, 0x0A39D35Bu};
    // The old mode is undone before the new one is set up, because they share controls. From mode
    // 2 to mode 1, 0x0A39D35B is first shown by leaving 2 and then hidden by entering 1; the
    // reverse order would leave it visible.
    switch (mMode)
    {
    case 0:
        showTabs(0, kPaletteA, false);
        ShowControl(0x908891A7u, false);
        break;
    case 1:
        showTabs(1, kPaletteB, false);
        ShowControl(0x0A39D35Bu, true);
        break;
    case 2:
        for (uint32_t id : modeTwoHidden)
            ShowControl(id, true);
        ShowControl(0x1140129Du, false);
        break;
    default:
        break;
    }
    switch (mode)
    {
    case 0:
        showTabs(0, kPaletteA, true);
        for (uint32_t id : {0x0578EC50u, 0xF006EFA5u, 0xB006EF6Eu, 0x908891A7u})
            ShowControl(id, true);
        break;
    case 1:
        showTabs(1, kPaletteB, true);
        ShowControl(0x0A39D35Bu, false);
        break;
    case 2:
        for (uint32_t id : modeTwoHidden)
            ShowControl(id, false);
        ShowControl(0x1140129Du, false);
        break;
    default:
        break;
    }
    mMode = mode;
    // The button of the mode shown is the checked one.
    const uint32_t modeButtons[] = {kModeButton0, kModeButton1, kModeButton2};
    for (int32_t i = 0; i < 3; ++i)
        SetButtonChecked(modeButtons[i], i == mode, true);
    return true;
}

void cEditorSharedUI::ReleaseCapture()
{
    if (!mbCaptured)
        return;
    // Gives back both captures taken in SetInputEnabled. The flag is cleared even when the layer
    // or the blocker is gone, as there is nothing left to release then.
    if (IUISwatchLayer* layer = Layer(); layer && mpBlocker)
    {
        layer->ReleaseMouse(mpBlocker, 0);
        layer->ReleaseMouse(mpBlocker, 1);
    }
    mbCaptured = false;
}

// Blocks input by showing the blocker and giving it the mouse. The flag is set before the test for
// the blocker, so HandleUIMessage obeys it even when there is none.
void cEditorSharedUI::SetInputEnabled(bool on)
{
    mInputEnabled = on ? 1 : 0;
    ShowUIWindow(mpBlocker, !on);
    if (!mpBlocker)
        return;
    if (!on)
    {
        float area[4] = {0, 0, 0, 0};
        if (IUIWindow* parent = mpBlocker->GetParent())
            parent->GetArea(area);
        const float width = area[2] - area[0];
        const float height = area[3] - area[1];
        // Places the blocker outside its parent, so it covers nothing and gets the pointer through
        // the capture. A parent of 800 by 600 gives the area from 1600, 1200 to 2400, 1800.
        const float moved[4] = {2.0f * width, 2.0f * height, 3.0f * width, 3.0f * height};
        mpBlocker->SetArea(moved);
        if (IUISwatchLayer* layer = Layer())
        {
            layer->CaptureMouse(mpBlocker, 0);
            layer->CaptureMouse(mpBlocker, 1);
            mbCaptured = true;
        }
    }
    else
        ReleaseCapture();
}

void cEditorSharedUI::SetEditingEnabled(bool on, bool alsoModeButtons)
{
    for (uint32_t id : kEditingControls)
        SetControlEnabled(id, on);
    if (alsoModeButtons && mpEditor)
    {
        // The button of the mode being shown is skipped and keeps the state it has.
        if (mMode != 2)
            SetControlEnabled(kModeButton2, on);
        if (mMode != 1)
            SetControlEnabled(kModeButton1, on);
        if (mMode != 0)
            SetControlEnabled(kModeButton0, on);
    }
    // Stored before the update, since UpdateStateButton and the tooltip button both read it.
    mEditingEnabled = on ? 1 : 0;
    UpdateStateButton();
    for (uint32_t id : {0x055FDCA8u, 0x047BC958u})
        SetControlEnabled(id, mAltControls != 0 && on);
}

void cEditorSharedUI::UpdateStateButton()
{
    const int32_t state = mpEditor ? mpEditor->GetState() : 0;
    if (IUIWindow* button = FindControl(0x05B6E484u))
    {
        // States up to 4 show the button, but 3 and 4 leave it disabled. State 3 thus gives a
        // visible, disabled button and state 5 a hidden one. Without an editor the state counts as
        // 0.
        const bool shown = mShowStateButton && state <= 4;
        ShowUIWindow(button, shown);
        SetControlEnabled(0x05B6E484u, shown && mEditingEnabled && state != 3 && state != 4);
    }
    UpdateTooltipButton();
}

void cEditorSharedUI::SetShowTooltipButton(bool on)
{
    mShowTooltipButton = on ? 1 : 0;
    UpdateTooltipButton();
}

void cEditorSharedUI::UpdateTooltipButton()
{
    ShowControl(0x0612EFEBu, false);
    IUIWindow* button = FindControl(kTooltipButton);
    if (!button || !mpEditor)
        return;
    const bool stateThree = mpEditor->GetState() == 3;
    const bool enabled = stateThree && mEditingEnabled;
    // Outside state 3 the share state is not asked and the button may be shown, though disabled.
    // In state 3 it appears only if the share function returns 1; with no such function the value
    // is 0 and the button is hidden.
    bool shared = true;
    if (stateThree)
    {
        const sEditorCreationKey key = mpEditor->GetCurrentKey();
        const auto share = EditorUINeighbours().mGetCreationShareState;
        shared = (share ? share(key.mWords) : 0) == 1;
    }
    ShowUIWindow(button, shared && mShowTooltipButton);
    SetControlEnabled(kTooltipButton, enabled);
    cLocalizedAssetString text(kTooltipTable, enabled ? kTooltipShared : kTooltipOther);
    if (const char16_t* shownText = text.GetText())
        button->AddTooltip(shownText);
}

// Opens the export dialog centred over the main window and returns its window, or null on failure.
// A layout that failed to load stays in mpExportLayout until CloseExportLayout releases it, which
// the next call here does first.
IUIWindow* cEditorSharedUI::ShowExportLayout()
{
    CloseExportLayout();
    IUILayouts* layouts = Layouts();
    if (!layouts)
        return nullptr;
    mpExportLayout = layouts->CreateLayout("OV_UI");
    if (!mpExportLayout)
        return nullptr;
    if (!mpExportLayout->Load(kExportLayout, kLayoutType, kExportLayoutGroup, true, kLayerWindow))
        return nullptr;
    mpExportLayout->SetVisible(true);
    IUIWindow* dialog = mpExportLayout->FindWindowByID(kExportDialog, true);
    if (!dialog)
        return nullptr;
    float screen[4] = {0, 0, 0, 0};
    if (IUIWindow* main = layouts->GetMainWindow())
        main->GetScreenArea(screen);
    if (IUIWindow* cover = mpExportLayout->FindWindowByID(kExportCover, true))
    {
        cover->SetScreenArea(screen);
        if (IUISwatchLayer* layer = Layer())
            layer->ReleaseMouse(cover, 0);
    }
    if (dialog->GetParent())
    {
        float area[4];
        dialog->GetArea(area);
        const float width = area[2] - area[0];
        const float height = area[3] - area[1];
        // Rounded down so that the dialog starts on a whole coordinate: 301 wide on a screen from
        // 0 to 1000 gives 349.5, which becomes 349.
        dialog->SetScreenPosition(std::floor(screen[0] + (screen[2] - screen[0] - width) / 2.0f),
                                  std::floor(screen[1] + (screen[3] - screen[1] - height) / 2.0f));
        dialog->BringToFront();
    }
    return dialog;
}

void cEditorSharedUI::CloseExportLayout()
{
    if (!mpExportLayout)
        return;
    // The procedures and the cover's capture are dealt with before the unload, while the windows
    // can still be found by id. With no layout open, the function has already returned.
    for (uint32_t id : kExportButtons)
        if (IUIWindow* button = mpExportLayout->FindWindowByID(id, true))
            button->RemoveWindowProcedure(this);
    if (IUIWindow* cover = mpExportLayout->FindWindowByID(kExportCover, true))
        if (IUISwatchLayer* layer = Layer())
            layer->ReleaseMouse(cover, 0);
    mpExportLayout->Unload();
    mpExportLayout->Release();
    mpExportLayout = nullptr;
}
