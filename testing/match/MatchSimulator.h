#pragma once
// A deterministic server-mode match for tests and benchmarks: the real object manager, game
// world, physics world, navigation and Lua script system on the sample level, ticked on
// virtual time in 33 ms frames with every seed pinned. Two players (online ids 1001 and 1002, both
// on team 1, as are the creatures spawned for them) hold three-creature decks;
// timed actions (spawn, ability request, modifier, heal, hit, move, bolt, director spawn, drops) run at the start of their tick,
// then the simulator ticks: the Lua scheduler, every agent's behaviour update, gravity, the
// movers, physics. Each tick's outgoing messages become lines of the event log:
//
//   <tick> <target player> <message id> <payload as lower-case hex, no blanks>
//
// What the rules send past the queue (server events of drops and pickups, direct messages) and
// the objects a logged action made are lines too (coordinates to 0.01):
//
//   <tick> <player> event <event asset> <object> <value> <x> <y> <z>
//   <tick> 255 gfx <object> <state>         <tick> 255 teleport <object> <x> <y> <z>
//   <tick> match <action> <object> <noun> <x> <y> <z>      <tick> match <action> none
//   <tick> match aggro <agent> <object> <value>
//   <tick> level <text>                     (the level script's MatchLog calls)
//
// Each player's avatar starts at level 1 with no experience; the server tells the players of
// its level and experience in the player message, again whenever they change.
//
// One match at a time per thread: the match makes its simulator current while it lives.

#include "src/online/GameStartMessage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class cGameObject;
class cGameSimulator;
struct lua_State;

namespace Match {

inline constexpr uint64_t kFrameMs = 33;

struct cMatchOptions
{
    std::string mDataDir;      // the build's data folder (holds AssetData/Xml/Test.Level.xml)
    std::string mScriptDir;    // the sample scripts (data/default/Scripts: abilities, modifiers, behaviors)
    bool mPhysics = true;      // false: no physics world (no actors, no physics step)
    uint32_t mSeed = 1;        // every generator and the level's seed
    // Non-empty: the match records itself into this replay file as a server does (a game-start
    // message goes to every player when play begins); the replay is complete once the match is
    // destroyed.
    std::string mReplayPath;
    // The game server's game type (0 a chain level). In the arena (kArena) the two players play
    // on two teams, and every player is told the game's state (the game-state message, with the
    // game type) and the game's start as play begins.
    uint32_t mGameType = 0;
    static constexpr uint32_t kArena = kGameStateArenaType;
};

class cMatchSimulator
{
public:
    explicit cMatchSimulator(const cMatchOptions& options);
    ~cMatchSimulator();
    cMatchSimulator(const cMatchSimulator&) = delete;
    cMatchSimulator& operator=(const cMatchSimulator&) = delete;

    // Empty when the match is ready; else what failed while it was made.
    const std::string& Error() const { return mError; }

    // Sample creatures: "Hero" (the sample player class) and "Grunt" (the sample grunt with its
    // AI definition and passive); a creature of a player (0 or 1, on its team) or of no player (255), at
    // (x, y) on the floor. Any other kind names a noun asset ("HealthOrb.Noun"). Null on failure.
    cGameObject* Spawn(const char* kind, float x, float y, uint8_t player);
    // A bolt from the source homing on the target (it expires after 3 s); null on failure.
    cGameObject* Launch(cGameObject* source, cGameObject* target);
    // The id of an ability or modifier the sample scripts register ("BasicAttack", "StunDebuff",
    // "PoisonDebuff", "HealOverTime", "FearDebuff", "GruntHide").
    uint32_t AbilityId(const char* name) const;
    // The admission result (>= 0 admitted) of the caster's request.
    int32_t RequestAbility(const char* name, cGameObject* caster, cGameObject* target);
    // The instance started (0: none). The sample scripts do not wait out their modifiers, so the
    // match ends the instance on the first tick at or after its duration.
    uint32_t ApplyModifier(const char* name, cGameObject* target, cGameObject* source);
    // The amount reported (no critical).
    float Heal(cGameObject* target, float amount);
    // The source creature's hit on the target for the amount, as the server's damage step reports
    // a hit: the target's hit points fall by it (not below 0) and a combat event goes to every
    // player (hit points taken, and killed at 0; the source and the target; the whole hit points
    // lost); a kill is the source's (AwardKill). The hit points taken; 0 when the target has no
    // hit points left.
    float Hit(cGameObject* source, cGameObject* target, float amount);
    // The object walks towards (x, y) over the navigation mesh.
    bool Move(cGameObject* object, float x, float y);

    // A director spawn of a minion in window of the level's configuration at the marker object,
    // with every player's creature on its aggro table when asked; null when none spawned.
    cGameObject* DirectorSpawn(cGameObject* marker, bool aggro);
    // The object's drop at once (the Gameplay drop flags), as its killer's.
    void Drop(cGameObject* object, cGameObject* killer, uint32_t flags, bool force);
    // A DNA pickup for two players at (x, y) (up to 8 drop rolls); null when none gives one.
    cGameObject* DropDNA(int32_t level, int32_t value, float x, float y);
    // A sure crystal roll for every player (chance 500); the last roll's handle, 0 when none.
    uint32_t DropCrystal(int32_t level, cGameObject* dropper, cGameObject* killer);

    // Starts table.function as a level thread of the match's script system; it runs from the
    // next scheduler pass. Its MatchLog(text) calls become "<tick> level <text>" lines.
    bool StartScript(const char* table, const char* function);

    // Runs the action now and logs every object it made (or "none").
    void Logged(const char* what, const std::function<void()>& action);

    // Logs the other object's entry on the agent's aggro table ("<tick> match aggro <agent>
    // <other> <value>"); nothing without an agent.
    void LogAggro(const cGameObject* agent, const cGameObject* other);

    // Logs the level objective ("DebuffAndHeal", party group): "<tick> match objective <1 when
    // every required objective is complete, else 0> <debuffs landed> <health healed>".
    void LogObjective();

    // Ends the level as the game server ends a level of a chain, to every player: the chain
    // game's level-over message (sub-message 0), then the vote start (sub-message 0) with the
    // next level's record (no level asset, planet 1 level 2, a kVoteSeconds vote, chain
    // position 1) and the chain record of this level's results (the difficulty, the DNA each
    // player gained, players 0 and 1 in the first two slots of both blocks with their kills,
    // damage dealt and taken and healing dealt as the combat events sent so far tally them,
    // 255 in the others, the whole seconds played).
    void EndLevel();
    static constexpr float kVoteSeconds = 30.0f;

    // The server's award of experience for a creature the killer (a player's creature) kills:
    // its player's avatar gains kKillExperience, and each level whose end the experience table
    // reaches it passes, up to the table's last. Nothing for a creature of no player.
    void AwardKill(const cGameObject* killer);
    static constexpr float kKillExperience = 25.0f;

    // A roll of the chain's cash-out loot for the player (up to four a player): the loot part
    // asset ("Cleaver.LootRigblock"), its item level, its rarity (0 to 6, 6 epic) and the roll
    // shown to the player.
    void AddCashOutRoll(uint8_t player, const char* part, int32_t itemLevel, uint32_t rarity, int32_t roll);
    // The player's vote to cash the chain out, as the planet screen sends it ("<tick> match vote
    // <player> cash out"). Once every player has voted so, the server ends the chain for every
    // player: the vote's outcome (sub-message 2, the party staying together), then the
    // cash-out record (no planet completed: the chain's one level was its planet's first; each
    // player's DNA gained, its experience as held at the start and the end, no medals, the rarity thresholds kCashOutThresholds, its rolls).
    void VoteCashOut(uint8_t player);
    static constexpr int32_t kCashOutThresholds[2] = {30, 10};

    // The object walks straight to (x, y) at the speed (units a second), moved after each tick
    // of the simulator with its velocity and facing set as it goes; a new walk replaces the last.
    void Walk(cGameObject* object, float x, float y, float speed);

    // Runs the action at the start of the tick (before the simulator ticks).
    void At(uint32_t tick, std::function<void(cMatchSimulator&)> action);
    // One frame: the due actions, then the simulator's tick and the drain into the log.
    void Tick();
    void Run(uint32_t ticks);

    uint32_t CurrentTick() const { return mTick; }
    // The live objects.
    int32_t ObjectCount() const;
    cGameSimulator* Simulator() const { return mSim; }
    const std::vector<std::string>& Log() const { return mLog; }
    // The log as one text, a line per message.
    std::string LogText() const;
    // Forgets the lines logged so far (a long-running match keeps its memory).
    void ClearLog() { mLog.clear(); }

    struct cState;

private:
    bool Build(const cMatchOptions& options);
    static int LogFromLua(lua_State* L);
    // The server's object messages of the tick: a create for each player's creature object the
    // players have not been told of, an update of its changed fields after that, and a player
    // message when a player's current creature changes. Queued for every player.
    void Replicate();
    void StepWalks();
    // Counts a combat event the match sends into its players' tallies.
    void CountCombatEvent(const uint8_t* payload, uint32_t size);
    // The game-state message (outside a chain) and the game-start message, for every player.
    void QueueGameStart();
    // Queues a game-server message of the id and payload for every player (255).
    void QueueToEveryPlayer(uint32_t id, const uint8_t* payload, size_t size);

    std::unique_ptr<cState> mState;
    cGameSimulator* mSim = nullptr;
    uint32_t mTick = 0;
    std::vector<std::pair<uint32_t, std::function<void(cMatchSimulator&)>>> mActions;
    std::vector<std::string> mLog;
    std::string mError;
};

// The first scripted match: two players, four creatures (a hero each, two grunts), a stun, a
// poison, a heal over time and basic attacks; a director spawn with spawn aggro, a boss's drop
// of orbs, crystals, DNA and items, a health orb and a DNA pickup collected by the first hero,
// a crystal drop (the boss's kill, the first hero's, earns its player kKillExperience), then
// the sample level's script (a guard, a director spawn, a trigger, waits,
// two shots, then heals, the guard's idle, aggro and death states, a kill and two revivals); the
// level's objective and affix take every debuff and heal. At tick 255 the first grunt hits the
// first hero for 90 and at 294 a heal of 49 brings it back to 59. The agents run their
// behaviour trees on their own script threads. Tick 299 ends the level (EndLevel); at 300 the
// first grunt's hit of 120 kills the first hero (all it has left), and at 319 a heal of 50
// raises it; the two
// players vote to cash out at ticks 320 and 340, which ends the chain with their cash-out loot
// (Cleaver and Strider for the first, Clasp, an epic, and Cleaver for the second); 360 ticks.
// Returns its event log with objects.
std::string RunFirstMatch(const cMatchOptions& options, std::string* error = nullptr);

// The arena match: the same two players in the arena (game type 3), each on a team of its own,
// a hero each on the sample level, told the game's state and its start as play begins. The
// heroes trade basic attacks, each at the other (the first's at ticks 5, 45, ... 325, the
// second's 20 ticks after each), which wear both down without killing either, and walk about
// (the first from (2, 2) to (0.5, 3) from tick 40 and back from tick 110, the second from (4, 2)
// to (6, 3) from tick 150 and back from tick 195); 360 ticks (11.88 s). Returns its event log
// with objects.
std::string RunArenaMatch(const cMatchOptions& options, std::string* error = nullptr);

} // namespace Match
