/*
 * Checks how bindings are built from small hand-described animations on a quadruped rig, and how
 * secondaries are ordered on hand-made records. The first fixture loads the rig, and its Bind
 * turns a description into a reference-counted binding whose records, passes, masks and flags the
 * tests compare; InPass narrows the records to one pass. The second fixture derives from the first
 * to reuse its rig and calls OrderSecondaryDependencies directly, so its cases need no channels or
 * selectors. Block numbers on the loaded rig are those listed in SetUp.
 */
#include "animation/runtime/binding/AnimBinding.h"
#include "animation/runtime/rigs/BlockSelection.h"
#include "animation/runtime/binding/SecondaryOrdering.h"

#include "animation/runtime/tests/support/AnimBuilder.h"
#include "animation/runtime/tests/support/FakeProceduralAnim.h"
#include "animation/runtime/tests/support/RigFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The destructor of cAnimBinding is private, so the default deleter of unique_ptr cannot be used;
// the pointer gives its one reference back instead.
struct BindingDeleter
{
    void operator()(cAnimBinding* binding) const { binding->Release(); }
};
using BindingPtr = std::unique_ptr<cAnimBinding, BindingDeleter>;

BindingPtr NewBinding()
{
    auto* binding = new cAnimBinding;
    // A new binding starts at count 0, so this takes the reference that BindingDeleter later
    // returns.
    binding->AddRef();
    return BindingPtr(binding);
}

// Selectors: one block by index, the root, the whole body, every block of a capability.
BlockSelector BlockAt(uint32_t index) { return {3, index, 0, 0}; }
BlockSelector Root() { return {1, 0, 0, 0}; }
BlockSelector WholeBody() { return {0x100000, 0, 0, 0}; }
BlockSelector AllOf(uint32_t capability) { return {0, capability, 0, 0}; }

// The group decides which channels compete for a slot; tests that leave it out put their channels
// together in group 0.
TestChannel Channel(BlockSelector primary, std::vector<TestComponent> components, uint8_t group = 0)
{
    TestChannel channel;
    channel.primary = primary;
    channel.components = std::move(components);
    channel.group = group;
    return channel;
}

// Follows the block with that index.
TestChannel Following(TestChannel channel, uint32_t secondary)
{
    channel.secondaryMode = 1;
    channel.secondary = BlockAt(secondary);
    return channel;
}

// Keeps the order of the records, which the ordering tests rely on. A record that applies in
// several passes is returned for each of them.
std::vector<BindingRecord> InPass(const cAnimBinding& binding, uint32_t pass)
{
    std::vector<BindingRecord> out;
    // The shift binds tighter than the mask: passMask 0b100 with pass 2 gives 1.
    for (const BindingRecord& record : binding.records)
        if (record.passMask >> pass & 1u)
            out.push_back(record);
    return out;
}

class AnimBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFake.AddStandardCapabilityNames();
        // A fatal failure here keeps the test body from running on a rig that did not load. The
        // name check below pins the numbering that the block indices in the tests depend on.
        ASSERT_TRUE(LoadRigFromFile(*mRig, RigFixturePath("quadruped.blocks").c_str()));
        // 0 body, 1 head, 2 legFL, 3 legFR, 4 legBL, 5 legBR, 6 footFL, 7 footFR, 8 footBL, 9 footBR.
        ASSERT_STREQ(mRig->blocks[6].name, "footFL");
    }
    // The animation goes away on return while the binding lives on; its records hold indices and
    // masks, no pointers into the animation. A wrong result is reported without stopping, so the
    // caller still gets a binding to inspect.
    BindingPtr Bind(const TestAnimation& description, bool expected = true)
    {
        AnimationPtr animation = BuildTestAnimation(description);
        BindingPtr binding = NewBinding();
        EXPECT_EQ(BuildAnimBinding(animation.get(), mRig.get(), *binding), expected);
        return binding;
    }

    // Declared before mRig, so it is constructed first and destroyed after the rig.
    FakeProceduralAnim mFake;
    RigPtr mRig = MakeRig();
};

TEST_F(AnimBindingTest, FailingRigConditionsOrNoRigGiveAnEmptyBinding)
{
    TestAnimation description;
    description.channels = {Channel(Root(), {PosComponent()})};
    description.conditionMask = kRigConditionGrasp; // the quadruped grasps nothing
    // The bit is set in both the mask and the values, which asks for the condition to hold.
    description.conditionValues = kRigConditionGrasp;
    BindingPtr binding = Bind(description, false);
    EXPECT_TRUE(binding->records.empty());
    EXPECT_EQ(binding->passCount, 0u);
    EXPECT_EQ(binding->boundChannelMask, 0u);

    // An empty mask leaves no condition to fail, so the null rig is what makes this second build
    // fail.
    description.conditionMask = 0;
    AnimationPtr animation = BuildTestAnimation(description);
    EXPECT_FALSE(BuildAnimBinding(animation.get(), nullptr, *binding));
    EXPECT_TRUE(binding->records.empty());
}

TEST_F(AnimBindingTest, WithoutSetsTheAuthoredAndMirroredBuildsArePassesZeroAndOne)
{
    TestAnimation description;
    description.channels = {Channel(Root(), {PosComponent(), RotComponent()})};
    BindingPtr binding = Bind(description);
    ASSERT_EQ(binding->records.size(), 2u);
    EXPECT_EQ(binding->passCount, 2u);
    // Without sets the count is 1, not 0; the test with sets 1 and 2 expects 3.
    EXPECT_EQ(binding->alternativeCount, 1u);
    // Pass 0 belongs to the authored build and pass 1 to the mirrored one, which gets a record of
    // its own although it drives the same block.
    EXPECT_EQ(binding->records[0].passMask, 1u);
    EXPECT_EQ(binding->records[1].passMask, 2u);
    for (const BindingRecord& record : binding->records)
    {
        EXPECT_EQ(record.block, 0);
        EXPECT_EQ(record.componentMask, 0b111u); // INFO, POS and ROT
        EXPECT_EQ(record.secondaryBlock, kBindingNoBlock);
    }
    EXPECT_EQ(binding->records[0].recordFlags, kBindingWritesPos);
    EXPECT_EQ(binding->records[1].recordFlags, kBindingWritesPos | kBindingMirror);
    EXPECT_EQ(binding->boundChannelMask, 1u);
    EXPECT_EQ(binding->outputChannelMask, 1u);
}

TEST_F(AnimBindingTest, ASecondGroupGetsNoBitForASlotTheFirstTook)
{
    TestAnimation description;
    // Its one parameter is inactive: it matches a free slot but writes nothing.
    TestComponent idle = ParamComponent(0x1111u);
    idle.active = false;
    TestChannel events = Channel(BlockAt(6), {idle}, 3);
    events.flags |= kChannelHasEvents;
    // All four channels aim at block 6. Group 1 takes INFO and POS, which leaves rotation, bit 2,
    // for group 2, and only channel 1 of that group has a rotation.
    description.channels = {Channel(BlockAt(6), {PosComponent()}, 1),
                            Channel(BlockAt(6), {PosComponent(), RotComponent()}, 2),
                            Channel(BlockAt(6), {PosComponent()}, 2), events};
    BindingPtr binding = Bind(description);
    const std::vector<BindingRecord> pass = InPass(*binding, 0);
    ASSERT_EQ(pass.size(), 3u);
    EXPECT_EQ(pass[0].channel, 0);
    EXPECT_EQ(pass[0].componentMask, 0b11u);
    EXPECT_EQ(pass[0].recordFlags & kBindingWritesPos, kBindingWritesPos);
    // Group 2 keeps its rotation only (INFO went to group 1 too), and its POS-only channel
    // has no record at all.
    EXPECT_EQ(pass[1].channel, 1);
    EXPECT_EQ(pass[1].componentMask, 0b100u);
    EXPECT_EQ(pass[1].recordFlags & kBindingWritesPos, 0);
    // A channel with events keeps an events-only record.
    EXPECT_EQ(pass[2].channel, 3);
    EXPECT_EQ(pass[2].componentMask, 0u);
    EXPECT_EQ(pass[2].recordFlags & kBindingEventsOnly, kBindingEventsOnly);
    // Channels 0, 1 and 3 have records. Channel 3 writes no output, so its bit is missing from the
    // output mask as well.
    EXPECT_EQ(binding->boundChannelMask, 0b1011u);
    EXPECT_EQ(binding->outputChannelMask, 0b0011u);
}

TEST_F(AnimBindingTest, AMustBindChannelThatSelectsNothingFailsOnlyTheBuildItFailsIn)
{
    // A body and one foot on the +x side: the -x selector finds the foot only when mirrored.
    RigPtr rig = MakeRig();
    for (int32_t i = 0; i < 2; ++i)
    {
        // The reference is used only within its round, because the next emplace_back may move the
        // blocks.
        RigBlock& block = rig->blocks.emplace_back();
        block.index = i;
        // Gives the body parent -1, which makes it the root, and the foot parent 0, the body.
        block.parentIndex = i - 1;
        block.capabilities.Set(i == 0 ? kCapabilitySpin : kCapabilityFoot, 1);
        block.position[0] = i == 0 ? 0.0f : 0.5f;
    }
    TestAnimation description;
    TestChannel right = Channel({8, kCapabilityFoot, 0, 0}, {PosComponent()});
    right.flags |= kChannelMustBind;
    description.channels = {Channel(Root(), {RotComponent()}), right};
    AnimationPtr animation = BuildTestAnimation(description);
    BindingPtr binding = NewBinding();
    ASSERT_TRUE(BuildAnimBinding(animation.get(), rig.get(), *binding));
    // The failed authored build adds no pass, so the mirrored build takes pass 0: its records
    // carry mask 1 where they would otherwise carry 2.
    EXPECT_EQ(binding->passCount, 1u);
    ASSERT_EQ(binding->records.size(), 2u);
    for (const BindingRecord& record : binding->records)
    {
        EXPECT_EQ(record.passMask, 1u);
        EXPECT_EQ(record.recordFlags & kBindingMirror, kBindingMirror);
    }
    EXPECT_EQ(binding->records[1].block, 1);

    // Must-bind on a selector that finds nothing either way: no build succeeds.
    description.channels[1].primary = {0, kCapabilityGrsp, 0, 0};
    // The binding still holds the two records of the build above, so the check for emptiness also
    // shows that a failed rebuild removes old content.
    AnimationPtr none = BuildTestAnimation(description);
    EXPECT_FALSE(BuildAnimBinding(none.get(), rig.get(), *binding));
    EXPECT_TRUE(binding->records.empty());
}

TEST_F(AnimBindingTest, TwoSetsOnOneBlockGiveThePassToTheFirstSet)
{
    TestAnimation description;
    TestChannel first = Channel(BlockAt(6), {PosComponent()});
    first.alternativeSet = 1;
    TestChannel second = Channel(BlockAt(6), {RotComponent()});
    second.alternativeSet = 2;
    description.channels = {first, second};
    BindingPtr binding = Bind(description);
    // One choice per build remains: set 1 gets the block, and set 2, which need not bind yet, goes
    // without a record.
    EXPECT_EQ(binding->passCount, 2u);
    EXPECT_EQ(binding->alternativeCount, 3u);
    ASSERT_EQ(binding->records.size(), 2u);
    for (const BindingRecord& record : binding->records)
    {
        EXPECT_EQ(record.channel, 0);
        EXPECT_EQ(record.block, 6);
        // The top byte holds set 1 and the low bits are INFO and POS, together 0x01000003.
        EXPECT_EQ(record.componentMask, (1u << 24) | 0b11u);
    }
    // Joining the masks shows that passes 0 and 1 are both covered without fixing which record
    // comes first.
    EXPECT_EQ(binding->records[0].passMask | binding->records[1].passMask, 0b11u);

    // The second set must bind but never gets the block: no pass comes from the sets.
    description.channels[1].flags |= kChannelMustBind;
    // Bind makes the check itself; the returned binding is dropped and released at once.
    Bind(description, false);
}

TEST_F(AnimBindingTest, SetsMakeOnePassPerCombinationAndOrdinaryRecordsShareThem)
{
    TestAnimation description;
    TestChannel feet = Channel(AllOf(kCapabilityFoot), {PosComponent()});
    feet.alternativeSet = 5;
    // Only the middle channel belongs to a set. The first one drives the head and never meets the
    // feet, while the last one shares foot 6 with the set.
    description.channels = {Channel(BlockAt(1), {RotComponent()}), feet, Channel(BlockAt(6), {RotComponent()})};
    BindingPtr binding = Bind(description);
    // Four feet in each build: passes 0-3 authored, 4-7 mirrored; the records of a build keep
    // its passes only.
    EXPECT_EQ(binding->passCount, 8u);
    std::vector<int> feetPerPass(8, 0);
    for (const BindingRecord& record : binding->records)
    {
        // The head channel keeps all four passes of its build, 0x0F or 0xF0; a mask of 0xFF would
        // mean that one record spans both builds.
        if (record.channel == 0) {
            EXPECT_TRUE(record.passMask == 0x0Fu || record.passMask == 0xF0u) << record.passMask;
        }
        if (record.channel == 1)
        {
            // One foot is chosen per pass, so a foot record has a single bit. The check has to
            // stop the test on a zero mask, for which __builtin_ctzll is undefined.
            ASSERT_EQ(__builtin_popcountll(record.passMask), 1);
            // The position of the single bit is the pass: mask 0x20 counts for pass 5.
            ++feetPerPass[size_t(__builtin_ctzll(record.passMask))];
        }
        // The ordinary channel on foot 6 leaves the passes in which the set drives block 6.
        if (record.channel == 2) {
            // Four passes in a build less the one lost to the set gives three.
            EXPECT_EQ(__builtin_popcountll(record.passMask), 3);
        }
    }
    EXPECT_EQ(feetPerPass, std::vector<int>(8, 1));
}

TEST_F(AnimBindingTest, ARootScaleParameterGetsAWholeBodyRecordOfItsOwn)
{
    TestAnimation description;
    description.channels = {Channel(Root(), {PosComponent(), ParamComponent(0x70E47545u)})};
    BindingPtr binding = Bind(description);
    const std::vector<BindingRecord> pass = InPass(*binding, 0);
    // One channel yields two records here: the parameter, bit 2, goes to the whole-body record,
    // while INFO and POS stay on block 0.
    ASSERT_EQ(pass.size(), 2u);
    EXPECT_EQ(pass[0].block, kBindingNoBlock); // whole-body records come first
    EXPECT_EQ(pass[0].recordFlags, kBindingWholeBody | kBindingScale);
    EXPECT_EQ(pass[0].componentMask, 0b100u);
    EXPECT_EQ(pass[1].block, 0);
    EXPECT_EQ(pass[1].componentMask, 0b11u);

    // A whole-body channel drives block 255 with every component.
    description.channels = {Channel(WholeBody(), {PosComponent(), ParamComponent(0x70E47545u)})};
    BindingPtr whole = Bind(description);
    const std::vector<BindingRecord> wholePass = InPass(*whole, 0);
    // The same components now share one record, because the channel itself is already whole-body
    // and nothing has to be moved out of it.
    ASSERT_EQ(wholePass.size(), 1u);
    EXPECT_EQ(wholePass[0].block, kBindingNoBlock);
    EXPECT_EQ(wholePass[0].componentMask, 0b111u);
    EXPECT_EQ(wholePass[0].recordFlags & kBindingWholeBody, kBindingWholeBody);
}

TEST_F(AnimBindingTest, ChannelsFromIndex64OnNeverBind)
{
    TestAnimation description;
    // Runs two past the limit, so channels 64 and 65 are the ones left out. Blocks repeat every
    // ten channels, but all channels are in group 0 and do not take slots from each other.
    for (int i = 0; i < 66; ++i)
        description.channels.push_back(Channel(BlockAt(uint32_t(i % 10)), {RotComponent()}));
    BindingPtr binding = Bind(description);
    // All 64 bits set means that each of the channels 0 to 63 has a record.
    EXPECT_EQ(binding->boundChannelMask, ~uint64_t(0));
    for (const BindingRecord& record : binding->records)
        EXPECT_LT(record.channel, 64);
}

TEST_F(AnimBindingTest, SetExpansionStopsAtPass63)
{
    // Three sets over the four feet and one over the legs: 24 x 4 = 96 combinations a build.
    TestAnimation description;
    for (uint8_t set = 1; set <= 4; ++set)
    {
        // The set number is passed as the group too, so each set competes from a group of its own.
        TestChannel channel = Channel(AllOf(set == 4 ? kCapabilityLimb : kCapabilityFoot), {RotComponent()}, set);
        channel.alternativeSet = set;
        description.channels.push_back(channel);
    }
    BindingPtr binding = Bind(description);
    // Three sets on distinct feet give 4 x 3 x 2 = 24 choices, times 4 legs. That exceeds the 64
    // bits of passMask, so the authored build stops at kBindingMaxPasses.
    EXPECT_EQ(binding->passCount, 64u);
    uint64_t passes = 0;
    for (const BindingRecord& record : binding->records)
    {
        EXPECT_NE(record.passMask, 0u);
        EXPECT_EQ(record.recordFlags & kBindingMirror, 0) << "the mirrored build had no pass left";
        passes |= record.passMask;
    }
    // A pass without any record would show up as a clear bit.
    EXPECT_EQ(passes, ~uint64_t(0));
}

TEST_F(AnimBindingTest, SecondariesAreOrderedBehindTheBlocksTheyFollow)
{
    // Z (foot 6) follows Y (leg 4), Y follows X (leg 2); the channels are listed Z, Y, X.
    TestAnimation description;
    description.channels = {Following(Channel(BlockAt(6), {PosComponent()}), 4),
                            Following(Channel(BlockAt(4), {PosComponent()}), 2), Channel(BlockAt(2), {PosComponent()})};
    BindingPtr binding = Bind(description);
    // Comparing the whole value also rules out kBindingSmoothed, so an order was really found.
    EXPECT_EQ(binding->bindingFlags, kBindingOrdered);
    // Both builds are checked, since dependent records are grouped and ordered for each pass
    // separately. Block 2 follows nothing and comes first; releasing it frees block 4, which in
    // turn frees block 6.
    for (uint32_t pass : {0u, 1u})
    {
        const std::vector<BindingRecord> records = InPass(*binding, pass);
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(records[0].block, 2);
        EXPECT_EQ(records[1].block, 4);
        EXPECT_EQ(records[1].secondaryBlock, 2);
        EXPECT_EQ(records[2].block, 6);
        EXPECT_EQ(records[2].secondaryBlock, 4);
    }
}

// The ordering on hand-made records over the ten-block rig.
class SecondaryOrderingTest : public AnimBindingTest
{
protected:
    // The ordering takes position data from recordFlags alone and does not read componentMask, so
    // one fixed mask serves all cases.
    static BindingRecord Record(uint8_t block, uint8_t channel, uint64_t passes, bool pos,
                                uint8_t secondary = kBindingNoBlock)
    {
        BindingRecord record;
        record.passMask = passes;
        record.componentMask = 0b10;
        record.block = block;
        record.channel = channel;
        record.secondaryBlock = secondary;
        record.recordFlags = pos ? kBindingWritesPos : 0;
        return record;
    }
    BindingPtr Order(std::vector<BindingRecord> records)
    {
        BindingPtr binding = NewBinding();
        binding->records = std::move(records);
        // Start 0 puts all records up for ordering, so the cases need no whole-body or block-0
        // records in front.
        OrderSecondaryDependencies(*mRig, *binding, 0);
        return binding;
    }
};

TEST_F(SecondaryOrderingTest, UnorderableSecondariesAreSmoothedWithTheirMessage)
{
    struct Case
    {
        const char* what;
        std::vector<BindingRecord> records;
        const char* message;
    };
    // Records in the two cycle cases all write POS, because the checks for a missing key and for
    // POS come first and would report their own message. The plural or singular ending before the
    // semicolon tells the early check from the pass walk.
    const Case cases[] = {
        {"not keyed", {Record(6, 0, 1, true, 2)}, "isn't keyed"},
        // Block 2 is driven in pass 1 only: in pass 0 it is not keyed.
        {"not keyed in the pass", {Record(2, 1, 2, true), Record(6, 0, 1, true, 2)}, "isn't keyed"},
        {"no POS", {Record(2, 1, 1, false), Record(6, 0, 1, true, 2)}, "doesn't have POS"},
        {"each follows the other", {Record(2, 0, 1, true, 6), Record(6, 1, 1, true, 2)}, "depedency cycles;"},
        // 4 and 6 follow each other; 2 is free, so only the pass walk finds the cycle.
        {"cycle behind a free block",
         {Record(2, 2, 1, true), Record(4, 0, 1, true, 6), Record(6, 1, 1, true, 4)},
         "depedency cycle;"},
    };
    for (const Case& c : cases)
    {
        // Created before the ordering runs and anew for each case, so the count of one message
        // belongs to this case alone.
        AnimTraceCapture trace;
        BindingPtr binding = Order(c.records);
        EXPECT_EQ(binding->bindingFlags, kBindingOrdered | kBindingSmoothed) << c.what;
        ASSERT_EQ(trace.messages.size(), 1u) << c.what;
        EXPECT_NE(trace.messages[0].find(c.message), std::string::npos) << c.what << ": " << trace.messages[0];
    }
}

TEST_F(SecondaryOrderingTest, ADependentRecordOfTwoPassesIsSplitPerPass)
{
    // Mask 0b101 means passes 0 and 2. Block 2 follows nothing and keeps its mask whole, while
    // block 4 becomes one record per pass, so two records turn into three with pass 0 ahead of
    // pass 2.
    BindingPtr binding = Order({Record(4, 1, 0b101, true, 2), Record(2, 0, 0b101, true)});
    EXPECT_EQ(binding->bindingFlags, kBindingOrdered);
    ASSERT_EQ(binding->records.size(), 3u);
    EXPECT_EQ(binding->records[0].block, 2);
    EXPECT_EQ(binding->records[0].passMask, 0b101u);
    EXPECT_EQ(binding->records[1].block, 4);
    EXPECT_EQ(binding->records[1].passMask, 0b001u);
    EXPECT_EQ(binding->records[2].block, 4);
    EXPECT_EQ(binding->records[2].passMask, 0b100u);
}

TEST_F(SecondaryOrderingTest, AChannelIndexSecondaryResolvesToThatChannelsBlock)
{
    BindingRecord follower = Record(6, 0, 1, true, 1); // follows channel 1
    // Without this flag the 1 would be read as block 1, which no record drives, and the binding
    // would be smoothed.
    follower.recordFlags |= kBindingSecondaryIsChannel;
    BindingPtr binding = Order({follower, Record(2, 1, 1, true)});
    EXPECT_EQ(binding->bindingFlags, kBindingOrdered);
    ASSERT_EQ(binding->records.size(), 2u);
    EXPECT_EQ(binding->records[0].block, 2);
    // Channel 1 drives block 2, so the field changes from 1 to 2; with the flag cleared it is a
    // plain block index.
    EXPECT_EQ(binding->records[1].secondaryBlock, 2);
    EXPECT_EQ(binding->records[1].recordFlags & kBindingSecondaryIsChannel, 0);
}

} // namespace
