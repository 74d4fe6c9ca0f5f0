#pragma once
// The account catalogs: the client's copy of what the web service knows about the signed-in
// account: its progress record, feed, creatures (collected and still collectable), PvE and
// PvP decks, and the shop's upgrade and weapon lists. The game client owns one
// (IGameClient::GetItemCatalogs); the front end's account intake fills it from the account
// reply, the deck, planet and shop screens read and edit it.
//
// Creatures are keyed by their 32-bit creature key: the asset key of the creature's noun. The
// decks hold creature keys (0 is an empty slot) and IGameClient::FindCachedEntry answers the
// map's entry of a key.
//
// The records are plain data, so the front end reads and fills them without linking the game
// client; the operations below live in the game client library. The deck lists, the creature
// map and the collectable keys keep their first 4, 100 and 100 elements inside the record, so
// an ordinary account needs no allocation for them.

#include "app/kernel/LocalizedAssetString.h"
#include "Core/AxlKernel/memory/FixedHashMap.h"
#include "Core/AxlKernel/memory/InlineVector.h"
#include "web/AccountReply.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

class IWebServices;
class IGameGraphics;
class IBlockDataManager;
class IGameplayData;
class IInventoryNaming;
namespace OV {
class cAsset;
}

// A deck (squad) of the account.
struct AccountDeck
{
    int32_t mDeckId = 0; // the deck's id on the web service
    int32_t mSlot = 0;
    uint8_t mLocked = 1; // the account has not unlocked the slot; a new deck starts locked
    cLocalizedAssetString mName;
    uint32_t mNameId = 0; // the string id mName was set from
    uint8_t mIsPvp = 0;
    uint32_t mCreatures[3] = {}; // creature keys in slot order; 0 = empty slot
    uint8_t mEditBlocked = 0;    // a deck with this flag is never complete
};

// A creature the account owns or can collect. A new entry holds the defaults below.
struct AccountCreature
{
    uint64_t mCreatureId = 0; // the content id (the noun's asset id until the account owns one)
    int32_t mVersion = 0;     // content version
    uint32_t mNounId = 0;     // the noun's asset key
    float mGearScore = 0.0f;
    float mItemPoints = 0.0f; // the input of the deck level
    int32_t mOrderIndex = std::numeric_limits<int32_t>::max(); // position among the owned creatures
    int32_t mSortKey = 0;     // the avatar level at which the creature can be collected
    bool mOwned = false;      // collected
    int32_t mCreatureType = 0;  // the two catalogue values of the creature's class
    int32_t mCreatureClass = 0;
    std::u16string mDisplayName;
    OV::cAsset* mpNoun = nullptr; // the catalogue asset
    int32_t mPveDeckId = -1;      // the PvE deck that holds the creature, or -1
    int32_t mPvpDeckId = -1;      // the PvP deck that holds it, or -1
};

// Unlock types: indexes of the account's nine unlock levels.
enum : int32_t
{
    kUnlockCatalysts = 0,
    kUnlockDiagonalCatalysts = 1,
    kUnlockFuelTanks = 2,
    kUnlockInventory = 3,
    kUnlockPveDecks = 4,
    kUnlockPvpDecks = 5,
    kUnlockStats = 6,
    kUnlockInventoryIdentify = 7,
    kUnlockEditorFlairSlots = 8,
    kUnlockTypeCount = 9,
};

// Upgrade statuses.
enum : int32_t
{
    kUpgradeOwned = 0,
    kUpgradeBuyable = 1,
    kUpgradeTooDear = 2,
    kUpgradeLocked = 3,
};

// An entry of the shop's upgrade list, copied from its definition, with its status.
struct UpgradeEntry
{
    int32_t mId = 0;
    int32_t mCost = 0;
    uint32_t mValue = 0;
    int32_t mLevel = 0;
    int32_t mRank = 0;
    int32_t mType = 0; // the unlock type
    int32_t mStatus = 0;
    Zo::ResourceKey mImage;
    Zo::ResourceKey mTitle;       // group: string table, instance: string id
    Zo::ResourceKey mDescription; // the same
};

// An entry of the shop's weapon list.
struct WeaponEntry
{
    uint64_t mRefId = 0; // sent when the weapon is bought
    uint32_t mRigblockKey = 0;
    uint32_t mSuffixKey = 0; // 0 when no suffix asset matched
    int32_t mItemLevel = 0;
    std::string mStatsText; // "name,value,0;" per non-zero attribute
    std::u16string mName;
    std::string mPartText;
    std::string mFirstList;
    std::string mSecondList;
    Zo::ResourceKey mIcon;
    int32_t mCost = 0;
    int32_t mAvatarLevel = 0;
    int32_t mChainProgression = 0;
};

// What the catalogs' operations reach of their neighbours; a null member is an absent
// neighbour, skipped.
struct cAccountServices
{
    IWebServices* mWeb = nullptr;
    IGameGraphics* mGraphics = nullptr;
    IBlockDataManager* mBlockData = nullptr;
    IGameplayData* mGameplay = nullptr;
    IInventoryNaming* mNaming = nullptr;
};

class cTarnAccountCatalogs
{
public:
    static constexpr size_t kDeckRoom = 4;
    static constexpr size_t kCreatureRoom = 100;
    static constexpr uint32_t kCreatureBuckets = 101;
    using DeckList = tInlineVector<AccountDeck, kDeckRoom>;
    using CreatureMap = tFixedHashMap<AccountCreature, kCreatureRoom, kCreatureBuckets>;
    using KeyList = tInlineVector<uint32_t, kCreatureRoom>;

    std::vector<cAccountFeedItem> mFeed;
    DeckList mPveSquads;
    DeckList mPvpSquads;
    CreatureMap mHeroes; // every creature the account owns or can collect, by creature key
    KeyList mHeroList;   // the catalogue's creature keys by ascending collect level
    std::vector<UpgradeEntry> mUnlocks;
    std::vector<WeaponEntry> mWeapons;
    cAccountRecord mAccount;
    // Further values of the account reply the intake keeps.
    uint32_t mReplyWords[2] = {};
    std::string mTextA;
    std::string mToken;
    // Set by the deck screens when the player changed a deck; cleared by SendDeckSelection.
    bool mDeckSelectionChanged = false;
    // Set after a refill of the catalogs until the creature models have been requested.
    bool mCreatureModelRefreshPending = false;
    // The front end's flags: the game runs offline; PvP is open to the account.
    bool mOffline = false;
    bool mPvpUnlocked = false;
    // The last player level whose rewards the rewards dialog listed (it reads and advances it).
    int32_t mLastRewardsLevel = 0;

    // The map's entry of the key; an absent key gets a new entry.
    AccountCreature& FindCachedEntry(uint32_t key) { return mHeroes[key]; }
    // The entry of mHeroList[index] (created when absent); null for an index outside the list.
    AccountCreature* GetCollectableCreature(size_t index);
    // The first entry in map order with that content id; else the entry of the first
    // collectable key; null when none matches and the collectable list is empty.
    AccountCreature* FindCreatureByContentId(uint64_t contentId);
    // The first key in [first, last) whose entry is not collected and can be collected at the
    // level; last when there is none.
    const uint32_t* FindFirstCollectableCreature(const uint32_t* first, const uint32_t* last, int32_t level);
    // The PvE deck with the id default_deck_pve_id, or null.
    AccountDeck* GetDefaultPveDeck();
    // The first deck with the id, PvE decks before PvP decks; null when none.
    AccountDeck* FindDeck(int32_t deckId);
    // At least one PvE deck is complete.
    bool HasCompleteDeck() const;
    // The deck's level: its creatures' item points (300 for an empty slot or 0 points) over
    // 900 through the rating-to-level curve, rounded up. 0 without the gameplay data.
    int32_t GetDeckLevel(const AccountDeck& deck, IGameplayData* gameplay);
    // Sends the deck update when the selection changed (see the source); false when nothing
    // was sent.
    bool SendDeckSelection(IWebServices* web);
    // The per-frame creature-model requests after a refill of the catalogs.
    void UpdateCreatureModelRequests(const cAccountServices& services);
};

// A deck is complete when it is unlocked, editBlocked is clear and all three slots are filled.
inline bool IsDeckComplete(const AccountDeck& deck)
{
    return !deck.mLocked && !deck.mEditBlocked && deck.mCreatures[0] != 0 && deck.mCreatures[1] != 0 &&
           deck.mCreatures[2] != 0;
}
// The creature's PvP or PvE deck id.
inline void SetCreatureDeck(AccountCreature& creature, bool pvp, int32_t deckId)
{
    (pvp ? creature.mPvpDeckId : creature.mPveDeckId) = deckId;
}
inline void ClearCreatureDeck(AccountCreature& creature, bool pvp) { SetCreatureDeck(creature, pvp, -1); }
// The creature-model refresh: marked after a refill of the catalogs; finished (the queued
// creature-model requests dropped) when the front end stops waiting; done while it is not
// pending.
inline void MarkCreatureModelRefresh(cTarnAccountCatalogs& catalogs) { catalogs.mCreatureModelRefreshPending = true; }
void FinishCreatureModelRefresh(cTarnAccountCatalogs& catalogs, IBlockDataManager* blockData);
inline bool IsCreatureModelRefreshDone(const cTarnAccountCatalogs& catalogs) { return !catalogs.mCreatureModelRefreshPending; }
