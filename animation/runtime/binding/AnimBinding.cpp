/*
 * Works out which channels of an animation drive which blocks of a creature's rig and writes the
 * result as binding records, each valid in the passes of its mask. BuildAnimBinding runs one build
 * as authored and one mirrored; both append to the same records and count on with the same pass
 * number. Within a build, ordinary channels are bound first, then the alternative sets are
 * expanded into one pass per usable combination of blocks, and records left without a pass are
 * dropped. The builds share one BuildState, whose owners must be cleared before records are added.
 */
#include "animation/runtime/binding/AnimBinding.h"

#include "animation/runtime/clips/Animation.h"
#include "animation/runtime/rigs/BlockSelection.h"
#include "animation/runtime/rigs/CreatureRig.h"
#include "animation/runtime/binding/SecondaryOrdering.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr uint32_t kScaleParameterId = 0x70E47545u; // "scale"
constexpr uint32_t kMaxSets = 64;
constexpr uint8_t kFreeOwner = 255;

uint64_t PassBit(uint32_t pass)
{
    // Shifting a 64-bit value by 64 or more is undefined, so a pass past the limit gets an empty
    // mask.
    return pass < kBindingMaxPasses ? uint64_t(1) << pass : 0;
}

// Bits first to first + count - 1, those below 64.
uint64_t PassRange(uint32_t first, uint32_t count)
{
    uint64_t mask = 0;
    for (uint32_t pass = first; pass < first + count && pass < kBindingMaxPasses; ++pass)
        mask |= uint64_t(1) << pass;
    return mask;
}

// Channels with the same set number, which are bound together to one chosen block per pass. The
// set's first enabled channel supplies the selector for the candidates, and one must-bind channel
// makes the whole set must-bind.
struct AlternativeSet
{
    bool used = false;
    bool mustBind = false;
    int32_t firstChannel = -1;
    int32_t candidates[kMaxSelectedBlocks] = {};
    int32_t candidateCount = 0;
    int32_t chosen = -1;
    uint32_t hits = 0;
    uint32_t selections = 0; // passes in which the set got a block so far
};

struct BuildState
{
    BuildState(cAnimation& a, cCreatureRig& r, std::vector<BindingRecord>& out) : animation(a), rig(r), records(out) {}

    cAnimation& animation;
    cCreatureRig& rig;
    std::vector<BindingRecord>& records;
    // The channel group that holds each output slot of each block. The initial zeros would mean
    // group 0, not free, hence the need for ClearOwners.
    uint8_t owners[kMaxSelectedBlocks][kAnimOutputSlotCount] = {};
    ChannelTargets targets;
    AlternativeSet sets[kMaxSets];
    int32_t order[kMaxSets]; // the used set numbers, ascending
    int32_t orderCount = 0;

    void ClearOwners() { std::memset(owners, kFreeOwner, sizeof owners); }
};

uint32_t ChannelScope(const AnimChannel& channel)
{
    return channel.primaryTarget.selectorFlags & kSelectorScopeMask;
}

// The channel's flag bits 1, 4 and 5 decide whether a block's motion is mirrored.
bool MirrorsBlock(uint16_t channelFlags, float x, bool mirrored)
{
    // 0x02 and 0x10 go by the block's side alone, 0x12 reverses the build's side, and the
    // combinations not listed, 0 among them, follow the build. Flags 0x12 in the mirrored build
    // thus give false.
    switch (channelFlags & 0x32u)
    {
    case 0x02: return x > 0.0f;
    case 0x10: return x <= 0.0f;
    case 0x12: return !mirrored;
    case 0x20: return false;
    default: return mirrored;
    }
}

void AddBindingRecord(BuildState& state, int32_t selection, int32_t block, uint32_t channelIndex, uint32_t set,
                      bool mirrored, uint64_t passMask)
{
    // The upper bound also protects the owners table, which has one row for each of
    // kMaxSelectedBlocks blocks.
    if (!state.rig.IsBlock(block) || block >= kMaxSelectedBlocks)
        return;
    const AnimChannel& channel = state.animation.Channel(channelIndex);
    const RigBlock& rigBlock = state.rig.blocks[size_t(block)];
    BindingRecord record;
    record.passMask = passMask;
    // The top byte holds the set number and the lower 24 bits the components, so set 3 with
    // components 0 and 2 ends as 0x03000005.
    record.componentMask = set << 24;
    record.block = uint8_t(block);
    record.channel = uint8_t(channelIndex);
    const bool mirror = MirrorsBlock(channel.flags, rigBlock.position[0], mirrored);
    if (mirror)
        record.recordFlags |= kBindingMirror;
    const uint32_t scope = ChannelScope(channel);
    const bool wholeBody = scope == 0x100000 || scope == 0x100001;
    // A whole-body record names no block and neither respects nor claims slots; the block passed
    // in has still decided the mirroring above.
    if (wholeBody)
    {
        record.recordFlags |= kBindingWholeBody;
        record.block = kBindingNoBlock;
    }

    bool matched = false;
    int32_t scaleComponent = -1;
    const AnimComponent* components = state.animation.Components(channel);
    for (uint32_t k = 0; k < channel.componentCount; ++k)
    {
        const AnimComponent& component = components[k];
        if (component.slot < 0 || component.slot >= kAnimOutputSlotCount)
            continue;
        uint8_t& owner = state.owners[block][component.slot];
        // A slot goes to the group that asks first, so the order of the calls decides between
        // groups, while channels of one group share the slot.
        if (owner != kFreeOwner && owner != channel.group && !wholeBody)
            continue;
        // Set before the test for active components, so a channel whose components are all
        // inactive can still deliver its events.
        matched = true;
        if (!(component.flags & kComponentActive))
            continue;
        if (!wholeBody)
            owner = channel.group;
        // The scale of block 0 is left out of the ordinary record and gets a whole-body record of
        // its own at the end.
        if (scope == 1 && block == 0 && component.Type() == kComponentParam && component.id == kScaleParameterId)
        {
            scaleComponent = int32_t(k);
            continue;
        }
        if (k % 32 < 24)
            record.componentMask |= 1u << (k % 32);
        if (component.Type() == kComponentPos)
            record.recordFlags |= kBindingWritesPos;
    }

    const ChannelTargets& targets = state.targets;
    if (targets.count == 0)
    {
        if (targets.singleTarget != kNoTargetBlock)
        {
            record.secondaryBlock = targets.singleTarget;
            record.recordFlags |= kBindingSecondaryIsChannel;
        }
    }
    else
    {
        // With mirrorPair the block's symmetric partner is preferred. Otherwise the targets are
        // handed out in turn: selection 5 with 3 targets takes list[2].
        int32_t secondary = -1;
        if (targets.mirrorPair && rigBlock.symmetricIndex >= 0 && rigBlock.symmetricIndex != 255)
            secondary = rigBlock.symmetricIndex;
        if (secondary < 0)
            secondary = targets.list[uint32_t(selection) % uint32_t(targets.count)];
        record.secondaryBlock = secondary >= 0 && secondary < kBindingNoBlock ? uint8_t(secondary) : kBindingNoBlock;
    }

    // A record without component bits is kept only for its events, and only if the channel had a
    // component whose slot was open to it.
    if (record.componentMask & 0xFFFFFFu)
        state.records.push_back(record);
    else if (matched && (channel.flags & kChannelHasEvents))
    {
        record.recordFlags |= kBindingEventsOnly;
        state.records.push_back(record);
    }

    if (scaleComponent >= 0)
    {
        BindingRecord scale;
        scale.passMask = passMask;
        scale.componentMask = set << 24;
        if (scaleComponent % 32 < 24)
            scale.componentMask |= 1u << (scaleComponent % 32);
        scale.block = kBindingNoBlock;
        scale.channel = uint8_t(channelIndex);
        scale.secondaryBlock = kBindingNoBlock;
        scale.recordFlags = uint8_t(kBindingWholeBody | kBindingScale | (mirror ? kBindingMirror : 0));
        state.records.push_back(scale);
    }
}

// Selects each set's candidates; a set without any is dropped. False when a must-bind set has
// none.
bool PrepareSets(BuildState& state, bool mirrored)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < state.orderCount; ++i)
    {
        AlternativeSet& set = state.sets[state.order[i]];
        const AnimChannel& first = state.animation.Channel(uint32_t(set.firstChannel));
        set.candidateCount =
            SelectBlocks(set.candidates, kMaxSelectedBlocks, state.rig, first.primaryTarget, mirrored, true);
        if (set.candidateCount == 0)
        {
            set.used = false;
            if (set.mustBind)
                return false;
            continue;
        }
        // Compacts the order in place; kept is never ahead of i, so no unread entry is
        // overwritten.
        state.order[kept++] = state.order[i];
    }
    state.orderCount = kept;
    return true;
}

// Calls visit for every combination of the sets' candidates (at most kBindingMaxCombinations),
// with each set's chosen block set (-1 when its candidate went to an earlier set); visit
// returns false to stop.
template <class Visit> void ForEachCombination(BuildState& state, Visit visit)
{
    int32_t index[kMaxSets] = {};
    for (uint32_t combination = 0; combination < kBindingMaxCombinations; ++combination)
    {
        for (int32_t i = 0; i < state.orderCount; ++i)
        {
            AlternativeSet& set = state.sets[state.order[i]];
            const int32_t candidate = set.candidates[index[i]];
            set.chosen = candidate;
            for (int32_t j = 0; j < i; ++j)
                if (state.sets[state.order[j]].chosen == candidate)
                    set.chosen = -1;
        }
        if (!visit())
            return;
        // Counts like an odometer with the last set turning fastest: sets with 2 and 3 candidates
        // run through the indices 0-0, 0-1, 0-2, 1-0, 1-1 and 1-2. When the first set runs over as
        // well, i ends at -1 and the walk is complete.
        int32_t i = state.orderCount - 1;
        for (; i >= 0; --i)
        {
            if (++index[i] < state.sets[state.order[i]].candidateCount)
                break;
            index[i] = 0;
        }
        if (i < 0)
            return;
    }
}

// Counts the sets' hits, then makes one pass per admissible combination from pass first on.
// Returns the number of passes made.
uint32_t ExpandSets(BuildState& state, bool mirrored, uint32_t first, size_t buildStart)
{
    if (state.orderCount == 0)
        return 0;
    // This walk only counts, because the second one must know whether a set left without a block
    // in one combination gets one in another.
    ForEachCombination(state, [&] {
        for (int32_t i = 0; i < state.orderCount; ++i)
            if (state.sets[state.order[i]].chosen >= 0)
                ++state.sets[state.order[i]].hits;
        return true;
    });
    for (int32_t i = 0; i < state.orderCount; ++i)
        if (state.sets[state.order[i]].mustBind && state.sets[state.order[i]].hits == 0)
            return 0;

    uint32_t made = 0;
    const uint32_t channelCount = std::min(state.animation.ChannelCount(), kBindingMaxChannels);
    ForEachCombination(state, [&] {
        for (int32_t i = 0; i < state.orderCount; ++i)
        {
            // Two sets that both have candidates 1 and 2 give four combinations; 1-1 and 2-2 leave
            // the second set empty and are skipped, so two passes are made. If both have only
            // block 3, the second set has no hits and one pass is made without it.
            const AlternativeSet& set = state.sets[state.order[i]];
            if (set.hits != 0 && set.chosen < 0)
                return true; // a set that can have a block has one in every pass
        }
        const uint32_t pass = first + made;
        if (pass >= kBindingMaxPasses)
            return false;
        const uint64_t bit = PassBit(pass);
        // Each pass has its own contest for slots. The claims of ordinary channels are wiped too;
        // those channels give way by whole blocks below.
        state.ClearOwners();
        for (int32_t i = 0; i < state.orderCount; ++i)
        {
            const uint32_t number = uint32_t(state.order[i]);
            AlternativeSet& set = state.sets[number];
            if (set.chosen < 0)
                continue;
            for (uint32_t c = 0; c < channelCount; ++c)
            {
                const AnimChannel& channel = state.animation.Channel(c);
                if (!(channel.flags & kChannelEnabled) || std::min<uint32_t>(channel.alternativeSet, 63) != number ||
                    channel.alternativeSet == 0)
                    continue;
                int32_t blocks[kMaxSelectedBlocks];
                int32_t count = 1;
                blocks[0] = set.chosen;
                const BlockSelector selector =
                    mirrored ? MirrorSelector(channel.primaryTarget) : channel.primaryTarget;
                ApplyRelation(blocks, count, state.rig, set.chosen, selector);
                ResolveChannelTargets(state.targets, c, mirrored);
                for (int32_t h = 0; h < count; ++h)
                {
                    // An alternative takes over its block for this pass: ordinary records of this
                    // build on the same block lose the pass's bit and keep their others.
                    for (size_t r = buildStart; r < state.records.size(); ++r)
                    {
                        BindingRecord& record = state.records[r];
                        if (record.AlternativeSet() == 0 && record.block == blocks[h])
                            record.passMask &= ~bit;
                    }
                    AddBindingRecord(state, int32_t(set.selections), blocks[h], c, number, mirrored, bit);
                }
            }
            // Used as the selection number above, so a set moves on through a channel's list of
            // secondary targets from one pass to the next.
            ++set.selections;
        }
        ++made;
        return true;
    });
    return made;
}

// One build; false (its records removed, pass back where it was) when a must-bind channel
// has no record.
bool RunBuild(BuildState& state, bool mirrored, uint32_t& pass, uint32_t& setCount)
{
    std::vector<BindingRecord>& records = state.records;
    const size_t start = records.size();
    const uint32_t firstPass = pass;
    state.ClearOwners();
    for (AlternativeSet& set : state.sets)
        set = AlternativeSet();
    state.orderCount = 0;
    uint64_t mustBind = 0;

    const uint32_t channelCount = std::min(state.animation.ChannelCount(), kBindingMaxChannels);
    for (uint32_t i = 0; i < channelCount; ++i)
    {
        const AnimChannel& channel = state.animation.Channel(i);
        if (!(channel.flags & kChannelEnabled))
            continue;
        if (channel.flags & kChannelMustBind)
            mustBind |= uint64_t(1) << i;
        // Set channels wait until the ordinary ones are bound, since ExpandSets takes passes away
        // from records that must already exist. Set numbers above 63 share set 63.
        if (channel.alternativeSet != 0)
        {
            AlternativeSet& set = state.sets[std::min<uint32_t>(channel.alternativeSet, 63)];
            if (!set.used)
            {
                set.used = true;
                set.firstChannel = int32_t(i);
            }
            if (channel.flags & kChannelMustBind)
                set.mustBind = true;
            continue;
        }
        ResolveChannelTargets(state.targets, i, mirrored);
        int32_t blocks[kMaxSelectedBlocks];
        const int32_t count =
            SelectBlocks(blocks, kMaxSelectedBlocks, state.rig, channel.primaryTarget, mirrored, false);
        // The number of passes is not known yet, so ordinary records start with all of them and
        // are cut down below.
        for (int32_t j = 0; j < count; ++j)
            AddBindingRecord(state, j, blocks[j], i, 0, mirrored, ~uint64_t(0));
    }
    for (uint32_t number = 1; number < kMaxSets; ++number)
        if (state.sets[number].used)
            state.order[state.orderCount++] = int32_t(number);
    setCount = uint32_t(state.orderCount);

    if (state.orderCount > 0)
    {
        uint32_t made = 0;
        if (PrepareSets(state, mirrored))
            made = ExpandSets(state, mirrored, pass, start);
        // With pass 1 and three passes made, bits 1 to 3 remain. With none made the mask is 0, and
        // the ordinary records of this build are removed as well.
        const uint64_t keep = PassRange(pass, made);
        for (size_t r = start; r < records.size(); ++r)
            records[r].passMask &= keep;
        pass += made;
    }
    else
    {
        for (size_t r = start; r < records.size(); ++r)
            records[r].passMask = PassBit(pass);
        pass += 1;
    }

    for (size_t r = start; r < records.size();)
    {
        if (records[r].passMask == 0)
        {
            // The last record fills the gap, so r stays where it is to test that one next. The
            // order of the records is not kept.
            records[r] = records.back();
            records.pop_back();
        }
        else
            ++r;
    }
    // Checked last, since a channel can lose its records to an alternative or to an empty pass
    // mask.
    for (uint32_t i = 0; i < channelCount; ++i)
    {
        if (!(mustBind >> i & 1u))
            continue;
        const bool bound = std::any_of(records.begin() + std::ptrdiff_t(start), records.end(),
                                       [&](const BindingRecord& record) { return record.channel == i; });
        if (!bound)
        {
            records.resize(start);
            pass = firstPass;
            return false;
        }
    }
    return true;
}

} // namespace

int32_t cAnimBinding::Release()
{
    const int32_t count = --refCount;
    if (count < 1)
    {
        delete this;
        return 0;
    }
    return count;
}

void cAnimBinding::Clear()
{
    // The reference count is left alone, so a binding that is being held can be rebuilt in place.
    boundChannelMask = 0;
    outputChannelMask = 0;
    bindingFlags = 0;
    passCount = 0;
    alternativeCount = 0;
    records.clear();
}

bool BuildAnimBinding(cAnimation* animation, cCreatureRig* rig, cAnimBinding& binding)
{
    // Cleared before the tests, so a caller that gets false holds an empty binding.
    binding.Clear();
    if (!animation || !rig)
        return false;
    const AnimHeader& header = animation->Header();
    if (!EvaluateRigConditions(*rig, header.rigConditionMask, header.rigConditionValues))
        return false;

    auto state = std::make_unique<BuildState>(*animation, *rig, binding.records);
    state->targets.animation = animation;
    state->targets.rig = rig;
    uint32_t pass = 0;
    uint32_t setCount = 0;
    // One successful build is enough, but both are run. The mirrored build starts at the pass
    // where the authored one stopped: without sets they take passes 0 and 1. If the authored build
    // fails, the mirrored one starts at 0.
    const bool authored = RunBuild(*state, false, pass, setCount);
    const bool mirrored = RunBuild(*state, true, pass, setCount);
    if (!authored && !mirrored)
    {
        binding.Clear();
        return false;
    }

    std::vector<BindingRecord>& records = binding.records;
    binding.passCount = records.empty() ? 1 : pass;
    // Both builds find the same sets, since only the channels' flags and set numbers decide them,
    // so the later count serves for both. Set numbers 2 and 5 in use give 3.
    binding.alternativeCount = setCount + 1;
    for (const BindingRecord& record : records)
    {
        binding.boundChannelMask |= uint64_t(1) << record.channel;
        if (record.componentMask & 0xFFFFFFu)
            binding.outputChannelMask |= uint64_t(1) << record.channel;
    }
    // Whole-body records come first, then those of block 0, then the rest, and the stable
    // partitions keep the order within each part. zeroEnd marks where the rest begins, and its
    // index is handed to the ordering of secondary blocks.
    auto wholeEnd = std::stable_partition(records.begin(), records.end(), [](const BindingRecord& record) {
        return (record.recordFlags & kBindingWholeBody) != 0;
    });
    auto zeroEnd =
        std::stable_partition(wholeEnd, records.end(), [](const BindingRecord& record) { return record.block == 0; });
    const bool anySecondary = std::any_of(records.begin(), records.end(), [](const BindingRecord& record) {
        return record.secondaryBlock != kBindingNoBlock;
    });
    if (anySecondary)
        OrderSecondaryDependencies(*rig, binding, uint32_t(zeroEnd - records.begin()));
    return true;
}
