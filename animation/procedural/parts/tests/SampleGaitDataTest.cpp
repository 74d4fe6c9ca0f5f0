// The shipped gait descriptions and part capabilities read as the program reads them.
#include "animation/procedural/gait/GaitImage.h"
#include "animation/procedural/gait/GaitLibrary.h"
#include "animation/procedural/gait/GaitText.h"
#include "animation/procedural/parts/PartCapabilities.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace ProceduralAnim::Gait {

namespace {

// Reads a file below the source tree's animation data. A missing file records a failure and yields
// an empty vector, so the caller still runs on.
std::vector<uint8_t> DataFile(const std::string& relative)
{
    std::ifstream in(QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Animation/" + relative, std::ios::binary);
    EXPECT_TRUE(in.good()) << relative;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(SampleGaitData, EveryGaitParses)
{
    for (const char* name : {"gait2", "gait4", "gait6", "default", "gait_robot2", "gait4_limp"})
    {
        // Puts the gait's name into failure messages. It matters because a failed ASSERT leaves
        // the whole test, and the gaits after it are not tried.
        SCOPED_TRACE(name);
        const std::vector<uint8_t> text = DataFile(std::string("Gaits/") + name + ".gait");
        // A fresh set for each file, so nothing parsed from one gait can carry over into the next.
        GaitSet set;
        ASSERT_TRUE(ParseGaitText(set, reinterpret_cast<const char*>(text.data()), text.size()));
        EXPECT_NE(set.gaitGroupKeys.front().params.taxon, -1); // the authored key at speed 0
        EXPECT_NE(set.gaitGroupKeys.back().params.taxon, -1);
    }
    const std::vector<uint8_t> text = DataFile("Gaits/gait4.gait");
    std::unique_ptr<GaitSet> gait4 = ReadGaitSet(text);
    ASSERT_NE(gait4, nullptr);
    // A reference into the set, valid only while gait4 lives and its keys are not resized.
    const GaitParams& p = gait4->gaitGroupKeys[1].params;
    ASSERT_EQ(p.paths.size(), 4u);
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(p.paths[size_t(i)].IsComplete());
        // Four feet share four paths one to one: foot 0 uses path 0, up to foot 3 with path 3.
        EXPECT_EQ(p.feet[size_t(i)].pathIndex, i);
    }
    ASSERT_EQ(gait4->rootMovementKeys.size(), 2u);
    EXPECT_EQ(gait4->rootMovementKeys[1].path.defined, 1);
    // Written as an image and read back, the set compares equal key by key.
    std::unique_ptr<GaitSet> back = ReadGaitSet(BuildGaitImage(*gait4));
    ASSERT_NE(back, nullptr);
    // Must stop the test on a mismatch, since the loop below uses one index for both key lists.
    ASSERT_EQ(back->gaitGroupKeys.size(), gait4->gaitGroupKeys.size());
    for (size_t i = 0; i < back->gaitGroupKeys.size(); ++i)
        EXPECT_EQ(back->gaitGroupKeys[i].params, gait4->gaitGroupKeys[i].params);
    for (size_t i = 0; i < back->rootMovementKeys.size(); ++i)
        EXPECT_EQ(back->rootMovementKeys[i].path, gait4->rootMovementKeys[i].path);
}

TEST(SampleGaitData, PartCapabilitiesLoadAndTheOverrideWins)
{
    Parts::PartCapabilities base;
    // Applies the base file directly, without a source, so its own contents are checked before the
    // override comes into play.
    ASSERT_TRUE(base.LoadResource(DataFile("PartCaps/partscaps.txt")));
    EXPECT_EQ(base.FindCapabilityCode("claw"), Parts::FourCC("grsp"));
    EXPECT_EQ(base.FindDeformSpec({0, Parts::FourCC("leg"), 0}).size(), 2u);

    // The base is listed first and the override second, the order in which they are applied. The
    // override replaces the base only by having a higher priority; with an equal one it would be
    // skipped, whatever its contents.
    Parts::PartCapabilities both([] {
        return std::vector<std::vector<uint8_t>>{DataFile("PartCaps/partscaps.txt"),
                                                 DataFile("PartCaps/partscaps_override.txt")};
    });
    ASSERT_TRUE(both.LoadPartCapabilities());
    // The priority that remains is the highest one applied, here 1.
    EXPECT_EQ(both.GlobalPriority(), 1.0f);
    EXPECT_EQ(both.FindCapabilityCode("tail"), Parts::FourCC("tail"));
    // The tail's spec is looked up by its own code, as the flags word is 0, and has a single
    // deform entry.
    EXPECT_EQ(both.FindDeformSpec({0, Parts::FourCC("tail"), 0}).size(), 1u);
}

} // namespace ProceduralAnim::Gait
