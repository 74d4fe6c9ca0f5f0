/*
 * Looks up and edits the signed-in account's decks and creatures, and sends what follows from them
 * to the web and graphics services. Decks hold creature keys that lead into mHeroes, whose
 * operator[] adds a default entry for an absent key, so even lookups can grow the map. Two flags
 * drive the outgoing work: mDeckSelectionChanged lets one deck update go out, and
 * mCreatureModelRefreshPending keeps the model requests polling until the content of the owned
 * creatures has settled.
 */
#include "client/account/TarnAccountCatalogs.h"

#include "bake/IBlockDataManager.h"
#include "gameplay/IGameplayData.h"
#include "graphics/objects/IGameGraphics.h"
#include "web/IWebServices.h"

#include <cmath>
#include <string>

namespace {

// Three decks of three creatures fill the nine places; creatures beyond the ninth are left out of
// the upload.
constexpr size_t kUploadPlaces = 9;
constexpr float kEmptySlotPoints = 300.0f;
constexpr float kDeckRatingScale = 0.0011111111f; // 1/900

// The content ids of a creature list, comma-separated decimals.
std::string JoinIds(const uint64_t (&ids)[kUploadPlaces])
{
    std::string text;
    for (size_t i = 0; i < kUploadPlaces; ++i)
    {
        if (i != 0)
            text += ',';
        text += std::to_string(ids[i]);
    }
    return text;
}

} // namespace

void FinishCreatureModelRefresh(cTarnAccountCatalogs& catalogs, IBlockDataManager* blockData)
{
    catalogs.mCreatureModelRefreshPending = false;
    if (blockData)
        blockData->CancelRequestGroup(kCreatureAssetRequestGroup);
}

AccountCreature* cTarnAccountCatalogs::GetCollectableCreature(size_t index)
{
    return index < mHeroList.size() ? &mHeroes[mHeroList[index]] : nullptr;
}

AccountCreature* cTarnAccountCatalogs::FindCreatureByContentId(uint64_t contentId)
{
    for (auto& [key, creature] : mHeroes)
        if (creature.mCreatureId == contentId)
            return &creature;
    return mHeroList.empty() ? nullptr : &mHeroes[mHeroList[0]];
}

const uint32_t* cTarnAccountCatalogs::FindFirstCollectableCreature(const uint32_t* first, const uint32_t* last, int32_t level)
{
    for (; first != last; ++first)
    {
        // A key without an entry gets a default one here, uncollected with sort key 0, so it
        // matches at level 0 and above.
        const AccountCreature& creature = mHeroes[*first];
        if (!creature.mOwned && creature.mSortKey <= level)
            return first;
    }
    return last;
}

AccountDeck* cTarnAccountCatalogs::GetDefaultPveDeck()
{
    for (AccountDeck& deck : mPveSquads)
        if (deck.mDeckId == mAccount.mDefaultDeckPveId)
            return &deck;
    return nullptr;
}

AccountDeck* cTarnAccountCatalogs::FindDeck(int32_t deckId)
{
    for (DeckList* list : {&mPveSquads, &mPvpSquads})
        for (AccountDeck& deck : *list)
            if (deck.mDeckId == deckId)
                return &deck;
    return nullptr;
}

bool cTarnAccountCatalogs::HasCompleteDeck() const
{
    for (const AccountDeck& deck : mPveSquads)
        if (IsDeckComplete(deck))
            return true;
    return false;
}

// Adds up the item points of the three slots, then scales and converts them. Points of 450, 150
// and an empty slot give 450 + 150 + 300 = 900, a rating of about 1 for the curve. The result is
// rounded up, so a curve value of 4.2 becomes level 5.
int32_t cTarnAccountCatalogs::GetDeckLevel(const AccountDeck& deck, IGameplayData* gameplay)
{
    float sum = 0.0f;
    for (uint32_t key : deck.mCreatures)
    {
        const float points = key == 0 ? 0.0f : mHeroes[key].mItemPoints;
        sum += points == 0.0f ? kEmptySlotPoints : points;
    }
    if (!gameplay)
        return 0;
    const float level = gameplay->RatingToLevel(sum * kDeckRatingScale);
    return int32_t(std::ceil(level));
}

bool cTarnAccountCatalogs::SendDeckSelection(IWebServices* web)
{
    if (!mDeckSelectionChanged)
        return false;
    const AccountDeck* pve = nullptr;
    for (const AccountDeck& deck : mPveSquads)
        if (deck.mDeckId == mAccount.mDefaultDeckPveId)
        {
            pve = &deck;
            break;
        }
    const AccountDeck* pvp = nullptr;
    for (const AccountDeck& deck : mPvpSquads)
        if (deck.mDeckId == mAccount.mDefaultDeckPvpId)
        {
            pvp = &deck;
            break;
        }
    // A missing or incomplete default deck counts as invalid. PvP is checked only once PvP decks
    // are unlocked; before that its selected slot is kept as it is.
    const bool pveInvalid = !pve || !IsDeckComplete(*pve);
    const bool pvpInvalid = mAccount.mUnlockPvpDecks != 0 && (!pvp || !IsDeckComplete(*pvp));
    int32_t pveSlot = pveInvalid ? -1 : mAccount.mSelectedPveSlot;
    const int32_t pvpSlot = pvpInvalid ? -1 : mAccount.mSelectedPvpSlot;

    uint64_t pveIds[kUploadPlaces] = {};
    const uint64_t pvpIds[kUploadPlaces] = {};
    size_t place = 0;
    // One pass does two jobs: it collects the creature ids in deck order, and when the PvE choice
    // is invalid it makes the first complete deck the new default. Setting pveSlot ends that
    // search, unless the chosen slot is itself -1.
    for (const AccountDeck& deck : mPveSquads)
    {
        if (pveSlot == -1 && IsDeckComplete(deck))
        {
            mAccount.mDefaultDeckPveId = deck.mDeckId;
            mAccount.mSelectedPveSlot = deck.mSlot;
            pveSlot = deck.mSlot;
        }
        for (uint32_t key : deck.mCreatures)
        {
            if (place < kUploadPlaces)
                pveIds[place] = key == 0 ? 0 : mHeroes[key].mCreatureId;
            ++place;
        }
    }

    IWebServices::ApiFields fields = {{"pve_creatures", JoinIds(pveIds)}, {"pvp_creatures", JoinIds(pvpIds)}};
    // Slot 0 is sent by leaving the field out. A slot still at -1 goes out as 4294967295 through
    // the unsigned cast.
    if (pveSlot != 0)
        fields.emplace_back("pve_active_slot", std::to_string(uint32_t(pveSlot)));
    if (pvpSlot != 0)
        fields.emplace_back("pvp_active_slot", std::to_string(uint32_t(pvpSlot)));
    const bool sent = web && web->SendApiRequest("api.deck.updateDecks", fields);
    mDeckSelectionChanged = false;
    return sent;
}

void cTarnAccountCatalogs::UpdateCreatureModelRequests(const cAccountServices& services)
{
    if (!mCreatureModelRefreshPending)
        return;
    if (services.mWeb)
    {
        bool waiting = false;
        // The loop does not stop at the first creature still pending, so each owned creature's
        // content is asked for on every call and downloads need not wait for one another.
        for (auto& [key, creature] : mHeroes)
        {
            if (!creature.mOwned)
                continue;
            // Offline counts as ready (the models go ahead with what the graphics code has), and
            // so does a content that cannot be had ("invalid": its card failed and is not asked
            // for again): waiting for it would hold the refresh, and the sign-in, for ever.
            const int32_t answer = services.mWeb->MakeContentAvailable(creature.mCreatureId, creature.mVersion);
            if (answer == IWebServices::kContentPending || answer == IWebServices::kContentDownloading)
                waiting = true;
        }
        if (waiting)
            return;
    }
    // Cleared before the graphics check, so a client without graphics also finishes the refresh
    // instead of polling on.
    mCreatureModelRefreshPending = false;
    IGameGraphics* graphics = services.mGraphics;
    if (!graphics)
        return;
    auto requestDeck = [&](const AccountDeck* deck) {
        if (!deck)
            return;
        for (uint32_t key : deck->mCreatures)
            if (key != 0)
            {
                AccountCreature& creature = mHeroes[key];
                graphics->RequestCreatureAsset(creature.mpNoun, creature.mCreatureId, true);
            }
    };
    // Requests go out by importance: the default PvE deck, the default PvP deck, the other decks,
    // then every owned creature. Creatures in decks are therefore requested again by the last
    // loop.
    const int32_t pveId = mAccount.mDefaultDeckPveId;
    const int32_t pvpId = mAccount.mDefaultDeckPvpId;
    requestDeck(GetDefaultPveDeck());
    const AccountDeck* defaultPvp = nullptr;
    for (const AccountDeck& deck : mPvpSquads)
        if (deck.mDeckId == pvpId)
        {
            defaultPvp = &deck;
            break;
        }
    requestDeck(defaultPvp);
    for (DeckList* list : {&mPveSquads, &mPvpSquads})
        for (const AccountDeck& deck : *list)
            if (deck.mDeckId != pveId && deck.mDeckId != pvpId)
                requestDeck(&deck);
    for (auto& [key, creature] : mHeroes)
        if (creature.mOwned)
            graphics->RequestCreatureAsset(creature.mpNoun, creature.mCreatureId, true);
}
