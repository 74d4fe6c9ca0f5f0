#pragma once
// The account records the web API's readers build from the service's replies, and the two
// messages that carry them to the application message server:
// - kMessageAccountDataReceived: an OV::MessageBasicRC whose slot 0 points at a cAccountReply
//   (the reply of the own account, requested at sign-in);
// - kMessagePlayerAccountReceived: slot 0 the success flag (0 or 1), slot 1 a pointer to the
//   cAccountRecord of another player (the reply of "api.account.getAccount" with an "id").
// The records belong to the sender and live until the message is destroyed.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t kMessageAccountDataReceived = 0x08AEA025;
inline constexpr uint32_t kMessagePlayerAccountReceived = 0x0982BCE7;

// One creature of the account ("creatures", and the creatures of a deck).
struct cAccountCreature
{
    uint64_t mId = 0;         // "id"
    uint32_t mNounId = 0;     // "noun_id": the 32-bit id of the hero's noun
    int32_t mVersion = 0;     // "version"
    std::string mName;        // "name"
    std::string mThumbUrl;    // "png_thumb_url"
    std::string mXmlUrl;      // "xml_url"
    float mGearScore = 0.0f;  // "gear_score"
    float mItemPoints = 0.0f; // "item_points"
};

// One squad of the account ("decks").
struct cAccountDeck
{
    int32_t mId = 0;       // "id"
    int32_t mSlot = 0;     // "slot"
    bool mLocked = false;  // "locked" equal to 1
    std::string mCategory; // "category"; "pvp" marks a player-versus-player deck
    std::string mName;     // "name"
    std::vector<cAccountCreature> mCreatures;

    bool IsPvp() const { return mCategory == "pvp"; }
};

// One item of the account's news feed ("feed").
struct cAccountFeedItem
{
    uint64_t mAccountId = 0; // "account_id"
    uint64_t mId = 0;        // "id"
    int32_t mMessageId = 0;  // "message_id"
    std::u16string mMetadata; // "metadata"
    int64_t mTime = 0;       // "time"
};

// The "account" object, in record order.
struct cAccountRecord
{
    int32_t mChainProgression = 0;   // "chain_progression"
    int32_t mCreatureRewards = 0;    // "creature_rewards"
    int32_t mCurrentGameId = 0;      // "current_game_id"
    int32_t mCurrentPlaygroupId = 0; // "current_playgroup_id"
    int32_t mDefaultDeckPveId = 0;   // "default_deck_pve_id"
    int32_t mDefaultDeckPvpId = 0;   // "default_deck_pvp_id"
    int32_t mSelectedPveSlot = 0;    // not in the reply: the slot of the default PvE deck
    int32_t mSelectedPvpSlot = 0;    // not in the reply: the slot of the default PvP deck
    int32_t mDna = 0;                // "dna"
    int32_t mLevel = 0;              // "level"
    int32_t mLevelCopy = 0;          // not in the reply: the level the intake saw
    int32_t mReserved = 0;           // not in the reply
    uint64_t mId = 0;                // "id"
    std::string mToken;              // "token"
    bool mTutorialCompleted = false; // "tutorial_completed" equal to "Y"
    int32_t mNewPlayerProgress = 0;  // "new_player_progress"
    int32_t mNewPlayerInventory = 0; // "new_player_inventory"
    int32_t mUnlockCatalysts = 0;
    int32_t mUnlockDiagonalCatalysts = 0;
    int32_t mUnlockFuelTanks = 0;
    int32_t mUnlockInventory = 0;
    int32_t mUnlockPveDecks = 0;
    int32_t mUnlockPvpDecks = 0;
    int32_t mUnlockStats = 0;
    int32_t mUnlockInventoryIdentify = 0;
    int32_t mUnlockEditorFlairSlots = 0;
    int32_t mUpsell = 0; // "upsell"
    int32_t mXp = 0;     // "xp"
};

// The whole reply of the own account.
struct cAccountReply
{
    bool mSuccess = false; // read without error
    std::vector<cAccountCreature> mCreatures;
    std::vector<cAccountDeck> mDecks;
    std::vector<cAccountFeedItem> mFeed;
    cAccountRecord mAccount;
    std::string mTextA; // kept with the reply, copied unchanged
    std::string mToken; // the web API session token of the reply
};
