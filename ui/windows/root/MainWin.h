#pragma once
// MainWin: the root window of the game UI. It covers the whole screen, owns the UI services it
// sets up (the window manager, the serialization service, the string manager and the factories
// the resource manager builds UI records with), turns the main window's raw input into window
// messages for the window manager and hands what no window used to the application modes.
//
// Life: constructed (nothing attached) -> Initialize (the set-up, once) -> Update every frame
// -> Shutdown (once; saves the active seconds in the cache database) -> the last Release.
// The UI renderer draws the windows through the layer manager, the renderer's UI layer.
// The developer tools come from the installed IUIDevTools; without them, and for the
// input-method support, the set-up logs one line each and goes on.
//
// Main thread only.

#include "ui/windows/core/IUIRootWindow.h"
#include "ui/windows/core/WindowCreation.h"
#include "ui/controls/framework/Window.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/time/Stopwatch.h"

#include <cstdint>

class AppModeManager;
class IUIDevTools;
class IModeInputHandler;
struct CanvasInputEvent;

namespace Zo::AxlWin {
class WindowManager;
class SerializationService;
class StringMan;
class HitMaskFactory;
class FactoryStringTableXml;
class UILayoutManager;
class OVUILayoutResourceFactory;
class UILayoutCommand;
class UILayout;
class cUILayouts;
class DrawContext2D;
} // namespace Zo::AxlWin

namespace OV::UI {
class UIDeviceD3D9;
class UILayerManager;
class cOVUICursorManager;
class cUILayerModelWorld;
class TooltipManager;
} // namespace OV::UI

namespace LineScript {
class Command;
}

// Whether the pause message shows the pause layout (the "showPause" command's setting).
extern bool gUIShowPause;

class MainWin final : public Zo::AxlWin::Window, public Zo::AxlWin::IUIRootWindow, public Zo::Messaging::IHandler
{
public:
    // Messages the root answers.
    static constexpr uint32_t kMsgAppPropertiesChanged = 0x0F62DEF;
    static constexpr uint32_t kMsgPause = 0x546BBB8;
    static constexpr uint32_t kMsgRefreshMouseOver = 0x61205E6;
    static constexpr uint32_t kMsgHideTitleScreen = 0x366B9AA;
    static constexpr uint32_t kMsgRootHover = 0x255ABF5;
    // The notification of a window's command (first value the command or control id).
    static constexpr uint32_t kMsgWindowCommand = 0x287259F6;
    // Option bits.
    static constexpr uint32_t kOptionTitleScreen = 0x1;
    static constexpr uint32_t kOptionMovieRecordUI = 0x2;
    // The control id of the root.
    static constexpr uint32_t kRootControlId = 0xFFFFFFF0u;
    static constexpr uint32_t kCursorDefault = 4098;
    // App properties: the framework's two levels, the pause screen off, movie capture off.
    static constexpr uint32_t kPropertyLevelA = 0xE30A842C;
    static constexpr uint32_t kPropertyLevelB = 0xA5BBB508;
    static constexpr uint32_t kPropertyNoPause = 0x0387D0A9;
    static constexpr uint32_t kPropertyNoMovieCapture = 0x0AB1796C;
    // The active seconds in the cache database: 8 bytes, little-endian.
    static constexpr uint32_t kActiveSecondsInstance = 1;
    static constexpr uint32_t kActiveSecondsType = 0x02C23DF7;
    static constexpr uint32_t kActiveSecondsGroup = 0x02C23DF7;
    // A gap between window messages of this many whole seconds or more counts as idle.
    static constexpr uint64_t kIdleGapSeconds = 15;
    // Modes the Home key switches to (with Shift, with Ctrl).
    static constexpr uint32_t kModeShiftHome = 0x00DCF895;
    static constexpr uint32_t kModeCtrlHome = 0x02CCD1D2;
    // The title screen's window and its picture; the pause layout's layer and button.
    static constexpr uint32_t kTitleScreenWindow = 0x0362C790;
    static constexpr uint32_t kTitleScreenPicture = 0x0362D0B0;
    static constexpr uint32_t kPauseLayer = 0xA01A43C8;
    static constexpr uint32_t kPauseButton = 0x03868D60;

    // Allocated from the framework allocator (alignment 8, "OV_UI/MainWin"); null on failure.
    static MainWin* Create();

    MainWin();
    ~MainWin() override;

    int32_t AddRef() override { return Window::AddRef(); }
    int32_t Release() override { return Window::Release(); }

    void SetOptions(uint32_t options) { mOptions = options; }
    uint32_t GetOptions() const { return mOptions; }
    // The screen size the set-up gives the window manager (0 x 0: the main window's client size).
    void SetScreenSize(uint32_t width, uint32_t height);
    // Takes a reference to the manager (releasing an earlier one); null drops it.
    void SetModeManager(AppModeManager* modes);
    AppModeManager* GetModeManager() const { return mpModes; }
    // The set-up; true, also on a second call, which does nothing.
    bool Initialize();
    // The input-method update (absent), then the window manager's messages and frame update.
    void Update(uint32_t elapsedMs);
    // Undoes the set-up; true; nothing when not initialised.
    bool Shutdown();
    bool IsInitialized() const { return mInitialized; }

    Zo::AxlWin::WindowManager* GetUIWindowManager() const { return mpWindowManager; }
    Zo::AxlWin::SerializationService* GetSerializationService() const { return mpSerialization; }
    Zo::AxlWin::UILayoutManager* GetLayoutManager() const { return mpLayoutManager; }
    Zo::AxlWin::UILayout* GetTitleScreen() const { return mpTitleScreen; }
    Zo::AxlWin::UILayout* GetPauseLayout() const { return mpPauseLayout; }
    OV::UI::UILayerManager* GetLayerManager() const { return mpLayerManager; }
    OV::UI::cOVUICursorManager* GetCursorManager() const { return mpCursorManager; }
    OV::UI::TooltipManager* GetTooltipManager() const { return mpTooltipManager; }
    // The "TitleScreen" layout in the generic layer, laid out for the screen, on UI layer 1.
    void ShowTitleScreen();
    // The title screen window over area: its picture scaled to fit the area and centred in
    // it, the picture's windows (their positions and sizes, all the way down) scaled with it
    // so that they keep their places on it, and the whole subtree put on UI layer 1.
    static void LayOutTitleScreen(Zo::AxlWin::IWindow* screen, const Zo::AxlWin::WinRect& area);
    void HideTitleScreen();
    uint64_t GetActiveSeconds() const { return mActiveSeconds; }
    uint64_t GetIdleSeconds() const { return mIdleSeconds; }
    // Whether the last shutdown wrote the active seconds into the cache database.
    bool WasActiveTimeSaved() const { return mActiveTimeSaved; }
    bool IsAppActive() const { return mAppActive; }
    bool IsRootFocused() const { return mRootHasFocus; }
    bool IsButtonCaptured(uint32_t button) const;
    bool IsInputLocked() const { return mInputLocked; }
    void SetInputLocked(bool locked) { mInputLocked = locked; }
    bool IsButtonDown(uint32_t button) const;
    // Whether the localized-text colour marking is on (the "colorLocalized" switch or command).
    bool IsLocalizedTextMarked() const { return mColorLocalized; }
    void SetLocalizedTextMarked(bool on);
    // Seconds of the root's clock, with fractions.
    double GetClockSeconds() const override;

    // UI scale: area width / client width (the client width itself when that is 0 or less),
    // the same for heights.
    void ComputeUIScale();
    // With post: one refresh message until it is handled; without: a mouse move at the cursor.
    void RefreshMouseOver(bool post) override;

    // The raw input of the main window: button states, then the framework message to the
    // window manager. False when the event has no framework form.
    bool FeedRawInput(const CanvasInputEvent& event);
    // The framework message of a raw event; false for kinds without one.
    static bool Translate(const CanvasInputEvent& event, Zo::AxlWin::WinMessage& out);
    // The input devices' events (game controllers) go to the main window's input message, as
    // if the main window had sent them. Hooked by the set-up, unhooked by the shutdown.
    void HookInputDevices(bool hook);

    // Input that reached the root (no window took it); each answers handled.
    bool AcceptsKey(uint32_t key, uint32_t modifiers) const;
    bool OnKeyDown(uint32_t key, uint32_t modifiers);
    bool OnKeyUp(uint32_t key, uint32_t modifiers);
    bool OnChar(uint32_t character);
    bool OnMouseDown(float x, float y, uint32_t button, uint32_t modifiers);
    bool OnMouseUp(float x, float y, uint32_t button, uint32_t modifiers);
    bool OnMouseMove(float x, float y, uint32_t modifiers);
    bool OnMouseWheel(float x, float y, uint32_t modifiers, int32_t delta);
    // Every framework message that reaches the root, before the window's own handling.
    void OnWindowMessage(const Zo::AxlWin::WinMessage& message);

    // Window
    bool HandleMessage(Zo::AxlWin::WinMessage& message) override;
    void SetArea(const Zo::AxlWin::WinRect& area) override;
    const char* GetDebugTypeName() const override { return "MainWin"; }
    // IHandler
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    // The program-wide message server: the App's, else the process's.
    static Zo::Messaging::MessageServer* Server();

private:
    void LoadNoBreakWords();
    template <typename F>
    bool OfferToModes(F&& offer);
    void ForwardFocus(bool focus);
    void ReadFrameworkLevels();
    void RegisterMessageHandlers(bool add);
    void RegisterCommands(bool add);
    bool HandleButtonClick(Zo::Messaging::IMessageRC* message);
    void HandlePropertiesChanged();
    void ToggleMovieCapture();
    void StartRenderer();
    void StartLayers();
    void StopRendering();
    void StartCursors();
    void StopCursors();
    void StartLayouts();
    void StopLayouts();
    void LoadPauseLayout();
    void ShowPauseLayout(bool show);
    bool SaveActiveSeconds();

    bool mInitialized = false;
    uint32_t mOptions = 0;
    bool mAppActive = true;
    bool mRootHasFocus = true;
    Zo::StdC::Stopwatch mClock{Zo::StdC::Stopwatch::kUnitsSeconds, true};
    uint64_t mLastSeconds = 0;
    uint64_t mActiveSeconds = 0;
    uint64_t mIdleSeconds = 0;
    uint32_t mScreenWidth = 0;
    uint32_t mScreenHeight = 0;
    Zo::AxlWin::WindowManager* mpWindowManager = nullptr;
    Zo::AxlWin::SerializationService* mpSerialization = nullptr;
    AppModeManager* mpModes = nullptr;
    Zo::AxlWin::FactoryStringTableXml* mpStringTableFactory = nullptr;
    Zo::AxlWin::HitMaskFactory* mpHitMaskFactory = nullptr;
    Zo::AxlWin::StringMan* mpStringManager = nullptr;
    Zo::AxlWin::UILayoutManager* mpLayoutManager = nullptr;
    Zo::AxlWin::OVUILayoutResourceFactory* mpLayoutFactory = nullptr;
    Zo::AxlWin::UILayoutCommand* mpLayoutCommand = nullptr;
    Zo::AxlWin::cUILayouts* mpLayouts = nullptr;
    Zo::AxlWin::UILayout* mpTitleScreen = nullptr;
    // The hide message arrives while the UI is drawn, whose display lists still name the title
    // screen's windows and their materials: it is hidden then and unloaded at the next update.
    bool mTitleScreenHidePending = false;
    Zo::AxlWin::UILayout* mpPauseLayout = nullptr;
    OV::UI::UIDeviceD3D9* mpRenderDevice = nullptr;
    bool mRendererStarted = false;
    Zo::AxlWin::DrawContext2D* mpDrawContext = nullptr;
    OV::UI::UILayerManager* mpLayerManager = nullptr;
    OV::UI::cUILayerModelWorld* mpLayerWorld = nullptr;
    OV::UI::cOVUICursorManager* mpCursorManager = nullptr;
    OV::UI::TooltipManager* mpTooltipManager = nullptr;
    LineScript::Command* mpCaptureCommand = nullptr;
    LineScript::Command* mpShowPauseCommand = nullptr;
    LineScript::Command* mpColorLocalizedCommand = nullptr;
    bool mColorLocalized = false;
    bool mLeftDown = false;
    bool mMiddleDown = false;
    bool mRightDown = false;
    // One per mouse button code 1000-1004: the root holds the capture for a press of it.
    bool mButtonCaptured[5] = {};
    bool mInputLocked = false;
    bool mRefreshPending = false;
    bool mHandlersRegistered = false;
    bool mNamedMessageRegistered = false;
    size_t mPropertyCount = 0;
    bool mActiveTimeSaved = false;
    // The developer tools the set-up started (not owned).
    IUIDevTools* mpDevTools = nullptr;
    bool mMovieRecordUIStarted = false;
    bool mInputDevicesHooked = false;
};
