// Gait descriptions read into gait sets.
#include "animation/procedural/gait/GaitSet.h"
#include "animation/procedural/gait/GaitText.h"

#include <gtest/gtest.h>

#include <string>

namespace ProceduralAnim::Gait {

namespace {

// The lines joined with CR LF.
std::string Text(std::initializer_list<const char*> lines)
{
    std::string out;
    for (const char* line : lines)
        out += std::string(line) + "\r\n";
    return out;
}

bool Parse(GaitSet& set, const std::string& text)
{
    return ParseGaitText(set, text.data(), text.size());
}

// One complete key of a track: tic, value and spl lines.
std::string PosKey(int tic)
{
    return "tic " + std::to_string(tic) + "\r\npos 1 2 3\r\nspl 0 0 0 0 0 0\r\n";
}
std::string RotKey(int tic)
{
    return "tic " + std::to_string(tic) + "\r\nrot 0 0 0 1\r\nspl 0 0 0 0 0 0 0 0\r\n";
}
std::string BndKey(int tic)
{
    return "tic " + std::to_string(tic) + "\r\nbnd 0.25\r\nspl 0 0\r\n";
}
// Writes the three counts first, then all position keys, all rotation keys and all bnd keys. Times
// restart at 0 with each track, so Path(3, 2, 1) gives tics 0 10 20, 0 10 and 0: a reader cannot
// tell where a track ends from the times and has to go by the counts.
std::string Path(int pos, int rot, int bnd)
{
    std::string out = "numpathposkeys " + std::to_string(pos) + "\r\nnumpathrotkeys " + std::to_string(rot) +
                      "\r\nnumpathbndkeys " + std::to_string(bnd) + "\r\n";
    for (int i = 0; i < pos; ++i)
        out += PosKey(i * 10);
    for (int i = 0; i < rot; ++i)
        out += RotKey(i * 10);
    for (int i = 0; i < bnd; ++i)
        out += BndKey(i * 10);
    return out;
}
// The index becomes the decimal digit of the trigger, so foot 0 gets 0.0 and foot 1 gets 0.1.
// Triggers are distinct up to ten feet; an eleventh would be written as 0.10 and equal foot 1.
std::string Feet(int n)
{
    std::string out = "numfeet " + std::to_string(n) + "\r\n";
    for (int i = 0; i < n; ++i)
        out += "trigger 0." + std::to_string(i) + "\r\ndutyfactor 0.6\r\n";
    return out;
}

// Finds the key by speed, so a test need not know its place beside the default key. Exact float
// comparison works because the tests use small whole speeds. A missing key records a failure that
// does not stop the test, and the static default keeps the returned reference valid.
const GaitParams& KeyAt(const GaitSet& set, float speed)
{
    for (const GaitGroupKey& key : set.gaitGroupKeys)
        if (key.speed == speed)
            return key.params;
    static const GaitParams none;
    ADD_FAILURE() << "no key at " << speed;
    return none;
}

} // namespace

TEST(GaitText, BlocksOfEachKindBecomeKeys)
{
    GaitSet set;
    // The values cover more than plain numbers: 2*3 must be worked out to 6, and swayPhase is
    // accepted with a capital inside the keyword.
    const std::string text = Text({"version 12", "steplengthkey", "speedi 2", "steplength 1.5", "end",
                                   "gaitgroupkey", "speedi 2", "stepheight 0.3", "taxon 4", "foottilt 2*3",
                                   "maxrollangle 7", "swayPhase 0.25"}) +
                             Feet(2) + "end\r\n" +
                             Text({"rootmovementkey", "speedi 1", "numpathposkeys 1", "numpathrotkeys 1", "tic 0",
                                   "pos 0 0 1", "spl 0 0 0 0 0 0", "tic 50", "rot 0 0 0 1",
                                   "spl 0 0 0 0 0 0 0 0", "tanfl 1 2 3 1 1 1 1 1", "end"});
    ASSERT_TRUE(Parse(set, text));
    // A set starts with one default key of each kind, so a single parsed block makes two and the
    // parsed key sits at index 1.
    ASSERT_EQ(set.stepLengthKeys.size(), 2u);
    EXPECT_EQ(set.stepLengthKeys[1].steplength, 1.5f);
    ASSERT_EQ(set.gaitGroupKeys.size(), 2u);
    const GaitParams& p = KeyAt(set, 2.0f);
    EXPECT_EQ(p.stepheight, 0.3f);
    EXPECT_EQ(p.taxon, 4);
    EXPECT_EQ(p.Tuning(kFootTilt), 6.0f);
    EXPECT_EQ(p.Tuning(kMaxRollAngle), 7.0f);
    EXPECT_EQ(p.Tuning(kSwayPhase), 0.25f);
    ASSERT_EQ(p.feet.size(), 2u);
    EXPECT_FLOAT_EQ(p.feet[1].trigger, 0.1f);
    EXPECT_FLOAT_EQ(p.feet[1].dutyfactor, 0.6f);
    ASSERT_EQ(set.rootMovementKeys.size(), 2u);
    const RootPath& root = set.rootMovementKeys[1].path;
    EXPECT_EQ(root.defined, 1);
    ASSERT_EQ(root.path.posKeys.size(), 1u);
    ASSERT_EQ(root.path.rotKeys.size(), 1u);
    // The root block gives no bnd count. The position count of 1 is used up by tic 0, so tic 50
    // has to land in the rotation track.
    EXPECT_EQ(root.path.rotKeys[0].time, 50u);
    // tanfl lists in and out modes in turn for each channel: 1 2 belong to channel 0, and 3 opens
    // channel 1.
    EXPECT_EQ(root.path.rotKeys[0].tangents[0].inMode, 1);
    EXPECT_EQ(root.path.rotKeys[0].tangents[0].outMode, 2);
    EXPECT_EQ(root.path.rotKeys[0].tangents[1].inMode, 3);
}

TEST(GaitText, ASeventhTicFinishesThePathAndStartsTheNext)
{
    GaitSet set;
    // Path(3, 2, 1) uses up six tics, which fills all three tracks of the first path. The tic at
    // 70 is the seventh and must open the second path as a position key, although the text has no
    // marker between the paths.
    const std::string text = Text({"version 12", "gaitgroupkey", "speedi 1", "taxon 2", "numpaths 2"}) + Feet(2) +
                             Path(3, 2, 1) + "tic 70\r\npos 5 5 5\r\nspl 0 0 0 0 0 0\r\nend\r\n";
    ASSERT_TRUE(Parse(set, text));
    const GaitParams& p = KeyAt(set, 1.0f);
    ASSERT_EQ(p.paths.size(), 2u);
    EXPECT_EQ(p.paths[0].posKeys.size(), 3u);
    EXPECT_EQ(p.paths[0].rotKeys.size(), 2u);
    EXPECT_EQ(p.paths[0].bndKeys.size(), 1u);
    ASSERT_EQ(p.paths[1].posKeys.size(), 1u);
    EXPECT_EQ(p.paths[1].posKeys[0].time, 70u);
    EXPECT_EQ(p.paths[1].posKeys[0].value[0], 5.0f);
    EXPECT_TRUE(p.paths[1].rotKeys.empty());
}

TEST(GaitText, FeetTakeTheirPathsOnlyWhenEveryFootHasOne)
{
    struct Case
    {
        int feet, paths;
        std::vector<int32_t> indices;
        // Indices 0 1 2 3 are expected only where the counts match. With fewer paths than feet
        // every index stays 0 and both paths are kept; with three paths for two feet the indices
        // also stay 0 and the list is cut to two.
        size_t keptPaths;
    } cases[] = {{4, 4, {0, 1, 2, 3}, 4}, {4, 2, {0, 0, 0, 0}, 2}, {2, 3, {0, 0}, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.feet) + " feet, " + std::to_string(c.paths) + " paths");
        std::string text = Text({"version 11", "gaitgroupkey", "speedi 1", "taxon 2"}) + Feet(c.feet) +
                           "numpaths " + std::to_string(c.paths) + "\r\n";
        for (int i = 0; i < c.paths; ++i)
            text += Path(1, 1, 1);
        text += "end\r\n";
        GaitSet set;
        ASSERT_TRUE(Parse(set, text));
        const GaitParams& p = KeyAt(set, 1.0f);
        ASSERT_EQ(p.feet.size(), c.indices.size());
        for (size_t i = 0; i < c.indices.size(); ++i)
            EXPECT_EQ(p.feet[i].pathIndex, c.indices[i]);
        EXPECT_EQ(p.paths.size(), c.keptPaths);
    }
}

TEST(GaitText, LaterBlockOfTheSameSpeedWinsAndDefaultsStay)
{
    GaitSet set;
    ASSERT_TRUE(Parse(set, Text({"version 12", "steplengthkey", "speedi 3", "steplength 1", "end", "steplengthkey",
                                 "speedi 3", "steplength 2", "end"})));
    // Two keys, not three: the default and one for speed 3, whose step length comes from the
    // second block. The text has no gaitgroupkey block, so that list still holds just its default
    // at speed 0 with taxon -1.
    ASSERT_EQ(set.stepLengthKeys.size(), 2u);
    EXPECT_EQ(set.stepLengthKeys[1].steplength, 2.0f);
    ASSERT_EQ(set.gaitGroupKeys.size(), 1u);
    EXPECT_EQ(set.gaitGroupKeys[0].speed, 0.0f);
    EXPECT_EQ(set.gaitGroupKeys[0].params.taxon, -1);
}

TEST(GaitText, TangentFlagsAreBytesAndEmptyTracksIgnoreThem)
{
    GaitSet set;
    // The first tanfl and herfl come after the tic but before pos, while the track has no key to
    // take them; they must be passed over without failing the parse. The second pair applies to
    // the key just read.
    const std::string text = Text({"version 12", "gaitgroupkey", "speedi 1", "taxon 1", "numfeet 1", "trigger 0",
                                   "dutyfactor 0.5", "numpaths 1", "numpathposkeys 1", "numpathrotkeys 0", "numpathbndkeys 0", "tic 0", "tanfl 9 9 9 9 9 9",
                                   "herfl 1 2 3", "pos 0 0 0", "spl 1 2 3 4 5 6", "tanfl 259 1 2 3 0 256",
                                   "herfl 65537 2 3", "end"});
    ASSERT_TRUE(Parse(set, text));
    const GaitParams& p = KeyAt(set, 1.0f);
    ASSERT_EQ(p.paths.size(), 1u);
    ASSERT_EQ(p.paths[0].posKeys.size(), 1u);
    const KeyChannel* c = p.paths[0].posKeys[0].tangents;
    // 259 is 256 + 3 and is kept as 3, and the closing 256 is kept as 0. In the same way 65537,
    // which is 65536 + 1, reads back as 1 in tangentWord.
    EXPECT_EQ(c[0].inMode, 3);
    EXPECT_EQ(c[0].outMode, 1);
    EXPECT_EQ(c[2].outMode, 0);
    EXPECT_EQ(c[0].tangentWord, 1);
    // spl also runs in pairs per channel, so 3 and 4 are the in and out slopes of channel 1.
    EXPECT_EQ(c[1].inSlope, 3.0f);
    EXPECT_EQ(c[1].outSlope, 4.0f);
}

TEST(GaitText, ErrorsLeaveTheDefaults)
{
    const std::string block = Text({"gaitgroupkey", "speedi 1", "taxon 3", "end"});
    // Most cases set taxon 3 ahead of the bad line, so a half-read block that leaked into the set
    // would show up as a second key or a changed taxon.
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"version 10", "version 10\r\n" + block},
        {"version 13", "version 13\r\n" + block},
        {"wrong argument count", Text({"version 12", "gaitgroupkey", "speedi 1", "taxon 3", "pos 1 2", "end"})},
        {"negative count", Text({"version 12", "gaitgroupkey", "speedi 1", "taxon 3", "numfeet -1", "end"})},
        {"huge count", Text({"version 12", "gaitgroupkey", "speedi 1", "taxon 3", "numpaths 1e9", "end"})},
        {"count above 1024", Text({"version 12", "gaitgroupkey", "speedi 1", "numpathposkeys 1025", "end"})},
        {"unknown keyword", Text({"version 12", "gaitgroupkey", "speedi 1", "walkfast 1", "end"})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GaitSet set;
        EXPECT_FALSE(Parse(set, c.text));
        EXPECT_EQ(set.gaitGroupKeys.size(), 1u);
        EXPECT_EQ(set.gaitGroupKeys[0].params.taxon, -1);
        EXPECT_EQ(set.stepLengthKeys.size(), 1u);
        EXPECT_EQ(set.rootMovementKeys.size(), 1u);
    }
    // 1024 is the largest count accepted, the counterpart of the 1025 case above. The block lists
    // no feet after the count, and the parse still succeeds.
    GaitSet set;
    EXPECT_TRUE(Parse(set, Text({"version 12", "gaitgroupkey", "speedi 1", "numfeet 1024", "end"})));
}

} // namespace ProceduralAnim::Gait
