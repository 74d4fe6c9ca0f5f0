/*
 * Checks Animation on small models built in memory: key sampling, node matrices and palette,
 * looping and stopping, clip lookup and the refusal of broken data. A test describes nodes, clips
 * and tracks; Anim turns that into an asset and an animation, which SetTime evaluates or Advance
 * moves on. Key times and clip lengths are in frames while the calls take seconds, at 30 frames a
 * second. Matrices use row vectors, with the translation in elements 12 to 14. The last test plays
 * a model file that came through the reader.
 */
#include "graphics/renderers/models/Animation.h"
#include "graphics/renderers/models/tests/AnimationTestSupport.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/renderers/resources/GameModelReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr float kEps = 1e-5f;

// One reference on the asset and one on the animation, both dropped at the end.
struct Anim
{
    explicit Anim(const AnimModelDesc& desc) : asset(MakeAnimatedAsset(desc)), anim(new Animation(asset))
    {
        anim->AddRef();
    }
    ~Anim()
    {
        anim->Release();
        asset->Release();
    }
    Animation* operator->() const { return anim; }
    // Points into the animation's own matrices: elements 0, 4 and 8 start the rotated and scaled
    // axes, 12 the position.
    const float* World(int node) const { return anim->GetWorldMatrices()[node].m; }

    // Must stay declared before anim: members are initialised in this order, and the animation is
    // constructed from the asset.
    cGameModelAsset* asset;
    Animation* anim;
};

// One root node with an identity bind and one clip with id 7. The default length of 30 frames
// makes the clip one second long.
AnimModelDesc OneNode(std::vector<AnimTrackDesc> tracks, float length = 30.0f)
{
    AnimModelDesc desc;
    desc.nodes = {AnimNode(-1)};
    desc.clips = {{"walk", 7, length, std::move(tracks)}};
    return desc;
}

// Compares the first three elements; the fourth element of a matrix row is not looked at.
void ExpectRow(const float* row, float x, float y, float z)
{
    EXPECT_NEAR(row[0], x, kEps);
    EXPECT_NEAR(row[1], y, kEps);
    EXPECT_NEAR(row[2], z, kEps);
}

TEST(Animation, TimesOutsideTheKeysGiveTheEndKeysExactly)
{
    Anim a(OneNode({{0, Animation::kTranslation, {10, 20}, {1.1f, 2.2f, 3.3f, 4.4f, 5.5f, 6.6f}}}));
    ASSERT_TRUE(a->HasData());
    // Outside the keys the comparison is exact, so the end key has to come through unchanged
    // rather than as a blend that rounds.
    a->SetTime(0.0f); // frame 0, before the first key
    EXPECT_EQ(a.World(0)[12], 1.1f);
    EXPECT_EQ(a.World(0)[13], 2.2f);
    EXPECT_EQ(a.World(0)[14], 3.3f);
    a->SetTime(1.0f); // frame 30, after the last key
    EXPECT_EQ(a.World(0)[12], 4.4f);
    EXPECT_EQ(a.World(0)[14], 6.6f);
    a->SetTime(0.5f); // frame 15: halfway
    ExpectRow(a.World(0) + 12, 2.75f, 3.85f, 4.95f);
}

TEST(Animation, TheKeySearchFindsTheSpanAmongManyKeys)
{
    // The values double from key to key, so picking the wrong span gives a visibly different
    // result: one span earlier would blend 2 and 4, not 4 and 8.
    Anim a(OneNode({{0, Animation::kTranslation, {0, 3, 6, 9, 12, 15}, {0, 0, 0, 1, 0, 0, 2, 0, 0, 4, 0, 0, 8, 0, 0, 16, 0, 0}}}));
    a->SetTime(10.5f / 30.0f); // frame 10.5: between keys 3 (4) and 4 (8), weight 0.5
    EXPECT_NEAR(a.World(0)[12], 6.0f, kEps);
    a->SetTime(3.0f / 30.0f); // exactly on key 1
    EXPECT_NEAR(a.World(0)[12], 1.0f, kEps);
}

TEST(Animation, OppositeSignKeysTakeTheShorterArc)
{
    // 0 and 90 degrees about z, the second stored negated: halfway is 45 degrees.
    const float h = std::sqrt(0.5f);
    // The dot product of the two keys is negative, so one has to be negated before blending.
    // Without that the blend would go the long way round and give -135 degrees at the halfway
    // point.
    Anim a(OneNode({{0, Animation::kRotation, {0, 30}, {0, 0, 0, 1, 0, 0, -h, -h}}}));
    a->SetTime(0.5f);
    ExpectRow(a.World(0) + 0, h, h, 0);
    ExpectRow(a.World(0) + 4, -h, h, 0);
    ExpectRow(a.World(0) + 8, 0, 0, 1);
}

TEST(Animation, NearbyRotationKeysBlendLinearlyAndStayFinite)
{
    // Equal keys (sin of the angle 0) and keys 4 degrees apart about z.
    const float s2 = std::sin(2.0f * 3.14159265f / 180.0f), c2 = std::cos(2.0f * 3.14159265f / 180.0f);
    // A spherical blend divides by the sine of the angle between the keys, which is 0 here and
    // would give NaN; equal keys therefore need the linear path.
    Anim same(OneNode({{0, Animation::kRotation, {0, 30}, {0, 0, s2, c2, 0, 0, s2, c2}}}));
    same->SetTime(0.5f);
    const float* q = same->GetPoses()[0].rotation.v;
    EXPECT_NEAR(q[2], s2, kEps);
    EXPECT_NEAR(q[3], c2, kEps);

    Anim near(OneNode({{0, Animation::kRotation, {0, 30}, {0, 0, 0, 1, 0, 0, s2, c2}}}));
    // Frame 7.5 of 30, so the weight is 0.25. Without normalising, w would be 0.9998477, well
    // outside the tolerance below.
    near->SetTime(0.25f);
    // normalise(0.75 (0,0,0,1) + 0.25 (0,0,s2,c2)), worked out by a short script:
    // z = 0.0087259, w = 0.9999619.
    q = near->GetPoses()[0].rotation.v;
    EXPECT_NEAR(q[2], 0.0087259f, 2e-6f);
    EXPECT_NEAR(q[3], 0.9999619f, 2e-6f);
    EXPECT_NEAR(q[2] * q[2] + q[3] * q[3], 1.0f, kEps);
}

TEST(Animation, AChildOfAScaledParentKeepsItsSizeButItsOffsetScales)
{
    AnimModelDesc desc;
    desc.nodes = {AnimNode(-1), AnimNode(0)};
    // The parent doubles in size and the child is offset by (1, 0.5, 0). The child's position
    // becomes (2, 1, 0) while its axes keep length 1.
    desc.clips = {{"grow", 1, 30, {{0, Animation::kScale, {0}, {2, 2, 2}}, {1, Animation::kTranslation, {0}, {1, 0.5f, 0}}}}};
    Anim a(desc);
    a->SetTime(0.0f);
    ExpectRow(a.World(0) + 0, 2, 0, 0);
    ExpectRow(a.World(1) + 0, 1, 0, 0);
    ExpectRow(a.World(1) + 4, 0, 1, 0);
    ExpectRow(a.World(1) + 8, 0, 0, 1);
    ExpectRow(a.World(1) + 12, 2, 1, 0);
}

TEST(Animation, ThePaletteIsTheInverseBindTimesTheWorldTransposed)
{
    AnimModelDesc desc;
    desc.nodes = {AnimNode(-1, -1, 0, 0)}; // bound at x = 1
    desc.clips = {{"move", 1, 30, {{0, Animation::kTranslation, {0}, {3, 0, 0}}}}};
    Anim a(desc);
    // Before any evaluation: identity palette, world = the bind matrix.
    const Animation::PaletteEntry* p = a->GetPalette();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0].rows[0].v[3], 0.0f);
    EXPECT_EQ(p[0].rows[1].v[1], 1.0f);
    ExpectRow(a.World(0) + 12, 1, 0, 0);
    a->SetTime(0.0f);
    // The inverse bind moves x by -1 and the animated world by +3, which leaves 2. Transposed, the
    // translation sits in the fourth column.
    const float expected[3][4] = {{1, 0, 0, 2}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(p[0].rows[r].v[c], expected[r][c], kEps) << r << "," << c;
}

TEST(Animation, ASingularBindMatrixGivesAZeroWorld)
{
    AnimModelDesc desc;
    // The first row is zero, so the matrix has no inverse to serve as the starting world. The
    // resource still counts as having data; the world comes out as zeros, element 15 included.
    desc.nodes = {{-1, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 5, 5, 1}}};
    desc.clips = {{"c", 1, 30, {}}};
    Anim a(desc);
    ASSERT_TRUE(a->HasData());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(a.World(0)[i], 0.0f);
}

// A loop limit and how far a one-second clip gets with it; the advance after playingAdvances is
// the one that must stop it.
struct LoopCase
{
    int32_t limit;
    int playingAdvances; // advances of 0.75 s that leave it playing
};

TEST(Animation, LoopLimitsWrapAndStopAtTheRightEnd)
{
    // A one-second clip (30 frames) advanced by 0.75 s a step.
    for (const LoopCase& c : {LoopCase{3, 4}, LoopCase{0, 1}, LoopCase{1, 1}}) {
        Anim a(OneNode({}, 30));
        a->mLoopLimit = c.limit;
        a->Play();
        for (int i = 0; i < c.playingAdvances; ++i) {
            a->Advance(0.75f);
            EXPECT_TRUE(a->mFlags & Animation::kPlaying) << c.limit << " step " << i;
        }
        a->Advance(0.75f);
        EXPECT_FALSE(a->mFlags & Animation::kPlaying) << c.limit;
        EXPECT_EQ(a->mTime, 1.0f) << c.limit;
        EXPECT_EQ(a->mLoopsDone, c.limit) << c.limit;
    }
    // Limit 3: 0.75, 1.5 -> 0.5 (first wrap), 1.25 -> 0.25 (second), 1.0, then the third end.
    Anim a(OneNode({}, 30));
    a->mLoopLimit = 3;
    a->Play();
    // The fourth advance lands exactly on 1.0 and neither wraps nor stops; the clip has to pass
    // the end for that. These values are exact in binary, so the times can be compared without a
    // tolerance.
    const float times[] = {0.75f, 0.5f, 0.25f, 1.0f};
    for (float t : times) {
        a->Advance(0.75f);
        EXPECT_EQ(a->mTime, t);
    }
}

TEST(Animation, StoppingRespectsTheDirectionAndTheRewindBit)
{
    struct Case
    {
        float speed;
        bool rewind;
        float end;
    };
    // The clip lasts 1.5 s and starts from 0.75. Backwards it runs to -0.25, forwards to 1.75. The
    // rewind bit sends it to where its direction begins (1.5 backwards, 0 forwards); without the
    // bit it stays at the end it reached.
    for (const Case& c : {Case{-1, true, 1.5f}, Case{-1, false, 0}, Case{1, true, 0}, Case{1, false, 1.5f}}) {
        Anim a(OneNode({}, 45));
        a->mSpeed = c.speed;
        if (c.rewind)
            a->mFlags |= Animation::kRewind;
        a->SetTime(0.75f);
        a->Play();
        a->Advance(1.0f);
        EXPECT_FALSE(a->mFlags & Animation::kPlaying);
        EXPECT_FLOAT_EQ(a->mTime, c.end) << c.speed << " " << c.rewind;
    }
}

TEST(Animation, ClipInfoReportsSecondsAndFindsClips)
{
    AnimModelDesc desc = OneNode({}, 45);
    desc.clips.push_back({"idle", 9, 60, {}});
    Anim a(desc);
    const char* name = nullptr;
    int32_t id = 0;
    float length = 0;
    EXPECT_EQ(a->GetClipInfo(1, &name, &id, &length), 1);
    EXPECT_STREQ(name, "idle");
    EXPECT_EQ(id, 9);
    EXPECT_EQ(length, 2.0f);
    // Index 2 is one past the last clip: the result is -1, and the name is still set to a
    // printable string.
    EXPECT_EQ(a->GetClipInfo(2, &name, &id, &length), -1);
    EXPECT_STREQ(name, "OUTOFRANGE");
    EXPECT_EQ(a->FindClip(9), 1);
    EXPECT_EQ(a->FindClip(8), -1);
    // An index out of range leaves the current clip as it was.
    a->SetClip(5);
    EXPECT_EQ(a->mClip, 0);
    a->SetClip(1);
    EXPECT_EQ(a->mClip, 1);
}

TEST(Animation, AResourceWithoutSkeletonOrClipsHasNoData)
{
    AnimModelDesc noSkeleton = OneNode({});
    noSkeleton.noSkeleton = true;
    AnimModelDesc noClips = OneNode({});
    noClips.clips.clear();
    // Either part alone is not enough: the first model still has clip 7 but no skeleton, the
    // second a skeleton but no clips. The calls below must then do nothing, and Play must not even
    // set its flag.
    for (const AnimModelDesc& desc : {noSkeleton, noClips}) {
        Anim a(desc);
        EXPECT_FALSE(a->HasData());
        const char* name = nullptr;
        a->GetClipInfo(0, &name, nullptr, nullptr);
        EXPECT_STREQ(name, "OUTOFRANGE");
        EXPECT_EQ(a->GetPalette(), nullptr);
        a->Play();
        a->Advance(1.0f);
        a->SetTime(1.0f);
        EXPECT_EQ(a->mFlags, 0u);
        EXPECT_EQ(a->FindClip(7), -1);
    }
    Animation none(nullptr);
    EXPECT_FALSE(none.HasData());
}

TEST(Animation, TablesThatDoNotFitTheDataAreaAreRefused)
{
    AnimModelDesc manyNodes = OneNode({});
    manyNodes.nodeCountOverride = 1000000;
    AnimModelDesc hugeNodes = OneNode({});
    // At 80 bytes a node this count comes to -80 in signed 32-bit arithmetic, which a plain
    // comparison with the size of the data area would let through.
    hugeNodes.nodeCountOverride = 0x7FFFFFFF;
    AnimModelDesc negativeNodes = OneNode({});
    negativeNodes.nodeCountOverride = -2;
    AnimModelDesc manyClips = OneNode({});
    manyClips.clipCountOverride = 50000;
    AnimModelDesc badParent;
    // A parent has to come before its child in the node table, so a node that names itself is
    // refused.
    badParent.nodes = {AnimNode(-1), AnimNode(1)}; // its own index
    badParent.clips = {{"c", 1, 30, {}}};
    AnimModelDesc negativeParent = badParent;
    // Node 1 as a second root is refused too; in the accepted models here -1 stands at node 0.
    negativeParent.nodes[1].parent = -1;
    int index = 0;
    for (const AnimModelDesc& desc : {manyNodes, hugeNodes, negativeNodes, manyClips, badParent, negativeParent}) {
        SCOPED_TRACE(index++);
        Anim a(desc);
        EXPECT_FALSE(a->HasData());
        EXPECT_EQ(a->GetPalette(), nullptr);
    }
}

TEST(Animation, BrokenTracksAreSkippedAndTheRestPlays)
{
    const AnimTrackDesc good{0, Animation::kTranslation, {0}, {7, 8, 9}};
    const AnimTrackDesc badNode{3, Animation::kTranslation, {0}, {1, 1, 1}};
    const AnimTrackDesc negativeNode{-1, Animation::kTranslation, {0}, {1, 1, 1}};
    const AnimTrackDesc noKeys{0, Animation::kScale, {}, {}};
    const AnimTrackDesc tooManyKeys{0, Animation::kScale, {0}, {5, 5, 5}, 100000};
    // The last arrays of the data area: two rotation keys with one key's values.
    const AnimTrackDesc shortValues{0, Animation::kRotation, {0, 1}, {0, 0, 0, 1}};
    const AnimTrackDesc badKind{0, 4, {0}, {1, 1, 1}};
    const AnimTrackDesc fallingTimes{0, Animation::kScale, {5, 1}, {3, 3, 3, 4, 4, 4}};
    // shortValues has to stay last: with another track's arrays behind it, those bytes would
    // supply the four missing floats and the track would fit. The good track sits among broken
    // ones, so skipping has to carry on past each of them.
    Anim a(OneNode({badNode, good, negativeNode, noKeys, tooManyKeys, badKind, fallingTimes, shortValues}));
    ASSERT_TRUE(a->HasData());
    EXPECT_EQ(a->GetTrackCount(0), 1);
    a->SetTime(0.0f);
    // The axes are still unit length and unturned, so none of the broken scale or rotation tracks
    // took effect.
    ExpectRow(a.World(0) + 0, 1, 0, 0);
    ExpectRow(a.World(0) + 12, 7, 8, 9);
}

} // namespace

namespace {

TEST(Animation, TheSampleAnimatedModelReadsAndPlaysThroughTheReader)
{
    std::ifstream file(QM_GAME_MODEL_DATA "/animated.bmdl", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    auto* asset = new cGameModelAsset;
    asset->AddRef();
    ASSERT_TRUE(GameModelReader::ReadGameModelImage(bytes.data(), bytes.size(), *asset, {}));
    auto* anim = new Animation(asset);
    anim->AddRef();
    ASSERT_TRUE(anim->HasData());
    // These counts and the clip id describe the sample file and have to change along with it.
    EXPECT_EQ(anim->GetNodeCount(), 3);
    EXPECT_EQ(anim->GetTrackCount(0), 4);
    EXPECT_EQ(anim->FindClip(11), 0);
    anim->SetTime(0.5f);
    // Node 0 at (1.5, 0, 0); node 1 turned 45 degrees about z at (1.5, 1, 0); node 2 one unit
    // along node 1's turned y: (1.5 - 0.70711, 1.70711, 0).
    const float h = std::sqrt(0.5f);
    const float* w = anim->GetWorldMatrices()[1].m;
    ExpectRow(w + 0, h, h, 0);
    ExpectRow(w + 4, -h, h, 0);
    ExpectRow(w + 12, 1.5f, 1, 0);
    ExpectRow(anim->GetWorldMatrices()[2].m + 12, 1.5f - h, 1 + h, 0);
    // Node 1's palette: its bind (y = 1) undone, then its world: rows (c, -s, 0, 1.5 + s),
    // (s, c, 0, 1 - c), (0, 0, 1, 0).
    const Animation::PaletteEntry& p = anim->GetPalette()[1];
    const float expected[3][4] = {{h, -h, 0, 1.5f + h}, {h, h, 0, 1 - h}, {0, 0, 1, 0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(p.rows[r].v[c], expected[r][c], kEps) << r << "," << c;
    anim->Release();
    asset->Release();
}

} // namespace
