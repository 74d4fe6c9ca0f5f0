#pragma once
// The arena's window-layout panels: the Juggernaut and Kill Race lobby panels, which list the
// players of a gathering match in rows by team and send the ready message when their button
// is pressed, and the stats panel under the HUD that shows the three numbers of the game
// server's status record. Each is reference-counted (the count starts at 0) and holds its
// layout while it is open; without the window layer a panel stays closed.

#include "ui/flash/IPvpScreens.h"
#include "ui/windows/IUIWindow.h"

#include <cstdint>

class IHudMatch;
class IUILayout;
class IUILayouts;
struct cUIStatusRecord;

// What every panel shares: the count, the layout and the interface query.
class cLayoutPanel
{
public:
    static constexpr uint32_t kBaseInterface = 0xEE3F516E;
    static constexpr uint32_t kWindowProcedureInterface = 0x2F009DD0;
    static constexpr uint32_t kLayoutType = 0x0510A95B;
    static constexpr uint32_t kLayoutGroup = 0x40464100;
    static constexpr uint32_t kAttachId = 0x05B598FA;

    int32_t AddRefPanel() { return ++mRefCount; }
    int32_t ReleasePanel();
    bool HasLayout() const { return mLayout != nullptr; }
    // This panel for the base, the window-procedure and its class id; null for other ids.
    void* QueryInterface(uint32_t id);

protected:
    cLayoutPanel(IUILayouts* layouts, uint32_t layoutInstance, uint32_t classId)
        : mLayouts(layouts), mLayoutInstance(layoutInstance), mClassId(classId)
    {
    }
    virtual ~cLayoutPanel();
    // The layout loaded (shown or hidden) and put under the parent (the main window when
    // null); false, with no layout kept, when either fails.
    bool OpenLayout(IUIWindow* parent, bool visible);
    void CloseLayout();
    IUIWindow* FindWindow(uint32_t id);
    virtual IUIWinProc* AsWindowProcedure() { return nullptr; }

    IUILayouts* mLayouts;
    IUILayout* mLayout = nullptr;

private:
    uint32_t mLayoutInstance;
    uint32_t mClassId;
    int32_t mRefCount = 0;
};

// A lobby panel (the two modes differ in their layout, their rows and their message).
class cLobbyPanel : public cLayoutPanel, public IPvpLobbyScreen, public IUIWinProc
{
public:
    static constexpr uint32_t kReadyButton = 0x08CAF3F2;
    static constexpr uint32_t kReadyControl = 0x08FEB1EE;
    static constexpr uint32_t kCommandClass = 0x287259F6;
    // Juggernaut's team one rows; the next rows are its team two's and Kill Race's team one's.
    static constexpr uint32_t kRowsTeam1 = 0x09068500;
    static constexpr uint32_t kRowsTeam2 = 0x09068600;
    static constexpr uint32_t kRowsOther = 0x09068700;
    static constexpr uint32_t kRowName = 0x09068800;
    static constexpr uint32_t kRowImage = 0x09068801;
    static constexpr uint32_t kRowBarFrame = 0x09068805;
    static constexpr uint32_t kRowBarFill = 0x09068806;
    static constexpr uint32_t kImageType = 0x2F7D0004;
    static constexpr int32_t kRowsPerGroup = 3;
    static constexpr uint32_t kReadyBytes = 7;

    // IPvpLobbyScreen.
    int32_t AddRef() override { return AddRefPanel(); }
    int32_t Release() override { return ReleasePanel(); }
    bool BuildOnMainWindow() override { return Open(nullptr); }
    void SetVisible(bool visible) override;
    void UnloadLayout() override { Close(); }
    void Update() override { Refresh(); }

    // The layout, hidden, with the panel on its ready button.
    bool Open(IUIWindow* parent);
    void Close();
    // The rows filled from the simulator's players.
    void Refresh();
    // The ready button's command: consumed, and the ready message sent while connected.
    bool HandleUIMessage(IUIWindow* window, const sUIMessage& message) override;

    // The ready message of this panel's mode.
    void MakeReadyMessage(uint8_t (&out)[kReadyBytes]) const;

protected:
    // Team one's rows start at teamOneRows; with teamTwoRows team two has rows of its own,
    // else its players join the others.
    cLobbyPanel(IUILayouts* layouts, IHudMatch* match, uint32_t layoutInstance, uint32_t classId, uint32_t teamOneRows,
                bool teamTwoRows, uint8_t subMessage, uint32_t family)
        : cLayoutPanel(layouts, layoutInstance, classId), mMatch(match), mTeamOneRows(teamOneRows),
          mTeamTwoRows(teamTwoRows), mSubMessage(subMessage), mFamily(family)
    {
    }
    IUIWinProc* AsWindowProcedure() override { return this; }

private:
    void FillRow(IUIWindow& row, const struct cHudPlayer& player);
    void HideRowsFrom(uint32_t base, int32_t used);

    IHudMatch* mMatch;
    uint32_t mTeamOneRows;
    bool mTeamTwoRows;
    uint8_t mSubMessage;
    uint32_t mFamily;
};

class cJuggernautLobbyUI final : public cLobbyPanel
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cJuggernautLobbyUI";
    static constexpr uint32_t kClassId = 0x099CBD7A;
    static constexpr uint32_t kLayout = 0x651AEB98;
    cJuggernautLobbyUI(IUILayouts* layouts, IHudMatch* match);
};

class cKillRaceLobbyUI final : public cLobbyPanel
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cKillRaceLobbyUI";
    static constexpr uint32_t kClassId = 0x08FE7547;
    static constexpr uint32_t kLayout = 0x5BF85E34;
    cKillRaceLobbyUI(IUILayouts* layouts, IHudMatch* match);
};

class cStatsPanel final : public cLayoutPanel
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cStatsPanel";
    static constexpr uint32_t kClassId = 0x09A78EA6;
    static constexpr uint32_t kLayout = 0x364220B6;
    static constexpr uint32_t kTexts[3] = {0x09A77412, 0x09A77422, 0x09A77432};

    explicit cStatsPanel(IUILayouts* layouts) : cLayoutPanel(layouts, kLayout, kClassId) {}
    // The layout, shown at once, under the parent.
    bool Open(IUIWindow* parent) { return OpenLayout(parent, true); }
    void Close() { CloseLayout(); }
    // Each of the record's three values as "%d" in its text window.
    void ShowStats(const cUIStatusRecord& record);

private:
    ~cStatsPanel() override = default;
};

// A lobby panel of the kind (IPvpScreens::LobbyKind) with one reference for the caller; null
// for another kind.
IPvpLobbyScreen* CreateLobbyPanel(int32_t kind, IUILayouts* layouts, IHudMatch* match);
