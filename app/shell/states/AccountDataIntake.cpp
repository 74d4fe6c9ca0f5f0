/*
 * Turns a successful account reply into the game client's catalogs. StoreAccountData copies the
 * account record first, because BuildSquads reads the default deck ids from that copy and writes
 * the selected slots back into it. Next it rebuilds the hero map and the hero id list from the
 * player nouns, then lays ownership and deck membership from the reply over those heroes, and
 * sorts the id list last. Map and list share the noun id as key. The two function pointers stand
 * in for the asset catalog lookups while they are set.
 */
#include "app/shell/states/AccountDataIntake.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/FrontEndText.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/NewPlayerSteps.h"
#include "client/IGameClient.h"
#include "client/account/TarnAccountCatalogs.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <algorithm>
#include <string>

namespace {

// A reservation only: neither loop over the nouns stops at this count.
constexpr size_t kNounQueryRoom = 512;

void ListPlayerNounsInCatalog(std::vector<OV::cAsset*>& out)
{
    std::vector<OV::AssetCatalog::AssetQueryResult> found;
    found.reserve(kNounQueryRoom);
    OV::AssetCatalog::ListAssetsOfType(".Noun +#'pc'", found);
    for (const auto& result : found)
        out.push_back(result.mAsset);
}

// Null in either pointer selects the asset catalog; the choice is made at each call.
PlayerNounLister gLister = nullptr;
AssetFinder gFinder = nullptr;

void FillSquad(AccountDeck& squad, const cAccountDeck& deck, bool pvp)
{
    squad.mDeckId = deck.mId;
    squad.mSlot = deck.mSlot;
    squad.mLocked = deck.mLocked ? 1 : 0;
    squad.mIsPvp = pvp ? 1 : 0;
    // Each mode has three consecutive ids, PvE directly before PvP: PvE slot 0 gives 0x0B581ADB,
    // PvE slot 2 gives 0x0B581ADD and PvP slot 0 gives 0x0B581ADE.
    squad.mNameId = uint32_t(kSquadNameFirstPvp - (pvp ? 0u : 3u) + uint32_t(deck.mSlot));
    squad.mName.Set(kSquadNameTable, squad.mNameId);
    // A deck with fewer than three creatures leaves the remaining places as the new squad entry
    // was built; creatures past the third are ignored.
    for (size_t i = 0; i < 3 && i < deck.mCreatures.size(); ++i)
        squad.mCreatures[i] = deck.mCreatures[i].mNounId;
}

void BuildSquads(cTarnAccountCatalogs& catalogs, const cAccountReply& reply)
{
    catalogs.mPveSquads.clear();
    catalogs.mPvpSquads.clear();
    cAccountRecord& account = catalogs.mAccount;
    for (const cAccountDeck& deck : reply.mDecks)
    {
        const bool pvp = deck.IsPvp();
        // The account names its default decks by id, while the selection is kept as a slot, so the
        // id is translated here. When no deck matches, the selected slot stays as it came with the
        // account copy.
        if (pvp && deck.mId == account.mDefaultDeckPvpId)
            account.mSelectedPvpSlot = deck.mSlot;
        else if (!pvp && deck.mId == account.mDefaultDeckPveId)
            account.mSelectedPveSlot = deck.mSlot;
        cTarnAccountCatalogs::DeckList& squads = pvp ? catalogs.mPvpSquads : catalogs.mPveSquads;
        FillSquad(squads.emplace_back(), deck, pvp);
    }
}

// One player-character noun into the hero catalog; false when it is not a playable hero.
bool AddHero(cTarnAccountCatalogs& catalogs, OV::cAsset* nounAsset)
{
    OV::tAssetReader<OV::Noun> nounReader(nounAsset);
    const OV::Noun* noun = nounReader.Get();
    // The class data is tested here because the class reader below is built from it.
    if (!noun || noun->mNounType != kNounTypeCreature || !noun->mIsPlayer || !noun->mPlayerClassData.Get())
        return false;
    OV::tAssetReader<OV::PlayerClass> classReader(static_cast<OV::cAsset*>(noun->mPlayerClassData.Get()));
    const OV::PlayerClass* playerClass = classReader.Get();
    if (!playerClass || playerClass->mTestingOnly)
        return false;
    const uint32_t nounId = nounAsset->mId;
    // The lister has to name each noun once: a repeated noun would share this map entry but stand
    // twice in the hero list.
    AccountCreature& hero = catalogs.mHeroes[nounId];
    catalogs.mHeroList.push_back(nounId);
    hero.mNounId = nounId;
    hero.mpNoun = nounAsset;
    // Holds for heroes the account does not own; StoreAccountData replaces it with the account's
    // creature id for owned ones.
    hero.mCreatureId = noun->mAssetId;
    hero.mCreatureType = playerClass->mCreatureType;
    hero.mCreatureClass = playerClass->mCreatureClass;
    // The hero is called by its class's full name: the name key's group is the string table, its
    // instance the string.
    hero.mDisplayName.clear();
    const Zo::ResourceKey& name = playerClass->mNameLocaleKeyKey;
    LoadFrontEndText(name.mGroup, name.mInstance, hero.mDisplayName);
    // The unlock level orders the hero list at the end of the intake.
    hero.mSortKey = playerClass->mUnlockLevel;
    return true;
}

// The noun id of the hero that is never owned; 0 when none is named or known.
uint32_t ExcludedHero()
{
    std::string name;
    if (!cPropertyList::GetString8(&AppPropertyList(), kPropertyExcludedHeroAsset, name) || name.empty())
        return 0;
    // Hashed in lower case, so the spelling of the property's letters does not matter.
    const uint32_t id = Zo::StdC::FNV1HashString8(name.c_str(), Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
    const OV::cAsset* asset = (gFinder ? gFinder : &OV::AssetCatalog::FindAsset)(id);
    return asset ? asset->mId : 0;
}

} // namespace

void SetHeroAssetQueries(PlayerNounLister lister, AssetFinder finder)
{
    gLister = lister;
    gFinder = finder;
}

bool StoreAccountData(const cAccountReply& reply)
{
    IGameClient* client = gNeighbourServices.mGameClient;
    // Tested before the catalogs are touched, so a failed reply leaves the previous data in place.
    if (!reply.mSuccess)
        return false;
    cTarnAccountCatalogs* catalogs = client ? client->GetItemCatalogs() : nullptr;
    if (!catalogs)
    {
        AppLog("sign-in: game client absent, the account data is not stored");
        return false;
    }
    catalogs->mFeed = reply.mFeed;
    catalogs->mAccount = reply.mAccount;
    catalogs->mTextA = reply.mTextA;
    catalogs->mToken = reply.mToken;
    // Has to follow the assignment of the whole record, which would otherwise overwrite the copy.
    catalogs->mAccount.mLevelCopy = catalogs->mAccount.mLevel;
    if (!AppPropertyList().GetBool(kPropertyNewPlayerFlowEnabled))
        SetNewPlayerStep(kNewPlayerStepFinished);

    BuildSquads(*catalogs, reply);
    client->RebuildUnlockList();
    client->RebuildPartCatalog();

    // Map and list are emptied together, since the sort below looks up each listed id with at(),
    // which throws for an id the map lacks.
    catalogs->mHeroes.clear();
    catalogs->mHeroList.clear();
    std::vector<OV::cAsset*> nouns;
    nouns.reserve(kNounQueryRoom);
    (gLister ? gLister : &ListPlayerNounsInCatalog)(nouns);
    for (OV::cAsset* noun : nouns)
        AddHero(*catalogs, noun);

    // In offline mode no hero is excluded; 0 switches the test in the loop off.
    const uint32_t excluded = catalogs->mOffline ? 0 : ExcludedHero();
    int32_t owned = 0;
    for (const cAccountCreature& creature : reply.mCreatures)
    {
        if (excluded != 0 && creature.mNounId == excluded)
            continue;
        // A creature whose noun AddHero did not accept gets a new entry here, but stays out of the
        // hero list and has no noun asset.
        AccountCreature& hero = catalogs->mHeroes[creature.mNounId];
        hero.mCreatureId = creature.mId;
        hero.mVersion = creature.mVersion;
        hero.mGearScore = creature.mGearScore;
        hero.mItemPoints = float(creature.mItemPoints);
        // Skipped creatures use up no index: when the second of three is excluded, the others get
        // 0 and 1.
        hero.mOrderIndex = owned++;
        hero.mOwned = true;
    }
    // Runs over the decks' own creature lists, so the exclusion above does not apply to deck
    // membership.
    for (const cAccountDeck& deck : reply.mDecks)
        for (const cAccountCreature& creature : deck.mCreatures)
        {
            SetCreatureDeck(catalogs->mHeroes[creature.mNounId], deck.IsPvp(), deck.mId);
        }
    // Heroes with equal unlock levels end up in no fixed order, as std::sort is not stable.
    std::sort(catalogs->mHeroList.begin(), catalogs->mHeroList.end(), [catalogs](uint32_t a, uint32_t b) {
        return catalogs->mHeroes.at(a).mSortKey < catalogs->mHeroes.at(b).mSortKey;
    });
    client->HoldLoading();
    return true;
}
