/*
 * Drives the inventory screen from outside and checks what it writes to the Flash movie, the web
 * service and the telemetry. A test fills the fake inventory or the account catalogs, opens the
 * screen, calls a movie callback or sends a message, then reads the logs of movie calls, web
 * requests and events. Slots and counters are drawn in Update, so tests run a frame before reading
 * them, while requests and selections can be read right after the call. The vendor fixture builds
 * on the plain one and starts with the buy-back tab open. The last test calls free helper
 * functions and needs no screen.
 */
#include "ui/flash/screens/InventoryUI.h"
#include "ui/flash/tests/support/InventoryFakes.h"
#include "ui/flash/tests/support/ScreenFixture.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "client/account/TarnAccountCatalogs.h"
#include "ui/flash/screens/DialogBoxUI.h"
#include "web/AccountReply.h"


namespace {

using FlashKit::cLoggedValue;

constexpr const char* kGrid = "HarloInventory/inventoryContent/inventoryMC";
constexpr const char* kVendor = "HarloInventory/inventoryContent/vendorMC";
// The updateSlot arguments of a parts slot without an entry. The first is the entry index, -1
// here; the sixth is the kind of panel, 0 for parts, 1 for upgrades and 2 for weapons, the same
// numbers that OnItemSelect and OnItemDoubleClick take as their last argument. Empty slots of the
// other two kinds therefore have a different text.
constexpr const char* kEmptySlot = "-1, false, false, false, false, 0, 3355443, 0";

class InventoryUITest : public cScreenFixture
{
protected:
    // The base fixture comes up first and goes down last, because the lines between use its kit,
    // neighbours and manager. The movies are registered before a screen is shown, since showing
    // the screen loads its movie by file name.
    void SetUp() override
    {
        cScreenFixture::SetUp();
        mKit.RegisterMovie(InventoryMovie());
        FlashKit::cMovieFixture dialog;
        dialog.mFile = "popupDialogue.swf";
        mKit.RegisterMovie(dialog);
        // The message server is a process-wide pointer and mServer is a member of this fixture.
        // The previous server is kept so that TearDown can put it back before mServer is
        // destroyed; otherwise the pointer would dangle into the next test.
        mSavedServer = Zo::Messaging::SetMessageServer(&mServer);
        gFlashScreenServices.mInventoryData = &mInventory;
        // The account message is matched against this id: a record with id 78 is ignored and one
        // with id 77 updates the counter.
        mNeighbours.mPlatform.mLocalUserId = 77;
        mDialog = cDialogBoxUI::Create();
        mManager.mpDialog = mDialog;
        mScreen = cInventoryUI::Create();
        ASSERT_NE(mScreen, nullptr);
        mManager.mpInventory = mScreen;
    }
    void TearDown() override
    {
        // Destroy also has to accept null here: the test that destroys the screen itself leaves
        // mScreen null. Both screens go before the check below, which proves that they took
        // themselves off the manager's list.
        cInventoryUI::Destroy(mScreen);
        cDialogBoxUI::Destroy(mDialog);
        EXPECT_TRUE(mManager.mScreens.empty());
        Zo::Messaging::SetMessageServer(mSavedServer);
        cScreenFixture::TearDown();
    }
    void Open(bool vendor = false)
    {
        // The mode is set before the screen is shown, so the movie starts on the right frame. A
        // plain Open() also turns vendor mode off again. The ASSERT leaves just this helper, not
        // the test that called it.
        mScreen->SetVendorMode(vendor);
        mScreen->SetVisible(true);
        ASSERT_TRUE(mScreen->IsLoaded());
    }
    // A redraw of the grid: the part list message, then a frame.
    void Redraw()
    {
        // Both logs are emptied first, so that afterwards they hold what this redraw alone caused.
        // This also drops the two requests that opening the screen sends; a test that wants to see
        // those must look before it calls Redraw.
        mKit.ClearLog();
        mNeighbours.mWeb.mRequests.clear();
        mScreen->HandleMessage(cInventoryUI::kMsgPartListRebuilt, nullptr);
        mScreen->Update();
    }
    cLoggedValue Call(const std::string& name, const std::vector<cLoggedValue>& arguments = {})
    {
        return mKit.CallFromMovie(name, arguments);
    }
    // The arguments of the last "updateSlot" of the slot of a panel.
    std::string Slot(const std::string& panel, int32_t s) const
    {
        // The dot after the number keeps slot 1 from matching slot 10. The comparison with 0 makes
        // rfind a starts-with test, and the substr drops the closing parenthesis:
        // "P/slot1.updateSlot(4, true)" gives "4, true". Later lines overwrite earlier ones, and
        // the result is empty if the slot was not drawn since the log was last cleared.
        const std::string prefix = panel + "/slot" + std::to_string(s) + ".updateSlot(";
        std::string last;
        for (const std::string& line : mKit.LogTextsOf("updateSlot"))
            if (line.rfind(prefix, 0) == 0)
                last = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        return last;
    }
    // The first argument of each grid slot, in slot order.
    std::vector<int32_t> GridIndices() const
    {
        std::vector<int32_t> indices;
        // stoi stops at the first comma, so "2, false, ..." gives 2 and an empty slot gives -1.
        // All 24 slots must have been drawn since the last ClearLog: for an empty text stoi
        // throws.
        for (int32_t s = 0; s < 24; ++s)
            indices.push_back(std::stoi(Slot(kGrid, s)));
        return indices;
    }
    std::string Member(const std::string& path, const std::string& member) const
    {
        // Text gives the logged form of the value: a string comes with its quotes, as in "\"1 /
        // 1\"", while a boolean or a number comes without them.
        return mKit.ReadMember(path, member).Text();
    }
    cTarnAccountCatalogs& Catalogs() { return mNeighbours.mClient.mCatalogs; }
    std::vector<std::string>& Requests() { return mNeighbours.mWeb.mRequests; }
    std::vector<std::string>& Events() { return mNeighbours.mWeb.mEvents; }

    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mSavedServer = nullptr;
    cTestInventory mInventory;
    cDialogBoxUI* mDialog = nullptr;
    cInventoryUI* mScreen = nullptr;
};

TEST_F(InventoryUITest, AnEmptyInventoryShowsOnePageOfEmptySlots)
{
    Open();
    Redraw();
    for (int32_t s = 0; s < 24; ++s)
        EXPECT_EQ(Slot(kGrid, s), kEmptySlot) << s;
    // No parts still count as one page, so the text does not read "1 / 0", and both arrows are off
    // because there is nowhere to go.
    EXPECT_EQ(Member(std::string(kGrid) + "/textPaginateMC/pageNumbers", "text"), "\"1 / 1\"");
    EXPECT_EQ(Member(std::string(kGrid) + "/arrowPaginateMC1", "disabled"), "true");
    EXPECT_EQ(Member(std::string(kGrid) + "/arrowPaginateMC2", "disabled"), "true");
    // Marks of new parts are cleared by a request during the redraw; without parts there is
    // nothing to clear and no request may go out.
    EXPECT_TRUE(Requests().empty());
}

TEST_F(InventoryUITest, TwentyFivePartsMakeTwoPagesAndAShrunkenListDrawsEmptySlots)
{
    // One part more than the 24 slots of a page, the smallest number that needs a second page.
    for (uint64_t i = 0; i < 25; ++i)
        mInventory.Add(i + 1, kOffenseCyber, 1, 1);
    Open();
    Redraw();
    EXPECT_EQ(Member(std::string(kGrid) + "/textPaginateMC/pageNumbers", "text"), "\"1 / 2\"");
    EXPECT_EQ(Member(std::string(kGrid) + "/arrowPaginateMC1", "disabled"), "true");
    EXPECT_EQ(Member(std::string(kGrid) + "/arrowPaginateMC2", "disabled"), "false");

    Call("OnNextPageClicked", {cLoggedValue::Boolean(false)});
    mKit.ClearLog();
    mScreen->Update();
    // The page number counts from 0 while the text counts from 1, so page 1 reads "2 / 2". It
    // starts at entry 24, which is the one part left for slot 0.
    EXPECT_EQ(mScreen->GetInventoryPage(), 1);
    EXPECT_EQ(Member(std::string(kGrid) + "/textPaginateMC/pageNumbers", "text"), "\"2 / 2\"");
    EXPECT_NE(Slot(kGrid, 0), kEmptySlot);
    EXPECT_EQ(Slot(kGrid, 1), kEmptySlot);
    // A click on the last page is ignored instead of running past the end or going round to the
    // first page.
    Call("OnNextPageClicked", {cLoggedValue::Boolean(false)});
    EXPECT_EQ(mScreen->GetInventoryPage(), 1);

    // The list shrinks under page 2: every slot is drawn empty.
    mInventory.mEntries.resize(3);
    // Page 1 starts at entry 24 but just entries 0 to 2 are left. The redraw has to check the
    // index against the current list, not against the one it had when the page was chosen.
    Redraw();
    for (int32_t s = 0; s < 24; ++s)
        EXPECT_EQ(Slot(kGrid, s), kEmptySlot) << s;
}

TEST_F(InventoryUITest, SortModesOrderTheShownParts)
{
    // Index: part id, level, rarity.
    mInventory.Add(5, kOffenseCyber, 3, 1);
    // The top bit is set: read as a signed number this id would be negative and sort below 2, 5
    // and 9, while as unsigned it is the highest. That is what tells the two readings apart in
    // modes 0 and 1.
    mInventory.Add(0x8000000000000001ull, kOffenseCyber, 7, 2);
    mInventory.Add(2, kOffenseCyber, 7, 4);
    mInventory.Add(9, kOffenseCyber, 1, 6);
    Open();
    const struct
    {
        // The modes come in pairs that are each other's reverse. For mode 2, entries 2 and 1 share
        // level 7, so rarity 4 goes before rarity 2, then come level 3 and level 1. Mode 3 turns
        // that round, the tie included, giving 3, 0, 1, 2.
        int32_t mMode;
        std::vector<int32_t> mOrder;
    } kCases[] = {
        {2, {2, 1, 0, 3}}, // level, then rarity, highest first
        {3, {3, 0, 1, 2}},
        {0, {1, 3, 0, 2}}, // part id descending as unsigned
        {1, {2, 0, 3, 1}},
    };
    for (const auto& test : kCases)
    {
        Call("OnSortSelected", {cLoggedValue::Number(test.mMode)});
        Redraw();
        std::vector<int32_t> expected = test.mOrder;
        // The four parts fill the first slots and the other twenty report -1, so the comparison
        // also proves that no part is drawn twice.
        expected.resize(24, -1);
        EXPECT_EQ(GridIndices(), expected) << test.mMode;
    }
    // Numbers past the 32-bit range saturate before the low byte is kept: 2^31 - 1 gives 255.
    Call("OnSortSelected", {cLoggedValue::Number(1e300)});
    EXPECT_EQ(mScreen->GetSortMode(), 255);
    // An unknown mode (300 keeps its low byte, 44) leaves the list order.
    Call("OnSortSelected", {cLoggedValue::Number(300)});
    EXPECT_EQ(mScreen->GetSortMode(), 44);
    Redraw();
    std::vector<int32_t> expected = {0, 1, 2, 3};
    expected.resize(24, -1);
    EXPECT_EQ(GridIndices(), expected);
}

TEST_F(InventoryUITest, SearchFlairTabAndEquipToggleChooseTheShownParts)
{
    // Names are looked up by loot id, not by part id, hence the separate numbers 11 to 13 that
    // mNames uses below.
    mInventory.Add(1, kOffenseCyber).mLoot.mLootId = 11;
    mInventory.Add(2, kOffenseCyber).mLoot.mLootId = 12;
    mInventory.Add(3, kOffenseCyber).mLoot.mLootId = 13;
    // The reference is written before the next Add, as growing the list may move its entries.
    cInventoryEntry& flair = mInventory.Add(4, kFlairPlasma);
    flair.mFlair = 1;
    cInventoryEntry& worn = mInventory.Add(5, kOffenseCyber);
    worn.mCreatureId = 99;
    mInventory.mNames = {{11, u"Great \u00C4RM of Rust"},
                         {12, u"\u01CDrm"}, // only Latin-1 letters fold: U+01CD stays
                         {13, u"Leg"}};
    Open();
    Call("OnSearchFilterChanged", {cLoggedValue::StringW("\u00e4rm")});
    Redraw();
    EXPECT_EQ(mScreen->GetShownEntries(), (std::vector<int32_t>{0}));
    // U+01CE is the lower case of the U+01CD in the name of entry 1. As that letter is outside
    // Latin-1 it is not folded, so the two stay different and nothing matches.
    Call("OnSearchFilterChanged", {cLoggedValue::String("\u01cerm")});
    Redraw();
    EXPECT_TRUE(mScreen->GetShownEntries().empty());
    Call("OnSearchFilterChanged", {cLoggedValue::String("")});
    Redraw();
    // Entries 0, 1, 2 and 4. The flair part, entry 3, belongs to tab 2 and is not counted on this
    // tab.
    EXPECT_EQ(mScreen->GetShownEntries().size(), 4u);

    Call("OnEquipToggleClicked");
    Redraw();
    // The toggle takes out entry 4, the part with a creature id.
    EXPECT_EQ(mScreen->GetShownEntries().size(), 3u);

    Call("OnInventoryTabClicked", {cLoggedValue::Number(2)});
    Redraw();
    EXPECT_EQ(mScreen->GetShownEntries(), (std::vector<int32_t>{3}));
    EXPECT_EQ(Call("GetInventoryTab").Text(), "2");
}

TEST_F(InventoryUITest, NewMarksShowOnceAndAreClearedOnTheWebService)
{
    mInventory.Add(41, kOffenseCyber).mStatus = 2;
    mInventory.Add(42, kOffenseCyber).mStatus = 1;
    mInventory.Add(43, kOffenseCyber).mStatus = 3;
    Call("OnSortSelected", {cLoggedValue::Number(1)});
    Open();
    Redraw();
    // Bit 1 shows as new; bit 0 hides the mark outside vendor mode.
    EXPECT_EQ(Slot(kGrid, 0), "0, false, true, false, false, 0, 1048577, 0");
    EXPECT_EQ(Slot(kGrid, 1), "1, false, false, true, false, 0, 1048577, 0");
    EXPECT_EQ(Slot(kGrid, 2), "2, false, false, true, false, 0, 1048577, 0");
    // Just the part whose mark was drawn is cleared. Parts 42 and 43 keep their status, so that
    // their marks can still appear in vendor mode.
    EXPECT_EQ(Requests(), (std::vector<std::string>{"api.inventory.updatePartStatus part_id=41 status=0"}));

    mScreen->SetVisible(false);
    Open(true);
    Redraw();
    // In vendor mode bit 0 no longer hides the mark, and status 1 shows it too. All three parts
    // then go into one request, with one status 0 for each id. Part 41 is in it again because its
    // status in the fake inventory is still 2.
    EXPECT_EQ(Slot(kGrid, 1), "1, false, true, true, false, 0, 1048577, 0");
    EXPECT_EQ(Requests(),
              (std::vector<std::string>{"api.inventory.updatePartStatus part_id=41,42,43 status=0,0,0"}));
}

TEST_F(InventoryUITest, FilterAndTabCallbacksFollowTheirTables)
{
    Open();
    // The science tab n and the answer of "GetScienceFilter" afterwards.
    const int32_t kScience[][2] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 0}, {0, 0}, {9, 0}};
    for (const auto& test : kScience)
    {
        Call("OnFilterTabClicked", {cLoggedValue::Number(test[0])});
        EXPECT_EQ(Call("GetScienceFilter").Text(), std::to_string(test[1])) << test[0];
    }
    const int32_t kSlot[][2] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 0}, {-3, 0}};
    for (const auto& test : kSlot)
    {
        Call("OnSubFilterTabClicked", {cLoggedValue::Number(test[0])});
        EXPECT_EQ(Call("GetSlotFilter").Text(), std::to_string(test[1])) << test[0];
    }
    // Science tab 6 also resets the slot filter.
    Call("OnSubFilterTabClicked", {cLoggedValue::Number(2)});
    Call("OnFilterTabClicked", {cLoggedValue::Number(6)});
    EXPECT_EQ(Call("GetSlotFilter").Text(), "0");

    // The order of the rows matters here. Unlike the filters, an unknown tab number keeps the
    // current tab: 5 is sent on tab 2 and leaves 2, while 3 is sent on tab 1 and leaves 1.
    const int32_t kTabs[][2] = {{2, 2}, {5, 2}, {1, 1}, {2, 2}, {3, 1}};
    for (const auto& test : kTabs)
    {
        Call("OnInventoryTabClicked", {cLoggedValue::Number(test[0])});
        EXPECT_EQ(Call("GetInventoryTab").Text(), std::to_string(test[1])) << test[0];
    }
    EXPECT_EQ(Call("GetEquipFilter").Text(), "true");
    Call("OnEquipToggleClicked");
    EXPECT_EQ(Call("GetEquipFilter").Text(), "false");

    // Every name is registered as it stands; an unknown one does nothing.
    for (const char* name : {"OnCloseInventoryClicked", "GetLootImage", "BuildLootTooltip", "OnStripPartsClicked"})
        EXPECT_TRUE(mUI.IsRegistered(name)) << name;
    // The callbacks are looked up by the bare name, without the movie's name in front.
    EXPECT_FALSE(mUI.IsRegistered("HarloInventory.GetLootImage"));
    mKit.ClearLog();
    // Called directly, past the registration, with no arguments at all: an unknown name must be
    // turned down before any argument is read.
    cInventoryUI::OnCallback(mScreen, "OnNothingClicked", nullptr, 0);
    EXPECT_TRUE(mKit.Log().empty());
}

TEST_F(InventoryUITest, MessagesUpdateTheCountersAndTabs)
{
    Open();
    // This frame finishes the drawing left over from opening, so that the texts checked below come
    // from the messages.
    mScreen->Update();
    cAccountRecord other;
    other.mId = 78;
    other.mDna = 500;
    OV::MessageBasicRC record;
    OV::MessageBasicRC* message = &record;
    message->SetInt32(0, 1);
    message->SetPointer(1, &other);
    mKit.ClearLog();
    mServer.Send(cInventoryUI::kMsgAccountReceived, message);
    mScreen->Update();
    EXPECT_TRUE(mKit.LogTextsOf("text").empty());
    // The message carries a pointer to the record, not a copy, so changing the id here is enough
    // to send it again as the local user's account. The record has to stay alive during Send.
    other.mId = 77;
    mServer.Send(cInventoryUI::kMsgAccountReceived, message);
    mScreen->Update();
    EXPECT_EQ(Member("HarloInventory/inventoryContent/dnaEmptyMC1/dnaCounterMC", "text"), "\"500\"");

    // The catalogs' message redraws the upgrade tab only on tab 1.
    Catalogs().mUnlocks.resize(2);
    Catalogs().mAccount.mDna = 60;
    mKit.ClearLog();
    mServer.Send(cInventoryUI::kMsgCatalogsChanged, nullptr);
    mScreen->Update();
    EXPECT_EQ(Member("HarloInventory/inventoryContent/dnaEmptyMC2/dnaCounterMC", "text"), "\"60\"");
    // The counter follows on whichever tab is open, but the slots are left alone while the
    // buy-back or parts view does not need them.
    EXPECT_TRUE(mKit.LogTextsOf("updateSlot").empty());
    Call("OnUpgradeTabClicked");
    mScreen->Update();
    mKit.ClearLog();
    mServer.Send(cInventoryUI::kMsgCatalogsChanged, nullptr);
    mScreen->Update();
    // Fifteen calls for two unlocks: the slots beyond the catalog are drawn as well, to empty what
    // they showed before.
    EXPECT_EQ(mKit.LogTextsOf("updateSlot").size(), 15u);

    Requests().clear();
    mServer.Send(cInventoryUI::kMsgPartTransaction, nullptr);
    // A finished transaction fetches the part list and then the account again, at once and without
    // waiting for a frame.
    EXPECT_EQ(Requests(), (std::vector<std::string>{"api.inventory.getPartList all_parts=1", "api.account.getAccount id=0"}));
}

TEST_F(InventoryUITest, ReopeningKeepsPageFiltersAndSortAndClosingLetsGo)
{
    for (uint64_t i = 0; i < 30; ++i)
        mInventory.Add(i + 1, kOffenseCyber);
    Open();
    Redraw();
    Call("OnNextPageClicked", {cLoggedValue::Boolean(false)});
    Call("OnSubFilterTabClicked", {cLoggedValue::Number(1)});
    // This ends on page 1 whether or not the filter change went back to the first page, because a
    // click on the last page does nothing.
    Call("OnNextPageClicked", {cLoggedValue::Boolean(false)});
    Call("OnSortSelected", {cLoggedValue::Number(0)});
    mScreen->Update();
    Events().clear();
    Call("OnCloseInventoryClicked");
    mScreen->Update();
    EXPECT_FALSE(mScreen->IsLoaded());
    EXPECT_FALSE(mKit.IsMovieLoaded(cInventoryUI::kMovieName));
    EXPECT_FALSE(mUI.IsRegistered("OnSellClicked"));
    EXPECT_EQ(Events(), (std::vector<std::string>{"TARN_local_UI_TIME_STOP TARN_UI_TIME_INVENTORY"}));
    mKit.ClearLog();
    // An open screen answers this message with two requests. Once closed it must send none, even
    // though the screen object still exists.
    mServer.Send(cInventoryUI::kMsgPartTransaction, nullptr);
    Requests().clear();
    mServer.Send(cInventoryUI::kMsgPartTransaction, nullptr);
    EXPECT_TRUE(Requests().empty());

    Open();
    EXPECT_EQ(Requests(), (std::vector<std::string>{"api.inventory.getPartList all_parts=1", "api.account.getAccount id=0"}));
    Redraw();
    // Closing unloads the movie but keeps the screen object, and the page, sort mode and slot
    // filter live in that object. All 30 parts pass slot filter 1, so there are still two pages.
    EXPECT_EQ(mScreen->GetInventoryPage(), 1);
    EXPECT_EQ(mScreen->GetSortMode(), 0);
    EXPECT_EQ(Call("GetSlotFilter").Text(), "1");
    EXPECT_EQ(Member(std::string(kGrid) + "/textPaginateMC/pageNumbers", "text"), "\"2 / 2\"");
}

TEST_F(InventoryUITest, VendorModeIsOffInStatesSixAndSeven)
{
    const struct
    {
        int32_t mState;
        bool mVendor;
    } kCases[] = {{5, true}, {6, false}, {7, false}, {8, true}};
    for (const auto& test : kCases)
    {
        mNeighbours.mClient.mStateId = test.mState;
        mKit.ClearLog();
        // The second argument shows or hides the screen; vendor mode is derived from the client's
        // state. Hiding it at the end of each row makes the next row load the movie anew, so
        // exactly one gotoAndStop is logged.
        ShowInventory(mScreen, true);
        EXPECT_EQ(mScreen->IsVendorMode(), test.mVendor) << test.mState;
        EXPECT_EQ(Invokes("gotoAndStop"),
                  (std::vector<std::string>{std::string("HarloInventory/inventoryContent.gotoAndStop(\"") +
                                            (test.mVendor ? "vendorMode" : "inventoryMode") + "\")"}))
            << test.mState;
        ShowInventory(mScreen, false);
    }
    EXPECT_TRUE(IsInventoryLoaded(mScreen) == false);
    EXPECT_FALSE(IsInventoryLoaded(nullptr));
}

TEST_F(InventoryUITest, WithoutAnInventoryTheRedrawDrawsNothing)
{
    // Not the same as an empty inventory, which draws 24 empty slots: with no inventory at all the
    // slots are not touched.
    mInventory.mPresent = false;
    Open();
    Redraw();
    EXPECT_TRUE(mKit.LogTextsOf("updateSlot").empty());
}

// The buy-back tab: parts 0 and 1 sold (values 101 and 40), part 2 owned.
class InventoryVendorTest : public InventoryUITest
{
protected:
    void SetUp() override
    {
        InventoryUITest::SetUp();
        // Market status 1 and 2 both put a part on the buy-back tab. The entries after them cover
        // an owned part, a hand part and a part worn by creature 5, and the tests name them by
        // their index, 0 to 4.
        mInventory.Add(61, kOffenseCyber).mMarketStatus = 1;
        mInventory.Add(62, kOffenseCyber).mMarketStatus = 2;
        mInventory.Add(63, kOffenseCyber);
        mInventory.Add(64, kHandBio);
        mInventory.Add(65, kOffenseCyber).mCreatureId = 5;
        mInventory.mValues = {{500, 101}, {501, 40}, {502, 30}, {503, 8}};
        Open(true);
        Redraw();
        // Cleared once more after Redraw, so that the tests see no request or event from opening
        // the screen.
        Requests().clear();
        Events().clear();
    }
};

TEST_F(InventoryVendorTest, ABuyBackSelectionCostsItsSellPrices)
{
    EXPECT_EQ(Slot(kVendor, 0), "0, false, false, false, false, 0, 1048577, 0");
    EXPECT_EQ(Slot(kVendor, 2), kEmptySlot);
    Call("OnItemSelect", {cLoggedValue::Number(0), cLoggedValue::Boolean(true), cLoggedValue::Number(0)});
    Call("OnItemSelect", {cLoggedValue::Number(1), cLoggedValue::Boolean(true), cLoggedValue::Number(0)});
    // A part costs half its value, rounded up: 101 gives 51 and 40 gives 20. The cost is worked
    // out for the whole selection, so taking entry 1 out leaves 51.
    EXPECT_EQ(mScreen->GetSelectionCost(), 51 + 20);
    Call("OnItemSelect", {cLoggedValue::Number(1), cLoggedValue::Boolean(false), cLoggedValue::Number(0)});
    EXPECT_EQ(mScreen->GetSelectionCost(), 51);
    mScreen->Update();
    EXPECT_EQ(Member("HarloInventory/inventoryContent/dnaEmptyMC3/dnaCounterMC", "text"), "\"51\"");

    Call("OnBuyClicked");
    EXPECT_EQ(Requests(), (std::vector<std::string>{"api.inventory.vendorPart part_id=61 action=buy",
                                                    "api.inventory.getPartList all_parts=1",
                                                    "api.account.getAccount id=0"}));
    // The item event carries the full value 101, while the amount spent is the halved price 51.
    EXPECT_EQ(Events(), (std::vector<std::string>{"TARN_BUYBACK_ITEM data=500&valu=101", "TARN_local_DNA_SPENT 51"}));
    EXPECT_TRUE(mScreen->GetVendorSelection().empty());
}

TEST_F(InventoryVendorTest, ADoubleClickSellsWithoutTelemetryAndTheSellButtonRecordsEachPart)
{
    Call("OnItemDoubleClick", {cLoggedValue::Number(2), cLoggedValue::Number(0)});
    EXPECT_EQ(Requests(), (std::vector<std::string>{"api.inventory.vendorPart part_id=63 action=sell",
                                                    "api.inventory.getPartList all_parts=1",
                                                    "api.account.getAccount id=0"}));
    EXPECT_TRUE(Events().empty());
    // An index past the 32-bit range saturates and names no entry.
    Requests().clear();
    // 4294967298 is 2^32 + 2. Cut to 32 bits it would become 2 and sell entry 2, a part that can
    // be sold; saturated it becomes 2147483647, which is past the end of the list.
    Call("OnItemDoubleClick", {cLoggedValue::Number(4294967298.0), cLoggedValue::Number(0)});
    Call("OnItemSelect", {cLoggedValue::Number(-1e20), cLoggedValue::Boolean(true), cLoggedValue::Number(0)});
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(mScreen->GetInventorySelection().empty());
    // The equipped part cannot be selected or sold.
    Requests().clear();
    Call("OnItemDoubleClick", {cLoggedValue::Number(4), cLoggedValue::Number(0)});
    EXPECT_TRUE(Requests().empty());

    // The equipped entry 4 stands in the middle to show that refusing it does not keep the next
    // one from being selected.
    for (int32_t index : {2, 4, 3})
        Call("OnItemSelect", {cLoggedValue::Number(index), cLoggedValue::Boolean(true), cLoggedValue::Number(0)});
    EXPECT_EQ(mScreen->GetInventorySelection(), (std::vector<int32_t>{2, 3}));
    Call("OnSellClicked");
    // One request for each part, but the list and the account are fetched once, after the last
    // sale. The earnings below are half the values: 30 gives 15 and 8 gives 4.
    EXPECT_EQ(Requests(), (std::vector<std::string>{
                              "api.inventory.vendorPart part_id=63 action=sell",
                              "api.inventory.vendorPart part_id=64 action=sell",
                              "api.inventory.getPartList all_parts=1",
                              "api.account.getAccount id=0",
                          }));
    EXPECT_EQ(Events(), (std::vector<std::string>{"TARN_SELL_ITEM data=502&valu=30", "TARN_local_DNA_EARNED 15",
                                                  "TARN_SELL_ITEM data=503&valu=8", "TARN_local_DNA_EARNED 4"}));
    EXPECT_TRUE(mScreen->GetInventorySelection().empty());
}

TEST_F(InventoryVendorTest, StrippingWarnsOfAHandPartAndConvertsOnlyTheOthers)
{
    for (int32_t index : {2, 3})
        Call("OnItemSelect", {cLoggedValue::Number(index), cLoggedValue::Boolean(true), cLoggedValue::Number(0)});
    Call("OnStripPartsClicked");
    ASSERT_TRUE(mDialog->IsShown());
    const std::vector<std::string> setup = Invokes("SetupDialog");
    ASSERT_EQ(setup.size(), 1u);
    // With a hand part in the selection the dialog holds a warning, with texts other than the
    // plain question checked further down.
    EXPECT_NE(setup[0].find("22307350:0ae24e75"), std::string::npos);
    EXPECT_NE(setup[0].find("22307350:0b691d76"), std::string::npos);

    Call(cDialogBoxUI::kResultCallback, {cLoggedValue::Number(1)});
    // The hand part 64 is left out. The part list is fetched with all_parts=0 here, where buying
    // and selling use 1, and the event records the full value 30 instead of half.
    EXPECT_EQ(Requests(), (std::vector<std::string>{"api.inventory.flairPart part_id=63",
                                                    "api.inventory.getPartList all_parts=0",
                                                    "api.account.getAccount id=0"}));
    EXPECT_EQ(Events(), (std::vector<std::string>{"TARN_FLAIR_CONVERT data=502&valu=30", "TARN_local_DNA_FLAIR_CONVERT 30"}));
    // The selection is emptied completely, including the hand part that was not converted. A
    // cancel, by contrast, keeps it.
    EXPECT_TRUE(mScreen->GetInventorySelection().empty());

    // Without a hand part the plain text; a cancel does nothing.
    Call("OnItemSelect", {cLoggedValue::Number(2), cLoggedValue::Boolean(true), cLoggedValue::Number(0)});
    mKit.ClearLog();
    Requests().clear();
    Call("OnStripPartsClicked");
    ASSERT_EQ(Invokes("SetupDialog").size(), 1u);
    EXPECT_NE(Invokes("SetupDialog")[0].find("22307350:0ae24e76"), std::string::npos);
    Call(cDialogBoxUI::kResultCallback, {cLoggedValue::Number(2)});
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(mScreen->GetInventorySelection().size(), 1u);
}

TEST_F(InventoryVendorTest, AnAnswerAfterTheScreenIsGoneTouchesNothing)
{
    Call("OnItemSelect", {cLoggedValue::Number(2), cLoggedValue::Boolean(true), cLoggedValue::Number(0)});
    Call("OnStripPartsClicked");
    ASSERT_TRUE(mDialog->IsShown());
    cInventoryUI::Destroy(mScreen);
    // Cleared so that TearDown does not destroy the screen a second time; the manager's pointer
    // goes too, so nothing can reach the old object through it. The dialog is still open and its
    // answer arrives after the screen has gone.
    mScreen = nullptr;
    mManager.mpInventory = nullptr;
    Requests().clear();
    Call(cDialogBoxUI::kResultCallback, {cLoggedValue::Number(1)});
    EXPECT_TRUE(Requests().empty());
}

TEST_F(InventoryVendorTest, TheCatalogTabsDrawTheirSlotsAndGuardTheirPurchases)
{
    cTarnAccountCatalogs& catalogs = Catalogs();
    catalogs.mAccount.mDna = 100;
    // Level 10 and 100 DNA are the limits that the prices and levels below are measured against.
    catalogs.mAccount.mLevel = 10;
    catalogs.mAccount.mChainProgression = 3;
    catalogs.mUnlocks.resize(2);
    catalogs.mUnlocks[0].mId = 901;
    catalogs.mUnlocks[0].mCost = 40;
    catalogs.mUnlocks[0].mStatus = 1;
    catalogs.mUnlocks[0].mValue = 7;
    catalogs.mUnlocks[1].mId = 902;
    catalogs.mUnlocks[1].mCost = 400;
    catalogs.mUnlocks[1].mStatus = 2;
    catalogs.mUnlocks[1].mValue = 8;
    catalogs.mWeapons.resize(3);
    // Affordable; too dear; level too high.
    catalogs.mWeapons[0] = WeaponEntry{};
    catalogs.mWeapons[0].mRefId = 71;
    catalogs.mWeapons[0].mRigblockKey = kDefenseAll;
    catalogs.mWeapons[0].mCost = 50;
    catalogs.mWeapons[1].mRefId = 72;
    catalogs.mWeapons[1].mRigblockKey = kHandBio;
    catalogs.mWeapons[1].mCost = 150;
    // Equal to the account's level, which is enough: this weapon is held back by its price of 150,
    // not by its level.
    catalogs.mWeapons[1].mAvatarLevel = 10;
    catalogs.mWeapons[2].mRefId = 73;
    catalogs.mWeapons[2].mRigblockKey = kOffenseCyber;
    catalogs.mWeapons[2].mAvatarLevel = 11;

    mKit.ClearLog();
    Call("OnUpgradeTabClicked");
    mScreen->Update();
    EXPECT_EQ(Member(std::string(kVendor) + "/vendorHeaderMC", "text"), "\"^Inventory!0x0a9dd553\"");
    // The ninth argument is the value of the unlock and 0 for an empty slot. The fifth is true for
    // the upgrade that costs 400, more than the 100 DNA of the account.
    EXPECT_EQ(Slot(kVendor, 0), "0, false, false, false, false, 1, 16776960, 0, 7");
    EXPECT_EQ(Slot(kVendor, 1), "1, false, false, false, true, 1, 16744192, 0, 8");
    EXPECT_EQ(Slot(kVendor, 2), "-1, false, false, false, false, 1, 3355443, 0, 0");

    // The upgrade of status 2 can be confirmed but buys nothing; the one of status 1 is bought.
    Call("OnItemDoubleClick", {cLoggedValue::Number(1), cLoggedValue::Number(1)});
    ASSERT_TRUE(mDialog->IsShown());
    Call(cDialogBoxUI::kResultCallback, {cLoggedValue::Number(1)});
    EXPECT_TRUE(Requests().empty());
    Call("OnItemSelect", {cLoggedValue::Number(0), cLoggedValue::Boolean(true), cLoggedValue::Number(1)});
    // An upgrade costs its full price, unlike a bought-back part, which costs half its value.
    EXPECT_EQ(mScreen->GetSelectionCost(), 40);
    EXPECT_EQ(Invokes("clearVendorSelection"), (std::vector<std::string>{"HarloInventory#movie.clearVendorSelection(0)"}));
    Call("OnBuyClicked");
    Call(cDialogBoxUI::kResultCallback, {cLoggedValue::Number(1)});
    EXPECT_EQ(Requests(), (std::vector<std::string>{"api.account.unlock unlock_id=901"}));
    Call("OnItemSelect", {cLoggedValue::Number(0), cLoggedValue::Boolean(false), cLoggedValue::Number(1)});
    EXPECT_EQ(mScreen->GetSelectionCost(), 0);

    mKit.ClearLog();
    Requests().clear();
    Call("OnWeaponTabClicked");
    mScreen->Update();
    EXPECT_EQ(Slot(kVendor, 0), "0, false, false, false, false, 2, 65280, 0");
    EXPECT_EQ(Slot(kVendor, 1), "1, false, false, false, true, 2, 16744192, 2");
    // The weapon above the account's level gets another number in the seventh argument than the
    // one that is too dear, so the two reasons can be told apart.
    EXPECT_EQ(Slot(kVendor, 2), "2, false, false, false, true, 2, 16711680, 0");
    EXPECT_EQ(Slot(kVendor, 3), "-1, false, false, false, false, 2, 3355443, 0");
    Call("OnItemDoubleClick", {cLoggedValue::Number(1), cLoggedValue::Number(2)});
    EXPECT_TRUE(Requests().empty());
    // A weapon is bought straight from the double click, whereas an upgrade first asks through the
    // dialog.
    Call("OnItemDoubleClick", {cLoggedValue::Number(0), cLoggedValue::Number(2)});
    EXPECT_EQ(Requests(), (std::vector<std::string>{"api.inventory.purchasePart reference_id=71"}));
}

TEST(InventoryHelpersTest, ScienceIndexAndLatinFolding)
{
    // The result is the position of the lowest set bit: 12 is binary 1100 and gives 2. Without a
    // set bit it is 32, and with all five low bits set it is -1, as for 31 and 63. The table is
    // unsigned, so -1 is stored by a cast and turned back in the comparison.
    const uint32_t kMasks[][2] = {{0, 32}, {1, 0}, {4, 2}, {12, 2}, {31, uint32_t(-1)}, {63, uint32_t(-1)}, {16, 4}};
    for (const auto& test : kMasks)
        EXPECT_EQ(InventoryScienceIndex(test[0]), int32_t(test[1])) << test[0];
    // U+00D7, the multiplication sign, lies among the capital letters but is not one; adding 32 to
    // it would wrongly give the division sign. U+00DF is already lower case, and U+0100 is past
    // Latin-1.
    EXPECT_EQ(InventoryLowerLatin1(u"AZ\u00C0\u00D7\u00DE\u00DF\u0100"), u"az\u00E0\u00D7\u00FE\u00DF\u0100");
    EXPECT_EQ(InventoryPageText(0, 0, 24), "1 / 1");
    EXPECT_EQ(InventoryPageText(1, 25, 24), "2 / 2");
    // A full last page does not open another: 48 parts on pages of 24 make two pages, not three.
    EXPECT_EQ(InventoryPageText(0, 48, 24), "1 / 2");
}

} // namespace
