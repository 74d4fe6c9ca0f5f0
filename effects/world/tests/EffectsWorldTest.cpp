/*
 * Drives an effects world through whole frames and checks what it leaves behind: the active, free
 * and pending lists, the state of the instances, and the recording components found by their
 * description number. Effects are added before Load, because a record's position in that order is
 * the index later used to create or nest it. Starting an instance makes no component visible yet;
 * the LOD pass of a following frame does, which is why a Frame usually stands between a start and
 * the checks. An instance leaves the active list when it is pruned or removed, so releases and
 * frames come in a deliberate order.
 */
#include "support/EffectsWorldFixture.h"

#include "effects/core/EffectParams.h"

using namespace PlexaTest;

namespace
{

using WorldTest = EffectsFixture;

// The description number doubles as the key for ComponentsOf, so effects that must be told apart
// in one test are given different numbers.
EffectRecord OneComponent(int32_t description)
{
    EffectRecord record;
    record.mComponents = {Entry(description)};
    return record;
}

// An effect with LOD distances {0, 10, 20} and a component in each of the two levels.
EffectRecord Banded()
{
    EffectRecord record;
    record.mLodDistances = {0.0f, 10.0f, 20.0f};
    // The last two arguments are a level range whose upper end is excluded: description 1 belongs
    // to level 1 alone and description 2 to level 2 alone.
    record.mComponents = {Entry(1, 1, 2), Entry(2, 2, 3)};
    return record;
}

// Moves the instance along x only, so x serves as the viewing distance that the LOD tests expect.
// The flag marks the position as given; without it the value would be just an unused field.
void Place(cVisualEffect* effect, float x)
{
    Transform t;
    t.mFlags = Transform::kFlagPosition;
    t.mPosition[0] = x;
    effect->SetPlacement(t);
}

TEST_F(WorldTest, HeldInstanceIsRecycledOnlyByThePruneAfterItsRelease)
{
    AddEffect("spark", OneComponent(0));
    Load();
    cVisualEffect* effect = Play("spark");
    Frame();
    ASSERT_EQ(ComponentsOf(0).size(), 1u);
    ComponentsOf(0)[0]->mActive = false; // the component has run out: the effect is finished
    // Two frames give the prune two chances to take the finished instance. It has to stay, because
    // the test's reference from Play is still out.
    Frame();
    Frame();
    EXPECT_EQ(World().GetActive().size(), 1u) << "held by the test";
    EXPECT_TRUE(World().GetFree().empty());
    EXPECT_EQ(effect->mEffectIndex, 0);
    // The release alone recycles nothing. It leaves the world's own reference as the last one, and
    // the explicit prune then resets the instance and puts index 0 on the free list.
    effect->Release();
    World().PruneFinished();
    EXPECT_TRUE(World().GetActive().empty());
    EXPECT_EQ(World().GetFree(), std::vector<uint32_t>{0});
    EXPECT_EQ(World().GetInstance(0)->mEffectIndex, -1) << "reset";
    // The next allocation reuses the slot.
    cVisualEffect* again = Play("spark");
    // The pool keeps the reset object in its slot, so the same pointer comes back and the pool
    // size stays at 1.
    EXPECT_EQ(again, World().GetInstance(0));
    EXPECT_EQ(World().GetPoolSize(), 1u);
    again->Release();
}

TEST_F(WorldTest, WithALimitOfThreeAFourthSpawnedInstanceWaits)
{
    AddEffect("spark", OneComponent(0));
    EffectRecord spawnedRecord = OneComponent(1);
    spawnedRecord.mFlags = 1u << 4; // runs while started: it survives the prunes without components
    AddEffect("spawned", spawnedRecord);
    Load();
    // The limit counts positions in the active list, not effects of one kind: with 3, the entries
    // at positions 0 to 2 are processed and whatever stands behind them waits.
    mManager->GetSettings()->mQuality.mMaxEffectsPerUpdate = 3;
    cVisualEffect* held[3] = {Play("spark"), Play("spark"), Play("spark")};
    bool spawned = false;
    Frame();
    ASSERT_EQ(ComponentsOf(0).size(), 3u);
    // Runs inside the world's walk over its active list, so the new instance joins the list at
    // position 3 during that walk. The flag keeps later updates from spawning again.
    ComponentsOf(0)[0]->mOnUpdate = [&](cRecordingComponent& c) {
        if (spawned)
            return;
        spawned = true;
        // Index 1 is "spawned", the second record added. The pointer is not released here, since
        // creation by index leaves the instance to the world.
        cVisualEffect* e = c.mWorld->CreateEffectByIndex(1, 0, nullptr);
        ASSERT_NE(e, nullptr);
        e->Start(0);
    };
    // The first frame spawns the fourth instance, and the second shows that it is still passed
    // over when it was in the list from the start.
    Frame();
    Frame();
    ASSERT_TRUE(spawned);
    EXPECT_EQ(World().GetActive().size(), 4u);
    EXPECT_TRUE(ComponentsOf(1).empty()) << "past the limit: no LOD pass, no update";
    // The first one finishes and is let go; its prune moves the spawned one below the limit.
    ComponentsOf(0)[0]->mActive = false;
    held[0]->Release();
    // The prune comes after the updates. This frame still walks the three old entries, then drops
    // the first, which moves the spawned one from position 3 to 2. It gets its component and its
    // first update in the next frame, hence the count of exactly 1 below.
    Frame();
    EXPECT_EQ(World().GetActive().size(), 3u);
    EXPECT_TRUE(ComponentsOf(1).empty());
    Frame();
    ASSERT_EQ(ComponentsOf(1).size(), 1u);
    EXPECT_EQ(ComponentsOf(1)[0]->mUpdates, 1);
    held[1]->Release();
    held[2]->Release();
}

TEST_F(WorldTest, NoLimitUpdatesASpawnedInstanceInTheSameFrame)
{
    AddEffect("spark", OneComponent(0));
    AddEffect("spawned", OneComponent(1));
    Load();
    cVisualEffect* held = Play("spark");
    Frame();
    bool spawned = false;
    // The same spawn from within an update as in the test above, but with no limit the walk goes
    // on to the entry added behind it. The spawned effect therefore gets its LOD pass and one
    // update before this frame ends.
    ComponentsOf(0)[0]->mOnUpdate = [&](cRecordingComponent& c) {
        if (!spawned) {
            spawned = true;
            c.mWorld->CreateEffectByIndex(1, 0, nullptr)->Start(0);
        }
    };
    Frame();
    ASSERT_EQ(ComponentsOf(1).size(), 1u);
    EXPECT_EQ(ComponentsOf(1)[0]->mUpdates, 1);
    held->Release();
}

// Distances {0, 10, 20}: 5 is level 1 at fade 0.5, 15 level 2 at 0.5, 25 stays level 2 at 1.
TEST_F(WorldTest, LevelOfDetailBandsAndFades)
{
    AddEffect("banded", Banded());
    Load();
    cVisualEffect* effect = Play("banded");
    // The fade is the way covered within the band: (5 - 0) / 10 = 0.5 and (15 - 10) / 10 = 0.5.
    // Past the last distance it is held at 1.
    const struct
    {
        float distance;
        int32_t level;
        float fade;
        size_t level1Components, level2Components;
    } cases[] = {{5.0f, 1, 0.5f, 1, 0}, {15.0f, 2, 0.5f, 1, 1}, {25.0f, 2, 1.0f, 1, 1}};
    // The order of the cases matters, because one instance moves through them all. At 15 and 25
    // the component of level 1 is still counted from the first case, since it was stopped softly
    // and nothing has ended it; starting at 15 would give 0 there.
    for (const auto& c : cases) {
        Place(effect, c.distance);
        Frame();
        EXPECT_EQ(effect->mLodLevel, c.level) << c.distance;
        EXPECT_FLOAT_EQ(effect->mLodFade, c.fade) << c.distance;
        // Leaving level 1 stops its component softly (the manager's default): it runs out.
        EXPECT_EQ(ComponentsOf(1).size(), c.level1Components) << c.distance;
        EXPECT_EQ(ComponentsOf(2).size(), c.level2Components) << c.distance;
    }
    ASSERT_EQ(ComponentsOf(1).size(), 1u);
    EXPECT_EQ(ComponentsOf(1)[0]->mLog.back(), "stop 0");
    effect->Release();
}

// A single distance makes no band: level 1, fade 0 (never a read past the list).
TEST_F(WorldTest, OneDistanceStaysAtLevelOneWithFadeZero)
{
    EffectRecord record = OneComponent(0);
    record.mLodDistances = {10.0f};
    AddEffect("single", record);
    Load();
    cVisualEffect* effect = Play("single");
    // One distance lies below the single entry of 10 and one beyond it, so neither side of it may
    // produce a band.
    for (float x : {5.0f, 50.0f}) {
        Place(effect, x);
        Frame();
        EXPECT_EQ(effect->mLodLevel, 1) << x;
        EXPECT_EQ(effect->mLodFade, 0.0f) << x;
    }
    EXPECT_EQ(ComponentsOf(0).size(), 1u);
    effect->Release();
}

TEST_F(WorldTest, AppFlagChangeReactivatesOnlyMatchingInstances)
{
    // Builds two effects that differ only in the flag they watch. The bit number is also the
    // description number, so ComponentsOf(0) belongs to "flag0" and ComponentsOf(1) to "flag1".
    for (uint32_t bit : {0u, 1u}) {
        EffectRecord record;
        record.mFlags = 1u << 4; // keeps running while none of its components exists
        record.mAppFlagMask = 1u << bit;
        EffectComponentEntry conditioned = Entry(int32_t(bit));
        // With mask and value both 1 << bit, the component is wanted only while that flag is set:
        // flags 0 give no component at all, and flags 1 give the one for bit 0 but not the one for
        // bit 1.
        conditioned.mAppFlagMask = 1u << bit;
        conditioned.mAppFlagValue = 1u << bit;
        record.mComponents = {conditioned};
        AddEffect(bit == 0 ? "flag0" : "flag1", record);
    }
    Load();
    cVisualEffect* a = Play("flag0");
    cVisualEffect* b = Play("flag1");
    Frame();
    EXPECT_TRUE(ComponentsOf(0).empty());
    EXPECT_TRUE(ComponentsOf(1).empty());
    // The flag is set on the manager and reaches the world in the next frame, which is when the
    // world's cached copy becomes 1 and the matching instance gets its component.
    mManager->SetAppFlag(0, true);
    Frame();
    EXPECT_EQ(ComponentsOf(0).size(), 1u);
    EXPECT_TRUE(ComponentsOf(1).empty());
    EXPECT_EQ(World().GetCachedAppFlags(), 1u);
    mManager->SetAppFlag(0, false);
    Frame();
    // Clearing the flag does not remove the component. It is told to stop and stays in the list
    // until it becomes inactive by itself, so the size is still 1.
    ASSERT_EQ(ComponentsOf(0).size(), 1u) << "a soft stop: it runs out";
    EXPECT_EQ(ComponentsOf(0)[0]->mLog.back(), "stop 0");
    a->Release();
    b->Release();
}

TEST_F(WorldTest, SuspendAndResumeRebuildAtTheOldLevel)
{
    AddEffect("banded", Banded());
    Load();
    cVisualEffect* effect = Play("banded");
    Place(effect, 15.0f);
    Frame();
    ASSERT_EQ(effect->mLodLevel, 2);
    // Suspending takes the components away inside SetState, without waiting for a frame. The
    // instance itself stays, together with its LOD level.
    World().SetState(WorldState::kSuspended);
    EXPECT_TRUE(effect->mSlots.empty());
    EXPECT_TRUE(ComponentsOf(2).empty());
    Frame(); // not updated
    // Resuming rebuilds inside SetState as well, from the remembered level 2. No frame may come
    // between this call and the checks, or an ordinary LOD pass could hide a missing rebuild.
    World().SetState(WorldState::kActive);
    EXPECT_EQ(effect->mLodLevel, 2);
    ASSERT_EQ(ComponentsOf(2).size(), 1u);
    EXPECT_TRUE(ComponentsOf(1).empty());
    EXPECT_EQ(ComponentsOf(2)[0]->mLog.back(), "start 1") << "rebuilt with a hard start";
    effect->Release();
}

TEST_F(WorldTest, HidingPrunesFirst)
{
    AddEffect("spark", OneComponent(0));
    Load();
    cVisualEffect* held = Play("spark");
    // Once the test lets go, the world's reference is the only one left, so this instance can be
    // pruned as soon as it has finished. It was created second and sits in slot 1.
    Play("spark")->Release(); // an orphan
    Frame();
    ASSERT_EQ(ComponentsOf(0).size(), 2u);
    ComponentsOf(0)[1]->mActive = false; // the orphan has finished
    // Changing to hidden prunes before it marks the instances. Slot 1 is thus reset and freed,
    // while the held instance in slot 0 is the one that gets hidden and paused.
    World().SetState(WorldState::kHidden);
    EXPECT_EQ(World().GetFree(), std::vector<uint32_t>{1});
    EXPECT_EQ(World().GetInstance(1)->mEffectIndex, -1) << "recycled (reset) before the hiding";
    EXPECT_EQ(World().GetActive(), std::vector<uint32_t>{0});
    EXPECT_TRUE(held->IsHidden());
    EXPECT_TRUE(held->IsPaused());
    // Kept as a number before the frame, so that the comparison does not depend on how many
    // updates came earlier.
    const int updates = ComponentsOf(0)[0]->mUpdates;
    Frame();
    EXPECT_EQ(ComponentsOf(0)[0]->mUpdates, updates) << "a hidden world is not updated";
    World().SetState(WorldState::kActive);
    EXPECT_FALSE(held->IsHidden());
    EXPECT_FALSE(held->IsPaused());
    held->Release();
}

TEST_F(WorldTest, ListingLevelsZeroAndTwo)
{
    EffectRecord nested;
    EffectComponentEntry child;
    // Type 0 makes the entry a nested effect, and its description index is then an effect index.
    // It is 0 because "spark" is added before "nested" below; swapping those two calls would make
    // the effect nest itself.
    child.mType = 0;
    child.mDescriptionIndex = 0; // the "spark" effect
    child.mLodMin = 1;
    child.mLodMax = 255;
    nested.mComponents = {child};
    AddEffect("spark", OneComponent(0));
    AddEffect("nested", nested);
    Load();
    cVisualEffect* started = Play("nested"); // and its child
    cVisualEffect* idle = nullptr;
    ASSERT_TRUE(mManager->CreateEffect(NameId("spark"), 0, &idle)); // never started
    // Created by index and not held by the test, so the world counts it as internal and level 0
    // leaves it out.
    World().CreateEffectByIndex(0, 0, nullptr)->Start(0);           // internal
    Frame();
    std::vector<EffectListEntry> level0, level1, level2;
    // Four instances are active: the nested effect, its child, the idle spark and the internal
    // spark. Level 0 lists the nested effect alone, level 1 adds the internal spark, and level 2
    // adds the child and the idle one.
    World().ListEffects(level0, nullptr, 0);
    World().ListEffects(level1, nullptr, 1);
    World().ListEffects(level2, nullptr, 2);
    ASSERT_EQ(level0.size(), 1u);
    EXPECT_EQ(level0[0].mEffect.Get(), started);
    char name[16];
    // The list names an effect by its id as eight hex digits. With "0x" and the terminator that
    // takes 11 of the 16 characters.
    std::snprintf(name, sizeof(name), "0x%08x", NameId("nested"));
    EXPECT_EQ(level0[0].mName, name);
    EXPECT_EQ(level1.size(), 2u) << "the internal one too, not the child";
    EXPECT_EQ(level2.size(), 4u) << "every active instance";
    std::vector<EffectListEntry> matching;
    // The name filter works on top of the level: of the four instances at level 2, only the nested
    // effect has this id.
    World().ListEffects(matching, name, 2);
    EXPECT_EQ(matching.size(), 1u);
    // The lists are emptied before the releases, so no entry refers to an instance any more when
    // the test lets go of it.
    level0.clear(), level1.clear(), level2.clear(), matching.clear();
    started->Release();
    idle->Release();
}

TEST_F(WorldTest, ShutdownRefusesCreateEffectButNotCreateEffectByIndex)
{
    AddEffect("spark", OneComponent(0));
    Load();
    // A second world is shut down here so that the fixture's own stays usable for the refusals
    // checked at the end, which have other causes.
    cEffectsWorld* world = mManager->CreateWorld(7, "test");
    world->SetState(WorldState::kShutdown);
    cVisualEffect* effect = nullptr;
    EXPECT_FALSE(world->CreateEffect(NameId("spark"), 0, &effect));
    EXPECT_EQ(effect, nullptr);
    // Creation by index does not look at the shutdown state, unlike creation by id.
    EXPECT_NE(world->CreateEffectByIndex(0, 0, nullptr), nullptr);
    EXPECT_FALSE(World().CreateEffect(NameId("spark"), 0, nullptr)) << "a null out";
    EXPECT_FALSE(World().CreateEffect(NameId("unknown"), 0, &effect));
}

TEST_F(WorldTest, IndexedReferencesPastTheTablesResolveToNone)
{
    AddEffect("spark", OneComponent(0));
    // Gives the import table one entry that refers to an effect by its id. That makes import 0
    // valid and import 1 the first one past the end.
    mCollection->AddImport(uint64_t(NameId("spark")));
    Load();
    EXPECT_NE(World().CreateEffectByIndex(0x7F000000, 0, nullptr), nullptr) << "import 0 is spark";
    EXPECT_EQ(World().CreateEffectByIndex(0x7F000001, 0, nullptr), nullptr) << "past the import table";
    EXPECT_EQ(World().CreateEffectByIndex(5, 0, nullptr), nullptr) << "past the effects";
    EXPECT_EQ(World().CreateEffectByIndex(0, 3, nullptr), nullptr) << "no collection in slot 3";
    EXPECT_EQ(World().CreateComponent(int32_t(kRecordingType), 99, 0, nullptr) != nullptr, true)
        << "a factory given no description still makes its component";
    // This component was made directly and belongs to no instance, so the test has to release it.
    // Being the newest, it is the last of the live ones.
    LiveComponents().back()->Release();
}

TEST_F(WorldTest, ModelWorldsCreateEffectsThroughTheirInterface)
{
    AddEffect("spark", OneComponent(0));
    Load();
    IEffectsWorld* world = mManager->FindEffectsWorld(0);
    ASSERT_EQ(world, mManager->GetDefaultEffectsWorld());
    IEffectInstance* instance = nullptr;
    ASSERT_TRUE(world->CreateEffect(NameId("spark"), instance));
    EXPECT_TRUE(instance->StartEffect(0));
    Frame();
    ASSERT_EQ(ComponentsOf(0).size(), 1u);
    // Stop mode 0 takes effect within the call: the component is inactive before another frame has
    // run.
    EXPECT_TRUE(instance->StopEffect(0));
    EXPECT_FALSE(ComponentsOf(0)[0]->mActive);
    // The instance is already stopped, so after this release the next frame's prune can recycle it
    // and its component goes with it.
    instance->Release();
    Frame();
    EXPECT_TRUE(ComponentsOf(0).empty()) << "recycled once let go";
    EXPECT_TRUE(mManager->HasEffect(NameId("spark")));
    EXPECT_FALSE(mManager->HasEffect(NameId("spark") + 1));
}

// A handle made through the model worlds' interface, with the instance behind it (slot 0).
IEffectInstance* CreateHandle(cEffectsWorld& world, const char* name)
{
    IEffectInstance* handle = nullptr;
    // The cast selects the interface's form of CreateEffect. A failed expectation does not leave
    // the function, so on failure the caller receives the null handle.
    EXPECT_TRUE(static_cast<IEffectsWorld&>(world).CreateEffect(NameId(name), handle)) << name;
    return handle;
}

// Copies the values so that they can be compared as a whole. A parameter that was never set comes
// back as an empty vector.
std::vector<float> FloatParam(const cVisualEffect* effect, int32_t kind)
{
    int32_t count = 0;
    const float* values = effect->GetFloatParam(kind, count);
    return values ? std::vector<float>(values, values + count) : std::vector<float>{};
}

TEST_F(WorldTest, HandleColourIsTheColourAndTransparencyParameters)
{
    AddEffect("glow", OneComponent(0));
    Load();
    IEffectInstance* handle = CreateHandle(World(), "glow");
    ASSERT_NE(handle, nullptr);
    const float rgba[4] = {0.25f, 0.5f, 0.75f, 0.6f};
    // The colour is given before the start, when no component exists yet, so the instance has to
    // store it. It is split into parameter 5 with the three colour values and parameter 4 with the
    // fourth.
    handle->SetColour(rgba);
    ASSERT_TRUE(handle->StartEffect(0));
    Frame();
    const cVisualEffect* effect = World().GetInstance(0);
    EXPECT_EQ(FloatParam(effect, 5), (std::vector<float>{0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(FloatParam(effect, 4), std::vector<float>{0.6f});
    // A new colour replaces the old one.
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    handle->SetColour(red);
    EXPECT_EQ(FloatParam(effect, 5), (std::vector<float>{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(FloatParam(effect, 4), std::vector<float>{1.0f});
    ASSERT_EQ(ComponentsOf(0).size(), 1u);
    const auto& seen = ComponentsOf(0)[0]->mFloatParams;
    ASSERT_FALSE(seen.empty());
    // The last entry is parameter 4, so the transparency is passed on after the colour.
    EXPECT_EQ(seen.back(), (std::pair<int32_t, std::vector<float>>{4, {1.0f}})) << "the running component hears it";
    handle->Release();
}

TEST_F(WorldTest, AMovedHandleIsPlacedAtOnce)
{
    AddEffect("glow", OneComponent(0));
    Load();
    IEffectInstance* handle = CreateHandle(World(), "glow");
    ASSERT_NE(handle, nullptr);
    handle->StartEffect(0);
    Frame();
    cVisualEffect* effect = World().GetInstance(0);
    Transform moved;
    const float position[3] = {3.0f, -4.0f, 5.0f};
    moved.SetPosition(position);
    handle->SetTransform(moved);
    // SetTransform stores the placement and marks it as pending. UpdateEffect then works out the
    // position at once, where otherwise a frame would be needed.
    EXPECT_TRUE(effect->mFlags & cVisualEffect::kFlagTransformDirty);
    World().UpdateEffect(handle);
    EXPECT_FALSE(effect->mFlags & cVisualEffect::kFlagTransformDirty);
    EXPECT_EQ(std::vector<float>(effect->mPosition, effect->mPosition + 3), (std::vector<float>{3.0f, -4.0f, 5.0f}));
    // The handle reads back the placement it was given.
    Transform read;
    handle->GetTransform(read);
    EXPECT_EQ(std::vector<float>(read.mPosition, read.mPosition + 3), (std::vector<float>{3.0f, -4.0f, 5.0f}));
    EXPECT_TRUE(read.mFlags & Transform::kFlagPosition);

    // Another world's handle, a null one: nothing happens to them.
    cEffectsWorld* other = mManager->CreateWorld(7, "other");
    IEffectInstance* foreign = CreateHandle(*other, "glow");
    ASSERT_NE(foreign, nullptr);
    foreign->SetTransform(moved);
    // Both instances sit in slot 0 of their worlds, so a slot number alone could not tell them
    // apart. The foreign one must keep its dirty flag and its old position of 0.
    World().UpdateEffect(foreign);
    World().UpdateEffect(nullptr);
    EXPECT_TRUE(other->GetInstance(0)->mFlags & cVisualEffect::kFlagTransformDirty);
    EXPECT_EQ(other->GetInstance(0)->mPosition[0], 0.0f);
    World().RemoveEffect(foreign);
    EXPECT_TRUE(foreign->StartEffect(0)) << "still its own world's";
    foreign->Release();
    handle->Release();
}

TEST_F(WorldTest, TheModelWorldsHoldTheInstanceItself)
{
    AddEffect("glow", OneComponent(0));
    Load();
    IEffectInstance* handle = CreateHandle(World(), "glow");
    ASSERT_NE(handle, nullptr);
    cVisualEffect* effect = World().GetInstance(0);
    // No wrapper stands between the two: the handle is the instance seen through its interface, so
    // both share one reference count.
    EXPECT_EQ(handle, static_cast<IEffectInstance*>(effect));
    EXPECT_EQ(effect->RefCount(), 2) << "the world's and the caller's";
    // Mode 0 is the components' start 1; stop mode 1 lets them finish.
    ASSERT_TRUE(handle->StartEffect(0));
    Frame();
    ASSERT_EQ(ComponentsOf(0).size(), 1u);
    const std::vector<std::string>& log = ComponentsOf(0)[0]->mLog;
    EXPECT_EQ(std::count(log.begin(), log.end(), "start 1"), 1);
    // Stop mode 1 leaves the instance in a stopping state while its component finishes, in
    // contrast to mode 0, which ends it within the call.
    EXPECT_TRUE(handle->StopEffect(1));
    EXPECT_TRUE(effect->mFlags & cVisualEffect::kFlagStopping);
    handle->Release();
}

// Every call a model world makes on an instance, and what each leaves behind.
void CallEverything(IEffectInstance* handle, bool& started, bool& stopped)
{
    const float rgba[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    handle->SetColour(rgba);
    Transform moved;
    // The values differ from the default of 0, so a call that wrongly gets through shows up in the
    // placement the tests look at.
    const float position[3] = {9.0f, 9.0f, 9.0f};
    moved.SetPosition(position);
    handle->SetTransform(moved);
    handle->SetHidden(true);
    started = handle->StartEffect(0);
    stopped = handle->StopEffect(1);
}

TEST_F(WorldTest, ARemovedInstanceLeavesTheWorldAndIgnoresItsHolder)
{
    AddEffect("glow", OneComponent(0));
    Load();
    IEffectInstance* handle = CreateHandle(World(), "glow");
    ASSERT_NE(handle, nullptr);
    handle->StartEffect(0);
    Frame();
    ASSERT_EQ(ComponentsOf(0).size(), 1u);
    // No update is running, so the removal is carried out within the call: the instance is reset
    // and its slot freed although the handle still holds a reference.
    World().RemoveEffect(handle);
    EXPECT_TRUE(ComponentsOf(0).empty()) << "reset: its component went";
    EXPECT_TRUE(World().GetActive().empty());
    EXPECT_TRUE(World().GetPending().empty());
    EXPECT_EQ(World().GetFree(), std::vector<uint32_t>{0});
    std::vector<EffectListEntry> listed;
    World().ListEffects(listed, nullptr, 2);
    EXPECT_TRUE(listed.empty());

    // The slot goes to the next effect; the old instance, still held, reaches nothing.
    cVisualEffect* next = Play("glow");
    ASSERT_EQ(next, World().GetInstance(0));
    // The removed object is still held, so the slot has to get another object. An instance
    // recycled by the prune, in contrast, is reused as the same object.
    EXPECT_NE(static_cast<IEffectInstance*>(next), handle);
    // Both start as true, so the checks for false pass only if the calls really report a refusal.
    bool started = true, stopped = true;
    CallEverything(handle, started, stopped);
    World().UpdateEffect(handle);
    World().RemoveEffect(handle);
    EXPECT_FALSE(started);
    EXPECT_FALSE(stopped);
    // The new occupant of slot 0 must show no trace of the calls made through the old pointer: no
    // colour, not hidden, still running and still at x = 0.
    EXPECT_TRUE(FloatParam(next, 5).empty());
    EXPECT_FALSE(next->IsHidden());
    EXPECT_TRUE(next->IsRunning());
    EXPECT_EQ(next->mPlacement.mPosition[0], 0.0f);
    handle->Release();
    Frame();
    EXPECT_EQ(World().GetActive(), std::vector<uint32_t>{0});

    // The fresh instance in the slot answers its own holder once reused.
    next->Stop(1);
    next->Release();
    Frame();
    ASSERT_EQ(World().GetFree(), std::vector<uint32_t>{0});
    IEffectInstance* again = CreateHandle(World(), "glow");
    ASSERT_EQ(again, static_cast<IEffectInstance*>(World().GetInstance(0)));
    CallEverything(again, started, stopped);
    EXPECT_TRUE(started);
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(World().GetInstance(0)->IsHidden());
    EXPECT_EQ(FloatParam(World().GetInstance(0), 5), (std::vector<float>{1.0f, 1.0f, 1.0f}));
    again->Release();
}

TEST_F(WorldTest, ARemovalWhileTheWorldUpdatesWaitsForItsPrune)
{
    AddEffect("glow", OneComponent(0));
    Load();
    IEffectInstance* handle = CreateHandle(World(), "glow");
    ASSERT_NE(handle, nullptr);
    handle->StartEffect(0);
    Frame();
    ASSERT_EQ(ComponentsOf(0).size(), 1u);
    cVisualEffect* effect = World().GetInstance(0);
    bool removed = false;
    // These are filled in during the update and checked after the frame. Their starting values are
    // the opposite of what is expected, so a value that was never written fails the test.
    size_t activeThen = 0;
    bool startedThen = true, stoppedThen = true, hiddenThen = true, colouredThen = true;
    float xThen = -1.0f;
    ComponentsOf(0)[0]->mOnUpdate = [&](cRecordingComponent& c) {
        if (removed)
            return;
        removed = true;
        // The world is walking its lists at this moment, so the instance is only marked as
        // removed. The list still has 1 entry here and is empty after the prune that ends the
        // frame.
        World().RemoveEffect(handle);
        activeThen = c.mWorld->GetActive().size();
        // Taken out but not yet reset: its holder's calls are ignored all the same.
        CallEverything(handle, startedThen, stoppedThen);
        World().UpdateEffect(handle);
        hiddenThen = effect->IsHidden();
        colouredThen = !FloatParam(effect, 5).empty();
        xThen = effect->mPlacement.mPosition[0];
    };
    Frame();
    ASSERT_TRUE(removed);
    EXPECT_EQ(activeThen, 1u) << "the lists stay as they are while walked";
    EXPECT_FALSE(startedThen);
    EXPECT_FALSE(stoppedThen);
    EXPECT_FALSE(hiddenThen);
    EXPECT_FALSE(colouredThen);
    EXPECT_EQ(xThen, 0.0f);
    EXPECT_TRUE(World().GetActive().empty()) << "the frame's prune took it, though it is still held";
    EXPECT_EQ(World().GetFree(), std::vector<uint32_t>{0});
    EXPECT_TRUE(ComponentsOf(0).empty());
    bool started = true, stopped = true;
    CallEverything(handle, started, stopped);
    EXPECT_FALSE(started);
    EXPECT_FALSE(stopped);
    handle->Release();
}

TEST_F(WorldTest, AnInstanceOutlivingItsWorldDoesNothing)
{
    AddEffect("glow", OneComponent(0));
    Load();
    cEffectsWorld* other = mManager->CreateWorld(7, "other");
    IEffectInstance* handle = CreateHandle(*other, "glow");
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(handle->StartEffect(0));
    // The world goes while the test still holds a reference, so the instance lives on without one.
    // Its calls must then fail quietly instead of reaching for the destroyed world, and the last
    // release also happens without it.
    ASSERT_TRUE(mManager->DestroyWorld(7));
    bool started = true, stopped = true;
    CallEverything(handle, started, stopped);
    EXPECT_FALSE(started);
    EXPECT_FALSE(stopped);
    handle->Release();
}

} // namespace
