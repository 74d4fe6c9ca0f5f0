// The rig helpers: capability codes, capability scaling (children and their subtrees) and the
// order of parts by class. Orders and counts worked out by hand from the fixtures.
#include "bake/skin/RigHelpers.h"

#include <gtest/gtest.h>

namespace Skinner {
namespace {

// Four-character codes, first letter lowest.
constexpr uint32_t kEye = 0x657965u, kEar = 0x726165u, kFoot = 0x746F6F66u, kMouth = 0x74756F6Du;

// A key has to match a row exactly. One below the eye's key already gives 0, so 0 stands for "no
// code" and is no row's value here.
TEST(RigHelpersTest, CapabilityCodesComeFromTheTable)
{
    EXPECT_EQ(GetCapabilityCode(0xB00F0FE9u), kEye);
    EXPECT_EQ(GetCapabilityCode(0xB00F0FECu), kMouth);
    EXPECT_EQ(GetCapabilityCode(0xB00F0FE8u), 0u); // between rows
    EXPECT_EQ(GetCapabilityCode(0xFFFFFFFFu), 0u); // past the end
}

// The parent is an index into the rig's records, -1 for a root. The first code and the count
// select a run of the rig's shared code list. The zeroed record leaves z at 0.
SkinPartRecord Record(int16_t parent, float x, float y, uint16_t firstCode, uint8_t codes)
{
    SkinPartRecord r{};
    r.mParent = parent;
    r.mScale = 1.0f;
    r.mPosition[0] = x;
    r.mPosition[1] = y;
    r.mCapabilityFirst = firstCode;
    r.mCapabilityCount = codes;
    return r;
}

struct RigFixture
{
    cSkinPartData* rig = new cSkinPartData();
    RigFixture() { rig->AddRef(); }
    ~RigFixture() { rig->Release(); }
};

TEST(RigHelpersTest, EyeDoublesAndItsChildrenMoveTwiceAsFarWithTheirSubtrees)
{
    RigFixture f;
    f.rig->mCapabilityCodes = {kEye};
    // Record 1 is the eye. Records 2 and 3 hang from it, and record 4 hangs from record 2.
    // Positions share one space and are not relative to the parent, which is why the grandchild
    // has to be moved along as well.
    f.rig->mRecords = {Record(-1, 0, 0, 0, 0), Record(0, 1, 0, 0, 1), Record(1, 2, 0, 0, 0), Record(1, 1, 1, 0, 0),
                       Record(2, 3, 0, 0, 0)};
    ScaleCapabilityParts(*f.rig);
    const auto& r = f.rig->mRecords;
    EXPECT_FLOAT_EQ(r[1].mScale, 2.0f);
    EXPECT_FLOAT_EQ(r[0].mScale, 1.0f);
    EXPECT_FLOAT_EQ(r[2].mPosition[0], 3.0f); // 1 + 2 x (2 - 1)
    EXPECT_FLOAT_EQ(r[3].mPosition[0], 1.0f);
    // This child sits straight above the eye, so just its y grows: 0 + 2 x (1 - 0) = 2.
    EXPECT_FLOAT_EQ(r[3].mPosition[1], 2.0f);
    // The grandchild follows its parent's own move of +1 in x.
    EXPECT_FLOAT_EQ(r[4].mPosition[0], 4.0f);
    EXPECT_FLOAT_EQ(r[4].mPosition[1], 0.0f);
}

TEST(RigHelpersTest, FirstFactorOfTheTableWins)
{
    // The table's order decides, not the record's: foot is listed first in the first case, yet the
    // ear's 1.2 is used. Factors are not multiplied either, as mouth with foot gives 1.4 and not
    // 1.4 x 1.5 = 2.1. An unknown code leaves the scale at 1.
    struct Case
    {
        std::vector<uint32_t> codes;
        float scale;
    } cases[] = {
        {{kFoot, kEar}, 1.2f},
        {{kFoot}, 1.5f},
        {{kMouth, kFoot}, 1.4f},
        {{0x12345678u}, 1.0f},
    };
    for (const Case& c : cases)
    {
        RigFixture f;
        f.rig->mCapabilityCodes = c.codes;
        f.rig->mRecords = {Record(-1, 0, 0, 0, uint8_t(c.codes.size()))};
        ScaleCapabilityParts(*f.rig);
        EXPECT_FLOAT_EQ(f.rig->mRecords[0].mScale, c.scale);
    }
}

// The counts are running ends within the order, not sizes per class. In the first case two class-5
// parts end at 2, two class-3 parts at 4 and two class-2 parts at 6; the class-1 part follows the
// last count.
struct OrderCase
{
    const char* name;
    std::vector<RigPartClass> parts;
    std::vector<uint32_t> order;
    int32_t counts[4];
};

TEST(RigHelpersTest, PartsOrderedByClass)
{
    const OrderCase cases[] = {
        // Two class-5 roots: part 0 leads; part 7 is not output.
        {"spine root",
         {{-1, 5}, {0, 3}, {0, 5}, {2, 2}, {1, 2}, {2, 3}, {4, 1}, {-1, 5}},
         {0, 2, 1, 5, 4, 3, 6},
         {2, 4, 6, 6}},
        {"second body root", {{-1, 4}, {0, 3}, {1, 3}, {0, 2}, {2, 2}, {3, 1}}, {1, 2, 0, 4, 3, 5}, {0, 2, 5, 5}},
        {"limb root", {{-1, 3}, {0, 3}, {1, 2}, {0, 2}, {2, 1}}, {0, 1, 2, 3, 4}, {0, 2, 2, 4}},
        {"attached root", {{-1, 2}, {0, 1}, {0, 2}, {2, 1}}, {0, 2, 1, 3}, {0, 0, 2, 2}},
        {"no root", {{0, 5}, {0, 3}}, {}, {0, 0, 0, 0}},
        {"root without class", {{-1, 0}, {0, 3}}, {}, {0, 0, 0, 0}},
    };
    for (const OrderCase& c : cases)
    {
        // Both outputs start with junk, so the cases without a usable root show that they are
        // reset and not just left alone.
        std::vector<uint32_t> order = {99};
        int32_t counts[4] = {-1, -1, -1, -1};
        OrderPartsByClass(c.parts.data(), int32_t(c.parts.size()), order, counts);
        EXPECT_EQ(order, c.order) << c.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(counts[i], c.counts[i]) << c.name << " count " << i;
    }
}

} // namespace
} // namespace Skinner
