#pragma once
// The two behaviour trees the program carries and the behaviours of their nodes. Tree A drives
// creatures, tree B every other agent with a tree; both are priority composites whose leaves,
// highest first, are:
//   A: death ability (dead AI agents whose definition names one), "nBehavior_Death", a modifier
//      holding the AI, interrupt, requested ability, "nBehavior_MoveToRange" (player agents),
//      follow, second combat idle, combat idle, default combat idle (these four need agent
//      flag 8, which nothing sets), passive idle, wander ("nBehavior_Wander");
//   B: death ability, interrupt, a modifier holding the AI, requested ability, idle.
// The interrupt leaf scores 1 while an interrupt stimulus waits; its start drops the interrupt
// and fails, so the walk stops the behaviour below it and falls through to the next child.
// Lua behaviours run on the agent's own script thread (see BehaviorCall.h). Server mode only.

#include <cstdint>

struct cBehaviorTreeNode;

// Action ids.
inline constexpr uint32_t kUseAbilityActionId = 0x95CAD0ACu;
inline constexpr uint32_t kAIHolderActionId = 0xB5D2BC0Du;
inline constexpr uint32_t kInterruptActionId = 0x15D2BE35u;
inline constexpr uint32_t kIdleActionId = 0x087E92FFu;
inline constexpr uint32_t kLuaBehaviorActionId = 0x07339C30u;
inline constexpr uint32_t kFollowActionId = 0x0A27397Eu;
inline constexpr uint32_t kSecondCombatIdleActionId = 0x0A287895u;
inline constexpr uint32_t kCombatIdleActionId = 0x08891691u;
inline constexpr uint32_t kDefaultCombatIdleActionId = 0x0A288789u;
inline constexpr uint32_t kPassiveIdleActionId = 0x08A52776u;
inline constexpr uint32_t kWanderActionId = 0x0A288D4Au;

// Agent flag 8: required by the follow and combat-idle leaves of tree A.
inline constexpr uint32_t kAgentCombatIdles = 0x8;

// What the use-ability action keeps of a request (the kept evaluation context).
struct cAbilityUseRequest
{
    uint32_t mAbility;
    int32_t mRank;
    float mPoint[3];
    uint32_t mTarget;
    uint8_t mTargetInRange; // the caller option of the use
    uint32_t mExtra;
    uint8_t mPlayerSlot;
};

// The roots (numbered on first use).
cBehaviorTreeNode& BuiltInBehaviorTreeA();
cBehaviorTreeNode& BuiltInBehaviorTreeB();
// Numbers and checks both trees; true when both are valid.
bool ValidateBuiltInBehaviorTrees();
// Makes A and B the trees new agents get, and has the global data's start-up number them.
void InstallBuiltInBehaviorTrees();
