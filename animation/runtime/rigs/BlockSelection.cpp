#include "animation/runtime/rigs/BlockSelection.h"

#include "animation/runtime/clips/Animation.h"
#include "animation/runtime/rigs/CreatureRig.h"
#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kMaxWalk = 255;

bool Lists(const RigBlock& block, uint32_t id)
{
    return block.capabilities.GetLevel(id, 0) != 0;
}

bool IsSpine(const RigBlock& block)
{
    return (block.capabilities.activeFlags & kCapFlagSpin) != 0;
}

int32_t Hundredths(float v)
{
    const double scaled = std::floor(double(v) * 100.0);
    if (!(scaled > -2.0e9))
        return -2000000000;
    if (scaled > 2.0e9)
        return 2000000000;
    return int32_t(scaled);
}

// A range test on one axis: 0 upper part, 1 lower part, 2 middle.
bool PassesRange(int32_t part, float v, float minimum, float maximum)
{
    const float range = maximum - minimum;
    switch (part)
    {
    case 0: return Hundredths(v) >= Hundredths(maximum - 0.525f * range);
    case 1: return Hundredths(v) <= Hundredths(minimum + 0.525f * range);
    default:
    {
        const int32_t d = Hundredths(v - (minimum + 0.5f * range));
        return d >= -10 && d <= 10;
    }
    }
}

// -1 when the field is no range test, else its part (0 upper, 1 lower, 2 middle).
int32_t RangePart(uint32_t flags, int axis)
{
    switch (axis)
    {
    case 0:
        switch (flags & kSelectorXMask)
        {
        case 0x20000: return 0;
        case 0x20004: return 1;
        case 0x20008: return 2;
        default: return -1;
        }
    case 1:
        switch (flags & kSelectorYMask)
        {
        case 0x40010: return 0;
        case 0x40000: return 1;
        case 0x40020: return 2;
        default: return -1;
        }
    default:
        switch (flags & kSelectorZMask)
        {
        case 0x80000: return 0;
        case 0x80040: return 1;
        case 0x80080: return 2;
        default: return -1;
        }
    }
}

bool PassesSideTests(uint32_t flags, const RigBlock& block, float midHeight, const float minimum[3],
                     const float maximum[3])
{
    const float* p = block.position;
    const float w = 0.15f * (block.halfExtents[0] + block.halfExtents[1] + block.halfExtents[2]);
    switch (flags & kSelectorXMask)
    {
    case 4: if (!(p[0] >= -w)) return false; break;
    case 8: if (!(p[0] <= w)) return false; break;
    case 12: if (!(std::fabs(p[0]) <= w)) return false; break;
    default: break;
    }
    switch (flags & kSelectorYMask)
    {
    case 0x10: if (!(p[1] <= 0.0f)) return false; break;
    case 0x20: if (!(p[1] >= 0.0f)) return false; break;
    case 0x30: if (!(std::fabs(p[1]) <= w)) return false; break;
    default: break;
    }
    switch (flags & kSelectorZMask)
    {
    case 0x40: if (!(p[2] >= midHeight)) return false; break;
    case 0x80: if (!(p[2] <= midHeight)) return false; break;
    case 0xC0: if (!(std::fabs(p[2] - midHeight) <= w)) return false; break;
    default: break;
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        const int32_t part = RangePart(flags, axis);
        if (part >= 0 && !PassesRange(part, p[axis], minimum[axis], maximum[axis]))
            return false;
    }
    return true;
}

void RemoveLast(int32_t& count)
{
    if (count > 0)
        --count;
}

void CollectChainEndsAt(const cCreatureRig& rig, int32_t b, int32_t* list, int32_t& count, int32_t depth)
{
    if (!rig.IsBlock(b) || depth > kMaxWalk)
        return;
    const RigBlock& block = rig.blocks[size_t(b)];
    const int32_t first = block.firstChildIndex;
    const int32_t n = int32_t(rig.blocks.size());
    const int32_t children = (first > b && first < n) ? std::min(block.childCount, n - first) : 0;
    bool recursed = false;
    for (int32_t c = first; c < first + children; ++c)
        if (rig.blocks[size_t(c)].capabilities.flags & (kCapFlagLimb | kCapFlagSpin))
        {
            recursed = true;
            CollectChainEndsAt(rig, c, list, count, depth + 1);
        }
    if (recursed)
        return;
    if (!(block.capabilities.flags & (kCapFlagLimb | kCapFlagSpin)))
    {
        AddUnique(list, count, b);
        return;
    }
    int32_t pick = b;
    float best = -1.0f;
    for (int32_t c = first; c < first + children; ++c)
    {
        const float* j = rig.blocks[size_t(c)].jointInParent;
        const float down = -j[1] / (Vector3Length(j) + 1e-8f);
        if (down > best)
        {
            best = down;
            pick = c;
        }
    }
    AddUnique(list, count, pick);
}

} // namespace

int32_t AddUnique(int32_t* list, int32_t& count, int32_t block)
{
    for (int32_t i = 0; i < count; ++i)
        if (list[i] == block)
            return i;
    if (count >= kMaxSelectedBlocks)
        return -1;
    list[count] = block;
    return count++;
}

void CollectChainEnds(const cCreatureRig& rig, int32_t block, int32_t* list, int32_t& count)
{
    CollectChainEndsAt(rig, block, list, count, 0);
}

BlockSelector MirrorSelector(const BlockSelector& selector)
{
    BlockSelector out = selector;
    uint32_t flags = selector.selectorFlags;
    switch (flags & kSelectorXMask)
    {
    case 4: flags = (flags & ~kSelectorXMask) | 8; break;
    case 8: flags = (flags & ~kSelectorXMask) | 4; break;
    case 0x20000: flags = (flags & ~kSelectorXMask) | 0x20004; break;
    case 0x20004: flags = (flags & ~kSelectorXMask) | 0x20000; break;
    default: break;
    }
    switch (flags & kSelectorPickMask)
    {
    case 0x2000: flags = (flags & ~kSelectorPickMask) | 0x4000; break;
    case 0x4000: flags = (flags & ~kSelectorPickMask) | 0x2000; break;
    default: break;
    }
    out.selectorFlags = flags;
    return out;
}

void ApplyRelation(int32_t* list, int32_t& count, const cCreatureRig& rig, int32_t block, const BlockSelector& selector)
{
    const uint32_t relation = selector.selectorFlags & kSelectorRelationMask;
    const uint32_t relCap = selector.relationCapabilityId;
    auto valid = [&](int32_t i) { return rig.IsBlock(i); };
    auto at = [&](int32_t i) -> const RigBlock& { return rig.blocks[size_t(i)]; };
    auto parentOf = [&](int32_t i) { return valid(i) ? at(i).parentIndex : -1; };
    switch (relation)
    {
    case 0x400:
    {
        if (!valid(block))
            return;
        RemoveLast(count);
        int32_t length = 0;
        for (int32_t j = block; valid(j) && !IsSpine(at(j)) && length < kMaxWalk; j = parentOf(j))
        {
            ++length;
            if (j == 0)
                break;
        }
        int32_t target = block;
        for (int32_t step = 0; step < (length - 1) / 2 && valid(parentOf(target)); ++step)
            target = parentOf(target);
        AddUnique(list, count, target);
        return;
    }
    case 0x800:
    case 0xC00:
    {
        const int32_t parent = parentOf(block);
        if (!valid(parent))
            return;
        RemoveLast(count);
        if (IsSpine(at(parent)))
        {
            AddUnique(list, count, parent);
            return;
        }
        int32_t passed[kMaxWalk];
        int32_t n = 0;
        for (int32_t j = parent; valid(j) && !IsSpine(at(j)) && n < kMaxWalk; j = parentOf(j))
        {
            passed[n++] = j;
            if (j == 0)
                break;
        }
        if (relation == 0x800)
            AddUnique(list, count, n > 2 ? passed[n - 2] : passed[n - 1]);
        else
            AddUnique(list, count, passed[n - 1]);
        return;
    }
    case 0x1000:
    {
        const int32_t parent = parentOf(block);
        if (!valid(parent))
            return;
        RemoveLast(count);
        int32_t j = parent;
        for (int32_t step = 0; step < kMaxWalk && valid(j); ++step, j = parentOf(j))
            if (IsSpine(at(j)))
            {
                AddUnique(list, count, j);
                return;
            }
        return;
    }
    case 0x1400:
    {
        int32_t j = parentOf(block);
        for (int32_t step = 0; step < kMaxWalk && valid(j) && !IsSpine(at(j)); ++step, j = parentOf(j))
        {
            AddUnique(list, count, j);
            if (j == 0)
                break;
        }
        return;
    }
    case 0x1800:
    {
        RemoveLast(count);
        if (!valid(block))
            return;
        int32_t b = block;
        const RigBlock& self = at(block);
        if (self.parentBlock && self.parentBlock->roleFlags == self.roleFlags && valid(self.parentIndex))
            b = self.parentIndex;
        else if (Lists(self, relCap))
            AddUnique(list, count, block);
        const RigBlock& hand = at(b);
        const int32_t first = hand.firstChildIndex;
        for (int32_t d = 0; d < hand.descendantCount && valid(first + d) && first > b; ++d)
            if (Lists(at(first + d), relCap))
                AddUnique(list, count, first + d);
        return;
    }
    case 0x1C00:
    case 0x800400:
    {
        RemoveLast(count);
        if (!valid(block))
            return;
        const RigBlock* parent = at(block).parentBlock;
        if (!parent || !parent->parentBlock || !valid(parent->parentIndex))
            return;
        int32_t excluded = at(block).parentIndex;
        int32_t j = parent->parentIndex;
        for (int32_t step = 0; step < kMaxWalk && valid(j); ++step)
        {
            const RigBlock& passed = at(j);
            if (Lists(passed, relCap))
                AddUnique(list, count, j);
            const int32_t first = passed.firstChildIndex;
            for (int32_t c = first; first > j && c < first + passed.childCount && valid(c); ++c)
            {
                if (c == excluded)
                    continue;
                if (Lists(at(c), relCap))
                    AddUnique(list, count, c);
                if (relation == 0x800400)
                {
                    const RigBlock& child = at(c);
                    for (int32_t d = 0; d < child.descendantCount && valid(child.firstChildIndex + d) &&
                                        child.firstChildIndex > c;
                         ++d)
                        if (Lists(at(child.firstChildIndex + d), relCap))
                            AddUnique(list, count, child.firstChildIndex + d);
                }
            }
            excluded = j;
            j = passed.parentIndex;
        }
        return;
    }
    case 0x800000:
    {
        RemoveLast(count);
        if (!valid(block))
            return;
        int32_t b = block;
        const RigBlock& self = at(block);
        if (self.parentBlock && self.parentBlock->roleFlags == self.roleFlags && valid(self.parentIndex))
            b = self.parentIndex;
        CollectChainEnds(rig, b, list, count);
        return;
    }
    default: return;
    }
}

int32_t SelectBlocks(int32_t* out, int32_t maxCount, const cCreatureRig& rig, const BlockSelector& original,
                     bool mirrored, bool skipRelations)
{
    const BlockSelector selector = mirrored ? MirrorSelector(original) : original;
    const uint32_t flags = selector.selectorFlags;
    const int32_t n = std::min(int32_t(rig.blocks.size()), kMaxSelectedBlocks);
    int32_t list[kMaxSelectedBlocks];
    int32_t count = 0;
    const uint32_t scope = flags & kSelectorScopeMask;
    if (scope == 1 || scope == 0x100000 || scope == 0x100001)
    {
        if (n > 0)
            list[count++] = 0;
    }
    else if (scope == 0 || scope == 3 || scope == 0x100002)
    {
        const bool everyBlock = scope == 0x100002;
        // With scope 3 the capability word names a block too (none when outside the rig).
        const int32_t extra = (scope == 3 && selector.capabilityId < uint32_t(n)) ? int32_t(selector.capabilityId) : -1;
        auto candidate = [&](int32_t i) { return everyBlock || Lists(rig.blocks[size_t(i)], selector.capabilityId); };
        float minimum[3] = {0, 0, 0}, maximum[3] = {0, 0, 0};
        if (RangePart(flags, 0) >= 0 || RangePart(flags, 1) >= 0 || RangePart(flags, 2) >= 0)
        {
            bool first = true;
            for (int32_t i = 0; i < n; ++i)
            {
                if (!candidate(i))
                    continue;
                const float* p = rig.blocks[size_t(i)].position;
                for (int a = 0; a < 3; ++a)
                {
                    if (first || p[a] < minimum[a])
                        minimum[a] = p[a];
                    if (first || p[a] > maximum[a])
                        maximum[a] = p[a];
                }
                first = false;
            }
        }
        const float midHeight = rig.boundsOrigin[2] + 0.5f * rig.boundsExtent[2];
        const uint32_t roleBits = flags & kSelectorRoleMask;
        const uint32_t pick = flags & kSelectorPickMask;
        for (int32_t i = 0; i < n; ++i)
        {
            if (!candidate(i) && i != extra)
                continue;
            const RigBlock& block = rig.blocks[size_t(i)];
            if (!PassesSideTests(flags, block, midHeight, minimum, maximum))
                continue;
            if (roleBits != 0 && (block.roleFlags & ~roleBits) != 0)
                continue;
            bool entered = false;
            if (count == 0)
            {
                list[count++] = i;
                entered = true;
            }
            else if (pick == 0)
            {
                entered = AddUnique(list, count, i) >= 0;
            }
            else if (pick != 0xE000)
            {
                int axis = 0;
                bool largest = true;
                switch (pick)
                {
                case 0x2000: axis = 0; largest = true; break;
                case 0x4000: axis = 0; largest = false; break;
                case 0x6000: axis = 1; largest = false; break;
                case 0x8000: axis = 1; largest = true; break;
                case 0xA000: axis = 2; largest = true; break;
                default: axis = 2; largest = false; break;
                }
                const float v = block.position[axis];
                const float firstValue = rig.blocks[size_t(list[0])].position[axis];
                if (largest ? v > firstValue : v < firstValue)
                {
                    list[count - 1] = i;
                    entered = true;
                }
            }
            if (entered && !skipRelations)
                ApplyRelation(list, count, rig, i, selector);
        }
    }
    const int32_t result = std::min(count, std::max(maxCount, 0));
    if (out)
        std::memcpy(out, list, size_t(result) * sizeof(int32_t));
    return result;
}

void ResolveChannelTargets(ChannelTargets& targets, uint32_t channelIndex, bool mirrored)
{
    targets.count = 0;
    targets.mirrorPair = false;
    targets.singleTarget = kNoTargetBlock;
    if (!targets.animation || !targets.rig || channelIndex >= targets.animation->ChannelCount())
        return;
    targets.channel = int32_t(channelIndex);
    const AnimChannel& channel = targets.animation->Channel(channelIndex);
    if (!(channel.secondaryMode & 1u))
        return;
    const BlockSelector& secondary = channel.secondaryTarget;
    const uint32_t scope = secondary.selectorFlags & kSelectorScopeMask;
    switch (scope)
    {
    case 0x100003:
        if (secondary.capabilityId < targets.rig->blocks.size() && secondary.capabilityId < kNoTargetBlock)
            targets.singleTarget = uint8_t(secondary.capabilityId);
        return;
    case 0:
    case 1:
    case 3:
    case 0x100000:
    case 0x100001:
    case 0x100002:
    {
        targets.count = SelectBlocks(targets.list, kMaxSelectedBlocks, *targets.rig, secondary, mirrored, false);
        const BlockSelector mirror = MirrorSelector(secondary);
        targets.mirrorPair = std::memcmp(&mirror, &channel.primaryTarget, sizeof mirror) == 0;
        return;
    }
    default: return;
    }
}

bool AnyBlockHasActiveFlag(const cCreatureRig& rig, uint32_t mask)
{
    for (const RigBlock& block : rig.blocks)
        if (block.capabilities.activeFlags & mask)
            return true;
    return false;
}

bool RigConditionUpright(const cCreatureRig& rig)
{
    if (rig.blocks.empty())
        return false;
    const float down[3] = {0.0f, -1.0f, 0.0f};
    float axis[3];
    QuaternionRotateVector3(axis, rig.blocks[0].orientation, down);
    return axis[2] > 0.7f;
}

bool RigConditionGrasp(const cCreatureRig& rig)
{
    return AnyBlockHasActiveFlag(rig, kCapFlagGrsp);
}

bool RigConditionFoot(const cCreatureRig& rig)
{
    return AnyBlockHasActiveFlag(rig, kCapFlagFoot);
}

bool EvaluateRigConditions(cCreatureRig& rig, uint32_t mask, uint32_t expected)
{
    mask &= kRigConditionUpright | kRigConditionGrasp | kRigConditionFoot;
    const uint32_t fresh = mask & ~rig.evaluatedConditions;
    rig.evaluatedConditions |= mask;
    static bool (*const kPredicates[3])(const cCreatureRig&) = {RigConditionUpright, RigConditionGrasp, RigConditionFoot};
    for (int bit = 0; bit < 3; ++bit)
        if ((fresh & (1u << bit)) && kPredicates[bit](rig))
            rig.conditionResults |= 1u << bit;
    return (mask & rig.conditionResults) == expected;
}
