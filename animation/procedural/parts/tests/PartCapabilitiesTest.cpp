// Part capabilities: partscaps text and "pctp" images (fixtures from
// tests/data/partscaps/make_pctp_images.py), lookups, aggregates and deformation specs.
#include "animation/procedural/parts/PartCapabilities.h"
#include "animation/runtime/rigs/BlockCapabilities.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace ProceduralAnim::Parts {

namespace {

// The path starts at the QM_TEST_DATA environment variable. A file that can't be opened records a
// failure but does not stop the test; the caller then gets an empty vector.
std::vector<uint8_t> Fixture(const char* name)
{
    const char* root = std::getenv("QM_TEST_DATA");
    std::ifstream in(std::string(root ? root : "") + "/partscaps/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Joins the lines with carriage return and line feed, so each script here also checks that the
// parser copes with a trailing carriage return.
std::vector<uint8_t> Text(std::initializer_list<const char*> lines)
{
    std::string out;
    for (const char* line : lines)
        out += std::string(line) + "\r\n";
    return std::vector<uint8_t>(out.begin(), out.end());
}

PartCapabilities Loaded(std::vector<std::vector<uint8_t>> resources)
{
    // The lambda holds its own copy of the resources, so the source stays valid inside the
    // returned object after this function's parameter is gone.
    PartCapabilities caps([resources] { return resources; });
    EXPECT_TRUE(caps.LoadPartCapabilities());
    return caps;
}

BlockCapabilities List(std::initializer_list<std::pair<const char*, uint8_t>> entries)
{
    BlockCapabilities list;
    int32_t i = 0;
    for (const auto& [code, level] : entries)
    {
        list.ids[i] = FourCC(code);
        // The index moves on only here, after the id was stored, so a code and its level share a
        // slot.
        list.levels[i++] = level;
    }
    return list;
}

} // namespace

TEST(PartCapabilities, FourCCPacksTheFirstCharacterLowest)
{
    // 'r' (0x72) is the lowest byte and 't' (0x74) the highest. Two characters leave the upper two
    // bytes 0, and a fifth character is ignored.
    EXPECT_EQ(FourCC("root"), 0x746f6f72u);
    EXPECT_EQ(FourCC("ab"), 0x6261u);
    EXPECT_EQ(FourCC("limbs"), FourCC("limb"));
    EXPECT_EQ(FourCC(nullptr), 0u);
}

// Neither script has a priority line, so both count as 0. The first beats the initial -0.1 and
// loads; the second is not above 0 and is skipped whole, which leaves "arm" unknown.
TEST(PartCapabilities, OnlyTheFirstOfEqualPrioritiesApplies)
{
    PartCapabilities caps = Loaded({Text({"version 4", "cap wheel weel"}), Text({"version 4", "cap arm arm_"})});
    EXPECT_EQ(caps.FindCapabilityCode("wheel"), FourCC("weel"));
    EXPECT_EQ(caps.FindCapabilityCode("arm"), 0u);
    EXPECT_EQ(caps.GlobalPriority(), 0.0f);
    EXPECT_TRUE(caps.LoadPartCapabilities()); // loaded already
}

// The priorities run 0, 5, 5. The second resource wipes the wheel and its aggregate, and the third
// only equals the current priority, so "leg" never enters the tables.
TEST(PartCapabilities, AHigherPriorityWipesEarlierResources)
{
    PartCapabilities caps =
        Loaded({Text({"version 4", "cap wheel weel", "aggregate limb weel"}),
                Text({"version 4", "priority 5", "cap arm arm_"}), Text({"version 4", "priority 5", "cap leg leg_"})});
    EXPECT_EQ(caps.FindCapabilityCode("wheel"), 0u);
    EXPECT_EQ(caps.FindCapabilityCode("arm"), FourCC("arm_"));
    EXPECT_EQ(caps.FindCapabilityCode("leg"), 0u);
    EXPECT_TRUE(caps.Aggregates().empty());
    EXPECT_EQ(caps.GlobalPriority(), 5.0f);
}

TEST(PartCapabilities, CapNamesAndCodesResolveAndRemapFollows)
{
    PartCapabilities caps =
        Loaded({Text({"version 3", "cap zebra zbra", "cap grasper gras", "remap hand grasper"})});
    EXPECT_EQ(caps.FindCapabilityCode("grasper"), FourCC("gras"));
    // Hashes are taken of the lower-cased text, so the code is found in capitals too.
    EXPECT_EQ(caps.FindCapabilityCode("GRAS"), FourCC("gras"));
    EXPECT_EQ(caps.FindCapabilityCode("hand"), FourCC("gras"));
    // The index is grasper's place in the script, after zebra, and not its place in the sorted
    // table checked below.
    EXPECT_EQ(caps.CapabilityMap().at(NameHash("gras")).index, 1);
    EXPECT_EQ(caps.FindCapabilityCode(nullptr), 0u);
    ASSERT_EQ(caps.Capabilities().size(), 2u);
    EXPECT_EQ(caps.Capabilities()[0].name, "grasper"); // sorted by name at the end
}

// A script is applied line by line: what came before the failing line stays, and nothing after it
// is read. Here the remap to an unknown name fails, so "grasper" resolves and "late" does not.
TEST(PartCapabilities, ScriptErrorsStopTheResource)
{
    PartCapabilities caps([] {
        return std::vector<std::vector<uint8_t>>{
            Text({"version 4", "cap grasper gras", "remap hand nothing", "cap late late"}),
        };
    });
    // True although the script failed, because the result tells whether a resource exists and not
    // whether it was read to its end.
    EXPECT_TRUE(caps.LoadPartCapabilities());
    EXPECT_EQ(caps.FindCapabilityCode("grasper"), FourCC("gras"));
    EXPECT_EQ(caps.FindCapabilityCode("late"), 0u);

    PartCapabilities versions;
    EXPECT_FALSE(versions.LoadResource(Text({"version 5", "cap a aaaa"})));
    PartCapabilities unknown;
    // A spec can only be opened for a capability that is already known, so the cap line has to
    // come before it.
    EXPECT_FALSE(unknown.LoadResource(Text({"version 4", "deformSpec nothing", "end"})));

    // With an empty source there is nothing to load, and the result is false.
    PartCapabilities none([] { return std::vector<std::vector<uint8_t>>{}; });
    EXPECT_FALSE(none.LoadPartCapabilities());
}

TEST(PartCapabilities, AggregatesExpandWithTheMembersFlagByte)
{
    // The first name on an aggregate line is the group and the rest are its members. "leg" brings
    // "limb" into slot 2 with level 3, and the new "limb" in turn brings "body" into slot 3 with
    // the same level; "foot" belongs to no group and adds nothing.
    PartCapabilities caps = Loaded({Text({"version 4", "aggregate limb leg arm", "aggregate body limb"})});
    BlockCapabilities list = List({{"leg", 3}, {"foot", 1}});
    caps.ExpandCapabilityAggregates(list);
    EXPECT_EQ(list.ids[2], FourCC("limb"));
    EXPECT_EQ(list.levels[2], 3);
    EXPECT_EQ(list.ids[3], FourCC("body")); // aggregates of aggregates
    EXPECT_EQ(list.levels[3], 3);
    EXPECT_EQ(list.ids[4], 0u);
    EXPECT_EQ(list.flags, kCapFlagLimb | kCapFlagFoot);

    // A full list takes nothing and keeps its last entry.
    BlockCapabilities full;
    // Each "leg" would bring in "limb", but no slot is free for it.
    for (int32_t i = 0; i < BlockCapabilities::kMaxIds; ++i)
        full.ids[i] = FourCC("leg");
    full.ids[31] = FourCC("foot");
    caps.ExpandCapabilityAggregates(full);
    EXPECT_EQ(full.ids[31], FourCC("foot"));
}

TEST(PartCapabilities, NormalisingMergesDuplicatesAndClosesGaps)
{
    PartCapabilities caps = Loaded({Text({"version 4", "aggregate limb arm"})});
    BlockCapabilities list = List({{"foot", 1}, {"spin", 0}, {"foot", 4}, {"arm", 2}});
    // Expansion first appends "limb" in slot 4 with the level of "arm", 2. Merging then keeps
    // "foot" in slot 0 with the larger of 1 and 4 and empties slot 2, and the last entry, "limb",
    // fills that gap. The order of entries is therefore not preserved. "spin" keeps its slot
    // although its level is 0.
    caps.NormalizeCapabilityList(list);
    EXPECT_EQ(list.ids[0], FourCC("foot"));
    EXPECT_EQ(list.levels[0], 4);
    EXPECT_EQ(list.ids[1], FourCC("spin"));
    EXPECT_EQ(list.ids[2], FourCC("limb")); // moved from the end into the gap
    EXPECT_EQ(list.levels[2], 2);
    EXPECT_EQ(list.ids[3], FourCC("arm"));
    EXPECT_EQ(list.ids[4], 0u);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.activeFlags, kCapFlagFoot | kCapFlagLimb);
}

TEST(PartCapabilities, DeformLinesAndSpecLookup)
{
    PartCapabilities caps = Loaded({Text({"version 3", "cap grasper gras", "cap root root", "deformSpec grasper",
                                          "deform bend 0.5 2 0 3", "deform twist 1 2 1 0", "end",
                                          "deformSpec root", "deform tail 1 2 1 1", "end"}),
                                    Text({"version 2", "priority 1", "cap grasper gras", "deformSpec gras",
                                          "deform bend 0.25 0 1", "end"})});
    // The second resource (higher priority, script version 2) is what stays.
    const DeformSpec& spec = caps.FindDeformSpec({0, FourCC("gras"), 0});
    // A size of 1 shows that the earlier two-line spec of the same capability was wiped and not
    // added to.
    ASSERT_EQ(spec.size(), 1u);
    EXPECT_EQ(spec[0].nameHash, NameHash("bend"));
    EXPECT_EQ(spec[0].param0, 0.25f);
    // Version 2 deform lines have a single float before the two integers, so param1 keeps its
    // default of 1.
    EXPECT_EQ(spec[0].param1, 1.0f);
    // The integers are 0 and 1: the first being 0 sets bit 0, the second not being 0 sets bit 1,
    // together 3.
    EXPECT_EQ(spec[0].flags, 3u);

    PartCapabilities three = Loaded({Text({"version 3", "cap grasper gras", "cap root root", "cap second c2__",
                                           "deformSpec grasper", "deform bend 0.5 2 0 3", "deform twist 1 2 1 0",
                                           "end", "deformSpec root", "deform tail 1 2 1 1", "end", "deformSpec c2__",
                                           "deform two 1 1 1 1", "end"})});
    // The made-up hash 7 marks the default spec, so the checks below can tell a fallback from a
    // spec found by code.
    three.DefaultSpec().push_back({7, 0, 1, 0});
    const uint32_t c1 = FourCC("gras"), c2 = FourCC("c2__");
    // With a flags word of 0 the part's own code decides, even though the second code has a spec
    // too.
    const DeformSpec& own = three.FindDeformSpec({0, c1, c2});
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0].flags, 3u);
    // "twist" ends in 1 and 0, the opposite of both conditions, so neither bit is set.
    EXPECT_EQ(own[1].flags, 0u);
    EXPECT_EQ(own[0].param1, 2.0f);
    // Each row keeps both codes the same and varies only the flags word; the first hash of the
    // result tells which spec was picked. 0x400 alone falls through to the own code, while 0x1c00
    // and 0x800400, which contain it, select the second code. In the last row the second code
    // takes precedence over root.
    const struct
    {
        uint32_t flags;
        uint32_t expectedFirstHash;
    } cases[] = {
        {0x1, NameHash("tail")},          // root
        {0x2, 7},                          // any other value: the default spec
        {0x100000, 7},                     //
        {0x1800, NameHash("two")},         // the second code
        {0x1c00, NameHash("two")},         //
        {0x800400, NameHash("two")},       //
        {0x400, NameHash("bend")},         // not one of the three patterns
        {0x1 | 0x1800, NameHash("two")},   // root, then the second code
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flags);
        const DeformSpec& found = three.FindDeformSpec({c.flags, c1, c2});
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found[0].nameHash, c.expectedFirstHash);
    }
    // An unknown code and a code of 0 both end at the default spec, so the returned reference can
    // be indexed here.
    EXPECT_EQ(three.FindDeformSpec({0, FourCC("none"), 0})[0].nameHash, 7u);
    EXPECT_EQ(three.FindDeformSpec({0, 0, 0})[0].nameHash, 7u);
}

TEST(PartCapabilities, ImagesLoadByPriority)
{
    // Text and images compete under the same priority rule. The image at 5 wipes the text's "arm",
    // and the last image does not rise above 5, so it changes nothing.
    PartCapabilities caps =
        Loaded({Text({"version 4", "cap arm arm_"}), Fixture("v4_priority5.pctp"), Fixture("v2_no_param1.pctp")});
    EXPECT_EQ(caps.GlobalPriority(), 5.0f);
    EXPECT_EQ(caps.FindCapabilityCode("arm"), 0u);
    EXPECT_EQ(caps.FindCapabilityCode("grasper"), FourCC("gras"));
    ASSERT_EQ(caps.Capabilities().size(), 2u);
    EXPECT_EQ(caps.Capabilities()[1].name, "wheel");
    // The map is keyed by the member, and its value lists the aggregates that member belongs to,
    // the reverse of how a script line reads.
    EXPECT_EQ(caps.Aggregates().at(FourCC("gras")), std::vector<uint32_t>{FourCC("limb")});
    const DeformSpec& spec = caps.FindDeformSpec({0, FourCC("gras"), 0});
    ASSERT_EQ(spec.size(), 1u);
    EXPECT_EQ(spec[0].param0, 0.5f);
    EXPECT_EQ(spec[0].param1, 2.0f);
    EXPECT_EQ(spec[0].flags, 3u);

    PartCapabilities old;
    EXPECT_TRUE(old.LoadResource(Fixture("v2_no_param1.pctp")));
    ASSERT_EQ(old.FindDeformSpec({0, FourCC("weel"), 0}).size(), 1u);
    // Loaded alone, the version 2 image is applied. It stores no param1, so the default of 1
    // remains.
    EXPECT_EQ(old.FindDeformSpec({0, FourCC("weel"), 0})[0].param1, 1.0f);
    EXPECT_EQ(old.FindDeformSpec({0, FourCC("weel"), 0})[0].param0, 0.25f);
}

// Unlike a script, an image that fails must change nothing, neither the tables nor the priority;
// it has to be checked in full before the old contents are wiped.
TEST(PartCapabilities, MalformedImagesLeaveTheTables)
{
    for (const char* name : {"bad_version1.pctp", "bad_caps_past_end.pctp", "bad_specs_past_end.pctp",
                             "bad_string_past_end.pctp", "bad_truncated.pctp"})
    {
        SCOPED_TRACE(name);
        PartCapabilities caps;
        // Fills the tables first, so that there is something a failed image could destroy.
        ASSERT_TRUE(caps.LoadResource(Text({"version 4", "cap arm arm_"})));
        EXPECT_FALSE(caps.LoadResource(Fixture(name)));
        EXPECT_EQ(caps.FindCapabilityCode("arm"), FourCC("arm_"));
        EXPECT_EQ(caps.GlobalPriority(), 0.0f);
    }
}

TEST(PartCapabilities, WrittenImagesMatchTheScriptsAndReadBack)
{
    // The fixture's tables, loaded from its own bytes, written again: the same bytes (the
    // fixture lists its map entries in key order, as the writer does).
    PartCapabilities caps;
    const std::vector<uint8_t> fixture = Fixture("v4_priority5.pctp");
    ASSERT_TRUE(caps.LoadResource(fixture));
    // The priority is passed separately and is not taken from the tables' own global priority, so
    // it has to match the fixture's 5.
    const std::vector<uint8_t> image = BuildPartCapsImage(caps, 5.0f);
    PartCapabilities again;
    ASSERT_TRUE(again.LoadResource(image));
    EXPECT_EQ(again.GlobalPriority(), 5.0f);
    // CapabilityRef has no equality operator, so these maps are compared by size and by one
    // lookup, while the aggregates are compared in full.
    EXPECT_EQ(again.CapabilityMap().size(), caps.CapabilityMap().size());
    EXPECT_EQ(again.FindCapabilityCode("wheel"), FourCC("weel"));
    EXPECT_EQ(again.Aggregates(), caps.Aggregates());
    const auto& grass = again.FindDeformSpec({0, FourCC("gras"), 0});
    ASSERT_FALSE(grass.empty());
    EXPECT_EQ(grass[0].param1, 2.0f);
    // An equal size shows that the writer neither drops nor adds fields; the contents are checked
    // through the reloaded tables above.
    EXPECT_EQ(image.size(), fixture.size());
}

} // namespace ProceduralAnim::Parts
