#pragma once
// cGameSettingsUI: the modal settings screen. It loads the "GameSettings" layout into the
// message-box layer, places its six pages (credits, sound, graphics, general, interface,
// controls help) into the page container, offers every message of its windows to the pages
// first, switches pages with the tab bar and ends with OK or Enter (apply and save), Cancel or
// Escape (every page reverts) or the App's shutdown (nothing applied). While it is up, every
// other UI layer is hidden and the screen effect runs.
//
// Life: created -> loaded -> shown -> closing (the root's hide effect runs on the close
// timer) -> applied (OK, Enter) -> finished: handlers removed, pages closed, layout unloaded,
// the screen destroyed. Main thread only.

#include "ui/windows/settings/ControlsHelpPanel.h"
#include "ui/windows/settings/CreditsPanel.h"
#include "ui/windows/settings/GeneralSettingsPanel.h"
#include "ui/windows/settings/GraphicsSettingsPanel.h"
#include "ui/windows/settings/SettingsNeighbours.h"
#include "ui/windows/settings/SoundSettingsPanel.h"

#include "ui/controls/framework/WindowManager.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/time/Stopwatch.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class IEffectInstance;
class cCallbackWinProc;

namespace OV::UI {

class cGameSettingsUI final : public cSettingsOwner, public Zo::Messaging::IHandler, public Zo::AxlWin::IModalCallback
{
public:
    static constexpr uint32_t kClassId = 0x043C974D;
    static constexpr uint32_t kEventMask = 0xDB;
    // Control ids of the screen's layout.
    static constexpr uint32_t kRootWindow = 0x043C8B98;
    static constexpr uint32_t kPageContainer = 0x046967C0;
    static constexpr uint32_t kTabBar = 0x043DE590;
    static constexpr uint32_t kFirstTab = 0x0473FF78;
    static constexpr uint32_t kControlsHelpTab = 0x0473FF98;
    static constexpr uint32_t kOkButton = 0x043B7A18;
    static constexpr uint32_t kCancelButton = 0x043C8FD8;
    static constexpr uint32_t kClosingWindow = 0x05C05D20;
    static constexpr uint32_t kHintsBox = 0x04EA67B3;
    static constexpr uint32_t kTipsBox = 0x05B591A8;
    static constexpr uint32_t kWindowedOnlyBox = 0x05B591D8;
    static constexpr uint32_t kOptionHints = 0x04EA96CB;
    static constexpr uint32_t kOptionTips = 0x05B5BB5E;
    static constexpr uint32_t kOptionWindowedOnly = 0x0636EC26;
    // Messages the screen sends and hears.
    static constexpr uint32_t kMsgShown = 0x06203FDC;
    static constexpr uint32_t kMsgClosing = 0x04519B5A;
    static constexpr uint32_t kMsgClosed = 0x04519B5F;
    static constexpr uint32_t kMsgHintsOptionChanged = 0x0670ECCD;
    static constexpr uint32_t kMsgAppShutdown = 0x0238DE9C;
    static constexpr uint32_t kMsgFullScreenToggled = 0x062752D3;
    static constexpr uint32_t kMsgSliderValueFromLayout = 0xEF00A884;
    static constexpr uint32_t kClickSound = 0xA03E74B2;
    static constexpr uint32_t kScreenEffect = 0x4C4BA0A9;
    // The confirmation box of the general page's option and the answer that refuses it.
    static constexpr uint32_t kConfirmInstance = 0x65ADD164;
    static constexpr uint32_t kConfirmType = 0x00B1B104;
    static constexpr uint32_t kConfirmGroup = 0x490F6945;
    static constexpr int32_t kAnswerRefuse = 0x05107B18;
    static constexpr uint32_t kLayerMessageBoxes = 0x05B598F7;
    static constexpr uint32_t kLayerTooltips = 0x05B598F6;

    cGameSettingsUI();
    ~cGameSettingsUI() override;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;

    bool Load(uint32_t context);
    bool Show();
    void BeginClose();
    void FinishClose();
    void CloseAll();
    void Apply();

    // What every bound window's messages reach.
    bool HandleUIMessage(Zo::AxlWin::IWindow* window, Zo::AxlWin::WinMessage& message);
    // IHandler
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    // The confirmation box's answer (IModalCallback).
    void OnModalBegin(Zo::AxlWin::Window*) override {}
    void OnModalEnd(Zo::AxlWin::Window* window, int32_t result) override;
    void OnMessageBoxAnswer(int32_t buttonId);

    // cSettingsOwner
    void BindWindow(Zo::AxlWin::IWindow* window) override;
    void UnbindWindow(Zo::AxlWin::IWindow* window) override;

    Zo::AxlWin::IWindow* GetRoot() const;
    Zo::AxlWin::UILayout* GetLayout() const { return mpLayout; }
    bool IsClosing() const { return mCloseTimer.IsRunning(); }
    bool IsFinished() const { return mFinished; }
    cCreditsPanel& Credits() { return mCredits; }
    cSoundSettingsPanel& Sound() { return mSound; }
    cGraphicsSettingsPanel& Graphics() { return mGraphics; }
    cGeneralSettingsPanel& General() { return mGeneral; }
    cInterfaceSettingsPanel& Interface() { return mInterface; }
    cControlsHelpPanel& ControlsHelp() { return mControlsHelp; }
    const std::vector<cSettingsPanel*>& GetPanels() const { return mPanels; }

private:
    void AddPanel(cSettingsPanel& panel, uint32_t layout, uint32_t root);
    void RevertAll();
    void PlayClick();
    void RegisterHandlers(bool add);

    int32_t mRefCount = 0;
    Zo::AxlWin::UILayout* mpLayout = nullptr;
    bool mApplyOnClose = false;
    cCreditsPanel mCredits;
    cSoundSettingsPanel mSound;
    cGraphicsSettingsPanel mGraphics;
    cGeneralSettingsPanel mGeneral;
    cInterfaceSettingsPanel mInterface;
    cControlsHelpPanel mControlsHelp;
    std::vector<cSettingsPanel*> mPanels;
    IEffectInstance* mpScreenEffect = nullptr;
    Zo::StdC::Stopwatch mCloseTimer{Zo::StdC::Stopwatch::kUnitsMilliseconds};
    uint64_t mCloseDelayMs = 0;
    bool mHandlersRegistered = false;
    bool mFinished = false;
    std::vector<std::pair<Zo::AxlWin::IWindow*, cCallbackWinProc*>> mBindings;
};

// Opens the screen for the context (the editor passes its mode id 0x00DBDBA1, the game a
// context of the controls-help table); false when it does not load or show. The editor's
// settings override, when one is installed, runs instead.
bool ShowGameSettings(uint32_t context);

} // namespace OV::UI
