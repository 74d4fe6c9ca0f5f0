/*
 * Keeps a sorted, filtered list of creature ids and answers a Flash movie that shows it page by
 * page. Load reads the edited creature's id, builds the list, registers the callbacks and starts
 * the movie; OnLoadComplete then stores the movie's two values, through which later calls reach
 * it. The movie sends slot numbers, which SlotPosition turns into list positions and RecordAt into
 * account records. The list, page and filter are the shared state: a filter change rebuilds the
 * list and goes back to the first page, a page change just moves mPage, and both end in
 * SetupPaging. Close undoes the set-up and deletes the screen.
 */
#include "editor/mode/game/EditorCollectionUI.h"

#include "editor/mode/game/EditorScreenHooks.h"

#include "app/kernel/ResourceKeyText.h"
#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"
#include "client/account/TarnAccountCatalogs.h"
#include "src/online/IOrvelOnline.h"
#include "ui/flash/IGameUI.h"
#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

namespace {

// The handler must have been passed as a cTarnEditorCollectionUI pointer, as Load does with this.
// A pointer to the IFlashScreen base would not be a valid source for this cast from void.
cTarnEditorCollectionUI* Screen(void* handler) { return static_cast<cTarnEditorCollectionUI*>(handler); }

// The text of the thumbnail key the shared-asset cache holds for the asset id (the zero key's
// text when it holds none).
std::string ThumbnailText(IGameClient& client, uint64_t assetId)
{
    Zo::ResourceKey key{};
    // The key is zeroed again when either lookup fails, so that nothing a failed lookup may have
    // written into it reaches the text.
    if (!client.LookupSharedAssetInfo(assetId) || !client.LookupSharedAssetKey(assetId, key))
        key = Zo::ResourceKey{};
    std::string text;
    ResourceKeyToString(key, text);
    return text;
}

IChatUI* Chat()
{
    IGameUI* ui = gNeighbourServices.mGameUI;
    return ui ? ui->GetChatUI() : nullptr;
}

} // namespace

// Load pairs these names with their functions by index, so a change of order here has to be made
// there too. The destructor and Close walk the same array to unregister.
const char* const cTarnEditorCollectionUI::kCallbackNames[kCallbackCount] = {
    "EditorCollection.Shown",
    "EditorCollection.Hidden",
    "EditorCollection.EditCreature",
    "EditorCollection.CreatureProfile",
    "EditorCollectionCreatureSlot.GetCreatureInfo",
    "EditorCollection.ChangePageNumber",
    "EditorCollection.ChangeFilter",
};

bool FlashArgumentToInt32(const FlashValue* arguments, uint32_t count, uint32_t index, int32_t& out)
{
    const FlashValue& value = FlashArgument(arguments, count, index);
    if (!value.IsNumber())
        return false;
    // Truncating before the range test lets a fraction just past the limit through: 2147483647.9
    // becomes 2147483647 and passes, while 2147483648.0 fails. The test has to come before the
    // cast, because converting NaN or an out-of-range double to int32_t is undefined. On failure
    // out keeps its old value.
    const double number = std::trunc(value.GetNumber());
    if (!std::isfinite(number) || number < -2147483648.0 || number > 2147483647.0)
        return false;
    out = int32_t(number);
    return true;
}

// The reserve merely avoids early reallocations; the list may grow past 100.
cTarnEditorCollectionUI::cTarnEditorCollectionUI(cFlashUI& ui) : mUI(ui) { mCreatures.reserve(100); }

cTarnEditorCollectionUI::~cTarnEditorCollectionUI()
{
    // Covers a screen destroyed without Close. Close unregisters the names itself and clears the
    // flag, so the delete at its end does not do so a second time.
    if (mRegistered)
    {
        for (const char* name : kCallbackNames)
            mUI.UnregisterCallback(name);
        mRegistered = false;
    }
}

cTarnEditorCollectionUI* cTarnEditorCollectionUI::Create()
{
    cFlashUI* ui = GetScreenFlashUI();
    if (!ui)
        return nullptr;
    auto* screen = new (std::nothrow) cTarnEditorCollectionUI(*ui);
    if (!screen)
        return nullptr;
    screen->Load();
    AddScreenToGameUI(screen);
    return screen;
}

void cTarnEditorCollectionUI::Close(cTarnEditorCollectionUI* screen)
{
    if (!screen)
        return;
    // The screen leaves the game UI first, then loses its callbacks, so neither still refers to it
    // when the movie is unloaded and the object deleted.
    RemoveScreenFromGameUI(screen);
    for (const char* name : kCallbackNames)
        screen->mUI.UnregisterCallback(name);
    screen->mRegistered = false;
    // The movie's values go before the movie does.
    screen->mMovieClip.SetNull();
    screen->mMovieObject.SetNull();
    screen->mUI.UnloadMovie(kMovieName);
    screen->mLoaded = false;
    screen->mVisible = false;
    delete screen;
}

void cTarnEditorCollectionUI::ClearBusy(cTarnEditorCollectionUI* screen)
{
    if (screen)
        screen->mBusy = false;
}

bool cTarnEditorCollectionUI::Load()
{
    // Has to be read before RebuildList, which leaves this id out of the list. The id is not read
    // again later, so the exclusion holds for the screen's lifetime.
    mEditedCreatureId = EditedCreatureId();
    RebuildList();
    const FlashCallbackEntry entries[kCallbackCount] = {
        {&OnShown, kCallbackNames[0]},           {&OnHidden, kCallbackNames[1]},
        {&OnEditCreature, kCallbackNames[2]},    {&OnCreatureProfile, kCallbackNames[3]},
        {&OnGetCreatureInfo, kCallbackNames[4]}, {&OnChangePageNumber, kCallbackNames[5]},
        {&OnChangeFilter, kCallbackNames[6]},
    };
    mUI.RegisterCallbacks(this, entries, kCallbackCount);
    mRegistered = true;
    mUI.LoadMovie(kMovieFile, kMovieName, kDepth, &OnLoadComplete, this);
    return true;
}

void cTarnEditorCollectionUI::SetVisible(bool show)
{
    // Until OnLoadComplete has stored the clip there is nothing to show or hide. A call made
    // before that is dropped, not remembered, and OnLoadComplete sets mVisible to true regardless.
    if (mMovieClip.IsUndefined() || mMovieClip.IsNull())
        return;
    mVisible = show;
    FlashSetVisible(mMovieClip, show);
}

void cTarnEditorCollectionUI::RebuildList()
{
    // Page and list are reset before the services are checked, so a missing client or catalog
    // leaves an empty list on page 0 and no stale ids.
    mPage = 0;
    mCreatures.clear();
    IGameClient* client = gNeighbourServices.mGameClient;
    cTarnAccountCatalogs* catalogs = client ? client->GetItemCatalogs() : nullptr;
    if (!catalogs)
        return;
    for (uint32_t id : catalogs->mHeroList)
    {
        const AccountCreature& record = client->FindCachedEntry(id);
        // An entry is skipped if it is not owned, is the creature being edited, or has another
        // type than the filter. With mFilter at 5 (kAllSciences) the type is not compared; with 2,
        // just records whose mCreatureType is 2 remain.
        if (!record.mOwned || id == mEditedCreatureId ||
            (mFilter != kAllSciences && mFilter != record.mCreatureType))
            continue;
        mCreatures.push_back(id);
    }
    // Highest mSortKey first. The sort is not stable, so creatures with equal keys may come out in
    // either order.
    std::sort(mCreatures.begin(), mCreatures.end(), [client](uint32_t a, uint32_t b) {
        return client->FindCachedEntry(a).mSortKey > client->FindCachedEntry(b).mSortKey;
    });
}

void cTarnEditorCollectionUI::SetupPaging()
{
    const int64_t count = int64_t(mCreatures.size());
    // Rounds up to whole pages: 13 creatures give (13 + 5) / 6 = 3 pages, 12 give 17 / 6 = 2.
    const int64_t pages = (count + kPageSize - 1) / kPageSize;
    // Room for the longest texts of both numbers ("-2147483648/-9223372036854775808"), so the
    // page line is never cut short.
    char text[48];
    std::snprintf(text, sizeof text, "%d/%lld", mPage + 1, static_cast<long long>(pages));
    // The two flags say whether there is a page before and a page after this one. With 13
    // creatures, page 1 has a next page because 6 + 6 = 12 is below 13; page 2 has none because 12
    // + 6 = 18 is not. mPage counts from 0, the text from 1.
    cFlashArguments()
        .Bool(mPage != 0)
        .Bool(int64_t(mPage) * kPageSize + kPageSize < count)
        .Text(text)
        .InvokeOn(mMovieObject, "SetupPaging");
}

int64_t cTarnEditorCollectionUI::SlotPosition(const FlashValue* arguments, uint32_t count) const
{
    int32_t slot = 0;
    if (!FlashArgumentToInt32(arguments, count, 0, slot))
        return -1;
    // On page 2, slot 3 gives 2 * 6 + 3 = 15. The sum is made in 64 bits so that a large slot
    // number cannot overflow. The result is checked against the whole list, not against the six
    // slots of the page.
    const int64_t position = int64_t(mPage) * kPageSize + slot;
    return position >= 0 && position < int64_t(mCreatures.size()) ? position : -1;
}

const AccountCreature* cTarnEditorCollectionUI::RecordAt(int64_t position) const
{
    IGameClient* client = gNeighbourServices.mGameClient;
    if (!client || position < 0)
        return nullptr;
    // There is no upper bound check here: the position must come from SlotPosition, with the list
    // unchanged since. A null result means a position of -1 or no game client, so callers that get
    // a record may use the client without testing it again.
    return &client->FindCachedEntry(mCreatures[size_t(position)]);
}

void cTarnEditorCollectionUI::OnLoadComplete(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    cTarnEditorCollectionUI* screen = Screen(handler);
    screen->mMovieClip = FlashArgument(arguments, count, 0);
    screen->mMovieObject = FlashArgument(arguments, count, 1);
    screen->mLoaded = true;
    screen->mVisible = true;
    IGameClient* client = gNeighbourServices.mGameClient;
    IOrvelOnline* online = gNeighbourServices.mOnline;
    // A missing online service counts as being online; the picture of the edited creature is left
    // out just when the service reports offline or there is no client.
    if (client && !(online && online->IsOffline()))
    {
        const AccountCreature& edited = client->FindCachedEntry(screen->mEditedCreatureId);
        cFlashArguments()
            .Text(ThumbnailText(*client, edited.mCreatureId))
            .InvokeOn(screen->mMovieObject, "SetCreatureImage");
    }
    // Comes after mMovieObject is stored, since SetupPaging invokes the movie through it.
    screen->SetupPaging();
}

void cTarnEditorCollectionUI::OnShown(void*, const char*, const FlashValue*, uint32_t)
{
    // OnShown and OnHidden mirror each other: one restores the chat layout and hides the editor
    // window, the other sets chat layout 1 and shows the window again. Neither uses the handler,
    // and either step is skipped when its service or hook is absent.
    if (IChatUI* chat = Chat())
        chat->RestoreLayout();
    if (EditorScreenHooks().mSetEditorWindowVisible)
        EditorScreenHooks().mSetEditorWindowVisible(kEditorWindow, false);
}

void cTarnEditorCollectionUI::OnHidden(void*, const char*, const FlashValue*, uint32_t)
{
    if (IChatUI* chat = Chat())
        chat->SetLayout(1);
    if (EditorScreenHooks().mSetEditorWindowVisible)
        EditorScreenHooks().mSetEditorWindowVisible(kEditorWindow, true);
}

void cTarnEditorCollectionUI::OnEditCreature(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    cTarnEditorCollectionUI* screen = Screen(handler);
    if (screen->mBusy)
        return;
    const AccountCreature* record = screen->RecordAt(screen->SlotPosition(arguments, count));
    if (!record)
        return;
    // Set after the record is found, so a click on an empty slot does not lock the list. From here
    // the edit, profile and info callbacks return at once until ClearBusy; paging and filtering do
    // not look at the flag.
    screen->mBusy = true;
    IGameClient* client = gNeighbourServices.mGameClient;
    client->OpenCreatureEditor(1, client->LookupSharedAssetInfo(record->mCreatureId), record->mCreatureId,
                               record->mpNoun);
}

void cTarnEditorCollectionUI::OnCreatureProfile(void* handler, const char*, const FlashValue* arguments,
                                                uint32_t count)
{
    cTarnEditorCollectionUI* screen = Screen(handler);
    if (screen->mBusy)
        return;
    const AccountCreature* record = screen->RecordAt(screen->SlotPosition(arguments, count));
    if (record && EditorScreenHooks().mShowCreatureProfile)
        EditorScreenHooks().mShowCreatureProfile(record->mCreatureId, false);
}

void cTarnEditorCollectionUI::OnGetCreatureInfo(void* handler, const char*, const FlashValue* arguments,
                                                uint32_t count)
{
    cTarnEditorCollectionUI* screen = Screen(handler);
    // While busy no result is set at all, which differs from the answer for an empty slot: that is
    // an object whose "valid" is false and which has no other members.
    if (screen->mBusy)
        return;
    FlashValue info;
    if (!screen->mUI.CreateObject(info))
        return;
    const int64_t position = screen->SlotPosition(arguments, count);
    info.SetMember("valid", FlashValue(position >= 0));
    if (const AccountCreature* record = screen->RecordAt(position))
    {
        // Two ids are in play: the list id goes to the description hook, while the record's
        // mCreatureId is the asset id that finds the thumbnail.
        const uint32_t creatureId = screen->mCreatures[size_t(position)];
        const std::string image = ThumbnailText(*gNeighbourServices.mGameClient, record->mCreatureId);
        info.SetMember("image", FlashValue(image.c_str()));
        info.SetMember("name", FlashValue(record->mDisplayName.c_str()));
        const std::u16string description =
            EditorScreenHooks().mCreatureDescription ? EditorScreenHooks().mCreatureDescription(creatureId) : u"";
        info.SetMember("description", FlashValue(description.c_str()));
        info.SetMember("scienceType", FlashValue(double(record->mCreatureType)));
        info.SetMember("classType", FlashValue(double(record->mCreatureClass)));
        info.SetMember("gearScore", FlashValue(double(record->mGearScore)));
    }
    screen->mUI.SetCallbackResult(info);
}

void cTarnEditorCollectionUI::OnChangePageNumber(void* handler, const char*, const FlashValue* arguments,
                                                 uint32_t count)
{
    cTarnEditorCollectionUI* screen = Screen(handler);
    const int32_t page = screen->mPage + (FlashArgument(arguments, count, 0).GetBool() ? 1 : -1);
    const int64_t listed = int64_t(screen->mCreatures.size());
    // A step outside the list is ignored and mPage stays. With 13 creatures, going on from page 2
    // asks for page 3, and 3 * 6 = 18 is not below 13; going back from page 0 asks for -1. The
    // paging line is sent again in either case.
    if (page >= 0 && (int64_t(page) * kPageSize < listed || (listed == 0 && page == 0)))
        screen->mPage = page;
    screen->SetupPaging();
}

void cTarnEditorCollectionUI::OnChangeFilter(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    cTarnEditorCollectionUI* screen = Screen(handler);
    int32_t filter = 0;
    if (!FlashArgumentToInt32(arguments, count, 0, filter))
        return;
    // The number is not checked against the known types: one that no record has simply gives an
    // empty list. RebuildList must run before SetupPaging, which reports the new count and the
    // page reset to 0.
    screen->mFilter = filter;
    screen->RebuildList();
    screen->SetupPaging();
}
