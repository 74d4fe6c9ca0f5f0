/*
 * Drives the inventory and vendor movie: it filters, sorts and pages the player's parts, draws
 * them into numbered slots, and turns the movie's button callbacks into page, tab, filter and sort
 * changes. Callbacks and messages seldom draw; they change state and raise a stale flag, and
 * Update redraws what is flagged once the movie has loaded. Slots carry indices into the inventory
 * manager's entry list, so the index lists are rebuilt on each inventory refresh. Changes to part
 * status leave as web requests, and the results come back as messages that raise the flags again.
 * Open and Close pair the message registration, the callbacks and the movie.
 */
#include "ui/flash/screens/InventoryUI.h"

#include "Core/AxlKernel/text/CString.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/kernel/FrontEndText.h"
#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"
#include "client/account/TarnAccountCatalogs.h"
#include "editor/mode/IInventoryManager.h"
#include "src/online/IOnlinePlatform.h"
#include "ui/flash/FlashScreenServices.h"
#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"
#include "ui/flash/screens/InventoryLootData.h"
#include "ui/flash/screens/ItemCatalogs.h"
#include "web/AccountReply.h"
#include "web/IWebServices.h"

#include <algorithm>
#include <cstdio>

namespace {

// The movie's callbacks, called without a movie prefix; their position is their number.
const char* const kCallbackNames[] = {
    "OnCloseInventoryClicked", "OnNextPageClicked",     "OnPrevPageClicked",   "OnFilterTabClicked",
    "OnSubFilterTabClicked",   "OnEquipToggleClicked",  "OnSellClicked",       "OnBuyClicked",
    "OnItemDoubleClick",       "OnItemSelect",          "RefreshScreen",       "GetLootImage",
    "BuildLootTooltip",        "GetEquipFilter",        "OnInventoryTabClicked", "OnVendorTabClicked",
    "OnUpgradeTabClicked",     "OnWeaponTabClicked",    "OnStripPartsClicked", "OnSortSelected",
    "OnSearchFilterChanged",   "GetScienceFilter",      "GetSlotFilter",       "GetInventoryTab",
};
constexpr uint32_t kCallbackCount = sizeof kCallbackNames / sizeof kCallbackNames[0];
// Dispatch switches on the position of a name in this list, so a name inserted or moved shifts the
// case numbers after it. The assertion catches a changed count but not a changed order.
static_assert(kCallbackCount == 24);

// Open passes the count of these ids as a literal 4; a fifth id would not be registered until that
// number changes too.
const uint32_t kMessageIds[] = {cInventoryUI::kMsgPartListRebuilt, cInventoryUI::kMsgAccountReceived,
                                cInventoryUI::kMsgCatalogsChanged, cInventoryUI::kMsgPartTransaction};

// The two arrays run in parallel: the index at which Dispatch finds a hash is also the index of
// the entry and the number of its case.
struct cCallbackTable
{
    FlashCallbackEntry mEntries[kCallbackCount];
    uint32_t mHashes[kCallbackCount];
};

// The 24 records, every one with the screen's dispatcher, and the hashes of their names.
const cCallbackTable& Callbacks()
{
    // Built once, on first use, and kept for the life of the program. Open and Close therefore
    // hand the same entry addresses to the UI when they register and unregister.
    static const cCallbackTable table = [] {
        cCallbackTable made{};
        for (uint32_t i = 0; i < kCallbackCount; ++i)
        {
            made.mEntries[i] = {&cInventoryUI::OnCallback, kCallbackNames[i]};
            made.mHashes[i] = Zo::StdC::FNV1HashString8NoCase(kCallbackNames[i]);
        }
        return made;
    }();
    return table;
}

// Read from the published services at each use and not kept, so callers must handle null whenever
// no loot data is published.
IInventoryLootData* LootData() { return gFlashScreenServices.mInventoryData; }

int32_t Argument(const FlashValue* arguments, uint32_t count, uint32_t index)
{
    return FlashArgumentInt(arguments, count, index, eFlashRounding::kTruncate);
}

bool IsAbsent(const FlashValue& value) { return value.IsUndefined() || value.IsNull(); }

// The slots of a page: n = min(per page, count - per page x page), none when negative.
int32_t SlotsOnPage(size_t count, int32_t page, int32_t perPage)
{
    // Worked in signed 64 bits, so a page past the end goes negative and is clamped instead of
    // wrapping. With 40 entries and 36 per page, page 1 leaves 4 slots; page 2 leaves -32, which
    // becomes 0.
    const int64_t left = int64_t(count) - int64_t(perPage) * int64_t(page);
    return int32_t(std::clamp<int64_t>(left, 0, perPage));
}

} // namespace

// Gives the lowest set bit of the mask: 4 gives 2, and 12 also gives 2. Two answers stand apart:
// -1 when the low five bits are all set, and 32 for an empty mask.
int32_t InventoryScienceIndex(uint32_t mask)
{
    if ((mask & 31u) == 31u)
        return -1;
    // Must come before the loop, which ends only on a set bit; with a zero mask the shift would
    // run past the width of the type.
    if (mask == 0)
        return 32;
    int32_t bit = 0;
    while ((mask >> bit & 1u) == 0)
        ++bit;
    return bit;
}

// Lowercases a copy one UTF-16 unit at a time, so the length never changes. PassesFilter folds
// both the name and the search text this way to match without regard to case.
std::u16string InventoryLowerLatin1(const std::u16string& text)
{
    std::u16string out = text;
    for (char16_t& c : out)
        c = Zo::StdC::ToLowerLatin1(c);
    return out;
}

FlashValue InventoryMember(const FlashValue& parent, const char* name)
{
    FlashValue out;
    parent.GetMember(name, &out);
    return out;
}

// Pages count from 0 here. The first arrow is disabled on page 0 and the second on the last page;
// an empty list counts as one page, so both are disabled. perPage must not be 0, as it divides.
void InventorySetPageControls(const FlashValue& panel, int32_t page, size_t count, int32_t perPage)
{
    const size_t pages = std::max<size_t>(1, (count + size_t(perPage) - 1) / size_t(perPage));
    const std::string text = InventoryPageText(page, count, perPage);
    InventoryMember(InventoryMember(panel, "textPaginateMC"), "pageNumbers").SetMember("text", FlashValue(text.c_str()));
    InventoryMember(panel, "arrowPaginateMC1").SetMember("disabled", FlashValue(page == 0));
    InventoryMember(panel, "arrowPaginateMC2").SetMember("disabled", FlashValue(pages == size_t(page) + 1));
}

std::string InventoryPageText(int32_t page, size_t count, int32_t perPage)
{
    // Rounds up, with a minimum of one page: 37 entries at 36 per page make 2 pages, and the first
    // reads "1 / 2". An empty list reads "1 / 1".
    const size_t pages = std::max<size_t>(1, (count + size_t(perPage) - 1) / size_t(perPage));
    char text[48];
    std::snprintf(text, sizeof text, "%d / %zu", page + 1, pages);
    return text;
}

cInventoryUI* cInventoryUI::Create() { return CreateGameUIScreen<cInventoryUI>(); }

// The game UI lets go of the screen before it is closed and deleted, so it does not keep a pointer
// to freed memory. Null is accepted.
void cInventoryUI::Destroy(cInventoryUI* screen)
{
    if (!screen)
        return;
    RemoveScreenFromGameUI(screen);
    screen->Close();
    delete screen;
}

cInventoryUI::cInventoryUI(cFlashUI& ui) : mUI(ui)
{
    mShownEntries.reserve(128);
    mBuybackEntries.reserve(128);
    mInventorySelection.reserve(36);
    mVendorSelection.reserve(36);
    Reset();
}

// Does nothing after Destroy, which has already closed the screen; it matters when an open screen
// is deleted in another way.
cInventoryUI::~cInventoryUI() { Close(); }

void cInventoryUI::Reset()
{
    mIsOpen = mCloseRequested = mVendorMode = false;
    mInventoryStale = mDnaStale = mUpgradesStale = mWeaponsStale = false;
    mMovieLoaded = mFlairTab = false;
    mInventoryPage = mBuybackPage = mUpgradePage = mWeaponPage = 0;
    mDna = mSelectionCost = 0;
    mShowEquipped = true;
    // 255 stands for no filter: it overlaps a mask that has any of its low eight bits set.
    mSlotFilter = mScienceFilter = 255;
    IInventoryLootData* data = LootData();
    mInventory = data ? data->GetInventory() : nullptr;
    mShownEntries.clear();
    mBuybackEntries.clear();
    mInventorySelection.clear();
    mVendorSelection.clear();
}

// Fire and forget: without web services the request is dropped, and nothing is reported to the
// caller either way.
void cInventoryUI::WebRequest(const char* method, const std::vector<std::pair<std::string, std::string>>& fields)
{
    if (IWebServices* web = gNeighbourServices.mWebServices)
        web->SendApiRequest(method, fields);
}

void cInventoryUI::RefreshPartsAndAccount(bool allParts)
{
    WebRequest("api.inventory.getPartList", {{"all_parts", allParts ? "1" : "0"}});
    WebRequest("api.account.getAccount", {{"id", "0"}});
}

// Messages are registered before the requests go out, so a quick reply finds the screen listening.
// A second call while open does nothing, which keeps the registrations single.
void cInventoryUI::Open()
{
    if (mIsOpen)
        return;
    mIsOpen = true;
    mRegistration.Register(Zo::Messaging::GetMessageServer(), this, kMessageIds, 4, 0);
    mUI.RegisterCallbacks(this, Callbacks().mEntries, kCallbackCount);
    mUI.LoadMovie(kMovieFile, kMovieName, kDepth, &OnMovieLoaded, this);
    // Set directly, since SetVendorTab would also write a header into the movie.
    mVendorTab = 0;
    RefreshPartsAndAccount(true);
}

void cInventoryUI::OnMovieLoaded(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    // The handler is the screen pointer that Open passed to LoadMovie. Until this has run, Update
    // returns at once, and flags raised in the meantime simply wait.
    auto* screen = static_cast<cInventoryUI*>(handler);
    screen->mMovieRoot = FlashArgument(arguments, count, 0);
    screen->mMovieScript = FlashArgument(arguments, count, 1);
    screen->mMovieLoaded = true;
    const FlashValue content = screen->ContentMember(nullptr);
    // The frame follows mVendorMode as it stands when the load completes.
    cFlashArguments().Text(screen->mVendorMode ? "vendorMode" : "inventoryMode").InvokeOn(content, "gotoAndStop");
}

// Safe to repeat, as only an open screen gets past the check. The callbacks go first so the movie
// can no longer reach the screen, and the held movie values are dropped before the movie they
// refer to is unloaded.
void cInventoryUI::Close()
{
    if (!mIsOpen)
        return;
    mIsOpen = false;
    mUI.UnregisterCallbacks(Callbacks().mEntries, kCallbackCount);
    mMovieRoot.Clear();
    mMovieScript.Clear();
    mMovieLoaded = false;
    mUI.UnloadMovie(kMovieName);
    mRegistration.Remove();
    LogScreenTelemetry("TARN_local_UI_TIME_STOP", "TARN_UI_TIME_INVENTORY");
}

// Looks the clip up afresh from the root on each call; a null name gives the content clip itself.
FlashValue cInventoryUI::ContentMember(const char* name) const
{
    const FlashValue content = InventoryMember(mMovieRoot, "inventoryContent");
    return name ? InventoryMember(content, name) : content;
}

// Raises flags or sends requests but never draws. The result is false for every message, handled
// or not.
bool cInventoryUI::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    switch (messageId)
    {
    case kMsgPartListRebuilt:
        mInventoryStale = true;
        break;
    case kMsgAccountReceived:
    {
        auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
        const cAccountRecord* record = basic ? basic->GetObjectParam<cAccountRecord>(1) : nullptr;
        nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform;
        // Account replies for other users arrive under the same message id; only the local user's
        // record may change the balance shown.
        if (!record || !platform || record->mId != platform->GetLocalUserId())
            break;
        mDna = record->mDna;
        mDnaStale = true;
        if (mVendorTab == 2)
            mWeaponsStale = true;
        break;
    }
    // Without catalogs the old balance is kept, though the counters are still redrawn.
    case kMsgCatalogsChanged:
        if (cTarnAccountCatalogs* catalogs = ItemCatalogs())
            mDna = catalogs->mAccount.mDna;
        mDnaStale = true;
        if (mVendorTab == 1)
            mUpgradesStale = true;
        break;
    case kMsgPartTransaction:
        // The transaction message itself changes nothing on screen; the part list and the balance
        // are requested again, and their own messages raise the flags.
        RefreshPartsAndAccount(true);
        break;
    default:
        break;
    }
    return false;
}

void cInventoryUI::Update()
{
    if (!mMovieLoaded)
        return;
    // The inventory goes first because drawing the buyback list zeroes the selection cost and
    // marks the counters stale; the next step then shows the new cost in the same Update.
    if (mInventoryStale)
        RefreshInventory();
    if (mDnaStale)
        RefreshDnaCounters();
    if (mUpgradesStale)
        RefreshUpgradeTab();
    if (mWeaponsStale)
        RefreshWeaponTab();
    // Last, because Close drops the movie values that the refreshes above draw through.
    if (mCloseRequested)
    {
        Close();
        mCloseRequested = false;
    }
}

void cInventoryUI::OnCallback(void* handler, const char* name, const FlashValue* arguments, uint32_t count)
{
    static_cast<cInventoryUI*>(handler)->Dispatch(name, arguments, count);
}

// Finds the name by its case-insensitive hash. An unknown name leaves the search at the end of the
// table, which gives 24 and falls to the default case.
void cInventoryUI::Dispatch(const char* name, const FlashValue* arguments, uint32_t count)
{
    if (!name)
        return;
    const uint32_t hash = Zo::StdC::FNV1HashString8NoCase(name);
    const cCallbackTable& table = Callbacks();
    const uint32_t* found = std::find(table.mHashes, table.mHashes + kCallbackCount, hash);
    const FlashValue& first = FlashArgument(arguments, count, 0);
    switch (found - table.mHashes)
    {
    case 0:
        // Only noted here and carried out by Update, so the movie is not unloaded in the middle of
        // its own callback.
        mCloseRequested = true;
        break;
    case 1:
        first.GetBool() ? NextVendorPage() : NextInventoryPage();
        break;
    case 2:
        if (first.GetBool())
            PrevVendorPage();
        else if (mInventoryPage > 0)
        {
            --mInventoryPage;
            mInventoryStale = true;
        }
        break;
    case 3:
    {
        // Turns the tab number into a mask bit, and case 21 is the inverse: tab 1 stores 4, and 4
        // answers 1. Tab 6 means no science filter and also drops the slot filter. Numbers outside
        // 1 to 6 give 255.
        static const uint8_t kScience[] = {255, 4, 16, 2, 8, 1, 255};
        const int32_t n = Argument(arguments, count, 0);
        mScienceFilter = n >= 1 && n <= 6 ? kScience[n] : 255;
        if (n == 6)
            mSlotFilter = 255;
        mSearchText.clear();
        mInventoryPage = 0;
        mInventoryStale = true;
        break;
    }
    case 4:
    {
        // Same scheme as the science tabs, with case 22 as its inverse: tab 3 stores 32, and 32
        // answers 3. The search text and the science filter stay in force. A change to either
        // table must be made in its inverse too.
        static const uint8_t kSlots[] = {255, 2, 16, 32, 1, 4, 64};
        const int32_t n = Argument(arguments, count, 0);
        mSlotFilter = n >= 1 && n <= 6 ? kSlots[n] : 255;
        mInventoryPage = 0;
        mInventoryStale = true;
        break;
    }
    case 5:
        mInventoryStale = true;
        mShowEquipped = !mShowEquipped;
        break;
    case 6:
        OnSellClicked();
        break;
    case 7:
        OnBuyClicked();
        break;
    case 8:
        OnItemDoubleClick(Argument(arguments, count, 0), Argument(arguments, count, 1));
        break;
    case 9:
        OnItemSelect(Argument(arguments, count, 0), FlashArgument(arguments, count, 1).GetBool(),
                     Argument(arguments, count, 2));
        break;
    case 10:
        mInventoryStale = true;
        mDnaStale = true;
        break;
    case 11:
    {
        FlashValue image;
        IInventoryLootData* data = LootData();
        // When the image cannot be had, no callback result is set at all.
        if (data && data->GetLootImage(Argument(arguments, count, 0), Argument(arguments, count, 1), image))
            mUI.SetCallbackResult(image);
        break;
    }
    case 12:
        if (IInventoryLootData* data = LootData())
            data->BuildLootTooltip(Argument(arguments, count, 0), FlashArgument(arguments, count, 1),
                                   Argument(arguments, count, 2));
        break;
    case 13:
        mUI.SetCallbackResult(FlashValue(mShowEquipped));
        break;
    case 14:
    {
        const int32_t n = Argument(arguments, count, 0);
        // Only tab 2 shows flair; 1 and 3 both show the ordinary parts, so after tab 3 case 23
        // answers 1. Other numbers are ignored.
        if (n != 1 && n != 2 && n != 3)
            break;
        const bool flair = n == 2;
        if (flair != mFlairTab)
        {
            mFlairTab = flair;
            mInventoryPage = 0;
            mInventoryStale = true;
        }
        break;
    }
    case 15:
        if (mVendorTab != 0)
        {
            SetVendorTab(0);
            mInventoryStale = true;
        }
        break;
    case 16:
        if (mVendorTab != 1)
        {
            SetVendorTab(1);
            mUpgradesStale = true;
        }
        break;
    case 17:
        if (mVendorTab != 2)
        {
            SetVendorTab(2);
            mWeaponsStale = true;
        }
        break;
    case 18:
        OnStripPartsClicked();
        break;
    case 19:
    {
        // Keeps the low byte: 258 becomes 2, and -1 becomes 255, a mode that CompareEntries does
        // not order.
        const auto mode = uint8_t(uint32_t(Argument(arguments, count, 0)) & 0xFFu);
        if (mode != mSortMode)
        {
            mSortMode = mode;
            mInventoryStale = true;
        }
        break;
    }
    case 20:
        // Wide text is preferred, narrow text is converted, and an argument that is neither clears
        // the search.
        if (const char16_t* wide = first.GetStringW())
            mSearchText = wide;
        else if (const char* text = first.GetString())
            mSearchText = ConvertToString16FromString8(text);
        else
            mSearchText.clear();
        // A new search can shorten the list, so paging starts over; otherwise the old page could
        // lie past its end.
        mInventoryPage = 0;
        mInventoryStale = true;
        break;
    case 21:
    {
        int32_t answer = 0;
        switch (mScienceFilter)
        {
        case 1: answer = 5; break;
        case 2: answer = 3; break;
        case 4: answer = 1; break;
        case 8: answer = 4; break;
        case 16: answer = 2; break;
        default: break;
        }
        mUI.SetCallbackResult(FlashValue(double(answer)));
        break;
    }
    case 22:
    {
        int32_t answer = 0;
        switch (mSlotFilter)
        {
        case 1: answer = 4; break;
        case 2: answer = 1; break;
        case 4: answer = 5; break;
        case 16: answer = 2; break;
        case 32: answer = 3; break;
        case 64: answer = 6; break;
        default: break;
        }
        mUI.SetCallbackResult(FlashValue(double(answer)));
        break;
    }
    case 23:
        mUI.SetCallbackResult(FlashValue(double(mFlairTab ? 2 : 1)));
        break;
    default:
        break;
    }
}

// Null for -1, the index that marks an empty slot, so drawing code can pass it without a check of
// its own.
const cInventoryEntry* cInventoryUI::Entry(int32_t index) const
{
    return mInventory && index >= 0 ? mInventory->GetEntry(size_t(index)) : nullptr;
}

// Needs mInventory to be set. The cheap tests on the entry come first and the name is built only
// when there is search text. An entry whose loot record, masks or name cannot be had is left out.
bool cInventoryUI::PassesFilter(const cInventoryEntry& entry)
{
    if (entry.mCreatureId != 0 && !mShowEquipped)
        return false;
    if ((entry.mFlair != 0) != mFlairTab)
        return false;
    const cLootRecord* loot = mInventory->FindLootRecord(entry.mLoot.mLootId);
    IInventoryLootData* data = LootData();
    if (!loot || !data)
        return false;
    uint32_t slots = 0;
    uint32_t sciences = 0;
    if (!data->GetPartMasks(entry.mLoot.mPartAssetId, slots, sciences))
        return false;
    // An entry must overlap both filters. Even with both at 255, a part whose slot or science mask
    // has none of its low eight bits set is not shown.
    if ((slots & mSlotFilter) == 0 || (sciences & mScienceFilter) == 0)
        return false;
    if (mSearchText.empty())
        return true;
    std::u16string name;
    if (!data->GetLootName(*loot, entry.mFlair != 0, entry.mFlair != 0, name))
        return false;
    // A match anywhere in the name counts: "BEAM" finds "Sunbeam".
    return InventoryLowerLatin1(name).find(InventoryLowerLatin1(mSearchText)) != std::u16string::npos;
}

// Strict comparison, as std::sort requires: equal entries give false both ways. PassesFilter has
// already dropped entries without a loot record, so the missing-record exit does not disturb the
// order of the shown list.
bool cInventoryUI::CompareEntries(int32_t a, int32_t b) const
{
    const cInventoryEntry* first = Entry(a);
    const cInventoryEntry* second = Entry(b);
    if (!first || !second)
        return false;
    const cLootRecord* x = mInventory->FindLootRecord(first->mLoot.mLootId);
    const cLootRecord* y = mInventory->FindLootRecord(second->mLoot.mLootId);
    if (!x || !y)
        return false;
    switch (mSortMode)
    {
    case 0:
        return first->mPartId > second->mPartId;
    case 1:
        return first->mPartId < second->mPartId;
    case 2:
        // Level decides and rarity breaks ties, highest first: level 10 rarity 1 comes before
        // level 9 rarity 5. Entries equal in both have no fixed order.
        return std::make_pair(x->mLevel, x->mRarity) > std::make_pair(y->mLevel, y->mRarity);
    case 3:
        return std::make_pair(x->mLevel, x->mRarity) < std::make_pair(y->mLevel, y->mRarity);
    default:
        return false;
    }
}

// Rebuilds both index lists from the manager, draws the current page of each, then sends the
// status changes that the drawing caused. The manager is fetched again each time, as the current
// one may have changed.
void cInventoryUI::RefreshInventory()
{
    IInventoryLootData* data = LootData();
    mInventory = data ? data->GetInventory() : nullptr;
    if (!mInventory)
    {
        // The flag is dropped even though nothing was drawn; the next attempt waits for another
        // event to raise it.
        mInventoryStale = false;
        return;
    }
    mShownEntries.clear();
    mBuybackEntries.clear();
    const size_t entryCount = mInventory->GetEntryCount();
    for (size_t i = 0; i < entryCount; ++i)
    {
        const cInventoryEntry* entry = mInventory->GetEntry(i);
        if (!entry)
            continue;
        // Market status 0 goes to the grid if it passes the filters. Status 1 or 2 goes to the
        // buyback list, which ignores filters and sorting and keeps the manager's order.
        if (entry->mMarketStatus == 0 && PassesFilter(*entry))
            mShownEntries.push_back(int32_t(i));
        else if (entry->mMarketStatus == 1 || entry->mMarketStatus == 2)
            mBuybackEntries.push_back(int32_t(i));
    }
    std::sort(mShownEntries.begin(), mShownEntries.end(),
              [this](int32_t a, int32_t b) { return CompareEntries(a, b); });

    std::vector<std::pair<uint64_t, uint64_t>> updates;
    // data needs no check in these two helpers: mInventory is set only when data is. White is
    // replaced by the colour of an empty slot.
    const auto rarityColour = [&](const cInventoryEntry& entry) {
        const cLootRecord* loot = mInventory->FindLootRecord(entry.mLoot.mLootId);
        if (!loot)
            return kEmptyColour;
        const uint32_t colour = data->GetRarityColour(loot->mRarity, entry.mFlair != 0);
        return colour == 0xFFFFFF ? kEmptyColour : colour;
    };
    const auto scienceIndex = [&](const cInventoryEntry& entry) {
        uint32_t slots = 0;
        uint32_t sciences = 0;
        data->GetPartMasks(entry.mLoot.mPartAssetId, slots, sciences);
        return InventoryScienceIndex(sciences);
    };

    const FlashValue content = ContentMember(nullptr);
    const FlashValue grid = InventoryMember(content, "inventoryMC");
    const int32_t shown = SlotsOnPage(mShownEntries.size(), mInventoryPage, kGridSlots);
    // Every slot is written, filled or not, so that nothing from the previous page stays visible.
    for (int32_t s = 0; s < kGridSlots; ++s)
    {
        char slotName[16];
        std::snprintf(slotName, sizeof slotName, "slot%d", s);
        const FlashValue slot = InventoryMember(grid, slotName);
        const int32_t index = s < shown ? mShownEntries[size_t(kGridSlots * mInventoryPage + s)] : -1;
        const cInventoryEntry* entry = Entry(index);
        cFlashArguments arguments;
        if (!entry)
        {
            arguments.Number(-1).Bool(false).Bool(false).Bool(false).Bool(false).Number(0).Number(kEmptyColour).Number(0);
            arguments.InvokeOn(slot, "updateSlot");
            continue;
        }
        const uint64_t status = entry->mStatus;
        bool isNew = (status & 2u) != 0;
        uint64_t newStatus = status;
        if (status & 1u)
        {
            // With bit 1 set, the part is marked new only in vendor mode, and both low bits are
            // then cleared: 3 becomes 0. Outside vendor mode the status is left alone. With only
            // bit 2 set, it is marked new and that bit is cleared, so 2 becomes 0.
            isNew = mVendorMode;
            if (mVendorMode)
                newStatus &= ~uint64_t(3);
        }
        else if (status & 2u)
            newStatus &= ~uint64_t(2);
        // Only parts on the visible page get here, so parts on other pages keep their status until
        // they are drawn. The entry itself is not changed, only the request.
        if (newStatus != status)
            updates.emplace_back(entry->mPartId, newStatus);
        arguments.Number(index)
            .Bool(entry->mCreatureId != 0)
            .Bool(isNew)
            .Bool((status & 1u) != 0)
            .Bool(false)
            .Number(0)
            .Number(rarityColour(*entry))
            .Number(scienceIndex(*entry));
        arguments.InvokeOn(slot, "updateSlot");
    }

    const FlashValue vendor = InventoryMember(content, "vendorMC");
    // The vendor panel may be missing from the current frame; then its slots and page controls are
    // skipped.
    const bool buyback = mVendorTab == 0 && !IsAbsent(vendor);
    if (buyback)
    {
        const int32_t listed = SlotsOnPage(mBuybackEntries.size(), mBuybackPage, kVendorSlots);
        for (int32_t s = 0; s < kVendorSlots; ++s)
        {
            char slotName[16];
            std::snprintf(slotName, sizeof slotName, "slot%d", s);
            const FlashValue slot = InventoryMember(vendor, slotName);
            const int32_t index = s < listed ? mBuybackEntries[size_t(kVendorSlots * mBuybackPage + s)] : -1;
            const cInventoryEntry* entry = Entry(index);
            cFlashArguments arguments;
            arguments.Number(entry ? index : -1).Bool(false).Bool(false).Bool(false).Bool(false).Number(0);
            arguments.Number(entry ? rarityColour(*entry) : kEmptyColour).Number(entry ? scienceIndex(*entry) : 0);
            arguments.InvokeOn(slot, "updateSlot");
        }
        // A redraw of the buyback list starts with no selection cost.
        mSelectionCost = 0;
        mDnaStale = true;
    }

    if (!updates.empty())
    {
        std::string ids;
        std::string statuses;
        // One request carries all the changes as two lists matched by position: part 12 to 0 and
        // part 15 to 4 give "12,15" and "0,4".
        for (const auto& [id, status] : updates)
        {
            ids += (ids.empty() ? "" : ",") + std::to_string(id);
            statuses += (statuses.empty() ? "" : ",") + std::to_string(status);
        }
        WebRequest("api.inventory.updatePartStatus", {{"part_id", ids}, {"status", statuses}});
    }

    InventorySetPageControls(grid, mInventoryPage, mShownEntries.size(), kGridSlots);

    const FlashValue filled = InventoryMember(grid, "slotsFilledMC");
    if (!filled.IsUndefined())
    {
        const size_t equipped = mInventory->GetEquippedCount();
        const cTarnAccountCatalogs* catalogs = ItemCatalogs();
        std::u16string text;
        std::u16string out;
        LoadFrontEndText(kInventoryTable, kSlotsFilledText, text);
        // The first number is what is left after the equipped parts: 50 entries with 12 equipped
        // show 38. The capacity reads 0 while there are no catalogs.
        DetokenizeFrontEndText(text,
                               {{kTokenUnequipped, FlashDecimalText(int64_t(entryCount) - int64_t(equipped))},
                                {kTokenCapacity, FlashDecimalText(catalogs ? catalogs->mAccount.mUnlockInventory : 0)},
                                {kTokenEquipped, FlashDecimalText(int64_t(equipped))}},
                               out);
        filled.SetMember("text", FlashValue(out.c_str()));
    }

    if (buyback)
        InventorySetPageControls(vendor, mBuybackPage, mBuybackEntries.size(), kVendorSlots);
    mInventoryStale = false;
}

void cInventoryUI::RefreshDnaCounters()
{
    const std::string dna = std::to_string(mDna);
    const std::string cost = std::to_string(mSelectionCost);
    const FlashValue content = ContentMember(nullptr);
    const char* const kCounters[] = {"dnaEmptyMC1", "dnaEmptyMC2", "dnaEmptyMC3"};
    for (int32_t i = 0; i < 3; ++i)
    {
        const FlashValue clip = InventoryMember(content, kCounters[i]);
        if (clip.IsUndefined())
            continue;
        const FlashValue counter = InventoryMember(clip, "dnaCounterMC");
        if (counter.IsUndefined())
            continue;
        counter.SetMember("text", FlashValue((i < 2 ? dna : cost).c_str()));
        // Dropped only once a counter has been written. If the current frame has none of them, the
        // flag stays up and the next Update tries again. The first two clips show the balance, the
        // third the selection cost.
        mDnaStale = false;
    }
}

void cInventoryUI::NextInventoryPage()
{
    // Moves on only if an entry exists past the current page: with 36 slots, 36 entries stay on
    // page 0 and 37 allow page 1.
    if (uint64_t(kGridSlots) * uint64_t(int64_t(mInventoryPage) + 1) < mShownEntries.size())
    {
        ++mInventoryPage;
        mInventoryStale = true;
    }
}

void cInventoryUI::NextVendorPage()
{
    const cTarnAccountCatalogs* catalogs = ItemCatalogs();
    // The product is taken in 64 bits so that it cannot overflow before the comparison.
    const auto fits = [](int32_t page, size_t count) {
        return uint64_t(kVendorSlots) * uint64_t(int64_t(page) + 1) < count;
    };
    switch (mVendorTab)
    {
    case 0:
        if (fits(mBuybackPage, mBuybackEntries.size()))
        {
            ++mBuybackPage;
            mInventoryStale = true;
        }
        break;
    case 1:
        if (catalogs && fits(mUpgradePage, catalogs->mUnlocks.size()))
        {
            ++mUpgradePage;
            mUpgradesStale = true;
        }
        break;
    case 2:
        if (catalogs && fits(mWeaponPage, catalogs->mWeapons.size()))
        {
            ++mWeaponPage;
            mWeaponsStale = true;
        }
        break;
    default:
        break;
    }
}

void cInventoryUI::PrevVendorPage()
{
    // Both arrays are indexed by the vendor tab, so the range test must come before the lookup.
    // Tab 0 raises the inventory flag because RefreshInventory draws the buyback list too.
    int32_t* pages[] = {&mBuybackPage, &mUpgradePage, &mWeaponPage};
    bool* stale[] = {&mInventoryStale, &mUpgradesStale, &mWeaponsStale};
    if (mVendorTab < 0 || mVendorTab > 2 || *pages[mVendorTab] <= 0)
        return;
    --*pages[mVendorTab];
    *stale[mVendorTab] = true;
}

// Changes the header and the tab number only; the caller raises the stale flag for the new tab. A
// number outside 0 to 2 is stored but writes no header.
void cInventoryUI::SetVendorTab(int32_t tab)
{
    if (tab == mVendorTab)
        return;
    const char* const kHeaders[] = {"^Inventory!0x0a9dd555", "^Inventory!0x0a9dd553", "^Inventory!0x0a9dd554"};
    if (tab >= 0 && tab <= 2)
        InventoryMember(ContentMember("vendorMC"), "vendorHeaderMC").SetMember("text", FlashValue(kHeaders[tab]));
    mVendorTab = tab;
}

void cInventoryUI::ClearNewFlags()
{
    IInventoryLootData* data = LootData();
    // Fetched again here because this can run without a refresh before it, even while the screen
    // is closed.
    mInventory = data ? data->GetInventory() : nullptr;
    if (!mInventory)
        return;
    std::string ids;
    std::string statuses;
    for (size_t i = 0; i < mInventory->GetEntryCount(); ++i)
    {
        const cInventoryEntry* entry = mInventory->GetEntry(i);
        if (!entry || (entry->mStatus & 1u) == 0)
            continue;
        ids += (ids.empty() ? "" : ",") + std::to_string(entry->mPartId);
        // Clears bit 1 alone, so 3 becomes 2 and the part is still marked new the next time it is
        // drawn. Nothing is sent when no entry has the bit.
        statuses += (statuses.empty() ? "" : ",") + std::to_string(entry->mStatus & ~uint64_t(1));
    }
    if (!ids.empty())
        WebRequest("api.inventory.updatePartStatus", {{"part_id", ids}, {"status", statuses}});
}

void ShowInventory(cInventoryUI* screen, bool show)
{
    if (!screen)
        return;
    if (show)
    {
        IGameClient* client = gNeighbourServices.mGameClient;
        const int32_t state = client ? client->GetCurrentStateId() : -1;
        // States 6 and 7 give the plain inventory; any other state, including the -1 used without
        // a game client, gives vendor mode. The mode is set before the screen is made visible, and
        // hiding leaves it unchanged.
        screen->SetVendorMode(state != 6 && state != 7);
    }
    screen->SetVisible(show);
}

bool IsInventoryLoaded(const cInventoryUI* screen) { return screen && screen->IsLoaded(); }

void ClearInventoryNewFlags(cInventoryUI* screen)
{
    if (screen)
        screen->ClearNewFlags();
}

void UpdateInventory(cInventoryUI* screen)
{
    if (screen)
        screen->Update();
}
