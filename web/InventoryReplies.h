#pragma once
// The records the web API's inventory, creature and survey readers send, and their messages.
// Each message is an OV::MessageBasicRC sent at once; slot 0 points at the record (the purchase
// message has no slot). Records and the lists they point at live only while the message is
// delivered: receivers copy what they keep.

#include <cstdint>
#include <vector>

inline constexpr uint32_t kMsgPartListReceived = 0x09E5568D;
inline constexpr uint32_t kMsgPartPurchased = 0x0B023EE6;
inline constexpr uint32_t kMsgCreatureUnlocked = 0x0A531322;
inline constexpr uint32_t kMsgCreatureUpdated = 0x0AE94CD9;
inline constexpr uint32_t kMsgSurveyListReceived = 0x0AE28295;

// One part of the inventory ("response/parts").
struct cWebPartRecord
{
    int64_t mId = 0;          // "id"
    int64_t mReferenceId = 0; // "reference_id"
    int64_t mCreatureId = 0;  // "creature_id"
    int32_t mMarketStatus = 0; // "market_status", counted from 0 (-1 when missing)
    int32_t mCost = 0;        // "cost"
    int32_t mUsage = 0;       // "usage"
    bool mIsFlair = false;    // "is_flair" not 0
    int64_t mStatus = 0;      // "status"
    int32_t mLevel = 0;       // "level"
    int32_t mRarity = 0;      // "rarity", counted from 0 (-1 when missing)
    int32_t mRigblockAssetId = 0;
    int32_t mSuffixAssetId = 0;
    int32_t mPrefixAssetId = 0;
    int32_t mPrefixSecondaryAssetId = 0;
    int64_t mCreationDate = 0; // "creation_date"
};

// kMsgPartListReceived; the loot inventory makes its items of it (the owner is the account).
struct cWebPartListReply
{
    bool mOk = false;
    int64_t mAccountId = 0;  // of the request
    int64_t mCreatureId = 0; // the request's creature filter (0: none)
    const std::vector<cWebPartRecord>* mParts = nullptr;
};

// kMsgCreatureUnlocked.
struct cWebCreatureUnlockReply
{
    bool mOk = false;
    int64_t mCreatureId = 0; // "response/creature_id", all 64 bits
    int32_t mTemplateId = 0; // of the request
};

// kMsgCreatureUpdated: an uploaded creature's metadata saved with the version the service gave.
// The one form of this message: the game client, the loot inventory and the game's editor mode
// all read this record (slot 0 of the record message, web/RecordMessage.h).
//   game client:    mOk, mAssetId (the content id), mAssetValue (the new version), mCost (the
//                   DNA spent), mGearScore, mItemPoints
//   loot inventory: mOk, mAssetId (the creature its items are fitted to), mPartIds (the items
//                   now fitted to it; the creature's other items are freed)
//   editor mode:    mOk, mCost (taken off the budget's limit)
struct cWebCreatureUpdateReply
{
    bool mOk = false;
    int64_t mAssetId = 0;    // from the creature's asset metadata: the creature's content id
    uint32_t mAssetValue = 0; // the metadata's 32-bit value: the content's new version
    int32_t mNumber = 0;     // the caller's first number
    int32_t mCost = 0;       // the caller's cost: the DNA the upload spent
    float mGearScore = 0.0f;
    float mItemPoints = 0.0f;
    const std::vector<uint64_t>* mPartIds = nullptr; // the loot items the upload fitted
};

// One survey ("response/surveys").
struct cWebSurveyEntry
{
    int32_t mId = 0;       // "id"
    int32_t mTrigger1 = 0; // "trigger1"
    int32_t mTrigger2 = 0; // "trigger2"
};

// kMsgSurveyListReceived.
struct cWebSurveyListReply
{
    bool mOk = false;
    const std::vector<cWebSurveyEntry>* mSurveys = nullptr;
};
