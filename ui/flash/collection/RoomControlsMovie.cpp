/*
 * Connects two flat Flash panels to the account catalogue and to the room's screen. Clicks come in
 * through static callbacks that only store a request in public fields; the screen reads those
 * fields, acts, and then calls UpdateArrows so that finished requests end. Data goes out as Invoke
 * calls on the movie object, which exists only between OnLoadComplete and Unload, so the senders
 * check mLoaded first. Both classes hand their own address to the Flash UI, so an object must stay
 * alive and in place from Load until Unload.
 */
#include "ui/flash/collection/RoomControlsMovie.h"

#include "client/account/TarnAccountCatalogs.h"
#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"

namespace Collection {

namespace {

constexpr const char* kFilterCallback = "CollectionRoomControls.OnFilterButtonClicked";
constexpr const char* kShowLockedCallback = "CollectionRoomControls.OnShowLockedClicked";
constexpr const char* kArrowCallback = "CollectionRoomControls.OnArrowButtonClicked";
// Unload unregisters by name alone, so the function pointers stay null. The names must match the
// entries in Load: one missing here would stay registered with this object as its handler.
const FlashCallbackEntry kCallbackNames[] = {{nullptr, kFilterCallback}, {nullptr, kShowLockedCallback},
                                             {nullptr, kArrowCallback}};

// The order matters: SendDefaults sends the first two texts, then the allowance flag, then the
// third.
constexpr uint32_t kAgentTexts[3] = {0x0B615594, 0x0B615595, 0x0A4B15D8};
constexpr uint32_t kOwnedToken = 0x38D5D560;
constexpr uint32_t kTotalToken = 0xE22C6BE7;
constexpr uint32_t kAllowanceToken = 0xC96861F3;
constexpr uint32_t kLevelToken = 0x52194810;

// The movie's number as a whole number in [0, limit), or -1 for anything else.
int32_t ChoiceArgument(const FlashValue* arguments, uint32_t count, uint32_t index, int32_t limit)
{
    const FlashValue& value = FlashArgument(arguments, count, index);
    if (!value.IsNumber())
        return -1;
    // Rounding comes before the range check, so with a limit of 7 the number 6.4 gives 6, while
    // 6.6 becomes 7 and gives -1.
    const int32_t choice = FlashNumberToInt(value.GetNumber(), eFlashRounding::kNearest);
    return choice >= 0 && choice < limit ? choice : -1;
}

} // namespace

void cRoomControlsMovie::Load()
{
    cFlashUI* ui = GetScreenFlashUI();
    if (!ui)
        return;
    const FlashCallbackEntry entries[] = {{&OnFilterButtonClicked, kFilterCallback},
                                          {&OnShowLockedClicked, kShowLockedCallback},
                                          {&OnArrowButtonClicked, kArrowCallback}};
    // Registered before the movie is loaded, so the handlers are in place by the time its buttons
    // can call them.
    ui->RegisterCallbacks(this, entries, 3);
    ui->LoadMovie(kMovieFile, kMovieName, kDepth, &OnLoadComplete, this);
}

void cRoomControlsMovie::Unload()
{
    // The values go before the movie: the movie must not be left with references.
    mValues.Release();
    // Without a UI there is nothing to unregister or unload, but the values above are released all
    // the same.
    if (cFlashUI* ui = GetScreenFlashUI()) {
        ui->UnregisterCallbacks(kCallbackNames, 3);
        ui->UnloadMovie(kMovieName);
    }
}

void cRoomControlsMovie::OnLoadComplete(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* controls = static_cast<cRoomControlsMovie*>(handler);
    controls->mValues.Keep(arguments, count);
    // Both counts stay 0 without a catalogue, and the movie is still sent "0 of 0" rather than
    // nothing.
    uint32_t owned = 0, total = 0;
    if (cTarnAccountCatalogs* catalogs = RoomCatalogs())
        CountCreatures(*catalogs, owned, total);
    cFlashArguments values;
    values.Number(double(owned)).Number(double(total)).InvokeOn(controls->mValues.mMovie, "SetQuantityText");
}

void cRoomControlsMovie::OnFilterButtonClicked(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    const int32_t kind = ChoiceArgument(arguments, count, 0, kFilterKinds);
    // A click only records the wanted kind. An argument outside 0 to 6, or one that isn't a
    // number, leaves the previous request standing.
    if (kind >= 0)
        static_cast<cRoomControlsMovie*>(handler)->mRequestedFilterKind = kind;
}

void cRoomControlsMovie::OnShowLockedClicked(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    const FlashValue& show = FlashArgument(arguments, count, 0);
    // Only a real boolean counts: a number such as 1 is ignored and the last choice stays.
    if (show.GetKind() == FlashKit::kValueBoolean)
        static_cast<cRoomControlsMovie*>(handler)->mRequestedShowLocked = show.GetBool();
}

// Turns a button into a scroll request that stays set until UpdateArrows clears it or another
// button replaces it. Button 3 with true stores request 4 as a one-shot, which the next
// UpdateArrows sets back to 0; with false, request 4 holds until the list reaches a limit.
void cRoomControlsMovie::OnArrowButtonClicked(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* controls = static_cast<cRoomControlsMovie*>(handler);
    // Buttons 0 to 3: page back, one back, one forward, page forward.
    constexpr int32_t kRequests[4] = {3, 1, 2, 4};
    const int32_t button = ChoiceArgument(arguments, count, 0, 4);
    if (button >= 0)
        controls->mArrowRequest = kRequests[button];
    // Anything but a boolean true means a held request.
    const FlashValue& once = FlashArgument(arguments, count, 1);
    controls->mArrowOneShot = once.GetKind() == FlashKit::kValueBoolean && once.GetBool();
}

void cRoomControlsMovie::UpdateArrows(bool atStart, bool atEnd)
{
    // This runs even before the movie has loaded, so a one-shot request lasts for a single pass of
    // the screen. Calling UpdateArrows before the screen has read mArrowRequest would lose the
    // click.
    if (mArrowOneShot) {
        mArrowRequest = 0;
        mArrowOneShot = false;
    }
    // The enabled flags don't change before the load, so a limit reached meanwhile is still seen
    // as a change, and sent, on the first call afterwards.
    if (!mValues.mLoaded)
        return;
    // Keeps enabled as the opposite of atLimit and calls the movie only when it flips. Arriving at
    // the end clears the request and sends false once; later frames at the end return early, and
    // leaving it sends true.
    const auto follow = [this](bool atLimit, bool& enabled, const char* function) {
        if (atLimit && enabled) {
            mArrowRequest = 0;
            enabled = false;
        } else if (!atLimit && !enabled) {
            enabled = true;
        } else {
            return;
        }
        cFlashArguments values;
        values.Bool(enabled).InvokeOn(mValues.mMovie, function);
    };
    // The two limits are independent: a list short enough to be at its start and its end at once
    // disables both pairs. Back is the movie's "down" and forward its "up".
    follow(atStart, mBackEnabled, "SetDownArrowsEnabled");
    follow(atEnd, mForwardEnabled, "SetUpArrowsEnabled");
}

// mShown starts true, so a first call with true plays no label and only a later false plays the
// outro.
void cRoomControlsMovie::SetShown(bool show) { PlayShownLabel(mValues, mShown, show, "intro", "outro"); }

// This panel has no buttons to listen to, so the load callback is its only link back.
void cAgentMovie::Load()
{
    if (cFlashUI* ui = GetScreenFlashUI())
        ui->LoadMovie(kMovieFile, kMovieName, kDepth, &OnLoadComplete, this);
}

void cAgentMovie::Unload()
{
    // Released first, as in the room controls, so that no reference outlives the movie.
    mValues.Release();
    if (cFlashUI* ui = GetScreenFlashUI())
        ui->UnloadMovie(kMovieName);
}

void cAgentMovie::OnLoadComplete(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* agent = static_cast<cAgentMovie*>(handler);
    agent->mValues.Keep(arguments, count);
    agent->SendDefaults();
}

void cAgentMovie::SendDefaults()
{
    cTarnAccountCatalogs* catalogs = RoomCatalogs();
    // Called from OnLoadComplete, and callable again when the counts change; without a loaded
    // movie or a catalogue the texts stay as they were.
    if (!mValues.mLoaded || !catalogs)
        return;
    uint32_t owned = 0, total = 0;
    CountCreatures(*catalogs, owned, total);
    const uint32_t allowance = UnlockAllowance(*catalogs);
    // One token list serves all three texts. The owned and total counts are padded to three
    // digits, so 7 reads "007" and 1234 stays "1234"; the allowance and level aren't padded.
    const std::vector<cStringDetokenizer::Override> tokens = {
        {kOwnedToken, FormatNumber("%.03lld", owned)},
        {kTotalToken, FormatNumber("%.03lld", total)},
        {kAllowanceToken, FormatNumber("%lld", allowance)},
        {kLevelToken, FormatNumber("%lld", PlayerLevel(*catalogs))},
    };
    cFlashArguments values;
    values.TextW(RoomText(kCollectionTable, kAgentTexts[0], tokens))
        .TextW(RoomText(kCollectionTable, kAgentTexts[1], tokens))
        .Bool(allowance != 0)
        .TextW(RoomText(kCollectionTable, kAgentTexts[2], tokens))
        .InvokeOn(mValues.mMovie, "InitData_Default");
}

void cAgentMovie::UpdateRollover(const AccountCreature* creature, uint32_t number)
{
    if (!mValues.mLoaded)
        return;
    cTarnAccountCatalogs* catalogs = RoomCatalogs();
    // A missing catalogue hides the rollover too, because the collectable flag can't be worked out
    // without the player's level.
    if (!creature || !catalogs) {
        cFlashArguments none;
        none.InvokeOn(mValues.mMovie, "HideRollover");
        return;
    }
    // An unowned creature whose mSortKey is 10 is collectable from level 10 on; at level 9, or
    // once owned, it is not.
    const bool collectable = !creature->mOwned && PlayerLevel(*catalogs) >= creature->mSortKey;
    cFlashArguments values;
    // The movie receives these by position, so their order and number are part of its interface. A
    // deck id of -1 sends false for the deck flag.
    values.Number(double(number))
        .Number(double(creature->mCreatureType))
        .Number(double(creature->mCreatureClass))
        .Bool(!creature->mOwned)
        .Bool(collectable)
        .Bool(creature->mPveDeckId != -1)
        .TextW(creature->mDisplayName)
        .TextW(u"")
        .InvokeOn(mValues.mMovie, "ShowRollover");
}

void cAgentMovie::SetShown(bool show) { PlayShownLabel(mValues, mShown, show, "intro", "outro"); }

} // namespace Collection
