/*
 * Drives an animation state with fake players and, in one test, with a real skeleton in an arena.
 * Parts and channels supply the clocks, pieces say which part fills which palette entries, and the
 * bone map ties keys to the sources that players play. Changes of time or external matrices raise
 * the pose counter, and PrepareSkinPalette evaluates again only when it has moved. Most tests fill
 * these tables by hand and then look at the palette, the draw context or what the players
 * recorded.
 */
#include "InstanceTestSupport.h"

#include "app/kernel/DirectPropertyList.h"
#include "graphics/core/renderer/device/GraphicsDevice.h"
#include "graphics/mesh/instance/MeshDrawContext.h"
#include "graphics/world/ArenaAnimationRecords.h"
#include "platform/src/animation/Interpolator.h"
#include "platform/src/animation/SkeletonEvaluator.h"
#include "platform/src/animation/TzWareModules.h"
#include "platform/tests/AnimationTestData.h"

#include <cmath>
#include <limits>

namespace {

using namespace instance_test;

// Gives back one reference instead of deleting, to match the AddRef in NewState.
struct StateDeleter
{
    void operator()(cModelAnimationState* state) const { state->Release(); }
};

std::unique_ptr<cModelAnimationState, StateDeleter> NewState()
{
    auto* state = new cModelAnimationState;
    state->AddRef();
    return std::unique_ptr<cModelAnimationState, StateDeleter>(state);
}

// A palette entry is three rows of four floats with the translation in the last column, that is,
// elements 3, 7 and 11.
const std::vector<float> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

// Copies the 12 floats of entry i: entry 1 is elements 12 to 23. The palette must hold at least 12
// * (i + 1) floats, as nothing is checked here.
std::vector<float> Entry(const std::vector<float>& palette, size_t i)
{
    return std::vector<float>(palette.begin() + long(12 * i), palette.begin() + long(12 * i + 12));
}

TEST(ModelAnimationStateTest, AnExternalPaletteIsCutToTheFirstPiece)
{
    auto state = NewState();
    // The fields used here are the part number, with -1 for none, the bone count and the first
    // palette entry. The last three describe the piece's range in the bone map: the number of
    // records, how many to skip on request and the first record.
    state->AddPiece({-1, 40, 0, 0, 0, 0});
    const float matrices[12 * 60] = {};
    state->SetExternalPalette(60, matrices);
    // 60 matrices are offered but the first piece has 40 bones, so 40 count. A smaller number,
    // such as 12 below, is taken as it is.
    EXPECT_EQ(state->externalCount, 40);
    // The state keeps the caller's pointer, so the matrices must stay alive for as long as the
    // state may build a palette from them.
    EXPECT_EQ(state->externalMatrices, matrices);
    EXPECT_EQ(state->poseCounter, 1);
    state->SetExternalPalette(12, matrices);
    EXPECT_EQ(state->externalCount, 12);
}

TEST(ModelAnimationStateTest, ChannelsAdvanceAndStopAtTheirEnd)
{
    struct Case
    {
        const char* name;
        bool blenders, ready, active, stopAtEnd;
        float time, dt;
        bool ran, stillActive;
        float advanced; // NaN: nothing advanced
    } cases[] = {
        {"stop-at-end 0.2 before the end", false, true, true, true, 0.8f, 0.5f, true, false, 1.0f - 0.8f},
        {"looping past the end", false, true, true, false, 0.8f, 0.5f, true, true, 0.5f},
        {"stop-at-end well before the end", false, true, true, true, 0.1f, 0.5f, true, true, 0.5f},
        {"inactive", false, true, false, true, 0.0f, 0.5f, false, false, NAN},
        {"blender not ready", true, false, true, true, 0.8f, 0.5f, false, true, NAN},
        {"blender ready ignores the end", true, true, true, true, 0.8f, 0.5f, true, true, 0.5f},
    };
    for (const Case& c : cases) {
        auto state = NewState();
        if (c.blenders)
            state->flags |= cModelAnimationState::kFlagBlenders;
        FakePlayer player(0, 1.0f, c.ready);
        player.mTime = c.time;
        AnimationChannelRecord channel{&player, uint8_t(c.active), uint8_t(c.stopAtEnd)};
        EXPECT_EQ(state->AdvanceChannel(channel, c.dt), c.ran) << c.name;
        EXPECT_EQ(channel.active != 0, c.stillActive) << c.name;
        // NaN marks the cases in which the player must not be touched. It equals nothing, itself
        // included, so it has to be found with isnan.
        if (std::isnan(c.advanced))
            EXPECT_TRUE(player.mAdvanced.empty()) << c.name;
        else {
            ASSERT_EQ(player.mAdvanced.size(), 1u) << c.name;
            // From 0.8 a step of 0.5 would pass the end at 1, so a channel that stops there gets
            // the remaining 0.2. The looping one gets the full 0.5 and leaves the wrap to its
            // player.
            EXPECT_FLOAT_EQ(player.mAdvanced[0], c.advanced) << c.name;
        }
    }
}

TEST(ModelAnimationStateTest, UpdateMovesThePoseOnlyWhenSomethingRan)
{
    auto state = NewState();
    auto* player = new FakePlayer(0, 1.0f);
    // The second argument makes the channel stop at its end, which the later updates rely on.
    state->AddPoseChannel(player, true);
    state->Update(0.25f);
    EXPECT_EQ(state->poseCounter, 1);
    state->Update(1.0f); // runs to the end and stops
    EXPECT_EQ(state->poseCounter, 2);
    // The channel became inactive at its end, so nothing ran. The counter stays at 2 and a
    // finished animation costs no new palette.
    state->Update(1.0f);
    EXPECT_EQ(state->poseCounter, 2);
    EXPECT_EQ(player->mAdvanced, (std::vector<float>{0.25f, 0.75f}));
}

TEST(ModelAnimationStateTest, APartWithoutControllerEvaluatesToIdentity)
{
    cModelAnimationPart part;
    FakePlayer evaluator(3);
    part.evaluator = &evaluator;
    // The 7s show that the output is really written, not just left alone. The size is three bones
    // of 12 floats.
    part.output.assign(36, 7.0f);
    ASSERT_TRUE(cModelAnimationState::EvaluatePartPose(part, nullptr));
    ASSERT_EQ(part.output.size(), 36u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Entry(part.output, i), kIdentity) << i;
    // Without a controller the identity is written directly; the evaluator only supplies the bone
    // count.
    EXPECT_EQ(evaluator.mEvaluations, 0);

    cModelAnimationPart none;
    EXPECT_FALSE(cModelAnimationState::EvaluatePartPose(none, nullptr));
}

TEST(ModelAnimationStateTest, WithoutEvaluatorsTheMeshesDrawUnskinned)
{
    auto state = NewState();
    state->AddPiece({-1, 0, 0, 0, 0, 0});
    MeshDrawContext context;
    // Cleared first so that the 1 checked below must come from PrepareSkinPalette.
    context.noSkinning = 0;
    state->PrepareSkinPalette(context);
    EXPECT_EQ(context.noSkinning, 1);
    EXPECT_EQ(context.boneCount, 0);
    float out[12];
    EXPECT_EQ(state->GetPalette(out), 0);
}

TEST(ModelAnimationStateTest, ThePaletteIsRebuiltOnlyWhenThePoseMoved)
{
    auto state = NewState();
    auto* evaluator = new FakePlayer(2);
    // An evaluator with 4 weights raises manyWeights in the draw context.
    evaluator->mWeights = 4;
    state->AddPart(evaluator, nullptr);
    state->AddPiece({0, 2, 0, 0, 0, 0});
    MeshDrawContext context;
    state->PrepareSkinPalette(context);
    EXPECT_EQ(context.noSkinning, 0);
    EXPECT_EQ(context.boneCount, 2);
    EXPECT_EQ(context.manyWeights, 1);
    EXPECT_EQ(evaluator->mEvaluations, 1);
    EXPECT_EQ(state->palette[12], 1.0f); // bone 1 at time 0
    // Overwriting an entry makes a rebuild visible: 42 survives as long as the pose hasn't moved,
    // and 1 returns after MovePose.
    state->palette[12] = 42.0f;
    state->PrepareSkinPalette(context);
    EXPECT_EQ(evaluator->mEvaluations, 1);
    EXPECT_EQ(state->palette[12], 42.0f);
    state->MovePose();
    state->PrepareSkinPalette(context);
    EXPECT_EQ(evaluator->mEvaluations, 2);
    EXPECT_EQ(state->palette[12], 1.0f);
}

TEST(ModelAnimationStateTest, PiecesWithoutAPartAreIdentityAndExternalMatricesComeFirst)
{
    auto state = NewState();
    auto* evaluator = new FakePlayer(2);
    // At time 10 the part's two entries would start with 10 and 11, which can't be confused with
    // the 5 of the external matrices.
    evaluator->mTime = 10;
    state->AddPart(evaluator, nullptr);
    state->AddPiece({0, 2, 0, 0, 0, 0});
    state->AddPiece({-1, 3, 2, 0, 0, 0});
    std::vector<float> external(24, 0.0f);
    external[0] = external[12] = 5.0f;
    // Two external matrices cover exactly the part's two entries. The three entries of the second
    // piece have neither a part nor an external matrix and become the identity.
    state->SetExternalPalette(2, external.data());
    MeshDrawContext context;
    state->PrepareSkinPalette(context);
    EXPECT_EQ(context.boneCount, 5);
    ASSERT_EQ(state->palette.size(), 60u);
    EXPECT_EQ(Entry(state->palette, 0), Entry(external, 0));
    EXPECT_EQ(Entry(state->palette, 1), Entry(external, 1));
    for (size_t i = 2; i < 5; ++i)
        EXPECT_EQ(Entry(state->palette, i), kIdentity) << i;

    std::vector<float> out(60, -1.0f);
    EXPECT_EQ(state->GetPalette(out.data()), 5);
    EXPECT_EQ(out, state->palette);
}

TEST(ModelAnimationStateTest, SetTimeIgnoresBadTimesAndPieces)
{
    // Times beyond 10000 in either direction, a denormal, infinity and NaN are refused. The limit
    // itself is allowed, as the -10000 below shows.
    const float bad[] = {10000.5f, -20000.0f, 1e-40f, std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
    auto state = NewState();
    auto* evaluator = new FakePlayer(1);
    state->AddPart(evaluator, nullptr);
    state->AddPiece({0, 1, 0, 0, 0, 0});
    for (float t : bad)
        state->SetTime(0, 0, t, false);
    // The piece number is checked like the time: 1 is past the single piece and -1 is before it,
    // and neither moves a clock or the pose.
    state->SetTime(0, 1, 2.5f, false);
    state->SetTime(0, -1, 2.5f, false);
    EXPECT_EQ(evaluator->mSetTimes, 0);
    EXPECT_EQ(state->poseCounter, 0);
    state->SetTime(0, 0, -10000.0f, false);
    EXPECT_EQ(evaluator->mTime, -10000.0f);
    EXPECT_EQ(state->poseCounter, 1);
    EXPECT_EQ(state->parts[0].active, 0) << "a controller stops at the time set";

    // By key, normalized by each source's duration.
    int walk = 0;
    evaluator->mSource = &walk;
    evaluator->mDuration = 4.0f;
    auto* other = new FakePlayer(0, 2.0f);
    state->AddPoseChannel(other, false);
    // The piece was added with no bone-map records, so the new entry would not be looked at
    // without this count.
    state->pieces[0].boneMapCount = 1;
    state->boneMap = {{0x10, &walk}};
    const int64_t before = state->poseCounter;
    state->SetTime(0x10, 0, 0.5f, true);
    // Half of the source's 4 seconds is 2. The duration used is that of the player found for the
    // key.
    EXPECT_EQ(evaluator->mTime, 2.0f);
    EXPECT_EQ(other->mSetTimes, 0) << "another source";
    EXPECT_EQ(state->poseCounter, before + 1);
    // A key no channel plays moves neither a player nor the pose.
    state->SetTime(0x20, 0, 0.25f, true);
    EXPECT_EQ(evaluator->mTime, 2.0f);
    EXPECT_EQ(state->poseCounter, before + 1);
    // The address of the local pointer variable is merely a value that differs from every player's
    // source.
    state->boneMap = {{0x10, &walk}, {0x20, &other}};
    state->pieces[0].boneMapCount = 2;
    state->SetTime(0x20, 0, 0.25f, true);
    EXPECT_EQ(state->poseCounter, before + 1) << "a source no player plays";
    state->SetTime(0, 0, 0.5f, true);
    // Key 0 addresses the players of all sources, each scaled by its own duration: half of 2
    // seconds is 1.
    EXPECT_EQ(other->mTime, 1.0f);
}

TEST(ModelAnimationStateTest, BoneCountsFromDataStayInsideThePalette)
{
    // 300 entries cannot reach the shaders: the external count (none) is used.
    auto state = NewState();
    state->AddPart(new FakePlayer(200), nullptr);
    state->AddPart(new FakePlayer(100), nullptr);
    state->AddPiece({0, 200, 0, 0, 0, 0});
    // The second piece starts where the first ends, at entry 200, and brings the total to 300. All
    // of them are still built, but the draw context reports the external count, here 0, instead of
    // 300.
    state->AddPiece({1, 100, 200, 0, 0, 0});
    MeshDrawContext context;
    state->PrepareSkinPalette(context);
    EXPECT_EQ(context.noSkinning, 0);
    EXPECT_EQ(context.boneCount, 0);
    EXPECT_EQ(state->palette.size(), 300u * 12);

    // Ranges past the palette are cut; an evaluator with more bones than its piece writes
    // only the piece's share.
    auto cut = NewState();
    cut->AddPart(new FakePlayer(20), nullptr);
    cut->AddPiece({0, 10, 0, 0, 0, 0});
    // Entries 250 to 299 lie too far out to count, so the palette stays at the 10 entries of the
    // first piece.
    cut->AddPiece({-1, 50, 250, 0, 0, 0});
    // Covers entries 5 to 9, which the first piece has filled already. Pieces are applied in
    // order, so the later identity wins there while entry 4 keeps the part's matrix.
    cut->AddPiece({-1, 5, 5, 0, 0, 0});
    cut->PrepareSkinPalette(context);
    EXPECT_EQ(context.boneCount, 10);
    ASSERT_EQ(cut->palette.size(), 120u);
    EXPECT_EQ(cut->palette[12 * 4], 4.0f) << "bone 4 of the part";
    EXPECT_EQ(Entry(cut->palette, 6), kIdentity) << "the third piece's identity over the part";
    std::vector<float> out(120, 0.0f);
    EXPECT_EQ(cut->GetPalette(out.data()), 10);
}

TEST(ModelAnimationStateTest, PieceQueriesStayInsideTheBoneMap)
{
    auto state = NewState();
    auto* evaluator = new FakePlayer(1, 2.5f);
    state->AddPart(evaluator, nullptr);
    state->AddPoseChannel(new FakePlayer(0, 4.0f), false);
    // Three records from record 0, the first of which is left out when the caller asks for that:
    // keys 10, 11, 12 or only 11, 12.
    state->AddPiece({0, 1, 0, 3, 1, 0});
    state->AddPiece({-1, 1, 1, 4, 0, 2}); // claims records 2 to 5 of a 4-record map
    state->boneMap = {{10, nullptr}, {11, nullptr}, {12, nullptr}, {13, nullptr}};
    uint32_t keys[8] = {};
    EXPECT_EQ(state->GetPieceBoneKeys(0, keys, false), 3);
    EXPECT_EQ(std::vector<uint32_t>(keys, keys + 3), (std::vector<uint32_t>{10, 11, 12}));
    EXPECT_EQ(state->GetPieceBoneKeys(0, keys, true), 2);
    EXPECT_EQ(keys[0], 11u);
    // Of the four records claimed from record 2 on, only 2 and 3 exist, so the result is keys 12
    // and 13.
    EXPECT_EQ(state->GetPieceBoneKeys(1, keys, false), 2);
    EXPECT_EQ(keys[1], 13u);
    EXPECT_EQ(state->GetPieceBoneKeys(2, keys, false), 0);

    // Part number -1 reaches the state's one part.
    state->SetPartTimes(-1, 1, 2, 3);
    EXPECT_EQ(std::vector<uint32_t>(state->parts[0].times, state->parts[0].times + 3), (std::vector<uint32_t>{1, 2, 3}));
    float start = -1, length = 0;
    EXPECT_TRUE(state->GetLongestDuration(0, &start, &length));
    EXPECT_EQ(start, 0.0f);
    // The longest of the part's 2.5 and the pose channel's 4 seconds.
    EXPECT_EQ(length, 4.0f);
    EXPECT_FALSE(state->GetLongestDuration(5, &start, &length));
}

TEST(ModelAnimationStateTest, SkeletonQueriesOfTheFirstPart)
{
    auto state = NewState();
    int32_t parents[8];
    EXPECT_EQ(state->GetBoneParents(parents), 0);
    // Codes: 0 root (next parent), 2 push root, make 1 the parent; 3 keep (2 under 1);
    // 1 pop (3 under 1, then back to root); 1 on an empty stack keeps root (4 and 5 under it).
    const uint32_t hierarchy[6] = {0, 2, 3, 1, 1, 3};
    const uint32_t ids[6] = {50, 51, 52, 53, 54, 55};
    Matrix4 bind[6];
    for (Matrix4& m : bind)
        m = Matrix4{};
    bind[1].m[12] = 2; // a translation by (2, 3, 4)
    bind[1].m[13] = 3;
    bind[1].m[14] = 4;
    bind[2] = Matrix4{};
    for (float& v : bind[2].m)
        v = 0; // singular
    // The skeleton has six bones while the piece has eight. The parents and matrices below cover
    // the six; the ids are filled up to eight, with 0 for the two that have no bone.
    state->AddPart(new FakePlayer(6), nullptr);
    state->parts[0].skeleton = {hierarchy, ids, 6};
    state->parts[0].bind = bind;
    state->AddPiece({0, 8, 0, 0, 0, 0});
    ASSERT_EQ(state->GetBoneParents(parents), 6);
    EXPECT_EQ(std::vector<int32_t>(parents, parents + 6), (std::vector<int32_t>{-1, 0, 1, 1, 0, 0}));

    std::vector<float> inverse(72, -9.0f);
    ASSERT_EQ(state->GetInverseBindMatrices(inverse.data(), false), 6);
    EXPECT_EQ(Entry(inverse, 0), kIdentity);
    // The inverse of a move by (2, 3, 4) is a move by its negative. The translation goes from
    // elements 12 to 14 of the bind matrix to the last column of the palette form.
    EXPECT_EQ(Entry(inverse, 1), (std::vector<float>{1, 0, 0, -2, 0, 1, 0, -3, 0, 0, 1, -4}));
    // A matrix that can't be inverted gives all zeros, not values left over from the -9 filling.
    EXPECT_EQ(Entry(inverse, 2), std::vector<float>(12, 0.0f));
    // With true the bind matrices come back uninverted, in the same three-row form.
    ASSERT_EQ(state->GetInverseBindMatrices(inverse.data(), true), 6);
    EXPECT_EQ(Entry(inverse, 1), (std::vector<float>{1, 0, 0, 2, 0, 1, 0, 3, 0, 0, 1, 4}));

    uint32_t out[8];
    ASSERT_EQ(state->GetPieceBoneIds(out), 8);
    EXPECT_EQ(std::vector<uint32_t>(out, out + 8), (std::vector<uint32_t>{50, 51, 52, 53, 54, 55, 0, 0}));
}

TEST(ModelAnimationStateTest, ArenaPartsDriveThePalette)
{
    using namespace tz::anim;
    ASSERT_TRUE(cGraphicsDevice::RegisterGraphicsTypes());
    // Has to come before SetScheme below, which is expected to find the generic scheme.
    RegisterBuiltInSchemes();
    // Three bones: 1 along x; a quarter turn about z and 1 along x; 2 up y. The
    // interpolator is bound to the animation at time 0.
    TestArena memory;
    // The sine and cosine of 45 degrees: as z and w of a quaternion they make a turn of 90 degrees
    // about z.
    const float h = std::sqrt(0.5f);
    Animation* animation = memory.MakeAnimation(
        {1, 2, 3},
        {{TestKey{0, {0, 0, 0, 1}, {1, 0, 0}}, TestKey{1, {0, 0, 0, 1}, {1, 0, 0}}},
         {TestKey{0, {0, 0, h, h}, {1, 0, 0}}, TestKey{1, {0, 0, h, h}, {1, 0, 0}}},
         {TestKey{0, {0, 0, 0, 1}, {0, 2, 0}}, TestKey{1, {0, 0, 0, 1}, {0, 2, 0}}}},
        1);
    const uint32_t layout = MakeLayout(1, 3);
    Interpolator* interpolator =
        Interpolator::Init(memory.Take(Interpolator::GetStorageSize(3, layout, false, false)), 3, layout, false, false);
    ASSERT_EQ(interpolator->SetScheme(kGenericScheme), 1);
    // Bound by hand because the state is to keep this interpolator. Binding also supplies the
    // channel ids that are read back as bone ids.
    ASSERT_EQ(interpolator->Bind(animation), 1);
    auto* flagWords = static_cast<uint32_t*>(memory.Take(12));
    flagWords[0] = flagWords[1] = flagWords[2] = 0;
    auto* offsets = static_cast<tz::anim::Matrix4*>(memory.Take(3 * sizeof(tz::anim::Matrix4)));
    for (int i = 0; i < 3; ++i)
        offsets[i] = tz::anim::Matrix4::Identity();
    auto* output = static_cast<float*>(memory.Take(36 * 4));
    auto* flagRecord = static_cast<PointerRecord*>(memory.Take(4));
    auto* offsetRecord = static_cast<PointerRecord*>(memory.Take(4));
    auto* outputRecord = static_cast<PointerRecord*>(memory.Take(4));
    ASSERT_TRUE(flagRecord->target.Set(flagWords) && offsetRecord->target.Set(offsets) &&
                outputRecord->target.Set(output));
    auto* record = static_cast<SkeletonToPalette*>(memory.Take(sizeof(SkeletonToPalette)));
    ASSERT_TRUE(record->interpolator.Set(interpolator) && record->output.Set(outputRecord) &&
                record->flags.Set(flagRecord) && record->offsets.Set(offsetRecord));
    record->evaluate = kEvaluatePalette;
    // The marker has key 5 and no animation linked to it, so its bone-map entry has a null source.
    ArenaRecordA marker{5, 0, {0, 0, 0}, {1, 0, 0}, 0, 0xFFFFFFFFu};
    cObjectArenaResource* arena = MakeArena({{kSkeletonToPaletteTypeId, record, sizeof(SkeletonToPalette)},
                                             {kAnimationTypeId, animation, animation->size},
                                             {kArenaRecordATypeId, &marker, sizeof marker}});

    // Markers would choose blenders; the property keeps the arena's own interpolators.
    AppPropertyList().SetBool(0x0138FDBE, true);
    auto state = NewState();
    state->InitFromModel(arena);
    // The property affects the whole program and is needed only during InitFromModel, so it is put
    // back before any check can leave the test early.
    AppPropertyList().SetBool(0x0138FDBE, false);
    EXPECT_FALSE(state->UsesBlenders());
    ASSERT_EQ(state->parts.size(), 1u);
    ASSERT_EQ(state->pieces.size(), 1u);
    EXPECT_EQ(state->pieces[0].part, 0);
    EXPECT_EQ(state->pieces[0].boneCount, 3);
    EXPECT_EQ(state->flags & (cModelAnimationState::kFlagFromArena | cModelAnimationState::kFlagMarkers),
              cModelAnimationState::kFlagFromArena | cModelAnimationState::kFlagMarkers);
    // With markers the bone map holds each marker's key and the animation it names (none).
    ASSERT_EQ(state->boneMap.size(), 1u);
    EXPECT_EQ(state->boneMap[0], (std::pair<uint32_t, const void*>(5, nullptr)));
    EXPECT_EQ(state->pieces[0].boneMapCount, 1);
    EXPECT_EQ(state->pieces[0].boneMapSkip, 0);

    MeshDrawContext context;
    state->PrepareSkinPalette(context);
    EXPECT_EQ(context.noSkinning, 0);
    EXPECT_EQ(context.boneCount, 3);
    ASSERT_EQ(state->palette.size(), 36u);
    // Bone 0: row 0 holds the x column with its translation 1.
    EXPECT_NEAR(state->palette[3], 1.0f, 1e-5f);
    // Bone 2: its 2 up, turned a quarter by bone 1, cancels the 2 along x.
    EXPECT_NEAR(state->palette[24 + 3], 0.0f, 1e-5f);
    // The bones' ids are the channel ids of the animation the interpolator plays.
    uint32_t ids[3] = {};
    ASSERT_EQ(state->GetPieceBoneIds(ids), 3);
    EXPECT_EQ(std::vector<uint32_t>(ids, ids + 3), (std::vector<uint32_t>{1, 2, 3}));

    state->Update(0.25f);
    EXPECT_EQ(state->poseCounter, 1);
    // The state advances the arena's own interpolator and not a copy, so the step shows in the
    // object the test built.
    EXPECT_FLOAT_EQ(interpolator->Time(), 0.25f);
    float start, length;
    ASSERT_TRUE(state->GetLongestDuration(0, &start, &length));
    EXPECT_EQ(length, 1.0f);
    state.reset();
    EXPECT_EQ(arena->Release(), 0);

    // A static state reads nothing of the arena.
    cObjectArenaResource* again = MakeArena({{kSkeletonToPaletteTypeId, record, sizeof(SkeletonToPalette)}});
    auto still = NewState();
    // Set before InitFromModel, which then makes one piece without a part although the arena has a
    // skeleton record.
    still->SetFlags(true, false);
    still->InitFromModel(again);
    EXPECT_TRUE(still->parts.empty());
    ASSERT_EQ(still->pieces.size(), 1u);
    EXPECT_EQ(still->pieces[0].part, -1);
    still.reset();
    again->Release();
}

TEST(ModelAnimationStateTest, PlayingReachesThePlayersOfTheMatchingSources)
{
    // Only the addresses matter: each variable serves as the identity of one source, matched
    // between the players and the bone map.
    int walk = 0, run = 0;
    auto state = NewState();
    auto* walker = new FakePlayer(1);
    walker->mSource = &walk;
    auto* runner = new FakePlayer(0);
    runner->mSource = &run;
    state->AddPart(walker, nullptr);
    state->AddPoseChannel(runner, false);
    // Both players are stopped first, so that an active flag of 1 below must come from SetPlaying.
    state->parts[0].active = 0;
    state->poseChannels[0].active = 0;
    state->AddPiece({0, 1, 0, 2, 2, 0});
    state->boneMap = {{0x10, &walk}, {0x20, &run}};

    EXPECT_FALSE(state->SetPlaying(0x30, 0, true, 0, false)) << "no source of that key";
    EXPECT_FALSE(state->SetPlaying(0x10, 1, true, 0, false)) << "no such piece";
    // Key 0x10 leads through the bone map to the walker, which is started at 0.5 with stop-at-end
    // set; the runner plays another source and stays inactive.
    EXPECT_TRUE(state->SetPlaying(0x10, 0, true, 0.5f, true));
    EXPECT_EQ(state->parts[0].active, 1);
    EXPECT_EQ(state->parts[0].once, 1);
    EXPECT_EQ(walker->mTime, 0.5f);
    EXPECT_EQ(state->poseChannels[0].active, 0);
    // Key 0 starts both players at 0.25. It also replaces the walker's earlier stop-at-end choice,
    // so once goes back to 0.
    EXPECT_TRUE(state->SetPlaying(0, 0, true, 0.25f, false));
    EXPECT_EQ(state->poseChannels[0].active, 1);
    EXPECT_EQ(runner->mTime, 0.25f);
    EXPECT_EQ(state->parts[0].once, 0);
    // A stop-at-end part runs to its end and stops there.
    EXPECT_TRUE(state->SetPlaying(0x10, 0, true, 0.75f, true));
    state->Update(0.5f);
    EXPECT_EQ(state->parts[0].active, 0);
    // From 0.75 only 0.25 of the 0.5 is used, which leaves the clock exactly at the duration of 1.
    EXPECT_EQ(walker->mTime, 1.0f);
}

// A channel's length is the duration of the player that plays the source of its key on the
// piece; a key the piece has no source for (or key 0) is a missing channel of length 0.
TEST(ModelAnimationStateTest, AChannelsLengthIsTheDurationOfThePlayerOfItsSource)
{
    int walk = 0, run = 0, idle = 0;
    auto state = NewState();
    auto* walker = new FakePlayer(1, 2.5f);
    walker->mSource = &walk;
    auto* runner = new FakePlayer(0, 0.75f);
    runner->mSource = &run;
    state->AddPart(walker, nullptr);
    state->AddPoseChannel(runner, false);
    state->AddPiece({0, 1, 0, 3, 3, 0});
    // The third source is in the map, but neither player has it. This separates a key without a
    // player from a key the piece doesn't know; both give length 0.
    state->boneMap = {{0x10, &walk}, {0x20, &run}, {0x30, &idle}};
    EXPECT_EQ(state->GetChannelLength(0x10, 0), 2.5f);
    EXPECT_EQ(state->GetChannelLength(0x20, 0), 0.75f);
    EXPECT_EQ(state->GetChannelLength(0x30, 0), 0.0f) << "a source nothing plays";
    EXPECT_EQ(state->GetChannelLength(0x40, 0), 0.0f) << "no source of that key";
    EXPECT_EQ(state->GetChannelLength(0, 0), 0.0f);
    EXPECT_EQ(state->GetChannelLength(0x10, 1), 0.0f) << "no such piece";
}

TEST(ModelAnimationStateTest, PartTransformsCarryTheBindOffsetUnderThem)
{
    auto state = NewState();
    state->AddPart(new FakePlayer(1), nullptr);
    state->AddPiece({0, 1, 0, 0, 0, 0});
    state->AddPiece({-1, 1, 1, 0, 0, 0});
    Transform placed;
    const float up[3] = {0, 2, 0};
    placed.SetPosition(up);
    state->SetPartTransform(0, placed);
    EXPECT_EQ(std::vector<float>(state->parts[0].placement.mPosition, state->parts[0].placement.mPosition + 3),
              (std::vector<float>{0, 2, 0}));
    const float along[3] = {1, 0, 0};
    // Changing the offset alone doesn't alter the stored placement; the two are combined in
    // SetPartTransform, which is why it is called again below.
    state->parts[0].offset.SetPosition(along);
    state->parts[0].offset.SetScale(2);
    state->SetPartTransform(0, placed);
    // The offset first (x 2, then 1 along x), then the placement (2 up).
    EXPECT_EQ(std::vector<float>(state->parts[0].placement.mPosition, state->parts[0].placement.mPosition + 3),
              (std::vector<float>{1, 2, 0}));
    // The offset's scale reaches the placement, but the 2 up is not doubled. In the other order
    // the position would be (1, 4, 0).
    EXPECT_EQ(state->parts[0].placement.mScale, 2.0f);
    const Transform before = state->parts[0].placement;
    // Neither the piece without a part nor the piece number 7, which doesn't exist, may change the
    // placement of part 0.
    state->SetPartTransform(1, Transform()); // a piece without a part
    state->SetPartTransform(7, Transform());
    EXPECT_EQ(state->parts[0].placement.mPosition[0], before.mPosition[0]);
}

} // namespace
