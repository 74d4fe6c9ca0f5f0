// GAIT images: read from fixtures written by tests/data/gait/make_gait_images.py (Python's
// struct), written back byte for byte, and malformed images refused.
#include "animation/procedural/gait/GaitImage.h"
#include "animation/procedural/gait/GaitLibrary.h"
#include "animation/procedural/gait/GaitSet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace ProceduralAnim::Gait {

namespace {

// Loads a whole fixture from the directory named by QM_TEST_DATA. A file that cannot be opened
// records a failure but does not stop the test; the caller then gets an empty vector.
std::vector<uint8_t> Fixture(const char* name)
{
    const char* root = std::getenv("QM_TEST_DATA");
    std::ifstream in(std::string(root ? root : "") + "/gait/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Assembles a little-endian word whatever the host's byte order. Each byte is widened before its
// shift, so a high byte of 0x80 or more does not overflow a signed int. The caller must make sure
// that four bytes exist at the offset.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

} // namespace

TEST(GaitImage, ReadsTheScriptsImageAndWritesItBackByteForByte)
{
    const std::vector<uint8_t> image = Fixture("v12_roundtrip.gait");
    GaitSet set;
    ASSERT_EQ(ReadGaitImage(set, image), GaitImageResult::Read);
    ASSERT_EQ(set.stepLengthKeys.size(), 2u);
    EXPECT_EQ(set.stepLengthKeys[1].steplength, 1.5f);
    ASSERT_EQ(set.gaitGroupKeys.size(), 2u); // the default key and the authored one
    const GaitParams& p = set.gaitGroupKeys[1].params;
    EXPECT_EQ(p.stepheight, 0.7f);
    EXPECT_EQ(p.taxon, 4);
    EXPECT_EQ(p.Tuning(kMaxRollAngle), 6.25f);
    ASSERT_EQ(p.feet.size(), 2u);
    EXPECT_EQ(p.feet[1].pathIndex, 1);
    EXPECT_EQ(p.feet[1].dutyfactor, 0.6f);
    ASSERT_EQ(p.paths.size(), 2u);
    EXPECT_EQ(p.paths[1].posKeys.size(), 2u);
    const PathPosKey& key = p.paths[0].posKeys[0];
    EXPECT_EQ(key.value[2], 3.0f);
    EXPECT_EQ(key.tangents[0].outSlope, -0.5f);
    EXPECT_EQ(key.tangents[0].outMode, 2);
    // 259 needs more than one byte, so a reader that narrowed the word would give 3.
    EXPECT_EQ(key.tangents[2].tangentWord, 259);
    EXPECT_EQ(p.paths[0].bndKeys[0].time, 20u);
    ASSERT_EQ(set.rootMovementKeys.size(), 1u);
    EXPECT_EQ(set.rootMovementKeys[0].path.defined, 1);
    EXPECT_EQ(set.rootMovementKeys[0].path.path.posKeys.size(), 2u);

    // Byte equality also covers fields that the checks above do not look at.
    EXPECT_EQ(BuildGaitImage(set), image);

    GaitSet again;
    ASSERT_EQ(ReadGaitImage(again, BuildGaitImage(set)), GaitImageResult::Read);
    ASSERT_EQ(again.gaitGroupKeys.size(), set.gaitGroupKeys.size());
    for (size_t i = 0; i < set.gaitGroupKeys.size(); ++i)
        EXPECT_EQ(again.gaitGroupKeys[i].params, set.gaitGroupKeys[i].params);
    EXPECT_EQ(again.rootMovementKeys[0].path, set.rootMovementKeys[0].path);
}

// Builds a set with both defined and undefined keys and checks the header words as well as the
// size, so a key cannot be dropped from the data yet still be counted.
TEST(GaitImage, UndefinedKeysAreLeftOutOfDataAndCount)
{
    GaitSet set;
    for (float speed : {1.0f, 2.0f})
    {
        GaitGroupKey key;
        key.speed = speed;
        key.params.taxon = 2;
        GaitGroupKeys::Insert(set.gaitGroupKeys, key);
    }
    RootMovementKey later;
    later.speed = 3.0f;
    later.path.defined = 1;
    RootMovementKeys::Insert(set.rootMovementKeys, later);
    const std::vector<uint8_t> image = BuildGaitImage(set);
    // 28 header bytes, 8 for the one step length key and 248 for two group keys make 284, which
    // leaves no room for the default group key or a root key. Asserted first because the word
    // reads below rely on the length.
    ASSERT_EQ(image.size(), 28u + 8u + 2u * 124u);
    EXPECT_EQ(WordAt(image, 4), image.size());
    EXPECT_EQ(WordAt(image, 8), 12u);
    EXPECT_EQ(WordAt(image, 12), 1u);
    EXPECT_EQ(WordAt(image, 20), 2u); // G
    // The defined root key at speed 3 is left out as well, since it follows an undefined one.
    EXPECT_EQ(WordAt(image, 24), 0u); // R: the first root key is undefined
    GaitSet read;
    ASSERT_EQ(ReadGaitImage(read, image), GaitImageResult::Read);
    // The two keys from the image join the default key that a new set starts with.
    EXPECT_EQ(read.gaitGroupKeys.size(), 3u);
}

TEST(GaitImage, VersionElevenAndFeetPathIndices)
{
    GaitSet v11;
    ASSERT_EQ(ReadGaitImage(v11, Fixture("v11_one_step.gait")), GaitImageResult::Read);
    ASSERT_EQ(v11.stepLengthKeys.size(), 2u);
    EXPECT_EQ(v11.stepLengthKeys[1].speed, 3.0f);
    EXPECT_EQ(v11.stepLengthKeys[1].steplength, 1.25f);
    EXPECT_EQ(v11.gaitGroupKeys.size(), 1u);

    // Four feet with four paths get one path each; with two paths the counts differ and every foot
    // uses path 0. The text reader follows the same rule.
    const struct
    {
        const char* file;
        int32_t indices[4];
    } cases[] = {{"feet4_paths4.gait", {0, 1, 2, 3}}, {"feet4_paths2.gait", {0, 0, 0, 0}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        GaitSet set;
        ASSERT_EQ(ReadGaitImage(set, Fixture(c.file)), GaitImageResult::Read);
        const GaitParams& p = set.gaitGroupKeys[1].params;
        ASSERT_EQ(p.feet.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(p.feet[size_t(i)].pathIndex, c.indices[i]);
        EXPECT_FLOAT_EQ(p.feet[3].trigger, 0.75f);
    }
}

TEST(GaitImage, MalformedImagesGiveNoSet)
{
    for (const char* name : {"bad_truncated_header.gait", "bad_version13.gait", "bad_counts_past_size.gait",
                             "bad_feet_past_size.gait", "bad_size_below_header.gait", "bad_size_beyond_bytes.gait"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadGaitSet(Fixture(name)), nullptr);
    }
    // Reading into an existing set reports the failure, and the set still has its single default
    // step length key.
    GaitSet set;
    EXPECT_EQ(ReadGaitImage(set, Fixture("bad_counts_past_size.gait")), GaitImageResult::Malformed);
    EXPECT_EQ(set.stepLengthKeys.size(), 1u);
    // A valid image gives a set, so the null results above come from the malformed contents and
    // not from the loading function itself.
    EXPECT_NE(ReadGaitSet(Fixture("v12_roundtrip.gait")), nullptr);
}

} // namespace ProceduralAnim::Gait
