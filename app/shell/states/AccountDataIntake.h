#pragma once
// The account data intake: a successful account reply of a fresh sign-in becomes the game
// client's catalogs: the account copy, the PvE and PvP squads, the hero catalog built from the
// player-character nouns of the asset catalog, and which heroes the account owns. Afterwards
// the loading hold is set; the game client releases it once the owned creatures' assets have
// loaded.

#include <cstdint>
#include <vector>

struct cAccountReply;
namespace OV {
class cAsset;
}

// App properties read by the intake.
inline constexpr uint32_t kPropertyNewPlayerFlowEnabled = 0xF71482AE; // bool
inline constexpr uint32_t kPropertyExcludedHeroAsset = 0x5C47FA0A;    // 8-bit asset name

// Squad names: table and the first PvP name id; a PvE squad's id is three less.
inline constexpr uint32_t kSquadNameTable = 0x8DDAACD3;
inline constexpr uint32_t kSquadNameFirstPvp = 0x0B581ADE;
inline constexpr int32_t kNounTypeCreature = 0x06C27D00;

// The asset catalog as the intake queries it: the player-character nouns (".Noun +#'pc'")
// and an entry by id. Null restores the asset catalog.
using PlayerNounLister = void (*)(std::vector<OV::cAsset*>& out);
using AssetFinder = OV::cAsset* (*)(uint32_t id);
void SetHeroAssetQueries(PlayerNounLister lister, AssetFinder finder);

// The whole intake; false (nothing stored) for a reply without success or without a game
// client.
bool StoreAccountData(const cAccountReply& reply);
