/*
 * Answers the HUD widgets' questions from the running game. The lookups in the unnamed namespace
 * fetch the client's local player, simulator and creature anew on each call, so no pointer is kept
 * between frames, and a missing one leads to a neutral answer such as 0, false or -1. Ability
 * details come from the ability table by id, while action and cooldown questions go to the current
 * request and ability-state objects. The object's own state is just the time mark of
 * GetSimFrameSeconds and the flag that keeps the swap log line from repeating.
 */
#include "ui/flash/manager/ProgramHudGame.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/shell/states/AbilityTargeting.h"
#include "client/actions/ActionRequests.h"
#include "client/actions/LocalAbilityState.h"
#include "client/game/GameClient.h"
#include "data/descriptors/level/DefinitionRecords.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "gameplay/rules/CombatData.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/globaldata/TarnGlobalData.h"


namespace {

cSimPlayer* Player()
{
    cGameClient* client = cGameClient::Get();
    return client ? client->GetLocalPlayer() : nullptr;
}

cGameSimulator* Simulator()
{
    cGameClient* client = cGameClient::Get();
    return client ? client->GetSimulator() : nullptr;
}

// Null unless there is a player, a simulator and a non-zero creature id, and the simulator finds
// an object under that id. A non-zero id alone therefore does not prove that a creature exists.
cGameObject* Creature()
{
    cSimPlayer* player = Player();
    cGameSimulator* simulator = Simulator();
    return player && simulator && player->mCurrentCreatureId ? simulator->FindObject(player->mCurrentCreatureId)
                                                             : nullptr;
}

} // namespace

bool cProgramHudGame::HasLocalPlayer() { return Player() != nullptr; }

bool cProgramHudGame::HasCreature() { return Creature() != nullptr; }

// Returns -1 without a player, so that "no deck" stays distinct from deck 0.
int32_t cProgramHudGame::GetActiveDeckIndex()
{
    const cSimPlayer* player = Player();
    return player ? player->mCurrentDeckIndex : -1;
}

int32_t cProgramHudGame::GetDeckCount()
{
    const cSimPlayer* player = Player();
    return player ? player->CountDeckCreatures() : 0;
}

uint32_t cProgramHudGame::GetDeckAssetId(int32_t deck)
{
    const cSimPlayer* player = Player();
    return player ? uint32_t(player->GetDeckCreatureAssetId(deck)) : 0;
}

// Gives 0 when the id is set but its object is not found. Player() can be dereferenced unchecked
// because Creature() is non-null only when there is a player.
uint32_t cProgramHudGame::GetCreatureHandle() { return Creature() ? Player()->mCurrentCreatureId : 0; }

// Counts living creatures across the deck, so it can be true while HasCreature is false.
bool cProgramHudGame::HasCreatureLeft()
{
    const cSimPlayer* player = Player();
    return player && player->CountLivingDeckCreatures() > 0;
}

bool cProgramHudGame::GetCast(cHudCast&) { return false; }

void cProgramHudGame::GetCreatureVitals(double& health, double& maxHealth, double& mana, double& maxMana)
{
    cGameObject* creature = Creature();
    health = Gameplay::GetHitPoints(creature);
    // Both maxima are 0 without a creature, so a caller that divides by them must check first.
    maxHealth = creature ? Gameplay::GetMaxHitPoints(creature) : 0.0;
    mana = Gameplay::GetManaPoints(creature);
    maxMana = creature ? Gameplay::GetMaxManaPoints(creature) : 0.0;
}

// Reads the player's own deck records instead of the simulated object, so it can also answer for a
// deck slot whose creature is not the current one.
void cProgramHudGame::GetStoredVitals(int32_t deck, double& health, double& maxHealth, double& mana, double& maxMana)
{
    const cSimPlayer* player = Player();
    health = player ? player->GetDeckCreatureHealth(deck) : 0.0;
    maxHealth = player ? player->GetDeckCreatureMaxHealth(deck) : 0.0;
    mana = player ? player->GetDeckCreatureMana(deck) : 0.0;
    maxMana = player ? player->GetDeckCreatureMaxMana(deck) : 0.0;
}

uint32_t cProgramHudGame::GetAbilityId(int32_t slot)
{
    const cSimPlayer* player = Player();
    return player ? player->GetCreatureAbilityId(slot, -1) : 0;
}

bool cProgramHudGame::GetAbility(uint32_t abilityId, cHudAbility& out)
{
    // Both "no ability" ids are refused before the table is searched; on any false return out is
    // left unchanged.
    if (abilityId == 0 || abilityId == kNoAbilityId)
        return false;
    const OV::ability* ability = OV::TarnGlobalData::FindAbility(abilityId);
    if (!ability)
        return false;
    // Resets the struct so that fields not filled below don't keep values from an earlier ability.
    out = cHudAbility();
    out.mIconId = ability->mIcon;
    // The ability's registered name: the key the movie asks "Global.GetAbilityName" for.
    out.mTextId = std::string(OV::CompactTextOf(ability->mNameText));
    // The sense is turned round: the table marks abilities exempt from the global cooldown, the
    // HUD flag those subject to it.
    out.mGlobalCooldown = !ability->mNoGlobalCooldown;
    out.mActivationKind = ability->mActivationType;
    return true;
}

std::string cProgramHudGame::GetIconKeyText(uint32_t iconId)
{
    // The icon's texture: its instance in the icons' group, written in the key text form.
    Zo::ResourceKey key;
    // The id is not checked, so 0 also yields a key text. Group and type equal kAbilityIconGroup
    // and kAbilityIconType of cMainWebViewBridge; change them together.
    key.mInstance = iconId;
    key.mType = 0x2F7D0004u;
    key.mGroup = 0x099DFB95u;
    std::string text;
    ResourceKeyToString(key, text);
    return text;
}

bool cProgramHudGame::GetSlotState(int32_t slot)
{
    const cSimPlayer* player = Player();
    return player && player->GetAbilitySlotState(slot);
}

bool cProgramHudGame::CanAct()
{
    cActionRequests* requests = cActionRequests::GetCurrent();
    return requests && requests->CanActNow();
}

bool cProgramHudGame::IsSlotAvailable(int32_t slot)
{
    cActionRequests* requests = cActionRequests::GetCurrent();
    return requests && requests->IsAbilitySlotUsable(slot);
}

// Without a local ability state the answer is 0, the same as for a cooldown that has run out.
double cProgramHudGame::GetCooldownRemainingMs(uint32_t abilityId)
{
    cLocalAbilityState* state = cLocalAbilityState::GetCurrent();
    return state ? double(state->GetCooldownRemaining(abilityId)) : 0.0;
}

double cProgramHudGame::GetCooldownTotalMs(uint32_t abilityId)
{
    cLocalAbilityState* state = cLocalAbilityState::GetCurrent();
    return state ? double(state->GetCooldownTotal(abilityId)) : 0.0;
}

// The leading :: picks the free function; without it the call would find this method and recurse
// without end.
void cProgramHudGame::SelectAbility(int32_t slot) { ::SelectAbility(slot); }

void cProgramHudGame::UseAbility(int32_t slot) { ::SelectAbility(slot); }

bool cProgramHudGame::CanSwap()
{
    cActionRequests* requests = cActionRequests::GetCurrent();
    return requests && requests->CanSwapCreature();
}

int32_t cProgramHudGame::TestSwap(int32_t) { return 1; }

void cProgramHudGame::RequestSwap(int32_t)
{
    if (!mSwapLogged)
        AppLog("game UI: the HUD's swap request: absent, skipped (no swap request of the client yet)");
    mSwapLogged = true;
}

double cProgramHudGame::GetSimTimeMs()
{
    cGameSimulator* simulator = Simulator();
    return simulator ? double(simulator->GetTimeMs64()) : 0.0;
}

// Returns the simulated time since the previous call: a mark of 1000 ms and a clock at 1016 ms
// give 0.016. Each call moves the mark, so a second call at the same simulated time returns 0, and
// several callers in one frame would split the time between them.
double cProgramHudGame::GetSimFrameSeconds()
{
    const double now = GetSimTimeMs();
    // A clock behind the mark, as when the simulator is gone and the time reads 0, gives 0 instead
    // of a negative step; the mark still follows it back.
    const double passed = now > mLastFrameMs ? (now - mLastFrameMs) * 0.001 : 0.0;
    mLastFrameMs = now;
    return passed;
}
