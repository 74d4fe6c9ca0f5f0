/*
 * Opens window layouts for the lobby and stats panels, fills their windows from game data and
 * closes them again. A shared base owns the layout and the reference count, and window lookups
 * give null while no layout is held. Each lobby refresh reads the match's player list afresh,
 * deals the players into rows by team, then hides the rows left over. The ready button's command
 * comes back through the window procedure that opening the panel attaches, and leaves as a
 * seven-byte message to the game server.
 */
#include "ui/flash/hud/LobbyPanels.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "src/online/GameServerMessageIds.h"
#include "ui/flash/UIState.h"
#include "ui/flash/hud/HudMatch.h"
#include "ui/windows/IUILayouts.h"

#include <cstdio>
#include <new>
#include <vector>

namespace {

constexpr uint32_t kVisibleFlag = 1;

} // namespace

// ---- cLayoutPanel ----

cLayoutPanel::~cLayoutPanel() { CloseLayout(); }

int32_t cLayoutPanel::ReleasePanel()
{
    // The count is copied to a local because the member is gone once the panel deletes itself. It
    // starts at 0, so a release without an earlier reference also deletes.
    const int32_t count = --mRefCount;
    if (count <= 0)
        delete this;
    return count;
}

void* cLayoutPanel::QueryInterface(uint32_t id)
{
    if (id == kBaseInterface || id == mClassId)
        return this;
    // The window-procedure base sits at its own address inside a lobby panel, so its pointer must
    // be converted before it becomes void*. No reference is added for the caller.
    if (id == kWindowProcedureInterface)
        return AsWindowProcedure() ? static_cast<void*>(AsWindowProcedure()) : static_cast<void*>(this);
    return nullptr;
}

bool cLayoutPanel::OpenLayout(IUIWindow* parent, bool visible)
{
    // An open panel keeps its layout; the parent and visibility of a second call are ignored.
    if (mLayout)
        return true;
    if (!mLayouts)
        return false;
    IUILayout* layout = mLayouts->CreateLayout("OV_UI");
    if (!layout)
        return false;
    if (!layout->Load(mLayoutInstance, kLayoutType, kLayoutGroup, visible, kAttachId))
    {
        layout->Unload();
        layout->Release();
        return false;
    }
    layout->AttachToParent(parent, parent == nullptr, kAttachId);
    layout->SetVisible(visible);
    mLayout = layout;
    return true;
}

void cLayoutPanel::CloseLayout()
{
    if (!mLayout)
        return;
    // The member is cleared first, so anything that asks the panel for a window during the unload
    // finds it closed.
    IUILayout* layout = mLayout;
    mLayout = nullptr;
    layout->Unload();
    layout->Release();
}

IUIWindow* cLayoutPanel::FindWindow(uint32_t id) { return mLayout ? mLayout->FindWindowByID(id, true) : nullptr; }

// ---- cLobbyPanel ----

bool cLobbyPanel::Open(IUIWindow* parent)
{
    if (!OpenLayout(parent, false))
        return false;
    if (IUIWindow* button = FindWindow(kReadyButton))
        button->AddWindowProcedure(this);
    return true;
}

void cLobbyPanel::Close()
{
    if (!mLayout)
        return;
    // Must come before CloseLayout: the button can be looked up only while the layout is held.
    if (IUIWindow* button = FindWindow(kReadyButton))
        button->RemoveWindowProcedure(this);
    CloseLayout();
}

void cLobbyPanel::SetVisible(bool visible)
{
    if (mLayout)
        mLayout->SetVisible(visible);
}

// For a Juggernaut panel and gameplay index 2 the bytes are 1, 2, 1, 0, 0, 0, 0; Kill Race starts
// with 3 instead.
void cLobbyPanel::MakeReadyMessage(uint8_t (&out)[kReadyBytes]) const
{
    out[0] = mSubMessage;
    out[1] = mMatch ? mMatch->GetGameplayIndex() : 0;
    out[2] = 1;
    // What the server reads from the last four bytes is its own affair: zero, never stale.
    out[3] = out[4] = out[5] = out[6] = 0;
}

bool cLobbyPanel::HandleUIMessage(IUIWindow*, const sUIMessage& message)
{
    if (message.mType != kCommandClass || message.mControl != kReadyControl)
        return false;
    // While disconnected nothing is sent, but the press still counts as handled.
    if (mMatch && mMatch->IsGameServerConnected())
    {
        uint8_t bytes[kReadyBytes];
        MakeReadyMessage(bytes);
        mMatch->SendToGameServer(mFamily, bytes, kReadyBytes);
    }
    return true;
}

// Uses mMatch unchecked; Refresh has tested it before calling.
void cLobbyPanel::FillRow(IUIWindow& row, const cHudPlayer& player)
{
    std::string name;
    if (IUIWindow* text = row.FindChild(kRowName))
        if (mMatch->GetPlayerName(player.mOnlineId, name))
            text->SetCaption(ConvertToString16FromString8(name));
    for (int32_t j = 0; j < cHudPlayer::kDeck; ++j)
    {
        IUIWindow* image = row.FindChild(kRowImage + uint32_t(j));
        Zo::ResourceKey key;
        if (!image || player.mSharedAssets[j] == 0 || !mMatch->LookupSharedAssetKey(player.mSharedAssets[j], key))
            continue;
        // Only the key's type is replaced, so the lookup asks for the image form of the same
        // resource.
        key.mType = kImageType;
        image->SetDrawableImage(mLayouts ? mLayouts->LoadUIImage(key) : nullptr);
    }
    IUIWindow* frame = row.FindChild(kRowBarFrame);
    IUIWindow* fill = row.FindChild(kRowBarFill);
    if (frame && fill)
    {
        float frameArea[4];
        float fillArea[4];
        frame->GetArea(frameArea);
        fill->GetArea(fillArea);
        // The fill keeps its left edge and takes its width from the frame: a frame from 10 to 110,
        // a fill starting at 10 and a progress of 0.25 put the right edge at 35.
        fillArea[2] = fillArea[0] + (frameArea[2] - frameArea[0]) * player.mProgress;
        fill->SetArea(fillArea);
    }
    row.SetFlag(kVisibleFlag, true);
}

// Rows fill from the front, so the used count is also the first row to hide: 2 hides just the
// third, 3 hides none.
void cLobbyPanel::HideRowsFrom(uint32_t base, int32_t used)
{
    for (int32_t n = used; n < kRowsPerGroup; ++n)
        if (IUIWindow* row = FindWindow(base + uint32_t(n)))
            row->SetFlag(kVisibleFlag, false);
}

void cLobbyPanel::Refresh()
{
    if (!mLayout || !mMatch)
        return;
    std::vector<uint8_t> players;
    mMatch->GetPlayerIndices(players);
    int32_t team1 = 0;
    int32_t team2 = 0;
    int32_t other = 0;
    for (uint8_t index : players)
    {
        cHudPlayer player;
        if (!mMatch->GetPlayer(index, player))
            continue;
        uint32_t rowId = 0;
        // A full team group spills into the others: a fourth team 1 player takes the first free
        // row there. In Kill Race team 2 goes straight to the others, since its row ids serve team
        // 1. Once the others are full too, the id stays 0 and the player is not shown.
        if (player.mTeam == 1 && team1 < kRowsPerGroup)
            rowId = mTeamOneRows + uint32_t(team1++);
        else if (mTeamTwoRows && player.mTeam == 2 && team2 < kRowsPerGroup)
            rowId = kRowsTeam2 + uint32_t(team2++);
        else if (other < kRowsPerGroup)
            rowId = kRowsOther + uint32_t(other++);
        if (rowId == 0)
            continue;
        if (IUIWindow* row = FindWindow(rowId))
            FillRow(*row, player);
    }
    HideRowsFrom(mTeamOneRows, team1);
    if (mTeamTwoRows)
        HideRowsFrom(kRowsTeam2, team2);
    HideRowsFrom(kRowsOther, other);
}

cJuggernautLobbyUI::cJuggernautLobbyUI(IUILayouts* layouts, IHudMatch* match)
    : cLobbyPanel(layouts, match, kLayout, kClassId, kRowsTeam1, true, 1, kGmsJuggernautPlayerMsgs)
{
}

cKillRaceLobbyUI::cKillRaceLobbyUI(IUILayouts* layouts, IHudMatch* match)
    : cLobbyPanel(layouts, match, kLayout, kClassId, kRowsTeam2, false, 3, kGmsKillRacePlayerMsgs)
{
}

// ---- cStatsPanel ----

void cStatsPanel::ShowStats(const cUIStatusRecord& record)
{
    if (!mLayout)
        return;
    for (int i = 0; i < 3; ++i)
    {
        IUIWindow* text = FindWindow(kTexts[i]);
        if (!text)
            continue;
        char number[16];
        // Sixteen bytes hold the longest 32-bit value, eleven characters with its sign, and the
        // terminator.
        std::snprintf(number, sizeof number, "%d", int32_t(record.mValues[i]));
        text->SetCaption(ConvertToString16(number));
    }
}

IPvpLobbyScreen* CreateLobbyPanel(int32_t kind, IUILayouts* layouts, IHudMatch* match)
{
    cLobbyPanel* panel = nullptr;
    if (kind == IPvpScreens::kLobbyJuggernaut)
        panel = new (std::nothrow) cJuggernautLobbyUI(layouts, match);
    else if (kind == IPvpScreens::kLobbyKillRace)
        panel = new (std::nothrow) cKillRaceLobbyUI(layouts, match);
    // A new panel counts 0, so this makes it 1 and the caller's single Release deletes it. A
    // failed allocation returns null, as an unknown kind does.
    if (panel)
        panel->AddRef();
    return panel;
}
