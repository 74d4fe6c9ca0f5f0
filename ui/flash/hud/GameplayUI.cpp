/*
 * Builds the in-level HUD from the borrowed services and drives it frame by frame. Create runs
 * Init, which makes the widgets in catalogue order, loads them and hands them to the manager;
 * Destroy runs Shutdown, which takes everything down from the back. Between the two,
 * SetHoverObject records what lies under the cursor, and Update lets the widgets and overhead bars
 * work before it refreshes portraits, grey screen, cast bar and loot tooltip through the world
 * interface. The shared state block carries one-frame requests to the widgets, so Update clears
 * them last.
 */
#include "ui/flash/hud/GameplayUI.h"

#include "app/kernel/AppLog.h"
#include "ui/flash/IGameUIManager.h"
#include "ui/flash/UIState.h"
#include "ui/flash/hud/ActionBar.h"
#include "ui/flash/hud/ArenaWidgets.h"
#include "ui/flash/hud/Catalysts.h"
#include "ui/flash/hud/HealthBars.h"
#include "ui/flash/hud/HudMatch.h"
#include "ui/flash/hud/LobbyPanels.h"
#include "ui/flash/hud/LootToast.h"
#include "ui/flash/hud/StatusWidgets.h"
#include "ui/flash/hud/Buffs.h"
#include "ui/flash/hud/HUDWidgets.h"
#include "ui/flash/hud/NPCBar.h"
#include "ui/flash/hud/HudGame.h"
#include "ui/flash/hud/PlayerDeck.h"
#include "ui/flash/hud/HudWorld.h"

#include <cstring>
#include <new>

namespace {

// The catalogue positions of the widgets (the n-th loads at depth 149 + n).
enum : int32_t
{
    kPositionBase = 1,
    kPositionActionBar = 2,
    kPositionBuffs = 3,
    kPositionNPCBar = 4,
    kPositionPlayerDeck = 5,
    kPositionOverdrive = 6,
    kPositionXPBar = 7,
    kPositionBeamOut = 8,
    kPositionTimer = 9,
    kPositionCatalysts = 10,
    kPositionWarning = 11,
    kPositionScoreboard = 12,
    kPositionCountdown = 13,
    kPositionVictoryDefeat = 14,
    kPositionToaster = 15,
    // The highest position, 16, equals kWidgetRoom, the room both widget lists are declared with;
    // keep the two in step when adding a widget.
    kPositionCardSelect = 16,
};

} // namespace

cGameplayUI* cGameplayUI::Create(const cServices& services)
{
    // Init dereferences both of these without a further check, so this is the one place that
    // guards them.
    if (!services.mpUI || !services.mpState)
        return nullptr;
    auto* hud = new (std::nothrow) cGameplayUI(services);
    if (hud)
        hud->Init();
    return hud;
}

void cGameplayUI::Destroy(cGameplayUI* hud)
{
    if (!hud)
        return;
    // The destructor calls Shutdown again. The second run finds empty lists and null pointers and
    // so does nothing, a property every step added to Shutdown has to keep.
    hud->Shutdown();
    delete hud;
}

cGameplayUI::~cGameplayUI() { Shutdown(); }

// Takes ownership of the widget. A failed allocation arrives as null and is skipped, so the list
// index can fall behind the catalogue position; mPositions therefore grows in step with mWidgets
// and keeps the real position of each entry.
void cGameplayUI::AddWidget(cHUDElement* widget, int32_t cataloguePosition)
{
    if (!widget)
        return;
    mWidgets.push_back(widget);
    mPositions.push_back(cataloguePosition);
}

void cGameplayUI::Init()
{
    cFlashUI& ui = *mServices.mpUI;
    if (mServices.mpWorld)
        mServices.mpWorld->LoadLayout();
    if (mServices.mpMatch)
        mServices.mpMatch->BeginLevel();
    if (mServices.mEnableHealthBars)
        mHealthBars = new (std::nothrow) cHealthBars(ui, mServices.mpMatch);
    // The widgets in catalogue order, then each loaded and registered in that order.
    cUIState& state = *mServices.mpState;
    IHudGame* game = mServices.mpGame;
    AddWidget(new (std::nothrow) cHUDBase(ui), kPositionBase);
    AddWidget(new (std::nothrow) cActionBar(ui, state, game), kPositionActionBar);
    AddWidget(new (std::nothrow) cBuffs(ui, game), kPositionBuffs);
    // The callback reads mTargetId at the time of the call, so the bar follows later hover
    // changes. It captures this, which holds because Shutdown deletes the widget before the HUD
    // goes.
    AddWidget(new (std::nothrow) cNPCBar(ui, game, [this] { return mTargetId; }), kPositionNPCBar);
    AddWidget(new (std::nothrow) cPlayerDeck(ui, state, game), kPositionPlayerDeck);
    IHudMatch* match = mServices.mpMatch;
    AddWidget(new (std::nothrow) cOverdrive(ui, state, game, match), kPositionOverdrive);
    AddWidget(new (std::nothrow) cXPBar(ui, match), kPositionXPBar);
    AddWidget(new (std::nothrow) cBeamOut(ui, match), kPositionBeamOut);
    AddWidget(new (std::nothrow) cTimer(ui, match), kPositionTimer);
    AddWidget(new (std::nothrow) cCatalysts(ui, state, match), kPositionCatalysts);
    AddWidget(new (std::nothrow) cWarningMessage(ui, game, match), kPositionWarning);
    AddWidget(new (std::nothrow) cScoreboard(ui, state, match), kPositionScoreboard);
    AddWidget(new (std::nothrow) cCountdown(ui, state, match), kPositionCountdown);
    AddWidget(new (std::nothrow) cVictoryDefeat(ui, match), kPositionVictoryDefeat);
    AddWidget(new (std::nothrow) cToaster(ui, state), kPositionToaster);
    AddWidget(new (std::nothrow) cCardSelectWindow(ui, state, game), kPositionCardSelect);
    for (size_t i = 0; i < mWidgets.size(); ++i)
    {
        // The depth comes from the position, not from i: if the buffs could not be made, the NPC
        // bar at position 4 still loads at 150 - 1 + 4 = 153.
        mWidgets[i]->Load(kFirstDepth - 1 + mPositions[i]);
        if (mServices.mpManager)
            mServices.mpManager->AddScreen(mWidgets[i]);
    }
    mServices.mpState->ClearFrameRequests();
    // These two flags live in the borrowed state block and could still hold values set before this
    // HUD, so they start from 0 here.
    mServices.mpState->mScoreboardHeld = 0;
    mServices.mpState->mShowCreatureSwap = 0;
}

void cGameplayUI::Shutdown()
{
    // The widgets from the back.
    while (!mWidgets.empty())
    {
        cHUDElement* widget = mWidgets.back();
        // The entry leaves both lists before its teardown, so FindWidget can no longer return a
        // widget that is being unloaded.
        mWidgets.resize(mWidgets.size() - 1);
        mPositions.resize(mPositions.size() - 1);
        // Unregistered before the delete, or the manager would be left with a pointer to a dead
        // widget.
        if (mServices.mpManager)
            mServices.mpManager->RemoveScreen(widget);
        // Unload is virtual and has to run while the derived widget still exists; the base
        // destructor only releases the movie values and leaves the movie loaded.
        widget->Unload();
        delete widget;
    }
    delete mHealthBars;
    mHealthBars = nullptr;
    if (mServices.mpWorld)
        mServices.mpWorld->UnloadLayout();
    if (cStatsPanel* panel = mStatsPanel)
    {
        // The member is cleared first, so GetStatsPanel already answers null while the panel
        // closes. ReleasePanel then gives back the reference taken in CreateStatsPanel.
        mStatsPanel = nullptr;
        panel->Close();
        panel->ReleasePanel();
    }
    if (mServices.mpWorld)
    {
        // Both screen effects belong to the level and would otherwise stay on after the HUD is
        // gone.
        mServices.mpWorld->SetRedTinge(false);
        mServices.mpWorld->SetGrayScale(false);
    }
    mGreyShown = false;
    // Makes a repeated Shutdown skip the layout and the screen effects.
    mServices.mpWorld = nullptr;
}

// Compares the text of the names, so the argument must not be null.
cHUDElement* cGameplayUI::FindWidget(const char* movieName) const
{
    for (cHUDElement* widget : mWidgets)
        if (std::strcmp(widget->GetMovieName(), movieName) == 0)
            return widget;
    return nullptr;
}

void cGameplayUI::Update()
{
    for (cHUDElement* widget : mWidgets)
        widget->Update();
    if (mHealthBars)
        mHealthBars->Update();
    IHudWorld* world = mServices.mpWorld;
    IHudGame* game = mServices.mpGame;
    if (world && world->IsLayoutShown())
    {
        const uint32_t creature = game && game->HasLocalPlayer() ? game->GetCreatureHandle() : 0;
        // Portraits are filled once per creature. A handle of 0 leaves the remembered one alone,
        // so the same creature coming back does not fill them again.
        if (creature != 0 && creature != mPortraitCreature)
        {
            world->FillPortraits();
            mPortraitCreature = creature;
        }
        if (game && game->HasLocalPlayer())
        {
            UpdateCreature(*world, *game);
            UpdateLootTooltip(*world);
        }
    }
    // Last, after the widgets have had their chance to read the requests in their own Update.
    mServices.mpState->ClearFrameRequests();
}

void cGameplayUI::QueueLootToast(uint32_t lootObject)
{
    // The leading :: is needed: inside the class the plain name finds this method instead of the
    // free function that does the work.
    if (mServices.mpMatch)
        ::QueueLootToast(*mServices.mpState, *mServices.mpMatch, lootObject);
}

bool cGameplayUI::WantsHealthBar(uint32_t objectHandle)
{
    return mHealthBars && mHealthBars->WantsBar(objectHandle);
}

uint32_t cGameplayUI::AddHealthBar(uint32_t objectHandle)
{
    return mHealthBars ? mHealthBars->Add(objectHandle) : 0;
}

void cGameplayUI::RemoveHealthBar(uint32_t barHandle)
{
    if (mHealthBars)
        mHealthBars->Remove(barHandle);
}

void cGameplayUI::CreateStatsPanel(IUIWindow* parent)
{
    // One panel per HUD: further calls are ignored until Shutdown drops it.
    if (mStatsPanel)
        return;
    mStatsPanel = new (std::nothrow) cStatsPanel(mServices.mpLayouts);
    if (!mStatsPanel)
        return;
    // The HUD's own reference, held from before Open until Shutdown releases it.
    mStatsPanel->AddRefPanel();
    mStatsPanel->Open(parent);
}

void cGameplayUI::ShowStats(const uint8_t record[7])
{
    if (mStatsPanel && record)
        mStatsPanel->ShowStats(cUIStatusRecord::FromBytes(record));
}

void cGameplayUI::SetHoverObject(uint32_t handle)
{
    IHudWorld* world = mServices.mpWorld;
    // An object under the cursor is not taken as target while the cursor is in the edge band; it
    // then counts like no object and the current target runs out.
    if (handle != 0 && !(world && world->IsCursorInEdgeBand()))
    {
        mTargetTimer = 0.0f;
        mTargetId = handle;
    }
    else if (mTargetId != 0)
    {
        mTargetTimer -= world ? world->GetFrameSeconds() : 0.0f;
        if (mTargetTimer <= 0.0f)
            mTargetId = 0;
    }
    // Independent of the target: loot is taken from the handle even in the edge band.
    // UpdateLootTooltip acts on it during Update.
    mHoverLootId = handle != 0 && world && world->HasLootTooltip(handle) ? handle : 0;
}

void cGameplayUI::UpdateLootTooltip(IHudWorld& world)
{
    // Calls into the world only on a change. While the layout is hidden Update does not come here,
    // so a change waits until it is shown again.
    if (mShownLootId == mHoverLootId)
        return;
    mShownLootId = mHoverLootId;
    world.HideLootTooltip();
    if (mShownLootId != 0)
        world.ShowLootTooltip(mShownLootId);
}

void cGameplayUI::UpdateCreature(IHudWorld& world, IHudGame& game)
{
    // Without an active creature the grey screen, swap flag and cast bar all stay as the last
    // frame left them.
    if (!game.HasCreature() || game.GetActiveDeckIndex() == -1)
        return;
    double health = 0.0, maxHealth = 0.0, mana = 0.0, maxMana = 0.0;
    game.GetCreatureVitals(health, maxHealth, mana, maxMana);
    double fraction = HudFraction(health, maxHealth);
    // Clamped so that the exact comparison below works: -5 of 100 becomes 0 and counts as down,
    // while 30 of 120 stays 0.25. A maximum of 0 also gives 0.
    fraction = fraction < 0.0 ? 0.0 : fraction > 1.0 ? 1.0 : fraction;
    const bool dead = fraction == 0.0;
    world.SetGrayScale(dead);
    if (dead != mGreyShown)
    {
        mGreyShown = dead;
        AppLog(dead ? "game UI: the player's creature is down: the screen turns grey"
                    : "game UI: the screen is in colour again");
    }
    // Offered only while the creature is down and another is left. The widgets have already run
    // this frame, so their Update meets the new value in the next one.
    mServices.mpState->mShowCreatureSwap = dead && game.HasCreatureLeft() ? 1 : 0;
    UpdateCastBar(world, game);
}

void cGameplayUI::UpdateCastBar(IHudWorld& world, IHudGame& game)
{
    cHudCast cast;
    cHudAbility ability;
    const double now = game.GetSimTimeMs();
    // The order matters: GetCast fills in the ability id that GetAbility looks up. A cast whose
    // end has been reached hides the bar, which also keeps the span below from being used once it
    // is over.
    if (!game.GetCast(cast) || !game.GetAbility(cast.mAbilityId, ability) || !ability.mCastBar || !(now < cast.mEndMs))
    {
        world.SetWindowVisible(kCastBar, false);
        return;
    }
    // The name is written only while the bar is still hidden, that is on the frame it appears.
    if (!world.IsWindowVisible(kCastBar))
        world.SetWindowText(kCastBarName, ability.mName.empty() ? u"Unknown Ability Name" : ability.mName);
    double fraction = 0.0;
    // A pending cast shows an empty fill. A running one from 1000 to 3000 ms gives 0.25 at 1500
    // ms, and never less than 0.01, so its fill is not empty even at the start.
    if (!cast.mPending)
    {
        fraction = HudFraction(now - cast.mStartMs, cast.mEndMs - cast.mStartMs);
        fraction = fraction < 0.01 ? 0.01 : fraction > 1.0 ? 1.0 : fraction;
    }
    world.SetWindowVisible(kCastBar, true);
    float frame[4] = {};
    float fill[4] = {};
    if (world.GetWindowArea(kCastBarFrame, frame) && world.GetWindowArea(kCastBarFill, fill))
    {
        // The right edge stays and the left one moves, with the frame's width as full length: a
        // frame from 100 to 300 and a fill ending at 300 put the left edge at 250 for 0.25.
        fill[0] = fill[2] - (frame[2] - frame[0]) * float(fraction);
        world.SetWindowArea(kCastBarFill, fill);
    }
}
