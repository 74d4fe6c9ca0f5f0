#pragma once
// Block selectors: which rig blocks an animation channel drives or follows. A selector's flag
// word holds a scope, side tests on x, y and z (fixed limits or parts of the candidates'
// range), role bits, a pick and a relation; selection runs over a finished rig (blocks in
// depth-first order, children and descendants contiguous) and yields block indices in order
// of discovery. Rig conditions are three predicates a channel can require, cached per rig.

#include "animation/runtime/clips/AnimFormat.h"

#include <cstdint>

class cAnimation;
class cCreatureRig;

// The most blocks a selection lists (a finished rig has fewer than 256 blocks).
constexpr int32_t kMaxSelectedBlocks = 255;
// The 8-bit "no block" of single targets.
constexpr uint8_t kNoTargetBlock = 255;

// Selector fields.
constexpr uint32_t kSelectorScopeMask = 0x100003;
constexpr uint32_t kSelectorXMask = 0x2000C;
constexpr uint32_t kSelectorYMask = 0x40030;
constexpr uint32_t kSelectorZMask = 0x800C0;
constexpr uint32_t kSelectorRoleMask = 0x610300;
constexpr uint32_t kSelectorPickMask = 0xE000;
constexpr uint32_t kSelectorRelationMask = 0x801C00;

// Selects the blocks of selector (mirrored first when asked) on rig; copies at most maxCount
// of them to out (when not null) and returns how many it copied. The relation step runs for
// every block that enters the list unless skipRelations. Never allocates.
int32_t SelectBlocks(int32_t* out, int32_t maxCount, const cCreatureRig& rig, const BlockSelector& selector,
                     bool mirrored, bool skipRelations);
// The selector for the other side of the body: the x side values 4 and 8, the x ranges
// 0x20000 and 0x20004 and the picks 0x2000 and 0x4000 swap; the rest stays.
BlockSelector MirrorSelector(const BlockSelector& selector);
// The relation step for block, the list's newest entry (in place; count is updated).
void ApplyRelation(int32_t* list, int32_t& count, const cCreatureRig& rig, int32_t block, const BlockSelector& selector);
// The position of block in the list, appending it when absent (and when there is room; -1
// when the list is full).
int32_t AddUnique(int32_t* list, int32_t& count, int32_t block);
// The chain ends below block: limb and spine children are followed; a block without such
// children is added when it is neither, else its most downward-pointing child (or itself).
void CollectChainEnds(const cCreatureRig& rig, int32_t block, int32_t* list, int32_t& count);

// The binder's working state for one channel's secondary target.
struct ChannelTargets
{
    const cAnimation* animation = nullptr;
    const cCreatureRig* rig = nullptr;
    int32_t channel = -1;
    int32_t list[kMaxSelectedBlocks] = {};
    int32_t count = 0;
    uint8_t singleTarget = kNoTargetBlock;
    bool mirrorPair = false;
};
// Resolves channel channelIndex's secondary target: nothing unless bit 0 of its secondaryMode
// is set; scope 0x100003 names one block by index (kNoTargetBlock when it is not a block of
// the rig); scope 2 nothing; the other scopes select blocks, and the mirror-pair flag is set
// when the mirrored secondary target equals the primary target word for word.
void ResolveChannelTargets(ChannelTargets& targets, uint32_t channelIndex, bool mirrored);

// Rig conditions (bits of an animation's condition mask).
constexpr uint32_t kRigConditionUpright = 1; // the root block's -y axis points up (z > 0.7)
constexpr uint32_t kRigConditionGrasp = 2;   // some block is actively grasping
constexpr uint32_t kRigConditionFoot = 4;    // some block is an active foot

bool AnyBlockHasActiveFlag(const cCreatureRig& rig, uint32_t mask);
bool RigConditionUpright(const cCreatureRig& rig);
bool RigConditionGrasp(const cCreatureRig& rig);
bool RigConditionFoot(const cCreatureRig& rig);
// True when the conditions of mask (bits 1, 2 and 4) hold exactly as expected says. Each
// predicate runs once per rig; its answer is kept in the rig.
bool EvaluateRigConditions(cCreatureRig& rig, uint32_t mask, uint32_t expected);
