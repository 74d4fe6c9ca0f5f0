#pragma once
// The aggro rules of an agent's blackboard: whom it hates and how much, when it first reacts
// (at once, or after a random delay of 0.5 to 1.25 s), and how an attacker's AggroIncrease and
// AggroDecrease scale the aggro it causes. The first aggro posts its stimulus to the agent's
// behaviour-tree data. An agent of aggro type 2 ignores all aggro. Simulation thread only.

#include <cstdint>
#include <string>

class cGameObject;
struct cAgentBlackboard;

inline constexpr float kMinimumAggro = 0.01f;
inline constexpr float kAlertAggro = 5.0f;
inline constexpr float kFirstAggroStimulusSeconds = 10.0f;
// The stimuli a first aggro may have left: kinds 32, 128 and 512.
inline constexpr uint32_t kFirstAggroStimuli = 672;

// Reaction flags of an aggro.
enum : uint32_t
{
    kAggroReactAtOnce = 0x2 | 0x4,
    kAggroReactDelayed = 0x8,
};

// The aggro type of an agent: aggroType of its brain's AI definition, 0 without a brain or
// definition. Tests may put their own reader in its place; null restores the brain's.
using AggroTypeReader = int32_t (*)(const cGameObject& agent);
void SetAggroTypeReader(AggroTypeReader reader);
int32_t GetAggroType(const cGameObject& agent);
int32_t GetAggroTypeFromBrain(const cGameObject& agent);

// The owner's pre-aggro idle behaviour from its brain's AI definition (preAggroIdle2 with the
// alternate behaviour flag set); empty without an owner, brain or definition.
std::string GetBehaviorName(const cAgentBlackboard& blackboard);

// amount x (1 + AggroIncrease) - AggroDecrease x that, at least 0.01, onto the attacker's entry;
// the first entry of an agent not yet alerted posts its reaction stimulus. The source text
// (what caused it) is kept as the blackboard's last aggro source when given.
void AddAggro(cAgentBlackboard& blackboard, uint32_t attacker, float amount, uint32_t reactionFlags,
              const char* source = nullptr);
// Aggro type 0 only: an entry of 5.0 for a new attacker; the first alerts the agent.
void AlertAgent(cAgentBlackboard& blackboard, uint32_t attacker);
// The attacker's aggro, 0 without an entry.
float GetAggro(const cAgentBlackboard& blackboard, uint32_t object);
// Alerted without reacting: the first-aggro stimuli are dropped.
void IgnoreFirstAggro(cAgentBlackboard& blackboard);
// Alerted, and no reaction delay still to come.
bool IsAlerted(const cAgentBlackboard& blackboard);
// The first aggro entry that exists, is visible to the owner and is targetable; 0 for none.
uint32_t FirstVisibleTarget(const cAgentBlackboard& blackboard);
// The object has a blackboard marked targetable and is targetable.
bool IsBlackboardTargetable(const cGameObject* object);
