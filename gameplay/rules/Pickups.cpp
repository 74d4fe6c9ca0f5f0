/*
 * Applies health orbs, mana orbs and DNA when a player-controlled object touches the pickup. The
 * two trigger callbacks are installed as handlers and act only in a simulator that is not in
 * client mode. Orbs restore the decks of players whose creatures are near the collector, while DNA
 * goes to the collector's whole team at any distance. Both paths send object events and set
 * mCollected on the pickup, which makes a repeated touch do nothing.
 */
#include "gameplay/rules/Pickups.h"

#include "data/descriptors/level/AttributeVocabulary.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/LootComponent.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/rules/Attributes.h"
#include "gameplay/rules/CombatData.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/assets/LootHelpers.h"
#include "simulator/components/LootDrops.h"
#include "simulator/components/NamedHandlers.h"
#include "simulator/components/TriggerVolume.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "src/IStatsReporter.h"

#include <cmath>

namespace Gameplay {

namespace {

// Tuning values by order number.
enum : uint32_t
{
    kHealthOrbShare = 20,
    kManaOrbShare = 21,
};

// Places in the loot module's reference list.
enum : uint32_t
{
    kHealthOrbPickupRef = 12,
    kHealthOrbFullRef = 13,
    kManaOrbPickupRef = 14,
    kManaOrbFullRef = 15,
    kDNAPickupRef = 16,
};

// A creature gains from an orb only closer than 35 units to the collector.
constexpr float kOrbRangeSquared = 35.0f * 35.0f;

// The enum values above index gLootRefs directly, so they must follow any change in that list's
// order.
OV::cAsset* Event(uint32_t ref)
{
    return OV::AssetCatalog::AssetOf(OV::gLootRefs[ref]);
}

bool IsServerSimulator()
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator && !simulator->IsClientMode();
}

// Left squared to avoid a root, so compare it with a squared range: offsets of 3, 4 and 0 give 25,
// not 5.
float DistanceSquared(const cGameObject& a, const cGameObject& b)
{
    const float dx = a.mPosition.x - b.mPosition.x, dy = a.mPosition.y - b.mPosition.y,
                dz = a.mPosition.z - b.mPosition.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

// Returns true only when at least one player gained something. If everyone in range was full,
// mCollected stays false and the orb can be touched again.
bool OrbPickup(cTriggerVolume* trigger, cGameObject* collector)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    cGameObject* pickup = trigger ? trigger->mOwner : nullptr;
    if (!IsServerSimulator() || !collector || !collector->IsPlayerControlled() || !pickup || pickup->mCollected ||
        !collector->mCombatantData)
        return false;
    bool health = false;
    {
        // The block ends the noun's reader before the players are healed; only the health flag is
        // carried out of it.
        OV::tAssetReader<OV::Noun> noun(pickup->mNoun);
        if (!noun.Get())
            return false;
        if (noun.Get()->mNounType == OV::kNounType_HealthOrb)
            health = true;
        else if (noun.Get()->mNounType != OV::kNounType_ManaOrb)
            return false;
    }
    if (!cGameSimulator::FindCurrentPlayer(collector->mPlayerIdx))
        return false;
    // Player indices are 8-bit, so 256 entries have room for each possible index once.
    uint8_t indices[256];
    const uint32_t count = cGameSimulator::ListCurrentPlayerIndices(indices, sizeof indices, true);
    bool gainedAny = false, fullSent = false;
    // Read once before the loop, so that each player who is full in this pickup gets the message,
    // not just the first.
    const bool fullRecent = health ? simulator->IsHealthOrbMessageRecent() : simulator->IsPowerOrbMessageRecent();
    for (uint32_t i = 0; i < count; ++i) {
        cSimPlayer* player = cGameSimulator::FindCurrentPlayer(indices[i]);
        cGameObject* creature = player ? simulator->FindObject(player->mCurrentCreatureId) : nullptr;
        // A creature without hit points is skipped for health orbs, so an orb does not revive it.
        // Mana orbs have no such test.
        if (!creature || (health && GetHitPoints(creature) <= 0.0f))
            continue;
        if (!(DistanceSquared(*creature, *collector) < kOrbRangeSquared))
            continue;
        float share = GetTuningFloat(health ? kHealthOrbShare : kManaOrbShare);
        // The attribute is a fraction added to 1: a share of 0.2 with an effectiveness of 0.5
        // becomes 0.3. The creature's own attribute counts, not the collector's.
        if (creature->mAttributeData)
            share *= 1.0f + GetAttributeValue(*creature->mAttributeData, kAttribute_OrbEffectiveness);
        const float gained = health ? player->HealDeck(share, false) : player->RestoreDeckMana(share);
        // Rounded up, so a gain of 0.2 is reported as 1 and still uses up the orb.
        const int32_t n = int32_t(std::ceil(gained));
        if (n > 0) {
            if (nOrvelNet::IStatsReporter* stats = nOrvelNet::GetStatsReporter())
                stats->AddStat(player->mPlayerOnlineId, health ? "healthCollected" : "powerCollected", float(n));
            OV::SendObjectServerEvent(*creature, Event(health ? kHealthOrbPickupRef : kManaOrbPickupRef), n);
            pickup->mCollected = true;
            gainedAny = true;
        } else if (!fullRecent) {
            OV::SendObjectServerEvent(*creature, Event(health ? kHealthOrbFullRef : kManaOrbFullRef), n);
            fullSent = true;
        }
    }
    // The message time is marked after the loop, and only if a message was sent, with separate
    // times for health and power.
    if (fullSent) {
        if (health)
            simulator->MarkHealthOrbMessage();
        else
            simulator->MarkPowerOrbMessage();
    }
    return gainedAny;
}

bool DNAPickup(cTriggerVolume* trigger, cGameObject* collector)
{
    return trigger && CollectDNA(trigger->mOwner, collector);
}

bool CollectDNA(cGameObject* pickup, cGameObject* collector)
{
    if (!IsServerSimulator() || !pickup || !collector || !collector->IsPlayerControlled() || pickup->mCollected)
        return false;
    const auto* loot = static_cast<const OV::cLootData*>(pickup->mLootData);
    // Rounds to the nearest integer, with halves going to the even one in the default rounding
    // mode: 12.5 gives 12 and 13.5 gives 14. Without loot data the amount is 0.
    const int32_t amount = loot ? int32_t(std::nearbyint(loot->mDNAAmount)) : 0;
    if (const cSimPlayer* collecting = cGameSimulator::FindCurrentPlayer(collector->mPlayerIdx)) {
        uint8_t indices[256];
        const uint32_t count = cGameSimulator::ListCurrentPlayerIndices(indices, sizeof indices, true);
        for (uint32_t i = 0; i < count; ++i) {
            cSimPlayer* player = cGameSimulator::FindCurrentPlayer(indices[i]);
            // Each player on the team receives the full amount, not a part of it: with 10 DNA and
            // three team members, each gets 10.
            if (!player || player->mTeam != collecting->mTeam)
                continue;
            // The sum is made unsigned because signed overflow would be undefined behaviour.
            player->mDNA = int32_t(uint32_t(player->mDNA) + uint32_t(amount));
            if (nOrvelNet::IStatsReporter* stats = nOrvelNet::GetStatsReporter())
                stats->AddStat(player->mPlayerOnlineId, "dna", float(amount));
        }
    }
    OV::SendObjectServerEvent(*collector, Event(kDNAPickupRef), amount);
    pickup->mCollected = true;
    return true;
}

void InstallPickupHandlers()
{
    OV::SetPickupTriggerHandlers(&OrbPickup, &DNAPickup);
}

} // namespace Gameplay
