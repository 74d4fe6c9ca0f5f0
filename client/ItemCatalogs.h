#pragma once
// The game client's catalog block: the signed-in account as the front end reads it. The
// account data intake fills it from the account reply; the front-end screens read it, and the
// new-player step lives in its account copy.

#include "app/kernel/LocalizedAssetString.h"
#include "web/AccountReply.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace OV {
class cAsset;
}

// A squad (deck) of the account.
struct cSquad
{
    int32_t mDeckId = 0;
    int32_t mSlot = 0;
    int32_t mLocked = 0; // 0 or 1
    cLocalizedAssetString mName;
    uint32_t mNameId = 0; // the string id mName was set from
    int32_t mIsPvp = 0;   // 0 or 1
    uint32_t mCreatures[3] = {}; // noun ids; 0 = empty slot
    int32_t mExtra = 0;
};

// One playable hero: the noun's class values, and the owned creature of that noun.
struct cHeroEntry
{
    uint64_t mCreatureId = 0; // the owned creature's id, or the noun's asset id until owned
    int32_t mVersion = 0;
    float mGearScore = 0.0f;
    int32_t mItemPoints = 0;
    int32_t mOrderIndex = 0; // among the owned creatures, from 0
    int32_t mSortKey = 0;    // the class's unlock level
    bool mOwned = false;
    uint32_t mNounId = 0;
    int32_t mCreatureType = 0;
    int32_t mCreatureClass = 0;
    std::u16string mDisplayName;
    OV::cAsset* mpNoun = nullptr;
    int32_t mPveDeckId = 0; // the PvE squad that holds the hero
    int32_t mPvpDeckId = 0; // the PvP squad that holds it
};

// An entry of the unlock list; type 3 is not an inventory item.
struct cUnlockEntry
{
    int32_t mType = 0;
    int32_t mValue = 0;
};

struct cItemCatalogs
{
    std::vector<cAccountFeedItem> mFeed;
    cAccountRecord mAccount; // holds the new-player step ("new_player_progress")
    std::string mTextA;
    std::string mToken;
    std::vector<cSquad> mPveSquads;
    std::vector<cSquad> mPvpSquads;
    std::unordered_map<uint32_t, cHeroEntry> mHeroes; // by noun id
    std::vector<uint32_t> mHeroList;                  // noun ids by ascending unlock level
    std::vector<cUnlockEntry> mUnlocks;
    bool mOffline = false;
    bool mPvpUnlocked = false;
};
