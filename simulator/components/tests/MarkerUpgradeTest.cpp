// The marker upgrade of older data versions, run by the XML reader, and the noun helpers.

#include "simulator/components/MarkerUpgrade.h"
#include "simulator/components/NounHelpers.h"
#include "simulator/components/RotationMath.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/ParseTree.h"
#include "simulator/assets/RecordFromTree.h"
#include "simulator/assets/RecordStorage.h"
#include "simulator/assets/XmlReader.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "simulator/components/tests/LevelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace OV;

// Checks the noun name helper and the rotation functions on their own, then the marker upgrade
// through the real reading path. In the marker tests XML text becomes a parse tree and the tree
// becomes a cTarnMarker record, with the upgrade steps chosen by the marker's _version applied on
// the way. A lower version runs its own step and the later ones too, so one input can pass through
// several steps. The expected angles follow the conventions that the rotation test fixes first.
TEST(NounHelpers, MakeNounAssetName)
{
    const struct
    {
        const char* key;
        // The name is cut at the first dot, not the last, so "a.b.c" gives "a.Noun". An empty key
        // still gets the extension.
        const char* name;
    } cases[] = {{"Crate.prop", "Crate.Noun"}, {"Barrel", "Barrel.Noun"}, {"a.b.c", "a.Noun"}, {"", ".Noun"}};
    for (const auto& c : cases)
    {
        // Starts non-empty to show that the result replaces the old text instead of being appended
        // to it.
        std::string out = "old";
        MakeNounAssetName(c.key, out);
        EXPECT_EQ(out, c.name) << c.key;
    }
}

TEST(RotationMath, QuaternionToEulerAndShortestArc)
{
    float e[3];
    QuaternionToEuler(e, 0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(e[0], 0.0f);
    EXPECT_EQ(e[1], 0.0f);
    EXPECT_EQ(e[2], 0.0f);
    // A quarter turn about z: m00 = 0, m01 = 1, so z = atan2(1, 0).
    const float s = std::sqrt(0.5f);
    // Components are in x, y, z, w order. The sine and cosine of half of 90 degrees are both s,
    // and the result is in radians.
    QuaternionToEuler(e, 0.0f, 0.0f, s, s);
    EXPECT_NEAR(e[2], 1.5707964f, 1e-5f);
    EXPECT_NEAR(e[0], 0.0f, 1e-6f);

    float q[4];
    // The lengths 2 and 3 are deliberate: the function has to normalise its inputs, or the half
    // vector h would lean towards the longer one.
    const float z[3] = {0.0f, 0.0f, 2.0f}, x[3] = {3.0f, 0.0f, 0.0f}, down[3] = {0.0f, 0.0f, -1.0f};
    ShortestArcRotation(q, z, x); // h = (1, 0, 1)/|..|: axis a x h = (0, 1, 0)
    EXPECT_NEAR(q[0], 0.0f, 1e-6f);
    EXPECT_NEAR(q[1], s, 1e-6f);
    EXPECT_NEAR(q[2], 0.0f, 1e-6f);
    EXPECT_NEAR(q[3], s, 1e-6f);
    // For opposite vectors the half vector vanishes, so a perpendicular axis has to be chosen.
    // With a = (0, 0, 1) and t = 1 this gives (0, -1, 0, 0), a half turn about y.
    ShortestArcRotation(q, z, down); // opposite: |a.x| is not above |a.y|, so (0, -a.z t, a.y t, 0)
    EXPECT_EQ(q[0], 0.0f);
    EXPECT_EQ(q[1], -1.0f);
    EXPECT_EQ(q[2], 0.0f);
    EXPECT_EQ(q[3], 0.0f);

    EulerDegreesToQuaternion(q, 0.0f, 0.0f, 90.0f);
    EXPECT_NEAR(q[2], s, 1e-6f);
    EXPECT_NEAR(q[3], s, 1e-6f);
    // A round trip with three different angles catches a mismatch in axis order or sign between
    // the two functions. The y angle stays inside -90 to 90 degrees, where the Euler form is
    // unique; 57.29578 turns radians back into degrees.
    EulerDegreesToQuaternion(q, 20.0f, -35.0f, 110.0f);
    QuaternionToEuler(e, q[0], q[1], q[2], q[3]);
    EXPECT_NEAR(e[0] * 57.29578f, 20.0f, 1e-3f);
    EXPECT_NEAR(e[1] * 57.29578f, -35.0f, 1e-3f);
    EXPECT_NEAR(e[2] * 57.29578f, 110.0f, 1e-3f);
}

class MarkerUpgradeTest : public ::testing::Test
{
protected:
    void SetUp() override { OV::testing::StartCatalog(mRoot); }
    void TearDown() override
    {
        // The records are released while the catalog is still running; Shutdown comes last.
        for (void*& record : mRecords)
            FreeRecord(record);
        AssetCatalog::Shutdown();
    }

    // A marker read from its XML element, as the reader reads one of a markerset file.
    cTarnMarker* Read(const std::string& body)
    {
        std::vector<cParseTreeNode*> blocks;
        EXPECT_TRUE(ReadXmlText("<cTarnMarker>" + body + "</cTarnMarker>", "marker.xml", blocks));
        // The record type is found by the case-insensitive hash of its name. Text that yields no
        // tree gives a null record, which ExpectDegrees reports.
        void* record = blocks.empty() ? nullptr
                                      : CreateRecordFromTree(blocks[0], Zo::StdC::FNV1HashString8NoCase("cTarnMarker"));
        for (cParseTreeNode*& b : blocks)
            FreeParseTree(b);
        // The fixture owns the record, so the returned pointer holds until TearDown and callers
        // must not free it. The parse trees are already gone by now.
        mRecords.push_back(record);
        return static_cast<cTarnMarker*>(record);
    }
    static std::string NounName(const cTarnMarker* marker)
    {
        const cAsset* noun = AssetCatalog::AssetAt(marker->mNounDef.Offset());
        return noun ? noun->mName.c_str() : "none";
    }
    static void ExpectDegrees(const cTarnMarker* marker, float x, float y, float z, const char* what)
    {
        // A failed ASSERT leaves only this helper, not the calling test, but it does prevent the
        // reads below from going through a null marker.
        ASSERT_NE(marker, nullptr) << what;
        EXPECT_NEAR(marker->mRotDegrees.x, x, 1e-3f) << what;
        EXPECT_NEAR(marker->mRotDegrees.y, y, 1e-3f) << what;
        EXPECT_NEAR(marker->mRotDegrees.z, z, 1e-3f) << what;
    }

    OV::testing::ScratchRoot mRoot;
    std::vector<void*> mRecords;
};

// A missing _version counts as 0. The key is used only while the noun is still Failure.Noun, which
// is also what a marker without a nounDef ends up with; a real noun such as Other.Noun wins over
// the key.
TEST_F(MarkerUpgradeTest, VersionZeroTurnsANounKeyIntoTheNoun)
{
    EXPECT_EQ(NounName(Read("<nounDefinitionKey>Crate.prop</nounDefinitionKey>")), "Crate.Noun");
    EXPECT_EQ(NounName(Read("<_version>0</_version><nounDefinitionKey>Barrel</nounDefinitionKey>")), "Barrel.Noun");
    EXPECT_EQ(NounName(Read("<nounDef>Other.Noun</nounDef><nounDefinitionKey>Crate.prop</nounDefinitionKey>")),
              "Other.Noun");
    EXPECT_EQ(NounName(Read("<nounDef>Failure.Noun</nounDef><nounDefinitionKey>Crate.prop</nounDefinitionKey>")),
              "Crate.Noun");
    EXPECT_EQ(NounName(Read("<_version>1</_version><nounDefinitionKey>Crate.prop</nounDefinitionKey>")),
              "Failure.Noun")
        << "version 1 runs steps 1 and 2 only";
}

TEST_F(MarkerUpgradeTest, VersionOneTakesTheLightDirectionAndThenIgnoresRot)
{
    // The light's rest direction is +z, so "up" needs no rotation. The rot given here would be 90
    // degrees about x if it were still read, so the zeros prove that it is skipped.
    ExpectDegrees(Read("<_version>1</_version><parallelLightData><direction>0 0 1</direction></parallelLightData>"
                       "<rot>0.7071068 0.7071068 0 0</rot>"),
                  0.0f, 0.0f, 0.0f, "up");
    // The length of 5 does not matter, only the direction.
    ExpectDegrees(Read("<_version>1</_version><parallelLightData><direction>5 0 0</direction></parallelLightData>"),
                  0.0f, 90.0f, 0.0f, "along x: a quarter turn about y");
    ExpectDegrees(Read("<_version>1</_version><rot>1 2 3</rot>"), 1.0f, 2.0f, 3.0f, "no light: rot is read");
}

// Four numbers are a quaternion with w first, so "0.7071068 0 0 0.7071068" is 90 degrees about z.
// Fewer are degrees, with the missing ones 0.
TEST_F(MarkerUpgradeTest, VersionTwoReadsRotAsAQuaternionOrAsDegrees)
{
    const struct
    {
        const char* rot;
        float x, y, z;
    } cases[] = {
        {"1 0 0 0", 0.0f, 0.0f, 0.0f},
        {"90 0 45", 90.0f, 0.0f, 45.0f},
        {"0.7071068 0 0 0.7071068", 0.0f, 0.0f, 90.0f},
        {"12", 12.0f, 0.0f, 0.0f},
        {"abc", 0.0f, 0.0f, 0.0f},
        {"", 0.0f, 0.0f, 0.0f},
    };
    // The initial rotDegrees of 5 5 5 shows that a rot element replaces the old value even when it
    // is empty or unreadable, giving zeros.
    for (const auto& c : cases)
        ExpectDegrees(Read(std::string("<_version>2</_version><rotDegrees>5 5 5</rotDegrees><rot>") + c.rot + "</rot>"),
                      c.x, c.y, c.z, c.rot);
}

TEST_F(MarkerUpgradeTest, AVersionThreeMarkerIsNotTouched)
{
    // Holds input for every step: the key would give Crate.Noun, the direction 90 degrees about y
    // and the rot zeros. None of these may show up in the result.
    const cTarnMarker* marker = Read("<_version>3</_version><rotDegrees>5 6 7</rotDegrees><rot>1 0 0 0</rot>"
                                     "<nounDefinitionKey>Crate.prop</nounDefinitionKey>"
                                     "<parallelLightData><direction>1 0 0</direction></parallelLightData>");
    ExpectDegrees(marker, 5.0f, 6.0f, 7.0f, "version 3");
    EXPECT_EQ(NounName(marker), "Failure.Noun");
}

} // namespace
