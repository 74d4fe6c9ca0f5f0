#pragma once
// cInventoryUI: the screen on which the player browses the loot parts he owns and, in vendor
// mode, trades with the vendor. Movie "HarloInventory" from "Inventory.swf" at depth 204: an
// inventory grid of 24 slots a page, and a vendor panel of 15 slots a page with three tabs
// (0 buy-back, 1 upgrades, 2 weapons).
//
// The screen never changes the inventory: filters, sorting and paging only choose what is
// drawn, and every trade is a web request after which it asks for a fresh part list and
// account and redraws when their messages arrive. Redraws are marked stale and run in Update
// once the movie is loaded. Pages, filters, the sort mode and the selections survive closing
// and reopening. Main thread only.

#include "Core/AxlKernel/messaging/HandlerRegistration.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "compat/flashkit/FlashValue.h"
#include "ui/flash/IFlashScreen.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class cFlashUI;
class IInventoryManager;
class IInventoryLootData;
struct cInventoryEntry;
struct cLootRecord;

class cInventoryUI final : public IFlashScreen, public Zo::Messaging::IHandler
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cInventoryUI";
    static constexpr const char* kMovieName = "HarloInventory";
    static constexpr const char* kMovieFile = "Inventory.swf";
    static constexpr double kDepth = 204.0;
    static constexpr int32_t kGridSlots = 24;
    static constexpr int32_t kVendorSlots = 15;
    static constexpr uint32_t kEmptyColour = 0x333333;

    // The messages it listens to while open.
    static constexpr uint32_t kMsgPartListRebuilt = 0x0A85114A;
    static constexpr uint32_t kMsgAccountReceived = 0x0982BCE7;
    static constexpr uint32_t kMsgCatalogsChanged = 0x0AEBA4E6;
    static constexpr uint32_t kMsgPartTransaction = 0x0B023EE6;

    // Texts: the inventory table, and the vendor dialogs' table.
    static constexpr uint32_t kInventoryTable = 0x0C1DD59B;
    static constexpr uint32_t kSlotsFilledText = 0x0B4D53E7;
    static constexpr uint32_t kTokenUnequipped = 0xE6F16F8D;
    static constexpr uint32_t kTokenCapacity = 0x27B5445A;
    static constexpr uint32_t kTokenEquipped = 0x5DFF57C8;
    static constexpr uint32_t kDialogTable = 0x22307350;
    static constexpr uint32_t kUpgradeTitle = 0x0AE24E73;
    static constexpr uint32_t kUpgradeText = 0x0AE24E74;
    static constexpr uint32_t kUpgradeNameToken = 0x974CBF5A;
    static constexpr uint32_t kStripTitle = 0x0AE24E75;
    static constexpr uint32_t kStripText = 0x0AE24E76;
    static constexpr uint32_t kStripWarningText = 0x0B691D76;
    // Hand, feet and weapon parts cannot be stripped into flair.
    static constexpr uint32_t kUnstrippableSlots = 0x70;

    // Made, reset and added to the game UI manager's screens; null without the Flash UI.
    static cInventoryUI* Create();
    // Taken from the manager's screens, closed and deleted; nothing for null.
    static void Destroy(cInventoryUI* screen);

    explicit cInventoryUI(cFlashUI& ui);
    ~cInventoryUI() override;
    cInventoryUI(const cInventoryUI&) = delete;
    cInventoryUI& operator=(const cInventoryUI&) = delete;

    // The screen interface: open while shown; SetVisible opens or closes.
    bool IsVisible() override { return mIsOpen; }
    void SetVisible(bool show) override { show ? Open() : Close(); }
    const char* GetMovieName() override { return kMovieName; }
    bool IsLoaded() const { return mMovieLoaded; }

    // Once a frame: the pending redraws, then a requested close.
    void Update();
    // Clears status bit 0 of every entry on the web service.
    void ClearNewFlags();
    // Marks the grid for a redraw.
    void MarkInventoryStale() { mInventoryStale = true; }

    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    // What tests and the front end read.
    bool IsVendorMode() const { return mVendorMode; }
    void SetVendorMode(bool vendor) { mVendorMode = vendor; }
    int32_t GetInventoryPage() const { return mInventoryPage; }
    int32_t GetVendorTab() const { return mVendorTab; }
    int32_t GetSelectionCost() const { return mSelectionCost; }
    uint8_t GetSortMode() const { return mSortMode; }
    const std::vector<int32_t>& GetShownEntries() const { return mShownEntries; }
    const std::vector<int32_t>& GetInventorySelection() const { return mInventorySelection; }
    const std::vector<int32_t>& GetVendorSelection() const { return mVendorSelection; }

    // The dialogs' answers: the screen is found again through the game UI manager, and the
    // answer does nothing when it is gone.
    static void OnStripPartsConfirmed(void* screen, int32_t result);
    static void OnUpgradePurchaseConfirmed(void* index, int32_t result);

    // The one target of the movie's 24 callbacks; an unknown name does nothing.
    static void OnCallback(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
private:
    static void OnMovieLoaded(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    void Dispatch(const char* name, const FlashValue* arguments, uint32_t count);
    void Reset();
    void Open();
    void Close();

    // The grid.
    bool PassesFilter(const cInventoryEntry& entry);
    bool CompareEntries(int32_t a, int32_t b) const;
    void RefreshInventory();
    void RefreshDnaCounters();
    void NextInventoryPage();
    void NextVendorPage();
    void PrevVendorPage();
    void SetVendorTab(int32_t tab);
    FlashValue ContentMember(const char* name) const;

    // The vendor (InventoryVendor.cpp).
    void OnItemSelect(int32_t index, bool selected, int32_t list);
    void OnItemDoubleClick(int32_t index, int32_t list);
    void OnSellClicked();
    void OnBuyClicked();
    void OnStripPartsClicked();
    void StripSelectedParts();
    void ShowUpgradeDialog(int32_t index);
    void RefreshUpgradeTab();
    void RefreshWeaponTab();
    bool SellPrice(const cInventoryEntry& entry, int32_t& price);
    uint32_t SlotMask(const cInventoryEntry& entry);
    void LogPartTelemetry(const cInventoryEntry& entry, const char* event, const char* local, bool price);
    const cInventoryEntry* Entry(int32_t index) const;
    // getPartList (all parts or the owned ones), then getAccount of the own account.
    void RefreshPartsAndAccount(bool allParts);
    static void WebRequest(const char* method, const std::vector<std::pair<std::string, std::string>>& fields);

    cFlashUI& mUI;
    bool mIsOpen = false;
    bool mCloseRequested = false;
    bool mVendorMode = false;
    bool mInventoryStale = false;
    bool mDnaStale = false;
    bool mUpgradesStale = false;
    bool mWeaponsStale = false;
    int32_t mInventoryPage = 0;
    int32_t mBuybackPage = 0;
    int32_t mUpgradePage = 0;
    int32_t mWeaponPage = 0;
    int32_t mDna = 0;
    int32_t mSelectionCost = 0;
    uint8_t mSlotFilter = 255;
    uint8_t mScienceFilter = 255;
    uint8_t mSortMode = 2;
    std::u16string mSearchText;
    const IInventoryManager* mInventory = nullptr;
    std::vector<int32_t> mShownEntries;
    std::vector<int32_t> mBuybackEntries;
    std::vector<int32_t> mInventorySelection;
    std::vector<int32_t> mVendorSelection;
    FlashValue mMovieRoot;
    FlashValue mMovieScript;
    bool mMovieLoaded = false;
    bool mShowEquipped = false;
    bool mFlairTab = false;
    int32_t mVendorTab = 0;
    Zo::Messaging::HandlerRegistration mRegistration;
};

// The front end's null-safe forms. Showing first sets vendor mode: on unless the game state
// machine is in state 6 or 7.
void ShowInventory(cInventoryUI* screen, bool show);
bool IsInventoryLoaded(const cInventoryUI* screen);
void ClearInventoryNewFlags(cInventoryUI* screen);
void UpdateInventory(cInventoryUI* screen);

// Helpers of the screen, kept apart for their tests.
// The science index of a mask: -1 for all five sciences, 32 for none, else the lowest bit's
// number.
int32_t InventoryScienceIndex(uint32_t mask);
// Lower-cases the Latin-1 letters of the text, leaving every other character.
std::u16string InventoryLowerLatin1(const std::u16string& text);
// "%d / %d" of the page (from 0) and the page count of count items, at least 1.
std::string InventoryPageText(int32_t page, size_t count, int32_t perPage);
// A panel's page controls: the text of "textPaginateMC"."pageNumbers", and "disabled" of
// "arrowPaginateMC1" (on the first page) and "arrowPaginateMC2" (on the last).
void InventorySetPageControls(const FlashValue& panel, int32_t page, size_t count, int32_t perPage);
// The member of a movie value (undefined when it has none).
FlashValue InventoryMember(const FlashValue& parent, const char* name);
