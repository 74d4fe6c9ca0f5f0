/*
 * Exercises an animated-creature world against a fake model loader and a recording model factory:
 * how creatures are made from a model key, a model or a rig path, how their rigs are cached and
 * let go, and what the per-frame passes do to them. The fixture registers one model, and a typical
 * test creates creatures, changes a setting, runs a single pass such as PrepareCreatures,
 * RootMotion or EvaluateCreatures, and reads the results straight from the creature and its body.
 * Order matters: a setting or factory must be in place before the creation or pass that reads it.
 * A test that releases a creature itself calls Forget first. The editor tests near the end go
 * through reference-counted interfaces that lead to the same world and manager.
 */
#include "animation/runtime/creatures/CreatureAnimWorld.h"
#include "animation/runtime/startup/EditorAnimWorlds.h"

#include "animation/runtime/globals/CreatureAnimGlobals.h"
#include "animation/runtime/bodies/CreatureModelInstance.h"
#include "animation/runtime/tests/support/ModelBuilder.h"
#include "animation/runtime/tests/support/WorldFixtures.h"
#include "animation/runtime/bodies/CreatureAttachment.h"
#include "animation/runtime/attachments/EffectAttachment.h"
#include "graphics/world/models/tests/RecordingNeighbours.h"
#include "skinner/tests/support/FakeCreatureModelLoader.h"

#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "app/kernel/PropertyTextReader.h"
#include "app/script/linescript/Parser.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include <cmath>

namespace {

constexpr uint32_t kModelType = 0x2A4E1D0Bu;
constexpr uint32_t kModelGroup = 0x40626000u;

class CreatureAnimWorldTest : public WorldTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, because the rest of the set-up builds on it.
        WorldTest::SetUp();
        mModel = Creature();
        // Instance 0xABCD is also FromKey's default, so a test that passes no instance gets this
        // model. An instance that was not added, such as 0x999, makes the load fail.
        mLoader.Add({0xABCD, kModelType, kModelGroup}, mModel.Description());
    }
    // Creates a creature at the origin, unrotated, from a model key. It can return null, and then
    // nothing enters mHeld, so mHeld holds only real creatures and can be indexed in creation
    // order.
    cAnimatedCreature* FromKey(bool cache, uint32_t instance = 0xABCD)
    {
        const float origin[3] = {0, 0, 0};
        const float identity[4] = {0, 0, 0, 1};
        cAnimatedCreature* creature =
            mWorld->CreateCreatureFromKey(instance, kModelType, kModelGroup, 0, origin, identity, cache);
        if (creature)
            mHeld.push_back(creature);
        return creature;
    }

    ModelBuilder mModel;
    FakeCreatureModelLoader mLoader;
};

TEST_F(CreatureAnimWorldTest, CreaturesOfOneModelKeyShareACachedRigOnlyWithTheCacheFlag)
{
    cAnimatedCreature* a = FromKey(true);
    cAnimatedCreature* b = FromKey(true);
    ASSERT_TRUE(a && b);
    // Sharing is checked by pointer: both bodies must refer to the same rig object, and that
    // object must be the one the cache returns for the key built from instance and group.
    EXPECT_EQ(a->mInstance->GetRig(), b->mInstance->GetRig());
    EXPECT_EQ(mManager->GetRigCacheSize(), 1u);
    EXPECT_EQ(mManager->FindCachedRig(RigKeyOfModel(0xABCD, kModelGroup)), a->mInstance->GetRig());
    EXPECT_EQ(mLoader.mRequests.size(), 1u); // the second came from the cache

    cAnimatedCreature* c = FromKey(false);
    cAnimatedCreature* d = FromKey(false);
    ASSERT_TRUE(c && d);
    // Without the flag the cache is neither read nor filled: c does not pick up the rig that a has
    // already cached under the same key, c and d each get their own, and the cache size stays at
    // 1.
    EXPECT_NE(c->mInstance->GetRig(), d->mInstance->GetRig());
    EXPECT_NE(c->mInstance->GetRig(), a->mInstance->GetRig());
    EXPECT_EQ(mManager->GetRigCacheSize(), 1u);
    // An uncached rig carries a zero key, which tells it apart from one the cache can find.
    EXPECT_EQ(c->mInstance->GetRig()->resourceKey[0], 0u);

    // An unknown key builds no rig and makes no creature.
    EXPECT_EQ(FromKey(true, 0x999), nullptr);
}

// Instance 0 means there is no key to cache under, so the cache flag is passed as true here and
// still has no effect. If such rigs were cached, unrelated keyless models would collide on one
// entry.
TEST_F(CreatureAnimWorldTest, AModelWithoutAResourceKeyNeverUsesTheCache)
{
    FakeCreatureModel& keyless = mLoader.Add({0, kModelType, kModelGroup}, mModel.Description());
    const float origin[3] = {0, 0, 0};
    const float identity[4] = {0, 0, 0, 1};
    for (int i = 0; i < 2; ++i)
    {
        cAnimatedCreature* creature = mWorld->CreateCreatureFromModel(&keyless, 0, origin, identity, true);
        ASSERT_TRUE(creature);
        mHeld.push_back(creature);
    }
    EXPECT_EQ(mManager->GetRigCacheSize(), 0u);
    // Two creatures of the very same model object still get two rigs, so nothing is shared by
    // model address either.
    EXPECT_NE(mHeld[0]->mInstance->GetRig(), mHeld[1]->mInstance->GetRig());
}

TEST_F(CreatureAnimWorldTest, RigPathsThatDifferInCaseShareOneEntry)
{
    cAnimatedCreature* lower = FromRig("plant", true);
    cAnimatedCreature* upper = FromRig("PLANT", true);
    ASSERT_TRUE(lower && upper);
    // The path is lower-cased before it is hashed into the key, so "plant" and "PLANT" meet in one
    // entry.
    EXPECT_EQ(mManager->GetRigCacheSize(), 1u);
    EXPECT_EQ(lower->mInstance->GetRig(), upper->mInstance->GetRig());
    // A creature of a rig file has no model binding: its blocks always show.
    EXPECT_TRUE(lower->mDisplayFlags & kCreatureAlwaysBlocks);
    EXPECT_EQ(FromRig("missing", true), nullptr);
}

TEST_F(CreatureAnimWorldTest, RigKeysFollowTheirSources)
{
    // The group fills the high 32 bits and the instance the low 32 bits.
    EXPECT_EQ(RigKeyOfModel(0x11223344u, 0x55667788u), 0x5566778811223344ull);
    // FNV-1 of "a/b" is 0x809C8F4D (lower-case).
    EXPECT_EQ(RigKeyOfPath("A/B"), (uint64_t(0x809Cu) << 32) | 0x8F4D0000u);
}

// The limit counts UTF-8 bytes of the path before the extension is added. A cut in the middle of a
// character would leave invalid UTF-8 in front of ".blocks".
TEST_F(CreatureAnimWorldTest, TheRigFilePathKeepsWholeCharactersWithin260Bytes)
{
    // 129 two-byte characters and a three-byte one: 258 bytes, then the euro sign (3 bytes)
    // does not fit and is cut whole.
    std::u16string path(129, u'\u00E9');
    path += u'\u20AC';
    const std::string file = RigFilePath(path.c_str());
    // 258 bytes of path plus the 7 of ".blocks" make 265, so the finished name may exceed 260.
    EXPECT_EQ(file.size(), 258u + 7u);
    EXPECT_EQ(file.substr(258), ".blocks");
    // Byte 256 starts the 129th two-byte character (128 x 2 = 256), which shows that the last
    // character that fits is kept.
    EXPECT_EQ(uint8_t(file[256]), 0xC3u);
    // The literal is split because a hex escape takes as many hex digits as follow it: "\xACb"
    // would be read as one escape.
    EXPECT_EQ(RigFilePath(u"a\u20ACb"), "a\xE2\x82\xAC" "b.blocks");
}

// A factory that refuses the key must not cost the caller its creature. The creature falls back to
// showing its blocks and gets a stand-alone null model. This differs from a world with no factory
// set, where mModel stays null.
TEST_F(CreatureAnimWorldTest, AFailedModelBindingStillMakesTheCreature)
{
    mFactory.refuseKeys = true;
    mWorld->SetModelFactory(&mFactory, true, 0, true, false);
    cAnimatedCreature* creature = FromKey(true);
    ASSERT_TRUE(creature);
    EXPECT_EQ(creature->ModelBinding(), nullptr);
    EXPECT_TRUE(creature->mDisplayFlags & kCreatureAlwaysBlocks);
    // It still gets the null model for its bounds.
    ASSERT_NE(creature->mModel, nullptr);
    auto* model = static_cast<FakeFactoryModel*>(creature->mModel);
    EXPECT_EQ(model->instance, kNullModelInstance);
    EXPECT_TRUE(model->flags & kModelFlagCreature);

    mFactory.refuseKeys = false;
    // This creature comes from the same cached rig as the refused one, so the result shows that
    // binding is decided per creature: an earlier refusal does not stick to the rig.
    cAnimatedCreature* bound = FromKey(true);
    ASSERT_TRUE(bound && bound->ModelBinding());
    EXPECT_FALSE(bound->mDisplayFlags & kCreatureAlwaysBlocks);
    // With a binding, mModel is the binding's own model and no separate null model is used.
    EXPECT_EQ(bound->mModel, bound->ModelBinding()->model);
}

TEST_F(CreatureAnimWorldTest, BoundCreaturesPlayTheirRigPointsEffectsAndHoldThem)
{
    // An attachment point on the left foot (record 3): effect 0xA77A, half a unit along x, size 4.
    ModelBuilder model = Creature();
    // The record is zero-filled first, so the fields not written below, such as the y and z of the
    // offset at bytes 12 and 16, read as 0.
    model.attachments.resize(kModelAttachmentRecordSize, 0);
    ModelBuilder::Put<int32_t>(model.attachments, 0, 3);
    ModelBuilder::Put<uint32_t>(model.attachments, 4, 0xA77Au);
    ModelBuilder::Put<float>(model.attachments, 8, 0.5f);
    const float axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The nine axis floats take bytes 20 to 55, which is why the size goes in at byte 56.
    std::memcpy(model.attachments.data() + 20, axes, sizeof axes);
    ModelBuilder::Put<float>(model.attachments, 56, 4.0f);
    mLoader.Add({0xBEEF, kModelType, kModelGroup}, model.Description());
    ModelWorldTest::RecordingEffects effects; // the effects manager, its default world recording
    // The factory must be set before the creature is made: the effects start during creation, and
    // only for a creature that gets a model binding.
    mWorld->SetModelFactory(&mFactory, true, 0, true, false);
    const float origin[3] = {0, 0, 0};
    const float identity[4] = {0, 0, 0, 1};
    cAnimatedCreature* creature =
        mWorld->CreateCreatureFromKey(0xBEEF, kModelType, kModelGroup, 0, origin, identity, false);
    ASSERT_TRUE(creature);
    mHeld.push_back(creature);
    ASSERT_EQ(creature->mInstance->GetRig()->attachmentPoints.size(), 1u);
    // 42874 is 0xA77A in decimal. The order of the entries matters too: the effect is created
    // before it is started.
    EXPECT_EQ(effects.log, (std::vector<std::string>{"create 42874", "effect 42874 start 0"}));
    AttachmentTable::Node* node = creature->mInstance->Attachments().Find(kRigPointAttachmentKey);
    ASSERT_NE(node, nullptr);
    const CreatureAttachment& entry = *node->value;
    // The expected block index and offset are taken from the rig rather than from the raw record,
    // because building the rig may translate both.
    EXPECT_EQ(entry.blockIndex, creature->mInstance->GetRig()->attachmentPoints[0].blockIndex);
    EXPECT_EQ(entry.pointIndex, 0);
    EXPECT_FLOAT_EQ(entry.size, 4.0f);
    EXPECT_FLOAT_EQ(entry.offset[0], creature->mInstance->GetRig()->attachmentPoints[0].position[0]);
    EXPECT_EQ(entry.fromRigPoint, 1);
    auto* held = dynamic_cast<cEffectAttachment*>(entry.object);
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held->Effect(), nullptr);

    // Without a model binding the points play nothing.
    effects.log.clear();
    mFactory.refuseKeys = true;
    cAnimatedCreature* unbound =
        mWorld->CreateCreatureFromKey(0xBEEF, kModelType, kModelGroup, 0, origin, identity, false);
    ASSERT_TRUE(unbound);
    mHeld.push_back(unbound);
    EXPECT_TRUE(effects.log.empty());
    EXPECT_EQ(unbound->mInstance->Attachments().Find(kRigPointAttachmentKey), nullptr);
    mWorld->Shutdown(); // the effects go before their recorder
}

TEST_F(CreatureAnimWorldTest, WithoutAFactoryThereIsNoModelInstance)
{
    cAnimatedCreature* creature = FromKey(true);
    ASSERT_TRUE(creature);
    EXPECT_EQ(creature->ModelBinding(), nullptr);
    EXPECT_EQ(creature->mModel, nullptr);
    // The empty request list shows that the fixture's factory is not consulted unless it was
    // handed to the world.
    EXPECT_TRUE(mFactory.keyRequests.empty());
}

// Follows a rig's lifetime on both paths. Playing an animation creates bindings that themselves
// hold references to the rig, so a rig with bindings cannot simply count down to zero: outside the
// cache they must go with the last creature, and inside the cache they stay until the trim.
TEST_F(CreatureAnimWorldTest, DestroyingTheLastCreatureOfAnUncachedRigFreesItsBindings)
{
    cAnimatedCreature* creature = FromRig("plant", false);
    ASSERT_TRUE(creature);
    cCreatureRig* rig = creature->mInstance->GetRig();
    ASSERT_NE(creature->PlayAnimation(0x10, nullptr), 0u);
    EXPECT_GE(CountBindingsOfRig(rig), 1);
    Forget(creature);
    creature->Release();
    // The rig pointer serves only as a lookup value here. It must not be dereferenced, since the
    // rig was let go together with its last creature.
    EXPECT_EQ(CountBindingsOfRig(rig), 0);

    // A cached rig stays, marked releasable, with the cache's reference only (and its bindings).
    cAnimatedCreature* cached = FromRig("plant", true);
    ASSERT_TRUE(cached);
    ASSERT_NE(cached->PlayAnimation(0x10, nullptr), 0u);
    cCreatureRig* kept = cached->mInstance->GetRig();
    ASSERT_GE(CountBindingsOfRig(kept), 1);
    Forget(cached);
    cached->Release();
    ASSERT_EQ(mManager->GetRigCacheSize(), 1u);
    EXPECT_EQ(kept->releasable, 1);
    // One reference belongs to the cache and one to each binding. With a single binding left, the
    // count is 2.
    EXPECT_EQ(kept->refCount, 1 + CountBindingsOfRig(kept));
    // The manager's trim drops its bindings first, then the rig itself.
    SetTuning(kRigTrimCountProperty, 5);
    // The trim runs inside the manager's Update, so the property must be set before the call.
    mManager->Update();
    EXPECT_EQ(mManager->GetRigCacheSize(), 0u);
}

// Registration goes with entering the cache, not with creating a creature: the first cached
// request registers the rig, a cache hit does not repeat it, and an uncached rig is left out.
TEST_F(CreatureAnimWorldTest, RigsTheCacheTakesAreRegisteredWithTheBlockLibraryOnce)
{
    FakeProceduralAnim& procedural = mFake;
    cAnimatedCreature* first = FromRig("plant", true);
    ASSERT_TRUE(first);
    cCreatureRig* rig = first->mInstance->GetRig();
    ASSERT_EQ(procedural.mRegisteredRigs, std::vector<const cCreatureRig*>{rig});
    cAnimatedCreature* second = FromRig("plant", true);
    ASSERT_TRUE(second);
    EXPECT_EQ(procedural.mRegisteredRigs.size(), 1u) << "the cached rig is not registered again";
    cAnimatedCreature* uncached = FromRig("plant", false);
    ASSERT_TRUE(uncached);
    EXPECT_EQ(procedural.mRegisteredRigs.size(), 1u) << "a rig outside the cache is not registered";

    // References the block library reports count as uses: the rig is not yet releasable.
    procedural.mSkeletonRefs[rig] = 2;
    // Both creatures of the cached rig are released, so the two reported references are the only
    // reason it stays unreleasable.
    for (cAnimatedCreature* creature : {first, second})
    {
        Forget(creature);
        creature->Release();
    }
    EXPECT_EQ(rig->releasable, 0);
    Forget(uncached);
    uncached->Release();
}

// With a budget of one creature for level 2 and one for level 1, three creatures that all qualify
// for level 2 end up at 2, 1 and 0. The earlier creature in the list wins.
TEST_F(CreatureAnimWorldTest, LevelBudgetsHandTheLevelsOutInListOrder)
{
    Set(CreatureWorldProperty::kLevel2Budget, int32_t(1));
    Set(CreatureWorldProperty::kLevel1Budget, int32_t(1));
    cAnimatedCreature* creatures[3];
    for (auto& c : creatures)
        ASSERT_TRUE(c = FromRig("plant"));
    // Without a view nothing is culled and every screen size reaches the level-2 size of 0.
    mWorld->PrepareCreatures(0.033f, nullptr);
    EXPECT_EQ(creatures[0]->mLevel, 2);
    EXPECT_EQ(creatures[1]->mLevel, 1);
    EXPECT_EQ(creatures[2]->mLevel, 0);
    EXPECT_EQ(mWorld->GetLevelCount(2), 1);
    EXPECT_EQ(mWorld->GetLevelCount(0), 1);
    // Level 0 skips the frame start of the body.
    EXPECT_EQ(creatures[2]->mInstance->skippedUpdates, 1);

    // A forced level counts past its budget and stays.
    EXPECT_EQ(mWorld->AssignLevel(creatures[2], 2, true), 2);
    EXPECT_EQ(mWorld->GetLevelCount(2), 2);
    EXPECT_EQ(creatures[2]->mLevelOverride, 2);
    mWorld->PrepareCreatures(0.033f, nullptr);
    EXPECT_EQ(creatures[2]->EffectiveLevel(), 2);
}

TEST_F(CreatureAnimWorldTest, TheShippedTuningAnimatesThirtyTwoCreaturesFullyAndTheRestLightly)
{
    // The default data's tuning list, as the program reads it.
    std::ifstream in(QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Properties/CreatureAnimTuning.txt");
    ASSERT_TRUE(in.good());
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // The id and value do not matter. The call is needed because the reader below fills *mTuning,
    // which must exist by then.
    SetTuning(0x12345678u, 0); // makes the tuning list
    LineScript::Parser* parser = LineScript::CreateParser();
    // The reference is held only while the text is read and is given back by the Release below.
    parser->AddRef();
    cPropertyTextReader reader;
    reader.ReadText(text, *parser, *mTuning);
    parser->Release();

    std::vector<cAnimatedCreature*> creatures(34);
    for (auto& c : creatures)
        ASSERT_TRUE(c = FromRig("plant"));
    // Without a view every creature asks for level 2: 32 get it, the others level 1.
    mWorld->PrepareCreatures(0.033f, nullptr);
    for (size_t i = 0; i < creatures.size(); ++i)
        EXPECT_EQ(creatures[i]->mLevel, i < 32 ? 2 : 1) << i;
    EXPECT_EQ(mWorld->GetLevelCount(0), 0);
    EXPECT_EQ(creatures[0]->mInstance->skippedUpdates, 0);
}

// The three entry points treat a bad level differently: setting a budget ignores it, reading a
// count returns 0, and assigning clamps it into 0 to 2. None of them may index outside the
// per-level arrays.
TEST_F(CreatureAnimWorldTest, LevelsFromOutsideTheirRangeAreIgnoredReadAsZeroOrClamped)
{
    cAnimatedCreature* creature = FromRig("plant");
    ASSERT_TRUE(creature);
    mWorld->SetLevelBudget(3, 7);
    mWorld->SetLevelBudget(-1, 7);
    for (int32_t level = 0; level < 3; ++level)
        EXPECT_EQ(mWorld->mLevelBudgets[level], 0);
    EXPECT_EQ(mWorld->GetLevelCount(3), 0);
    EXPECT_EQ(mWorld->GetLevelCount(-5), 0);
    EXPECT_EQ(mWorld->AssignLevel(creature, 9, true), 2);
    // The clamped value is stored, not the 9 that was passed in.
    EXPECT_EQ(creature->mLevelOverride, 2);
    EXPECT_EQ(mWorld->AssignLevel(creature, -3, false), 0);
    EXPECT_EQ(mWorld->GetLevelCount(0), 1);
}

TEST_F(CreatureAnimWorldTest, ThePreparationHandsTheCreaturesSettingsToItsBody)
{
    cAnimatedCreature* creature = FromRig("plant");
    ASSERT_TRUE(creature);
    creature->mScale = 2.0f;
    // Element 0 is the length and the elements after it are the direction, so element 2 here
    // arrives as displacementDirection[1].
    creature->mDisplacement[0] = 0.5f;
    creature->mDisplacement[2] = 1.0f;
    creature->mTint[1] = 0.25f;
    const float point[3] = {1, 2, 3};
    creature->LookAtPoint(point, true);
    mWorld->PrepareCreatures(0.033f, nullptr);
    cCreatureInstance& body = *creature->mInstance;
    EXPECT_EQ(body.baseScale, 2.0f);
    EXPECT_EQ(body.displacementLength, 0.5f);
    EXPECT_EQ(body.displacementDirection[1], 1.0f);
    // The length is zeroed once handed over, so one displacement is not applied again on the next
    // frame.
    EXPECT_EQ(creature->mDisplacement[0], 0.0f); // consumed
    EXPECT_EQ(body.lookMode, 1);                 // the marked point mode
    EXPECT_EQ(body.lookPoint[2], 3.0f);
    // The body receives pointers to the creature's own event table and counter, not copies, so
    // what it writes lands directly in the creature.
    EXPECT_EQ(body.eventTable, creature->mEvents);
    EXPECT_EQ(body.eventRecordSize, 12);
    EXPECT_EQ(body.eventCount, &creature->mEventCount);
    EXPECT_EQ(body.eventCapacity, 16);
    EXPECT_EQ(body.tint[1], 1.0f); // white without the tint flag
    EXPECT_EQ(body.levelMasks[0], 4);
    // The tint of 0.25 was set before the first preparation but reaches the body only once this
    // flag is on.
    creature->mTintFlag = 1;
    creature->LookAtPoint(point, false);
    mWorld->PrepareCreatures(0.033f, nullptr);
    EXPECT_EQ(body.tint[1], 0.25f);
    EXPECT_EQ(body.lookMode, 0); // a point in the body's frame
}

// The number starts at 1 and advances only in an update that has a creature to process.
TEST_F(CreatureAnimWorldTest, AnEmptyWorldKeepsItsFrameNumber)
{
    mWorld->Update(0.033f, nullptr);
    EXPECT_EQ(mWorld->mFrameNumber, 1);
    ASSERT_TRUE(FromRig("plant"));
    mWorld->Update(0.033f, nullptr);
    EXPECT_EQ(mWorld->mFrameNumber, 2);
}

TEST_F(CreatureAnimWorldTest, RootMotionComposesInTheCreaturesFrameAndStaysUnit)
{
    cAnimatedCreature* creature = FromRig("plant");
    ASSERT_TRUE(creature);
    cCreatureInstance& body = *creature->mInstance;
    // Ground following is off so that the height comes from the steps alone.
    body.followGround = 0;
    // 3 degrees about (1, 2, 3) and a step of (0, -0.1, 0.02) each frame, 32 frames, starting on a
    // frame that normalises last.
    const float q[4] = {0.00699608f, 0.01399217f, 0.02098825f, 0.99965732f};
    const float step[3] = {0, -0.1f, 0.02f};
    // The counter runs from 1 to 32 over the loop, so the frame that normalises is the last one.
    body.frameCounter = 1;
    for (int frame = 0; frame < 32; ++frame, ++body.frameCounter)
    {
        // The channel is written again on each pass, so the result does not depend on whether
        // RootMotion leaves it untouched.
        std::memcpy(body.channels[2].rotation, q, sizeof(q));
        std::memcpy(body.channels[2].translation, step, sizeof(step));
        mWorld->RootMotion(*creature);
    }
    // scipy.spatial.transform.Rotation: the product of the 32 rotations and the summed steps.
    const float orientation[4] = {0.19861381f, 0.39722762f, 0.59584143f, 0.66913061f};
    const float position[3] = {1.7466678f, -2.31342496f, -0.53327263f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(creature->mOrientation[i], orientation[i], 2e-5f) << i;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(creature->mPosition[i], position[i], 2e-5f) << i;
    EXPECT_FLOAT_EQ(body.setPosition[0], creature->mPosition[0]);

    // Products that drift (each 0.1 % too long) are brought back to unit length on the body's
    // 32nd frame.
    float drifting[4];
    for (int i = 0; i < 4; ++i)
        drifting[i] = q[i] * 1.001f;
    const float identity[4] = {0, 0, 0, 1};
    // Starts again from a unit quaternion, so any excess length comes from the drifting factors
    // alone.
    std::memcpy(creature->mOrientation, identity, sizeof(identity));
    body.frameCounter = 1;
    float length = 0;
    for (int frame = 0; frame < 32; ++frame, ++body.frameCounter)
    {
        std::memcpy(body.channels[2].rotation, drifting, sizeof(drifting));
        mWorld->RootMotion(*creature);
        const float* o = creature->mOrientation;
        length = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2] + o[3] * o[3]);
        // Frame 30 is the 31st product, one before normalisation: the length has grown to 1.001 to
        // the power 31, about 1.0315. This shows that the drift is really there and is not
        // corrected earlier.
        if (frame == 30) {
            EXPECT_NEAR(length, std::pow(1.001f, 31.0f), 1e-4f);
        }
    }
    EXPECT_NEAR(length, 1.0f, 1e-6f);
}

// Ground callback whose height is half of x: 0.6 at x = 1.2 and 1 at x = 2. The normal is
// optional, so it is written only when the caller passes a buffer.
float Slope(void*, const cCreatureRig*, const float p[3], float normal[3], int32_t, int32_t)
{
    if (normal)
    {
        normal[0] = 0;
        normal[1] = 0;
        normal[2] = 1;
    }
    return 0.5f * p[0];
}

TEST_F(CreatureAnimWorldTest, FollowingTheGroundLiftsOnlyTheBody)
{
    cAnimatedCreature* creature = FromRig("plant");
    ASSERT_TRUE(creature);
    cCreatureInstance& body = *creature->mInstance;
    body.ground.callback = &Slope;
    body.hasGround = true;
    body.followGround = 1;
    const float zero[3] = {0, 0, 0};
    const float identity[4] = {0, 0, 0, 1};
    const float forward[3] = {0.2f, 0, 0};
    // The body's old position is the starting point of the height difference, so it has to be
    // known: at x = 0 the slope is 0.
    std::memcpy(body.position, zero, sizeof(zero));
    std::memcpy(body.channels[2].translation, forward, sizeof(forward));
    std::memcpy(body.channels[2].rotation, identity, sizeof(identity));
    // Channel 2 moves the creature by 0.2, and channel 0 offsets the body from it by 1. The body
    // is therefore at x = 1.2, and the ground is sampled there rather than under the creature.
    const float offset[3] = {1, 0, 0};
    std::memcpy(body.channels[0].translation, offset, sizeof(offset));
    std::memcpy(body.channels[0].rotation, identity, sizeof(identity));
    mWorld->RootMotion(*creature);
    // From height 0 at the origin to 0.5 x 1.2 at the body's new place.
    EXPECT_FLOAT_EQ(creature->mPosition[0], 0.2f);
    EXPECT_FLOAT_EQ(creature->mPosition[2], 0.0f);
    EXPECT_FLOAT_EQ(body.position[0], 1.2f);
    EXPECT_FLOAT_EQ(body.position[2], 0.6f);
}

TEST_F(CreatureAnimWorldTest, DisplayModeMinusOneHidesEveryCreaturesBlocks)
{
    mWorld->SetModelFactory(&mFactory, true, 0, true, false);
    cAnimatedCreature* creature = FromKey(true);
    ASSERT_TRUE(creature && creature->ModelBinding());
    // A bound creature lacks the always-show flag, so this flag is what makes its blocks visible
    // in modes 0 and 1. Mode -1 overrides it.
    creature->mDisplayFlags |= kCreatureShowBlocks;
    auto* model = static_cast<FakeFactoryModel*>(creature->mModel);
    const struct
    {
        int32_t mode;
        float alpha;
    } cases[] = {{-1, 0.0f}, {1, 1.0f}, {0, 1.0f}};
    for (const auto& c : cases)
    {
        Set(CreatureWorldProperty::kBlockDisplayMode, c.mode);
        mWorld->EvaluateCreatures(0.033f, nullptr);
        EXPECT_EQ(model->alpha, c.alpha) << c.mode;
    }
    // The loop leaves the mode at 0, so the alpha of 0 below comes from the cleared flag and not
    // from the mode.
    creature->mDisplayFlags &= ~kCreatureShowBlocks;
    mWorld->EvaluateCreatures(0.033f, nullptr);
    EXPECT_EQ(model->alpha, 0.0f);
}

TEST_F(CreatureAnimWorldTest, TheTuningHoldsItsBuiltInValuesUntilRead)
{
    // The reference stays valid across the preparation and shows the values it reads in: gaitValue
    // goes from 5 to 9 through the same object.
    const CreatureWorldTuning& tuning = GetCreatureWorldTuning();
    EXPECT_TRUE(tuning.bodySwitch);
    EXPECT_EQ(tuning.gaitValue, 5);
    EXPECT_FLOAT_EQ(tuning.settleTime, 0.4f);
    EXPECT_FLOAT_EQ(tuning.fadeTime, 0.2f);
    EXPECT_EQ(tuning.animationBudget, 0xF00000u);
    EXPECT_EQ(tuning.blockBudget, 0x1400000u);
    ASSERT_TRUE(FromRig("plant"));
    Set(CreatureWorldProperty::kGaitValue, int32_t(9));
    Set(CreatureWorldProperty::kSettleTime, 0.75f);
    mWorld->PrepareCreatures(0.033f, nullptr);
    EXPECT_EQ(tuning.gaitValue, 9);
    EXPECT_FLOAT_EQ(tuning.settleTime, 0.75f);
    // The settle time is also passed on to the creature's player in the same preparation.
    EXPECT_FLOAT_EQ(mHeld[0]->mPlayer->mSettleTime, 0.75f);
    EXPECT_FLOAT_EQ(tuning.fadeTime, 0.2f); // still missing: the built-in value
}

// The world as the creature editor reaches it: a world by name is the manager's (made when
// missing, gone at the face's shutdown), and the creatures made through it are the world's own,
// playing the manager's animation lists.
size_t CountWorlds(const cCreatureAnimManager& manager, const char16_t* name)
{
    size_t n = 0;
    // The manager's list can hold null slots, which are skipped.
    for (const cCreatureAnimWorld* world : manager.GetWorlds())
        n += world && world->GetName() == name ? 1 : 0;
    return n;
}

TEST_F(CreatureAnimWorldTest, AWorldByNameIsTheManagersAndAMissingOneIsMadeUntilItsShutdown)
{
    cEditorAnimWorlds worlds(mManager);
    IAnimWorld* test = worlds.GetAnimWorldByName(u"Test");
    ASSERT_NE(test, nullptr);
    // The fixture's world already has this name, so the lookup finds it and the count stays at 1.
    EXPECT_EQ(mManager->GetWorlds().size(), 1u);
    IAnimWorld* swatches = worlds.GetAnimWorldByName(u"SwatchManager");
    ASSERT_NE(swatches, nullptr);
    EXPECT_EQ(CountWorlds(*mManager, u"SwatchManager"), 1u);
    IAnimWorld* again = worlds.GetAnimWorldByName(u"SwatchManager");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(CountWorlds(*mManager, u"SwatchManager"), 1u);
    // An empty or null name yields null and does not create a nameless world.
    EXPECT_EQ(worlds.GetAnimWorldByName(u""), nullptr);
    EXPECT_EQ(worlds.GetAnimWorldByName(nullptr), nullptr);

    // Shutdown removes only the named world from the manager. The interfaces to it remain objects
    // in their own right and still have to be released below, one Release for each successful
    // lookup.
    swatches->Shutdown();
    EXPECT_EQ(CountWorlds(*mManager, u"SwatchManager"), 0u);
    EXPECT_EQ(CountWorlds(*mManager, u"Test"), 1u);
    for (IAnimWorld* face : {test, swatches, again})
        face->Release();
    // Without a manager there is no world.
    EXPECT_EQ(cEditorAnimWorlds().GetAnimWorldByName(u"Test"), nullptr);
}

TEST_F(CreatureAnimWorldTest, ACreatureByKeyIsTheWorldsAndPlaysTheManagersLists)
{
    cEditorAnimWorlds worlds(mManager);
    IAnimWorld* world = worlds.GetAnimWorldByName(u"Test");
    ASSERT_NE(world, nullptr);
    const float at[3] = {1, 2, 3};
    const float identity[4] = {0, 0, 0, 1};
    IAnimCreature* creature = world->CreateFromKey({0xABCD, kModelType, kModelGroup}, 0, at, identity, 1);
    ASSERT_NE(creature, nullptr);
    // The creature made through the interface appears in the fixture's own list, so both routes
    // lead to one world.
    ASSERT_EQ(mWorld->GetCreatureList()->size(), 1u);
    cAnimatedCreature* inner = mWorld->GetCreatureList()->front();
    EXPECT_FLOAT_EQ(inner->mPosition[2], 3.0f);
    // An unknown model makes none.
    EXPECT_EQ(world->CreateFromKey({0x999, kModelType, kModelGroup}, 0, at, identity, 1), nullptr);

    // List 0x10 is known, 0x99 is not.
    EXPECT_EQ(creature->FindAnimation(0x10, 0), 0x10);
    // An unknown list gives 0, so 0 is not usable as a list id.
    EXPECT_EQ(creature->FindAnimation(0x99, 0), 0);
    EXPECT_TRUE(creature->GetAnimState()->QueryById(0x10));
    EXPECT_FALSE(creature->GetAnimState()->QueryById(0x99));
    creature->PlayAnimation(0x10, 0, -1.0f);
    EXPECT_EQ(creature->CurrentAnimation(), 0x10u);

    // The place the editor gives the creature reaches the world's creature at the next frame.
    creature->mPosition[0] = 5;
    world->Advance(0.033f, nullptr);
    EXPECT_FLOAT_EQ(inner->mPosition[0], 5.0f);

    // Removed, it leaves the world (whose list lets go of its slot at the next frame).
    world->RemoveCreature(creature);
    world->Advance(0.033f, nullptr);
    // Slots are counted by content rather than by list size, because a removed creature may leave
    // a null slot behind. From here on inner must not be used.
    EXPECT_EQ(std::count_if(mWorld->GetCreatureList()->begin(), mWorld->GetCreatureList()->end(),
                            [](const cAnimatedCreature* c) { return c != nullptr; }),
              0);
    creature->Release();
    world->Release();
}

} // namespace

// A new ground query has to reach creatures that already exist as well as those made later, so one
// is created on each side of the call.
TEST_F(CreatureAnimWorldTest, TheWorldsGroundReachesItsCreaturesOldAndNew)
{
    cAnimatedCreature* before = FromRig("plant");
    ASSERT_TRUE(before);
    const float at[3] = {2, 0, 0};
    float normal[3];
    EXPECT_EQ(before->mInstance->GroundQuery(at, normal), 0.0f) << "a flat world";
    CreatureGroundQuery ground;
    ground.callback = &Slope;
    mWorld->SetGroundQuery(&ground);
    cAnimatedCreature* after = FromRig("plant");
    ASSERT_TRUE(after);
    // The slope: half the x coordinate.
    EXPECT_FLOAT_EQ(before->mInstance->GroundQuery(at, normal), 1.0f);
    EXPECT_FLOAT_EQ(after->mInstance->GroundQuery(at, normal), 1.0f);
    // Null restores the flat default: height 0 with a normal pointing straight up.
    mWorld->SetGroundQuery(nullptr);
    EXPECT_EQ(after->mInstance->GroundQuery(at, normal), 0.0f);
    EXPECT_EQ(normal[2], 1.0f);
}
