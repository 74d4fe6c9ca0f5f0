/*
 * Plays small hand-made animations through Interpolator and checks the poses that come out. Bind
 * attaches an animation, Advance, StepBack and SetTime move the time, and Update computes the
 * output for that time, so a pose is read after Update. Further tests cover the channel map,
 * fading from one animation to another, the validation of damaged key data, and an interpolator
 * saved with its animation in an arena image and loaded at another address.
 */
#include "AnimationTestData.h"
#include "CoreFixture.h"

#include "platform/src/animation/Interpolator.h"
#include "platform/src/animation/TzWareModules.h"
#include "platform/src/core/Allocator.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaLoader.h"
#include "platform/src/core/ArenaWriter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tz::anim;

namespace {

// The rotation is the identity and z is 0, so the tests can follow x and y alone. In an output
// block the four rotation values come first, which puts x at index 4 and y at index 5.
TestKey Key(float time, float x, float y = 0)
{
    return TestKey{time, {0, 0, 0, 1}, {x, y, 0}};
}

class InterpolatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The schemes must be registered before Make calls SetScheme, which returns 0 for an id it
        // does not know.
        RegisterBuiltInSchemes();
        // Channel 10 moves x by 10 per second, channel 20 sits at y = 100 + time.
        anim = arena.MakeAnimation({10, 20}, {{Key(0, 0), Key(1, 10), Key(2, 20)}, {Key(0, 0, 100), Key(2, 0, 102)}}, 2);
        ASSERT_TRUE(Animation::Validate(anim, anim->size));
    }
    Interpolator* Make(uint32_t count, bool withMap, bool blending)
    {
        const uint32_t size = Interpolator::GetStorageSize(count, layout, withMap, blending);
        Interpolator* p = Interpolator::Init(arena.Take(size), count, layout, withMap, blending);
        EXPECT_NE(p, nullptr);
        EXPECT_EQ(p->SetScheme(kGenericScheme), 1);
        return p;
    }
    static float X(Interpolator* p, uint32_t i = 0)
    {
        // Moving the time does not compute a pose, so the output has to be updated before it is
        // read.
        p->Update();
        return p->Output(i)[4];
    }

    const uint32_t layout = MakeLayout(1, 3);
    TestArena arena;
    Animation* anim = nullptr;
};

} // namespace

TEST_F(InterpolatorTest, InitLaysOutStorage)
{
    EXPECT_EQ(Interpolator::Init(nullptr, 2, layout, false, false), nullptr);
    // Header, key pairs, rounded to the blocks' 16, then the blocks.
    EXPECT_EQ(Interpolator::GetStorageSize(2, layout, false, false), 80u + 2 * 32);
    EXPECT_EQ(Interpolator::GetStorageSize(2, layout, true, true), 112u + 5 * 32); // map 12 + row 8 + keys 16
    Interpolator* p = Make(2, false, false);
    EXPECT_EQ(p->Time(), 0.0f);
    EXPECT_EQ(p->Rate(), 1.0f);
    EXPECT_EQ(p->Stride(), 32u);
    EXPECT_EQ(p->GetAnimation(), nullptr);
    EXPECT_EQ(p->SetScheme(9), 0);
    EXPECT_EQ(p->StorageSize(), Interpolator::GetStorageSize(2, layout, false, false));
    Interpolator* b = Make(2, false, true);
    // -1 marks an interpolator that has not faded yet; a finished fade leaves 0 instead.
    EXPECT_EQ(b->BlendTime(), -1.0f);
}

TEST_F(InterpolatorTest, AdvanceWrapsAtTheDurationAndStepBackWrapsToTheEnd)
{
    Interpolator* p = Make(2, false, false);
    ASSERT_EQ(p->Bind(anim), 1);
    EXPECT_FLOAT_EQ(X(p), 0);
    p->Advance(0.5f);
    // A move makes the old output stale until the next Update.
    EXPECT_FALSE(p->IsValid());
    EXPECT_FLOAT_EQ(X(p), 5);
    EXPECT_FLOAT_EQ(p->Output(1)[5], 100.5f);
    p->Advance(1.0f);
    EXPECT_FLOAT_EQ(X(p), 15);
    p->Advance(0.5f); // exactly to the duration: no wrap
    EXPECT_FLOAT_EQ(p->Time(), 2);
    EXPECT_FLOAT_EQ(X(p), 20);
    // 2 + 0.25 passes the duration of 2, so the time becomes 0.25 and x is 10 * 0.25 = 2.5.
    p->Advance(0.25f); // past it: wraps, rebinds and keeps the remainder
    EXPECT_FLOAT_EQ(p->Time(), 0.25f);
    EXPECT_FLOAT_EQ(X(p), 2.5f);
    // 0.25 - 0.5 = -0.25, and adding the duration gives 1.75.
    p->StepBack(0.5f); // past time 0: wraps to the end
    EXPECT_FLOAT_EQ(p->Time(), 1.75f);
    EXPECT_FLOAT_EQ(X(p), 17.5f);
    p->StepBack(1.5f);
    EXPECT_FLOAT_EQ(X(p), 2.5f);
    p->SetTime(1.5f);
    EXPECT_FLOAT_EQ(X(p), 15);
    p->SetTime(0.5f);
    EXPECT_FLOAT_EQ(X(p), 5);
    // A rate of 0 stops both directions; the rate unit is 1 / duration.
    EXPECT_FLOAT_EQ(p->GetRateUnit(), 0.5f);
    p->SetRate(0);
    p->Advance(1);
    p->StepBack(1);
    EXPECT_FLOAT_EQ(p->Time(), 0.5f);
    p->SetRate(1); // once per duration: 2 seconds of animation per second
    // The step is scaled by rate / rate unit: 0.25 * 1 / 0.5 = 0.5, which moves the time from 0.5
    // to 1.
    p->Advance(0.25f);
    EXPECT_FLOAT_EQ(p->Time(), 1.0f);
    // A huge step ends (it does not subtract the duration for ever).
    p->Advance(1e30f);
    EXPECT_GE(p->Time(), 0.0f);
    EXPECT_LE(p->Time(), 2.0f);
}

TEST_F(InterpolatorTest, ChannelMapSkipsChannelsTheAnimationLacks)
{
    Interpolator* p = Make(3, true, false);
    auto* set = static_cast<uint32_t*>(arena.Take(20));
    // The second word is the channel count and the ids follow it; 99 is absent from the animation,
    // and the other two are in the opposite order to it.
    const uint32_t words[5] = {0, 3, 20, 99, 10};
    std::memcpy(set, words, sizeof words);
    ASSERT_TRUE(p->SetChannelSet(set));
    // A value no key produces shows afterwards which outputs Update wrote.
    for (uint32_t i = 0; i < 3; ++i)
        p->Output(i)[4] = -7;
    ASSERT_EQ(p->Bind(anim), 1);
    EXPECT_TRUE(p->IsMapped());
    EXPECT_EQ(p->MapChannels(), 0);
    // The row gives the animation's channel index for each output: 20 is its channel 1, 99 is
    // missing and gets -1, and 10 is its channel 0.
    const int32_t* row = p->MapRow();
    EXPECT_EQ(row[0], 1);
    EXPECT_EQ(row[1], -1);
    EXPECT_EQ(row[2], 0);
    p->Advance(1);
    p->Update();
    EXPECT_FLOAT_EQ(p->Output(0)[5], 101);
    EXPECT_FLOAT_EQ(p->Output(1)[4], -7); // left as it was
    EXPECT_FLOAT_EQ(p->Output(2)[4], 10);
    // The animation's own list: no mapping needed.
    uint32_t n;
    // ChannelIds points at the first id, and the set starts two words earlier, so that its count
    // comes along. With an identical list MapChannels returns 1 and the mapping is switched off.
    ASSERT_TRUE(p->SetChannelSet(anim->ChannelIds(&n) - 2));
    EXPECT_EQ(p->MapChannels(), 1);
    EXPECT_FALSE(p->IsMapped());
}

TEST_F(InterpolatorTest, BlendCrossFadesFromTheSavedPose)
{
    Animation* still = arena.MakeAnimation({10, 20}, {{Key(0, -50), Key(2, -50)}, {Key(0, 0), Key(2, 0)}}, 2);
    Interpolator* p = Make(2, false, true);
    ASSERT_EQ(p->Bind(anim), 1);
    p->SetLayout(layout); // installs the blender
    p->Advance(1);
    EXPECT_FLOAT_EQ(X(p), 10);
    // The fade starts from the pose last computed, x = 10, and heads for the constant -50 of the
    // new animation.
    ASSERT_EQ(p->BeginBlend(still, 0.5f), 1);
    EXPECT_FLOAT_EQ(p->BlendTime(), 0.5f);
    EXPECT_FLOAT_EQ(X(p), 10); // time 0: the saved pose
    p->Advance(0.25f);
    // Half of the 0.5 second fade has passed: 10 + (-50 - 10) * 0.5 = -20.
    EXPECT_FLOAT_EQ(X(p), -20); // halfway
    p->Advance(0.3f);           // past the fade: it ends
    EXPECT_EQ(p->BlendTime(), 0.0f);
    EXPECT_FLOAT_EQ(X(p), -50);
    // Without a valid output there is nothing to fade from.
    Interpolator* q = Make(2, false, true);
    // q has no computed pose, so the call still succeeds but starts no fade.
    ASSERT_EQ(q->BeginBlend(anim, 0.5f), 1);
    EXPECT_EQ(q->BlendTime(), -1.0f);
}

namespace {

class InterpolatorImageTest : public CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        // The arena steps below handle animations and interpolators by type id, so both modules
        // are registered first.
        ASSERT_TRUE(RegisterCollisionAndAnimationModules());
    }
    void TearDown() override
    {
        RegisterBuiltInSchemes();
        CoreFixture::TearDown();
    }
};

} // namespace

TEST_F(InterpolatorImageTest, InterpolatorAndItsAnimationReloadAtAnotherAddress)
{
    TestArena memory;
    Animation* anim = memory.MakeAnimation({10}, {{Key(0, 0), Key(1, 10), Key(2, 20)}}, 2);
    const uint32_t layout = MakeLayout(1, 3);
    const uint32_t size = Interpolator::GetStorageSize(1, layout, false, false);
    Interpolator* p = Interpolator::Init(memory.Take(size), 1, layout, false, false);
    ASSERT_EQ(p->SetScheme(kGenericScheme), 1);
    ASSERT_EQ(p->Bind(anim), 1);
    // Stops between two keys, so the reloaded copy has a position to carry over and not just its
    // initial state.
    p->Advance(1.5f);

    std::vector<uint32_t> storage(1024, 0);
    const uint32_t types[] = {kAnimationTypeId, kInterpolatorTypeId};
    // The manifest lies directly behind the arena header in the same block and must be complete
    // before Create is given it.
    uint8_t* manifest = reinterpret_cast<uint8_t*>(storage.data()) + tz::core::kArenaHeaderSize;
    ASSERT_TRUE(tz::core::Arena::BuildManifest(manifest, 2, types, 0, nullptr));
    tz::core::MemoryBlocks b;
    b.blocks[0] = storage.data();
    tz::core::Arena* arena = tz::core::Arena::Create(b, 4, false, 0x414E494D, manifest, {}, &mTable);
    ASSERT_NE(arena, nullptr);
    tz::core::MemoryRequirement r;
    r.kinds[0] = {anim->size, 16};
    b.blocks[0] = anim;
    // The order of adding fixes the entry numbers used after loading: the animation is 0 and the
    // interpolator 1.
    arena->AddObject(b, r, kAnimationTypeId);
    r.kinds[0] = {size, 16};
    b.blocks[0] = p;
    arena->AddObject(b, r, kInterpolatorTypeId);
    std::vector<uint8_t> image;
    tz::core::ArenaContext w;
    tz::core::ArenaContext::Init(&w);
    ASSERT_TRUE(tz::core::ArenaWriter::Begin(&w, arena, 0));
    // Layout and writing both advance in steps and are repeated until a step returns false; the
    // layout has to be finished before a sink is attached.
    while (tz::core::ArenaWriter::LayoutStep(&w))
        ;
    ASSERT_EQ(tz::core::ArenaWriter::SetSinkWithUserData(&w, Sink, &image), 1);
    while (tz::core::ArenaWriter::WriteStep(&w))
        ;
    ASSERT_FALSE(w.failed);
    tz::core::ArenaContext::Finish(&w);
    // Both objects live in memory's own blocks, so they outlast the arena that listed them.
    tz::core::Arena::Destroy(arena);
    // The live interpolator still plays after the write.
    EXPECT_EQ(p->GetAnimation(), anim);
    p->Update();
    EXPECT_FLOAT_EQ(p->Output(0)[4], 15);

    tz::core::ArenaContext c;
    tz::core::ArenaContext::Init(&c);
    int result = 0;
    tz::core::MemoryBlocks blocks;
    // The image itself states how much memory it needs; Begin is given that size along with the
    // blocks Prepare filled.
    tz::core::ArenaLoader::ReadRequirement(image.data(), image.size(), &r);
    ASSERT_TRUE(tz::core::ArenaLoader::Prepare(image.data(), image.size(), tz::core::GetAllocator(), &blocks));
    ASSERT_TRUE(tz::core::ArenaLoader::Begin(&c, blocks, r.kinds[0].size, &result));
    while (tz::core::ArenaLoader::FixupStep(&c))
        ;
    ASSERT_EQ(result, 1);
    auto* la = static_cast<Animation*>(c.arena->EntryObject(0));
    auto* lp = static_cast<Interpolator*>(c.arena->EntryObject(1));
    ASSERT_NE(lp, p);
    // The loaded interpolator must refer to the loaded animation, not to the original, which is
    // still alive and would hide a stale pointer.
    EXPECT_EQ(lp->GetAnimation(), la);
    EXPECT_FLOAT_EQ(lp->Time(), 1.5f);
    // Playback goes on from the saved time: 1.5 + 0.25 = 1.75, so x is 17.5.
    lp->Advance(0.25f);
    lp->Update();
    EXPECT_FLOAT_EQ(lp->Output(0)[4], 17.5f);
    // The arena pointer is copied out while the context is still valid; the arena is then
    // destroyed before the memory it occupies is freed.
    tz::core::Arena* loaded = c.arena;
    tz::core::ArenaContext::Finish(&c);
    tz::core::Arena::Destroy(loaded);
    tz::core::GetAllocator()->Free(&blocks);
}

TEST_F(InterpolatorTest, EachChannelWalksOnlyItsOwnKeys)
{
    // Channel 5 has one key; channel 10 ends at time 1, before the duration; channel 20's
    // keys follow in the block.
    Animation* a = arena.MakeAnimation({5, 10, 20}, {{Key(0, 7)}, {Key(0, 1), Key(1, 3)}, {Key(0, 300), Key(2, 340)}}, 2);
    ASSERT_TRUE(Animation::Validate(a, a->size));
    Interpolator* p = Make(3, false, false);
    ASSERT_EQ(p->Bind(a), 1);
    EXPECT_FLOAT_EQ(X(p, 0), 7);
    EXPECT_FLOAT_EQ(X(p, 1), 1);
    // At 0.5 channel 10 is halfway from 1 to 3, and channel 20 is a quarter of the way from 300 to
    // 340, which is 310.
    p->Advance(0.5f);
    EXPECT_FLOAT_EQ(X(p, 0), 7);
    EXPECT_FLOAT_EQ(X(p, 1), 2);
    EXPECT_FLOAT_EQ(X(p, 2), 310);
    p->Advance(1.0f); // past channel 10's last key: it holds
    EXPECT_FLOAT_EQ(X(p, 0), 7);
    EXPECT_FLOAT_EQ(X(p, 1), 3);
    EXPECT_FLOAT_EQ(X(p, 2), 330);
    // Time 0.25 brings channel 10 back from its held last key into its first interval: 1 + 2 *
    // 0.25 = 1.5.
    p->StepBack(1.25f);
    EXPECT_FLOAT_EQ(X(p, 0), 7);
    EXPECT_FLOAT_EQ(X(p, 1), 1.5f);
    EXPECT_FLOAT_EQ(X(p, 2), 305);
}

TEST_F(InterpolatorTest, AnimationsWhoseChannelKeysAreMalformedAreRefused)
{
    struct Case
    {
        const char* what;
        uint32_t channel;
        uint32_t word;
        int64_t change; // added to the record word
    };
    // Word 0 of a channel record is where its keys start and word 1 is the key stride. Keys are 32
    // bytes here, so -30 leaves 2 and +100 gives 132, more than the 96 bytes of channel 0's three
    // keys.
    const Case cases[] = {
        {"channels out of key order", 2, 0, -80},           // channel 2 starts inside channel 0
        {"stride too small for the key's time", 0, 1, -30}, // 2-byte keys
        {"first key beyond the channel", 0, 1, 100},        // 132-byte keys in a 96-byte channel
    };
    for (const Case& c : cases) {
        TestArena local;
        Animation* a = local.MakeAnimation({10, 20, 30}, {{Key(0, 0), Key(1, 1), Key(2, 2)}, {Key(0, 0), Key(2, 2)}, {Key(0, 5)}}, 2);
        // The animation must pass while intact, so that the later refusal can be put down to the
        // one changed word.
        ASSERT_TRUE(Animation::Validate(a, a->size)) << c.what;
        auto* r = const_cast<uint32_t*>(a->GetChannelRecord(c.channel));
        // The sum is taken in signed 64 bits so that a negative change works on the unsigned word.
        r[c.word] = uint32_t(int64_t(r[c.word]) + c.change);
        EXPECT_FALSE(Animation::Validate(a, a->size)) << c.what;
    }
}
