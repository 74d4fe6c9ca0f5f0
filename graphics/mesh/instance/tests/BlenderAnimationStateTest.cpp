// Animation states whose evaluators are blenders, built from model arenas.

#include "InstanceTestSupport.h"

#include "app/kernel/DirectPropertyList.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/mesh/instance/MeshDrawContext.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/world/AnimationBlender.h"
#include "graphics/world/ArenaAnimationRecords.h"
#include "graphics/world/SkinPalette.h"
#include "platform/src/animation/Interpolator.h"
#include "platform/src/animation/SkeletonEvaluator.h"
#include "platform/src/animation/TzWareModules.h"
#include "platform/tests/AnimationTestData.h"

namespace {

using namespace instance_test;
using namespace tz::anim;

// Lets a unique_ptr own one counted reference: the end of the pointer calls Release instead of
// delete, so a state that another holder still counts lives on.
struct StateDeleter
{
    void operator()(cModelAnimationState* state) const { state->Release(); }
};
using StatePtr = std::unique_ptr<cModelAnimationState, StateDeleter>;

StatePtr NewState()
{
    // The reference taken here is the one StateDeleter gives back. Without the AddRef the smart
    // pointer would release a reference it had not taken.
    auto* state = new cModelAnimationState;
    state->AddRef();
    return StatePtr(state);
}

// Three chained bones (each the parent of the next) with identity inverse bind matrices;
// each animation moves bone 0 along x (from x0 at time 0 to x1 at its end) and leaves the
// others at rest. Large enough to lie in mapped pages, near which the blender's channels
// can be placed.
class BlenderStateTest : public ::testing::Test
{
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so no test builds arenas on a
    // core that did not start. The schemes are registered here because Skeleton expects
    // SetScheme(kGenericScheme) to succeed.
    void SetUp() override
    {
        ASSERT_TRUE(EnsureArenaCoreStarted());
        ASSERT_TRUE(RegisterCollisionAndAnimationModules());
        RegisterBuiltInSchemes();
    }

    // Builds a clip for bones 1, 2 and 3 whose x on the first bone is linear in time. Move(1, 3)
    // gives 1 at time 0, 2 at 0.5 and 3 at 1; equal ends, as in Move(3, 3), give a constant pose
    // that doesn't depend on the clock.
    Animation* Move(float x0, float x1, float duration = 1)
    {
        // The two rest keys carry the identity rotation and no translation, so bones 1 and 2 add
        // nothing to the chain.
        const TestKey rest0{0, {0, 0, 0, 1}, {0, 0, 0}}, rest1{duration, {0, 0, 0, 1}, {0, 0, 0}};
        return mMemory.MakeAnimation(
            {1, 2, 3},
            {{TestKey{0, {0, 0, 0, 1}, {x0, 0, 0}}, TestKey{duration, {0, 0, 0, 1}, {x1, 0, 0}}}, {rest0, rest1},
             {rest0, rest1}},
            duration);
    }

    // The part record and the arrays it names (arena objects of their own).
    std::vector<ArenaObject> Skeleton()
    {
        // One quaternion and three floats per bone: rotation and translation, without room for a
        // scale. The same bone count and layout must go to GetStorageSize and to Init, or the
        // memory taken would not fit the interpolator.
        const uint32_t layout = MakeLayout(1, 3);
        Interpolator* interpolator = Interpolator::Init(
            mMemory.Take(Interpolator::GetStorageSize(3, layout, false, false)), 3, layout, false, false);
        EXPECT_EQ(interpolator->SetScheme(kGenericScheme), 1);
        auto* flagWords = static_cast<uint32_t*>(mMemory.Take(12));
        flagWords[0] = flagWords[1] = flagWords[2] = 0;
        // With identity offsets a palette entry equals the bone's posed matrix, which is why the
        // tests can compare palette translations directly with the key values.
        auto* offsets = static_cast<tz::anim::Matrix4*>(mMemory.Take(3 * sizeof(tz::anim::Matrix4)));
        for (int i = 0; i < 3; ++i)
            offsets[i] = tz::anim::Matrix4::Identity();
        // Three bones of 12 floats each, 4 bytes a float: 144 bytes.
        auto* output = static_cast<float*>(mMemory.Take(36 * 4));
        // The part record reaches its flags, offsets and output through one more step: it names a
        // pointer record, and that names the array. Both links are set with Set, whose result is
        // checked because an address that can't be stored would leave the link unusable.
        auto* flagRecord = static_cast<PointerRecord*>(mMemory.Take(4));
        auto* offsetRecord = static_cast<PointerRecord*>(mMemory.Take(4));
        auto* outputRecord = static_cast<PointerRecord*>(mMemory.Take(4));
        EXPECT_TRUE(flagRecord->target.Set(flagWords) && offsetRecord->target.Set(offsets) &&
                    outputRecord->target.Set(output));
        auto* record = static_cast<SkeletonToPalette*>(mMemory.Take(sizeof(SkeletonToPalette)));
        EXPECT_TRUE(record->interpolator.Set(interpolator) && record->output.Set(outputRecord) &&
                    record->flags.Set(flagRecord) && record->offsets.Set(offsetRecord));
        record->evaluate = kEvaluatePalette;
        // The part record comes first, then the flag and offset arrays it leads to. The output
        // array and the interpolator are reached through links alone and aren't listed as arena
        // objects.
        return {{kSkeletonToPaletteTypeId, record, sizeof(SkeletonToPalette)},
                {kAnimationDataTypeId, flagWords, 12},
                {kAnimationDataTypeId, offsets, 3 * sizeof(tz::anim::Matrix4)}};
    }

    // Takes the first list by value, so appending changes a private copy. The order is kept:
    // skeleton objects first, then the animations and markers in the order given, which is the
    // order the tests expect of the piece's keys.
    static std::vector<ArenaObject> With(std::vector<ArenaObject> objects, const std::vector<ArenaObject>& more)
    {
        objects.insert(objects.end(), more.begin(), more.end());
        return objects;
    }

    // Bone 0's palette translation along x (row 0, column 3) and along y (row 1).
    static float BoneX(cModelAnimationState& state)
    {
        // Moving the pose first forces a new evaluation; otherwise PrepareSkinPalette would keep
        // the palette of an unmoved pose. Each call therefore raises the pose counter too, so a
        // test that compares counters must read the first value after its last BoneX call.
        MeshDrawContext context;
        state.MovePose();
        state.PrepareSkinPalette(context);
        EXPECT_EQ(context.noSkinning, 0);
        // A palette without even one 12-float entry gives -1000, far from every expected position,
        // so the comparison fails instead of reading past the end.
        return state.palette.size() >= 12 ? state.palette[3] : -1000.0f;
    }

    // Holds the memory of the animations and skeleton records. As a fixture member it outlives the
    // locals of the test body, including states and arenas that point into it.
    TestArena mMemory{1 << 21};
};

// Follows one blender through starting, weighting, timing, advancing and stopping its channels.
// The steps build on one another: each expected x depends on the weights and times left by the
// step before.
TEST_F(BlenderStateTest, BlendersPlayWeighAndTimeTheSourcesOfAPiece)
{
    Animation* walk = Move(1, 3);
    Animation* lean = Move(3, 3);
    // Has channels for two bones only, so it can't drive the three-bone skeleton. It is still
    // listed as a source and receives a key, which lets the refusal be tested through SetPlaying.
    Animation* other = mMemory.MakeAnimation({1, 2}, {{TestKey{0, {0, 0, 0, 1}, {9, 0, 0}}}, {}}, 1);
    cObjectArenaResource* arena = MakeArena(With(Skeleton(), {{kAnimationTypeId, walk, walk->size},
                                                               {kAnimationTypeId, lean, lean->size},
                                                               {kAnimationTypeId, other, other->size}}));
    auto state = NewState();
    // The flags are set before InitFromModel because that call decides between blenders and the
    // arena's own interpolators.
    state->SetFlags(false, true); // pieces from several parts: blenders
    state->InitFromModel(arena);
    ASSERT_TRUE(state->UsesBlenders());
    ASSERT_EQ(state->parts.size(), 1u);
    AnimationBlender* blender = state->parts[0].evaluator ? state->parts[0].evaluator->GetBlender() : nullptr;
    ASSERT_NE(blender, nullptr);
    uint32_t keys[3];
    // The keys come in the order of the animations in the arena: keys[0] is the walk, keys[1] the
    // lean and keys[2] the two-channel animation.
    ASSERT_EQ(state->GetPieceBoneKeys(0, keys, false), 3);

    // Nothing plays yet: the base (bind) pose.
    EXPECT_NEAR(BoneX(*state), 0.0f, 1e-5f);
    EXPECT_FALSE(state->SetPlaying(keys[2], 0, true, 0, false)) << "two channels cannot drive three bones";
    ASSERT_TRUE(state->SetPlaying(keys[0], 0, true, 0, false));
    // One channel, not two: the refused request just before took none.
    EXPECT_EQ(blender->ChannelsInUse(), 1u);
    EXPECT_NEAR(BoneX(*state), 1.0f, 1e-5f);
    // Two channels of weight 1: the second blends in by half.
    ASSERT_TRUE(state->SetPlaying(keys[1], 0, true, 0, false));
    // The walk stands at 1 and the lean at 3, so half way between them is 1 + 0.5 * (3 - 1) = 2.
    EXPECT_NEAR(BoneX(*state), 2.0f, 1e-5f);
    // Weights 1 and 0.25: the second blends in by 0.25 / 1.25.
    const int64_t before = state->GetPoseCounter();
    state->SetWeight(keys[1], 0, 0.25f);
    // A weight change moves the pose by exactly one step, which is what makes the next palette
    // request evaluate again.
    EXPECT_EQ(state->GetPoseCounter(), before + 1);
    // 0.25 / 1.25 is 0.2, and 0.2 of the distance 2 between the two poses gives 1.4.
    EXPECT_NEAR(BoneX(*state), 1.0f + 0.2f * 2.0f, 1e-5f);
    // A channel of weight 0 adds nothing, so the walk's own value at time 0 is back although the
    // lean is still playing.
    state->SetWeight(keys[1], 0, 0.0f);
    EXPECT_NEAR(BoneX(*state), 1.0f, 1e-5f);

    // Time by source, plain and normalised; the walk runs from 1 to 3 over its second.
    state->SetTime(keys[0], 0, 0.5f, false);
    // Half way through the one-second walk: 1 + 0.5 * 2 = 2.
    EXPECT_NEAR(BoneX(*state), 2.0f, 1e-5f);
    // A normalised time is a share of the source's duration: 0.25 of one second is 0.25 seconds,
    // so x is 1.5.
    state->SetTime(keys[0], 0, 0.25f, true);
    EXPECT_NEAR(BoneX(*state), 1.5f, 1e-5f);
    // A time that isn't a number is dropped, and the clock stays at 0.25 instead of spreading NaN
    // into the pose.
    state->SetTime(keys[0], 0, std::numeric_limits<float>::quiet_NaN(), false);
    EXPECT_NEAR(BoneX(*state), 1.5f, 1e-5f);
    // The frame's advance moves the playing channel and the pose.
    const int64_t counter = state->GetPoseCounter();
    // The walk goes on from 0.25 to 0.5, where x is 2. The lean advances too, but its weight is 0
    // and its pose constant.
    state->Update(0.25f);
    EXPECT_EQ(state->GetPoseCounter(), counter + 1);
    EXPECT_NEAR(BoneX(*state), 2.0f, 1e-5f);
    // Stopped: no advance, the pose stays.
    ASSERT_TRUE(state->SetPlaying(keys[0], 0, false, 0, false));
    // Stopping doesn't apply the start time 0 passed with it: x stays at 2, where a rewound walk
    // would show 1.
    state->Update(0.25f);
    EXPECT_NEAR(BoneX(*state), 2.0f, 1e-5f);

    // The state goes first because it holds a reference to the arena. The count of 0 afterwards
    // shows that it gave that reference back.
    state.reset();
    EXPECT_EQ(arena->Release(), 0);
}

// Two markers, one linked to an animation and one to another marker, show how keys are formed and
// how a marker's animation is laid over the base pose. A second arena then shows the property that
// overrides the choice of blenders.
TEST_F(BlenderStateTest, MarkersKeyTheBoneMapAndTheirAnimationsApplyOnTop)
{
    Animation* walk = Move(1, 1);
    Animation* lift = Move(4, 4);
    ArenaRecordA marker{77, 0, {0, 0, 0}, {1, 0, 0}, 0, 0};
    SetArenaRecordATarget(&marker, lift);
    // A marker whose link names something other than an animation keeps only its key.
    ArenaRecordA stray{78, 0, {0, 0, 0}, {1, 0, 0}, 0, 0};
    SetArenaRecordATarget(&stray, &marker);
    cObjectArenaResource* arena = MakeArena(With(Skeleton(), {{kAnimationTypeId, walk, walk->size},
                                                               {kAnimationTypeId, lift, lift->size},
                                                               {kArenaRecordATypeId, &marker, sizeof marker},
                                                               {kArenaRecordATypeId, &stray, sizeof stray}}));
    auto state = NewState();
    state->InitFromModel(arena);
    ASSERT_TRUE(state->UsesBlenders()) << "markers choose blenders";
    // The walk is in the arena too but gets no entry: with markers present the map holds one pair
    // per marker, its key and the animation it names.
    ASSERT_EQ(state->boneMap.size(), 2u);
    EXPECT_EQ(state->boneMap[0], (std::pair<uint32_t, const void*>(77, lift)));
    EXPECT_EQ(state->boneMap[1], (std::pair<uint32_t, const void*>(78, nullptr)));
    // Key 78 is known to the piece but has no animation behind it, so nothing can start.
    EXPECT_FALSE(state->SetPlaying(78, 0, true, 0, false));
    AnimationBlender* blender = state->parts[0].evaluator->GetBlender();
    // The marker's animation already has its channel after InitFromModel, before anything is
    // played.
    ASSERT_EQ(blender->ChannelsInUse(), 1u);
    EXPECT_EQ(blender->ChannelBlended(0), 0) << "the marker's animation is additive";
    // Additive over the bind pose: its own offset of 4.
    ASSERT_TRUE(state->SetPlaying(77, 0, true, 0, true));
    EXPECT_NEAR(BoneX(*state), 4.0f, 1e-5f);
    // The state holds pointers to what the markers name, so it goes before the markers' links are
    // released.
    state.reset();
    ReleaseArenaRecord(&marker);
    ReleaseArenaRecord(&stray);
    arena->Release();

    // The property keeps the arena's own interpolators.
    cObjectArenaResource* again = MakeArena(With(Skeleton(), {{kAnimationTypeId, walk, walk->size},
                                                                {kArenaRecordATypeId, &marker, sizeof marker}}));
    // The property is shared by the whole program, so it is on only while this state is
    // initialised. Left on, it would take the blenders from the tests that follow.
    AppPropertyList().SetBool(0x0138FDBE, true);
    auto kept = NewState();
    kept->InitFromModel(again);
    AppPropertyList().SetBool(0x0138FDBE, false);
    // The choice stays with the state after the property is off again: the part keeps an
    // evaluator, but one that has no blender.
    EXPECT_FALSE(kept->UsesBlenders());
    EXPECT_EQ(kept->parts[0].evaluator->GetBlender(), nullptr);
    kept.reset();
    again->Release();
}

// Covers what an evaluation sees from outside the animation: the part's placement, which is handed
// over through a shared context, and a replacement evaluation that must hold for one call only.
TEST_F(BlenderStateTest, EvaluationsSeeThePartsPlacementAndCanBeReplacedOnce)
{
    Animation* walk = Move(1, 1);
    cObjectArenaResource* arena = MakeArena(With(Skeleton(), {{kAnimationTypeId, walk, walk->size}}));
    auto state = NewState();
    state->SetFlags(false, true);
    state->InitFromModel(arena);
    uint32_t key;
    ASSERT_EQ(state->GetPieceBoneKeys(0, &key, false), 1);
    ASSERT_TRUE(state->SetPlaying(key, 0, true, 0, false));
    // The placement (5 up) is the root of the evaluation: bone 0 ends at (1, 5, 0).
    Transform placed;
    const float up[3] = {0, 5, 0};
    placed.SetPosition(up);
    state->SetPartTransform(0, placed);
    EXPECT_NEAR(BoneX(*state), 1.0f, 1e-5f);
    // Element 7 is row 1, column 3, the y translation. It is read from the palette that the BoneX
    // call just before has built.
    EXPECT_NEAR(state->palette[7], 5.0f, 1e-5f);
    // The context is shared, so a placement left in its root would move the next part evaluated.
    // Element 13 is the y translation in this matrix's order.
    EXPECT_EQ(GetSkinPaletteContext().root.m[13], 0.0f) << "the placement does not outlive the evaluation";

    // The first part evaluated once through another evaluation, which sees the pose and
    // skeleton; the palette evaluation comes back afterwards.
    static int calls;
    // The evaluations passed below are lambdas without captures, and such a lambda can still use
    // static locals. Statics keep their values between runs of the test, hence the reset of the
    // call count.
    static uint32_t bones;
    calls = 0;
    auto* model = new cGameModel;
    model->AddRef();
    auto* instance = new cModelInstance;
    instance->AddRef();
    instance->InitFromModel(model);
    // Without an animation state there is no part to evaluate: the call reports false and the
    // lambda isn't run, so the count is still 0 before the next call.
    EXPECT_FALSE(instance->EvaluateFirstPart([](float*, const SkinPaletteSource&) { return ++calls; }));
    instance->SetAnimationState(state.get());
    EXPECT_TRUE(instance->EvaluateFirstPart([](float*, const SkinPaletteSource& source) {
        bones = source.skeleton->count;
        return ++calls;
    }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(bones, 3u);
    // BoneX evaluates again and gets the walk's 1, while the call count stays at 1: the
    // replacement did not remain installed.
    EXPECT_NEAR(BoneX(*state), 1.0f, 1e-5f);
    EXPECT_EQ(calls, 1);
    instance->Release();
    model->Release();
    state.reset();
    arena->Release();
}

// Blenders are chosen here without SetFlags or markers, from the mix of sources alone: a scaled
// source beside a plain one needs them, a scaled source by itself does not.
TEST_F(BlenderStateTest, SourcesOfTheScaledClassMixedWithOthersChooseScaledBlenders)
{
    // A source whose first channel is declared as one quaternion and six floats (only its
    // class is read here).
    Animation* scaled = Move(1, 1);
    uint32_t* record = const_cast<uint32_t*>(scaled->GetChannelRecord(0));
    // Rewrites only the declared layout; the keys still have three floats after the quaternion.
    // The source may be classified but must not be played in this form.
    record[2] = MakeLayout(1, 6);
    ASSERT_EQ(ClassifyAnimationSource(scaled), 1);
    Animation* plain = Move(2, 2);
    ASSERT_NE(ClassifyAnimationSource(plain), 1);

    struct Case
    {
        bool withPlain;
        bool blenders;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        std::vector<ArenaObject> objects = With(Skeleton(), {{kAnimationTypeId, scaled, scaled->size}});
        if (c.withPlain)
            objects.push_back({kAnimationTypeId, plain, plain->size});
        cObjectArenaResource* arena = MakeArena(objects);
        auto state = NewState();
        state->InitFromModel(arena);
        EXPECT_EQ(state->UsesBlenders(), c.blenders) << c.withPlain;
        AnimationBlender* blender = state->parts[0].evaluator->GetBlender();
        // Three floats more than the plain layout, so the blended pose has space for the scale of
        // the scaled source even though the plain one brings none.
        if (c.blenders && blender)
            EXPECT_EQ(blender->Pose().layout, MakeLayout(1, 6)) << "room for the scale";
        else
            EXPECT_EQ(blender, nullptr);
        state.reset();
        arena->Release();
    }
}

// Attachments: what the state hands its pose and float channels when an instance draws.
class AttachmentPlayer final : public IAnimationPlayer
{
public:
    explicit AttachmentPlayer(bool evaluates) : mEvaluates(evaluates) {}
    bool IsReady() const override { return true; }
    float GetDuration() const override { return 1; }
    float GetTime() const override { return 0; }
    void SetTime(float) override {}
    void Advance(float) override {}
    uint32_t GetBoneCount() const override { return 0; }
    uint32_t GetWeightCount() const override { return 0; }
    bool Evaluate(float*) override { return false; }
    // Records whether a root matrix came and copies its 16 floats, since the pointer may refer to
    // a temporary of the caller. A null root leaves the last copy in place, so mHadRoot has to be
    // read to tell the two apart.
    bool EvaluateAttachment(const float* root) override
    {
        ++mCalls;
        mHadRoot = root != nullptr;
        if (root)
            mRoot.assign(root, root + 16);
        // The result chosen by the test. False makes the state call ClearOutput on a float
        // channel, which is counted there.
        return mEvaluates;
    }
    void ClearOutput() override { ++mClears; }

    bool mEvaluates;
    int mCalls = 0;
    int mClears = 0;
    bool mHadRoot = false;
    std::vector<float> mRoot;
};

TEST(ModelAttachmentsTest, PoseChannelsGetTheWorldMatrixAndFailedFloatChannelsAreCleared)
{
    auto state = NewState();
    auto* pose = new AttachmentPlayer(true);
    auto* floats = new AttachmentPlayer(false);
    state->AddPoseChannel(pose, false);
    state->AddFloatChannel(floats, false);
    MeshDrawContext context;
    context.transformKind = 3;
    // The last column is filled with 9s so that a plain copy would be noticed: the root handed on
    // must have 0, 0, 0, 1 there. The rest is a quarter turn about z and a translation by (5, 6,
    // 7).
    const float rows[4][4] = {{0, 1, 0, 9}, {-1, 0, 0, 9}, {0, 0, 1, 9}, {5, 6, 7, 9}};
    std::memcpy(context.worldRows, rows, sizeof rows);

    state->UpdateAttachments(context);
    EXPECT_EQ(pose->mCalls, 0) << "nothing without parts";
    state->AddPart(new FakePlayer(1), nullptr);
    state->UpdateAttachments(context);
    ASSERT_EQ(pose->mCalls, 1);
    EXPECT_EQ(pose->mRoot, (std::vector<float>{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}));
    // The first update, made before there was a part, did not reach this channel either. The one
    // evaluation fails, so its output is cleared once.
    EXPECT_EQ(floats->mCalls, 1);
    EXPECT_EQ(floats->mClears, 1);
    EXPECT_EQ(pose->mClears, 0);
    // The identity kind places the blocks with no root.
    context.transformKind = 4;
    state->UpdateAttachments(context);
    EXPECT_FALSE(pose->mHadRoot);
}

TEST(ModelPartsStateTest, PiecesFollowThePartRecords)
{
    auto* model = new cGameModel;
    model->AddRef();
    // No parts, or a static state: one empty piece.
    for (bool isStatic : {false, true}) {
        // The second pass has two attachments, so there the single piece comes from the static
        // flag and not from an empty model. The attachments stay for the second half of the test.
        if (isStatic)
            model->mAttachments.resize(2);
        auto state = NewState();
        state->SetFlags(isStatic, false);
        state->InitFromModelParts(model);
        ASSERT_EQ(state->pieces.size(), 1u);
        EXPECT_EQ(state->pieces[0].boneCount, 0);
        EXPECT_FALSE(state->flags & cModelAnimationState::kFlagSeveralParts);
    }
    // Parts without an arena: pieces of their bone counts, one after the other.
    model->mAttachments[0].mWord = 0x1204;
    // The first word, 0x1204, yields 4 bones, its low byte; the bits above are not part of the
    // count. The second yields 6.
    model->mAttachments[1].mWord = 6;
    auto state = NewState();
    state->InitFromModelParts(model);
    EXPECT_TRUE(state->flags & cModelAnimationState::kFlagSeveralParts);
    ASSERT_EQ(state->pieces.size(), 2u);
    EXPECT_EQ(state->pieces[0].part, -1);
    EXPECT_EQ(state->pieces[0].boneCount, 4);
    // Pieces lie end to end in the palette: the first takes entries 0 to 3, the second starts at 4
    // and takes 6, which makes 10 in all.
    EXPECT_EQ(state->pieces[1].paletteStart, 4);
    EXPECT_EQ(state->pieces[1].boneCount, 6);
    EXPECT_EQ(state->GetPaletteSize(), 10);
    state.reset();
    model->Release();
}

} // namespace
