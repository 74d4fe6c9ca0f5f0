#pragma once
// cEditorSharedUI: the creature editor's screen over the 3D view. It loads the editor mode's
// own layout and the shared layout "EditorSharedUI", keeps the controls it drives, switches
// them between the editor's three modes, hides the model-type picker when there is nothing to
// pick, greys controls while editing is locked, fades the status text, moves the camera while
// its buttons are held, and blocks the UI's input (handing keys and buttons to the editor
// mode) while input is disabled. Its buttons run the editor's commands, asking first through
// message boxes or the naming panel where work could be lost; it also opens the settings and
// the export confirmation. Reference counted (count starts at 0); main thread only.

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "editor/mode/IEditorScreenHost.h"
#include "ui/windows/IUILayouts.h"
#include "ui/windows/IUIWindow.h"

#include <cstdint>

class IEditorNamingPanel;
class IEditorScreenHost;
class IUILayout;

class cEditorSharedUI : public Zo::Messaging::IHandler, public IUIWinProc
{
public:
    static constexpr uint32_t kCastWinProc = 0xEE3F516Eu;
    static constexpr uint32_t kCastObject = 0x2F009DD0u;
    static constexpr uint32_t kCastScreen = 0x7005C436u;
    static constexpr uint32_t kLayoutType = 0x0510A95Bu;
    static constexpr uint32_t kLayerWindow = 0x05B598FAu;
    static constexpr uint32_t kTopWindow = 0xFFFFFFFFu;
    static constexpr uint32_t kModeTwoControl = 0x5100B176u;
    static constexpr uint32_t kPaletteA = 0xF006F308u;
    static constexpr uint32_t kPaletteB = 0xF006F309u;
    static constexpr uint32_t kTypePicker = 0xD0353720u;
    static constexpr uint32_t kStatusText = 0x3088953Bu;
    static constexpr uint32_t kBlockerId = 0x052DAC0Du;
    static constexpr uint32_t kModeButton0 = 0xF019C2E7u;
    static constexpr uint32_t kModeButton1 = 0xF019C2F3u;
    static constexpr uint32_t kModeButton2 = 0x70218642u;
    static constexpr uint32_t kViewToggle = 0x047BC920u;
    static constexpr uint32_t kZoomIn = 0x04CAB570u;
    static constexpr uint32_t kZoomOut = 0x04CAB571u;
    static constexpr uint32_t kTurnLeft = 0x04CAB56Fu;
    static constexpr uint32_t kTurnRight = 0x04CAB56Eu;
    static constexpr uint32_t kPropertyHideTypes = 0x0F8A3EC2u;
    static constexpr uint32_t kConfigurationGroup = 0x40600100u;
    static constexpr uint32_t kModeSound = 0x8C35F293u;
    static constexpr uint32_t kViewEffect = 0x4C4BA0A9u;
    // The renderer state the view toggle sets while it is on, and its value.
    static constexpr int32_t kViewRenderState = 25;
    static constexpr uint32_t kViewRenderValue = 2;
    // The cursor the screen makes current (the pointer's default look).
    static constexpr uint32_t kEditorCursor = 4098;
    static constexpr int32_t kStatusMs = 7000;
    static constexpr uint32_t kFlagShown = 1;
    static constexpr uint32_t kFlagEnabled = 2;
    static constexpr uint32_t kFlagDisabled = 16;
    static constexpr uint32_t kFlagOnTop = 64;
    static constexpr uint32_t kButtonPressed = 2;
    // The controls editing locks, in the order they are touched (the third comes again).
    static const uint32_t kEditingControls[15];

    cEditorSharedUI() = default;
    cEditorSharedUI(const cEditorSharedUI&) = delete;
    cEditorSharedUI& operator=(const cEditorSharedUI&) = delete;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;
    virtual void* Cast(uint32_t id);
    uint32_t GetQueryA() const { return 100; }
    uint32_t GetQueryB() const { return 209; }
    bool HandleUIMessage(IUIWindow* window, const sUIMessage& message) override;
    // The creation saved (kMsgEditorCreationSaved): a leave waiting for the save goes on; any
    // other command still pending (the save button's 257 stays pending after its save) opens
    // the saved box 0x3CC9F2F3, whose answer runs that command. Never consumes the message.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    virtual bool Init(IEditorScreenHost* editor, uint32_t layoutInstance, uint32_t layoutGroup, bool noSavePrompt);
    virtual bool Shutdown();
    virtual void Update(uint32_t elapsedMs);
    virtual bool IsVisible();
    virtual void Hide();
    virtual void Show();
    virtual bool SetMode(int32_t mode);
    virtual IUIWindow* FindControl(uint32_t id);
    virtual void ShowControl(uint32_t id, bool on);
    virtual void RegisterMessages();
    virtual void UnregisterMessages();

    // The command flow: a button's command, a request that may ask first, the answer of the
    // box it opened, and what runs once confirmed.
    bool ExecuteUICommand(uint32_t command);
    void RequestCommand(uint32_t command);
    virtual void RequestCommand259();
    virtual void RequestCommand258();
    void PerformCommand(uint32_t command, bool modified);
    virtual void ExecuteCommand(uint32_t command);
    virtual void OnDialogResult(uint32_t button);
    virtual bool OnCreationDropped(const Zo::ResourceKey& key);
    uint32_t CheckStoredKey(const sEditorCreationKey& key);
    bool ShowKeyDialog(const sEditorCreationKey& key, uint32_t box);
    void ShowKeyHint(const sEditorCreationKey& key);
    static bool IsLeavingCommand(uint32_t command) { return command == 258 || command == 259 || command == 263; }

    uint32_t GetPendingCommand() const { return mPendingCommand; }
    uint32_t GetDialogId() const { return mDialogId; }
    bool HasStoredKey() const { return mHasStoredKey != 0; }

    static constexpr uint32_t kBoxType = 0x00B1B104u;
    static constexpr uint32_t kBoxGroup = 0x490F6945u;
    static constexpr uint32_t kButtonFirst = 0x05107B17u;
    static constexpr uint32_t kButtonSecond = 0x05107B18u;
    static constexpr uint32_t kButtonThird = 0x05107B19u;
    static constexpr uint32_t kButtonFourth = 0x05107B1Au;
    static constexpr uint32_t kClickSound = 0xA03E74B2u;
    static constexpr uint32_t kTypeList = 0x503517B0u;
    // The context the editor opens the game settings screen with (its mode id).
    static constexpr uint32_t kSettingsContext = 0x00DBDBA1u;
    static constexpr uint32_t kSettingsButton = 0x047BC978u;
    static constexpr uint32_t kExportConfirm = 0x0864A768u;
    static constexpr uint32_t kExportCancel = 0x0864A771u;
    static constexpr uint32_t kExportAgree = 0x0864A77Du;
    // The preference that records an agreed export.
    static constexpr uint32_t kPrefExportAgreed = 0x087C4363u;
    static constexpr uint32_t kActionButton1 = 0xB006EF6Eu;
    static constexpr uint32_t kActionButton2 = 0xF006EFA5u;
    // The save button: its command, 257, saves the creation (asking first when it changed).
    static constexpr uint32_t kSaveButton = 0x05D0EF69u;
    static constexpr uint32_t kCommandSave = 257;
    // The editor's settings (its own, when the callback table has them), else the game's.
    void OpenSettings();
    // The naming panel's dialog id; with the panel in use a leave first asks for a name, with
    // the two arguments the panel opens with.
    static constexpr uint32_t kNamePanelDialog = 0x061C7098u;
    // The hint shown when the editor takes no loads, and the effect of a fallback load.
    static constexpr uint32_t kHintNoLoading = 0xFFC453C6u;
    static constexpr uint32_t kEffectFallbackLoad = 0x03F1BF54u;
    bool TryLoadDroppedCreation(const Zo::ResourceKey& key);
    bool IsLoadAllowed() const { return mLoadAllowed != 0; }
    void SetUseNamePanel(bool on, int32_t first, int32_t second)
    {
        mUseNamePanel = on ? 1 : 0;
        mNamePanelArguments[0] = first;
        mNamePanelArguments[1] = second;
    }
    int32_t GetPanelWindow() const { return mPanelWindow; }
    int32_t GetPanelValue() const { return mPanelValue; }
    static constexpr uint32_t kListSelection = 0x9A1552D3u;
    // The pointer came onto a window (value 1); on the main window the editor may refresh.
    static constexpr uint32_t kMessagePointerEntered = 27;
    static constexpr uint32_t kFlagRefreshOnEnter = 0x100;

    void ShowStatusText(const std::u16string& text);
    void ShowPaletteA(bool on) { ShowControl(kPaletteA, on); }
    void ShowPaletteB(bool on) { ShowControl(kPaletteB, on); }
    // Shows the one of the three panels whose control id is id and hides the others.
    void ShowPanel(uint32_t id);
    void SetShowPairA(bool on);
    void SetShowControlB(bool on);
    void SetShowExtra(bool on);
    void SetAltControls(bool on);
    void SetShowStateButton(bool on);
    // The sharing button: usable in editor state 3, and then shown only for a shared creation.
    static constexpr uint32_t kTooltipButton = 0x0612EFEAu;
    static constexpr uint32_t kTooltipTable = 0xC0152A6Du;
    static constexpr uint32_t kTooltipShared = 0x0612F6B6u;
    static constexpr uint32_t kTooltipOther = 0x0615DD1Cu;
    void SetShowTooltipButton(bool on);
    bool GetShowStateButton() const { return mShowStateButton != 0; }
    bool GetShowPairA() const { return mShowPairA != 0; }
    // With on, the panel of the tabs' selected palette is shown; without, every panel hides.
    static void ShowPalettePanels(class cPaletteTabs* tabs, bool on);
    void SwitchToMode0();
    // Selects the type list's row of the editor model's type and scrolls to it.
    void SyncTypePicker();
    void SetInputEnabled(bool on);
    void SetEditingEnabled(bool on, bool alsoModeButtons);
    void SetViewToggle(bool on);
    void SetControlEnabled(uint32_t id, bool on);
    void SetButtonChecked(uint32_t id, bool on, bool alsoBit32);
    // The screen's own buttons (the three modes, undo, redo and save) take the palette tabs'
    // fills: dimmed while disabled, selected while checked (the mode shown), else the tabs'.
    static const uint32_t kFilledButtons[6];
    void RefreshButtonFill(uint32_t id);

    // The export confirmation layout: loaded and shown over the main window, its dialog
    // centred; the dialog window, or null when the layout has none.
    static constexpr uint32_t kExportLayout = 0x1E01396Fu;
    static constexpr uint32_t kExportLayoutGroup = 0x40464100u;
    static constexpr uint32_t kExportDialog = 0x0864A5D3u;
    static constexpr uint32_t kExportCover = 0x0864A5FAu;
    static const uint32_t kExportButtons[3];
    IUIWindow* ShowExportLayout();
    void CloseExportLayout();
    // The next Update closes the export confirmation layout.
    void RequestCloseExport() { mCloseExport = 1; }
    bool HasExportLayout() const { return mpExportLayout != nullptr; }

    int32_t GetMode() const { return mMode; }
    bool IsInputEnabled() const { return mInputEnabled != 0; }
    bool IsEditingEnabled() const { return mEditingEnabled != 0; }
    int32_t GetStatusTimer() const { return mStatusTimer; }
    IUIWindow* GetBlocker() const { return mpBlocker; }
    IUIWinProc* GetBlockerProcedure() const;
    IUIWinProc* GetOverlayProcedure() const;

    uint8_t mNoSavePrompt = 0;
    uint8_t mShowStateButton = 0;
    uint8_t mAltControls = 1;
    uint8_t mShowPairA = 0;
    uint8_t mShowControlB = 0;
    uint8_t mShowExtra = 1;
    uint8_t mShowTooltipButton = 0;

protected:
    ~cEditorSharedUI() override;

    IEditorScreenHost* mpEditor = nullptr;

private:
    class cInputProcedure;
    // Hands a message box's answer to OnDialogResult.
    class cDialogCallback final : public IMessageBoxAnswer
    {
    public:
        explicit cDialogCallback(cEditorSharedUI& owner) : mOwner(owner) {}
        void OnMessageBoxAnswer(uint32_t button) override { mOwner.OnDialogResult(button); }

    private:
        cEditorSharedUI& mOwner;
    };
    void OpenBox(uint32_t box);
    void Proceed(bool modified);
    void ReleaseOverlays();
    void ReleaseCapture();
    void UpdateStateButton();
    void UpdateTooltipButton();
    void OpenNamePanel();
    void LoadDroppedCreation();
    void ReleaseNamePanel();
    // Zooms or turns the camera by one step for each camera button held down.
    void MoveHeldCamera();

    int32_t mRefCount = 0;
    IUILayout* mpOwnLayout = nullptr;
    IUILayout* mpSharedLayout = nullptr;
    int32_t mMode = 0;
    IUIWindow* mpMainWindow = nullptr;
    IUIWindow* mpBlocker = nullptr;
    cInputProcedure* mpBlockerProcedure = nullptr;
    IUIWindow* mpOverlay = nullptr;
    cInputProcedure* mpOverlayProcedure = nullptr;
    int32_t mStatusTimer = 0;
    uint8_t mInputEnabled = 1;
    uint8_t mEditingEnabled = 1;
    bool mbRegistered = false;
    bool mbCaptured = false;
    // The own layout loads shown; Show and Hide change it.
    bool mbOwnLayoutVisible = true;
    cDialogCallback mDialogCallback{*this};
    Zo::ResourceKey mDropKey;
    uint32_t mDialogId = 0;
    uint32_t mPendingCommand = 0;
    uint8_t mLoadAllowed = 1;
    sEditorCreationKey mStoredKey;
    uint8_t mHasStoredKey = 0;
    uint8_t mStoredModified = 0;
    uint8_t mCloseExport = 0;
    IEditorNamingPanel* mpNamePanel = nullptr;
    class IUIRowList* mpTypeList = nullptr;
    uint8_t mUseNamePanel = 0;
    int32_t mNamePanelArguments[2] = {0, 0};
    int32_t mPanelWindow = 0;
    int32_t mPanelValue = 0;
    IUILayout* mpExportLayout = nullptr;
};
