// The gait library: loading once, resource forms, default trajectories and the synthesised
// default set.
#include "animation/procedural/gait/GaitImage.h"
#include "animation/procedural/gait/GaitLibrary.h"
#include "animation/procedural/locomotion/LegGroup.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace ProceduralAnim::Gait {

namespace {

// A view that owns nothing. Passing a literal is fine within one call, because the temporary
// string lives until the full expression ends; a view kept longer would dangle.
std::span<const uint8_t> Bytes(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Folds to lower case, so `Gait2` and `gait2` give the same hash.
uint32_t Hash(const char* name)
{
    return Zo::StdC::FNV1HashString8(name, Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
}

// A group with just enough filled in for the gait code. Feet are dealt out in turn to two
// sub-groups, so three feet give two and one. The foot pointers are null: only their number may be
// used.
LegGroup Group(int32_t feet, int32_t slot)
{
    LegGroup group;
    group.footCountClass = slot;
    group.dutyFactor = 0.65f;
    group.subGroups.resize(2);
    for (int32_t f = 0; f < feet; ++f)
    {
        group.footIndices.push_back(f);
        group.subGroups[size_t(f % 2)].feet.push_back(nullptr);
    }
    return group;
}

class GaitLibraryTest : public ::testing::Test
{
protected:
    // Counts every request, including those that find nothing. The two maps are declared after the
    // library, which is fine as long as the opener runs only during a test, when all members
    // exist.
    GaitLibrary mLibrary{[this](uint32_t hash) -> std::unique_ptr<GaitSet> {
        ++mOpened[hash];
        const auto it = mResources.find(hash);
        return it == mResources.end() ? nullptr : ReadGaitSet(Bytes(it->second));
    }};
    std::map<uint32_t, std::string> mResources;
    std::map<uint32_t, int> mOpened;
};

} // namespace

TEST_F(GaitLibraryTest, AskingTwiceLoadsOnce)
{
    mResources[Hash("gait2")] = "version 12\r\ngaitgroupkey\r\nspeedi 1\r\ntaxon 2\r\nend\r\n";
    GaitSet* first = mLibrary.GetGaitSet("Gait2");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(mLibrary.GetGaitSet("gait2"), first);
    EXPECT_EQ(mOpened[Hash("gait2")], 1);
    // The authored key at speed 1 joins the default key that a set starts with.
    EXPECT_EQ(first->gaitGroupKeys.size(), 2u);

    EXPECT_EQ(mLibrary.GetGaitSet("gait9"), nullptr);
    EXPECT_EQ(mLibrary.GetGaitSet("gait9"), nullptr);
    EXPECT_EQ(mOpened[Hash("gait9")], 2); // a missing resource is not remembered
}

TEST_F(GaitLibraryTest, ResourceForms)
{
    EXPECT_EQ(ReadGaitSet(Bytes("hello world, no gait")), nullptr);
    EXPECT_EQ(ReadGaitSet(Bytes("GAI")), nullptr);
    // A text that fails to parse still gives a set, with the defaults.
    std::unique_ptr<GaitSet> failed = ReadGaitSet(Bytes("version 13\r\n"));
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->gaitGroupKeys.size(), 1u);
    // The letters of `vers` in reverse order are accepted too, even with nothing after them.
    EXPECT_NE(ReadGaitSet(Bytes("srev")), nullptr);
    // An image of a version below 11 gives the default keys.
    std::vector<uint8_t> old = BuildGaitImage(GaitSet());
    // Byte 8 is the low byte of the little-endian version field, so changing it alone is enough
    // for a small version number.
    old[8] = 10;
    std::unique_ptr<GaitSet> oldSet = ReadGaitSet(old);
    ASSERT_NE(oldSet, nullptr);
    EXPECT_EQ(oldSet->stepLengthKeys.size(), 1u);
}

TEST_F(GaitLibraryTest, StreamsAreReadNoFurtherThanTheyHold)
{
    GaitSet authored;
    GaitGroupKey key;
    key.speed = 2.0f;
    key.params.MakeDefault(2, 2);
    GaitGroupKeys::Insert(authored.gaitGroupKeys, key);
    std::vector<uint8_t> image = BuildGaitImage(authored);
    Zo::IO::MemoryStream whole(image.data(), uint32_t(image.size()), true, false);
    std::unique_ptr<GaitSet> read = ReadGaitSet(&whole);
    ASSERT_NE(read, nullptr);
    // The default key comes first and the authored one at speed 2 after it.
    ASSERT_EQ(read->gaitGroupKeys.size(), 2u);
    EXPECT_EQ(read->gaitGroupKeys[1].params.feet.size(), 2u);

    // The declared size beyond the stream, below the header, or a version above 12: no set.
    const struct
    {
        size_t offset;
        uint32_t value;
    } faults[] = {{4, uint32_t(image.size()) + 1}, {4, 27}, {8, 13}};
    for (const auto& fault : faults)
    {
        // Each fault goes into a fresh copy of the good image, so exactly one header field is
        // wrong at a time: the size at offset 4 or the version at offset 8.
        std::vector<uint8_t> bad = image;
        std::memcpy(bad.data() + fault.offset, &fault.value, 4);
        Zo::IO::MemoryStream stream(bad.data(), uint32_t(bad.size()), true, false);
        EXPECT_EQ(ReadGaitSet(&stream), nullptr) << fault.offset << " " << fault.value;
    }
    std::string text = "version 12\r\nsteplengthkey\r\nspeedi 1\r\nend\r\n";
    Zo::IO::MemoryStream textStream(text.data(), uint32_t(text.size()), true, false);
    std::unique_ptr<GaitSet> fromText = ReadGaitSet(&textStream);
    ASSERT_NE(fromText, nullptr);
    EXPECT_EQ(fromText->stepLengthKeys.size(), 2u);
    EXPECT_EQ(ReadGaitSet(static_cast<Zo::IO::IStream*>(nullptr)), nullptr);
}

TEST_F(GaitLibraryTest, RootPathsAreCompletedOnlyWhenUndefined)
{
    GaitSet set;
    RootMovementKey defined;
    defined.speed = 2.0f;
    defined.path.defined = 1;
    defined.path.path.posKeys.resize(3);
    // Goes in after the undefined key the set starts with, so index 0 is the one to fill and index
    // 1 the one to leave alone.
    RootMovementKeys::Insert(set.rootMovementKeys, defined);
    AddDefaultRootPaths(&set);
    // The second pass must change nothing: the first marks the filled path as defined, so the key
    // counts below stay at two. A null set is accepted as well.
    AddDefaultRootPaths(&set);
    AddDefaultRootPaths(nullptr);
    const GaitPath& filled = set.rootMovementKeys[0].path.path;
    ASSERT_EQ(filled.posKeys.size(), 2u);
    ASSERT_EQ(filled.rotKeys.size(), 2u);
    EXPECT_EQ(filled.posKeys[0].tangents[1].inMode, 1);
    EXPECT_EQ(filled.posKeys[0].tangents[1].tangentWord, 1);
    EXPECT_EQ(filled.posKeys[1].time, 100u);
    EXPECT_EQ(filled.posKeys[1].tangents[0].outMode, 0);
    // The last rotation key is the identity quaternion, so the default root path ends unturned.
    EXPECT_EQ(filled.rotKeys[1].value[3], 1.0f);
    EXPECT_EQ(filled.rotKeys[1].value[0], 0.0f);
    EXPECT_TRUE(filled.bndKeys.empty());
    EXPECT_EQ(set.rootMovementKeys[0].path.defined, 1);
    EXPECT_EQ(set.rootMovementKeys[1].path.path.posKeys.size(), 3u);
}

TEST_F(GaitLibraryTest, PathlessFeetGetIdenticalDefaultPaths)
{
    GaitSet set;
    GaitGroupKey key;
    key.speed = 1.0f;
    key.params.MakeDefault(4, 4);
    GaitGroupKeys::Insert(set.gaitGroupKeys, key);
    // The same local key is changed and inserted again; the set keeps its own copy, so the entry
    // at speed 1 remains without paths.
    key.speed = 2.0f;
    key.params.paths.assign(4, GaitPath());
    // One key in one path is enough to mark this entry as authored; its paths must not be replaced
    // by the defaults.
    key.params.paths[0].posKeys.resize(1);
    GaitGroupKeys::Insert(set.gaitGroupKeys, key);
    AddDefaultFootPaths(&set);
    const GaitParams& pathless = set.gaitGroupKeys[1].params;
    ASSERT_EQ(pathless.paths.size(), 4u);
    for (int32_t j = 0; j < 4; ++j)
    {
        // Every foot gets a path of its own with equal contents, not one shared path, so changing
        // one foot's path later leaves the others as they are.
        EXPECT_EQ(pathless.feet[size_t(j)].pathIndex, j);
        EXPECT_EQ(pathless.paths[size_t(j)], pathless.paths[0]);
    }
    const GaitPath& path = pathless.paths[0];
    ASSERT_EQ(path.posKeys.size(), 4u);
    ASSERT_EQ(path.rotKeys.size(), 6u);
    ASSERT_EQ(path.bndKeys.size(), 6u);
    EXPECT_EQ(path.posKeys[2].value[1], -1.0f);
    EXPECT_EQ(path.posKeys[2].tangents[2].outMode, 1);
    EXPECT_EQ(path.posKeys[1].tangents[2].outMode, 0);
    EXPECT_EQ(path.rotKeys[1].value[0], 0.4f);
    // The rotation stays a unit quaternion: 0.4 squared is 0.16, and the square root of 0.84 is
    // 0.9165151.
    EXPECT_EQ(path.rotKeys[1].value[3], 0.9165151f);
    EXPECT_EQ(path.rotKeys[3].value[3], 0.9539392f);
    EXPECT_EQ(path.rotKeys[3].time, 38u);
    EXPECT_EQ(path.bndKeys[2].value[0], 0.05f);
    const GaitParams& authored = set.gaitGroupKeys[2].params;
    EXPECT_EQ(authored.paths[0].posKeys.size(), 1u);
    EXPECT_EQ(authored.feet[3].pathIndex, 3);
}

TEST_F(GaitLibraryTest, DefaultSetIsReplacedWhenItHasTooFewFeet)
{
    // The seed is set through a free function and not on the library, so it outlasts this fixture.
    // It is reset at the end to keep later tests from running on it.
    SetGaitSynthesisSeed(7u);
    GaitSet* four = mLibrary.GetDefaultGaitSet(Group(4, 7).ForGait());
    ASSERT_NE(four, nullptr);
    // Four feet are enough for a group of three, so the set is reused. Six are too many for it, so
    // a new set is made and takes over the name `default`.
    EXPECT_EQ(mLibrary.GetDefaultGaitSet(Group(3, 7).ForGait()), four);
    GaitSet* six = mLibrary.GetDefaultGaitSet(Group(6, 7).ForGait());
    ASSERT_NE(six, four);
    EXPECT_EQ(mLibrary.Find(Hash("default")), six);
    const GaitParams& p = six->gaitGroupKeys[0].params;
    // The taxon comes from the group's foot count class, 7 here, and not from its six feet.
    EXPECT_EQ(p.taxon, 7);
    ASSERT_EQ(p.feet.size(), 6u);
    EXPECT_EQ(p.paths.size(), 6u);
    EXPECT_EQ(p.feet[5].pathIndex, 5);
    EXPECT_EQ(p.feet[5].dutyfactor, 0.65f);
    EXPECT_EQ(four->gaitGroupKeys[0].params.feet.size(), 4u); // the old set stays alive
    SetGaitSynthesisSeed(std::nullopt);
}

TEST_F(GaitLibraryTest, ARegisteredDefaultServesGroupsItHasFeetFor)
{
    auto registered = std::make_unique<GaitSet>();
    GaitGroupKey key;
    key.params.MakeDefault(7, 4);
    GaitGroupKeys::Insert(registered->gaitGroupKeys, key);
    // Ownership passes to the library; the pointer returned is only a way to look at the set, and
    // the test must not delete it.
    GaitSet* four = mLibrary.RegisterGaitSet(Hash("default"), std::move(registered));
    EXPECT_EQ(mLibrary.GetDefaultGaitSet(Group(4, 7).ForGait()), four);
    EXPECT_EQ(four->gaitGroupKeys[0].params.paths.size(), 4u); // default foot paths added
    // The opener was never asked for the default set, since the registered one is found first.
    // Indexing the map with a missing hash yields 0.
    EXPECT_EQ(mOpened[Hash("default")], 0);
    GaitSet* six = mLibrary.GetDefaultGaitSet(Group(6, 7).ForGait());
    EXPECT_NE(six, four);
    EXPECT_EQ(mLibrary.Find(Hash("default")), six);
    EXPECT_EQ(six->gaitGroupKeys[0].params.feet.size(), 6u);
}

TEST_F(GaitLibraryTest, SynthesisedTriggersLieNearAWholeCycle)
{
    // The triggers depend on the seed, so the rule is checked over 39 seeds with six feet each.
    for (uint32_t seed = 1; seed < 40; ++seed)
    {
        SetGaitSynthesisSeed(seed);
        std::unique_ptr<GaitSet> set = SynthesizeGaitSet(Group(6, 6).ForGait());
        ASSERT_EQ(set->gaitGroupKeys.size(), 1u);
        EXPECT_EQ(set->stepLengthKeys[0].steplength, 0.8f);
        for (const GaitFoot& foot : set->gaitGroupKeys[0].params.feet)
        {
            EXPECT_GE(foot.trigger, 0.0f);
            EXPECT_LT(foot.trigger, 1.0f);
            // Triggers wrap round the cycle, so close to a whole cycle means near either end: 0.05
            // and 0.95 pass, 0.5 does not.
            EXPECT_FALSE(foot.trigger > 0.1f && foot.trigger < 0.9f) << foot.trigger;
        }
    }
    SetGaitSynthesisSeed(std::nullopt);
}

} // namespace ProceduralAnim::Gait
