// Body regions and the rigid part gather, through SetModel on creature skins made of records.
#include "skinner/paint/PaintRegions.h"

#include "skinner/SkinSurface.h"
#include "skinner/paint/tests/PaintSystemFixture.h"

#include <cmath>

using namespace Skinner;
using namespace Skinner::Testing;

namespace {

// Fixture for the region table and the part gather. A test lists part records, Model builds a skin
// from them and hands it to SetModel, and the test then reads PaintRegionTable() or the paint
// system's mesh. Skins made along the way stay in mSkins until TearDown, so a test may call Model
// several times.
class PaintRegionsTest : public PaintSystemTest
{
protected:
    // A skin of the records over mesh (a 2 x 2 grid by default), handed to SetModel.
    cCreatureSkin* Model(const std::vector<SkinPartRecord>& records, cSkinMesh* mesh = nullptr)
    {
        if (!mesh) {
            mesh = new cSkinMesh();
            MakeGrid(*mesh, 2, 2);
        }
        cCreatureSkin* skin = MakeSkin(records, mesh);
        skin->SetBuildServices(&mServices_);
        mSkins.push_back(skin);
        mSystem_->SetModel(skin, false);
        return skin;
    }
    void TearDown() override
    {
        // The paint system lets go of its model first, and the skins are released after that, so
        // it does not still have a skin set as its model when the references go.
        mSystem_->SetModel(nullptr, false);
        for (cCreatureSkin* s : mSkins)
            s->Release();
        PaintSystemTest::TearDown();
    }
    // Sets one property on the list of a single record. SetModel has already run by the time Model
    // returns, so a test that uses this on such a skin calls SetModel again before it reads the
    // table.
    static void GiveCapability(cCreatureSkin* skin, int32_t record, uint32_t id)
    {
        skin->mPartPropertyLists[size_t(record)]->SetProperty(id, ZoVariant(true));
    }
    // Chart ids equal their place in mCharts, counted from 0.
    static void AddCharts(cSkinMesh& mesh, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            auto* chart = new cSkinChart();
            chart->mId = i;
            mesh.mCharts.push_back(chart);
        }
    }

    cFakeBuildServices mServices_;
    std::vector<cCreatureSkin*> mSkins;
};

struct Range
{
    float mStart, mEnd;
};

void ExpectRanges(const std::vector<Range>& expected)
{
    const std::vector<PaintRegionJoint>& table = PaintRegionTable();
    // The sizes are compared first because the loop indexes the table by the expected count; a
    // shorter table would be read past its end.
    ASSERT_EQ(table.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(table[i].mRangeStart, expected[i].mStart, 1e-6) << "joint " << i;
        EXPECT_NEAR(table[i].mRangeEnd, expected[i].mEnd, 1e-6) << "joint " << i;
    }
}

// Torso joint i of n covers i/n to (i + 1)/n, so with three torsos joint 1 runs from 1/3 to 2/3. A
// torso keeps its parent torso but is its own root: joint 2 has parent 1 and root 2.
TEST_F(PaintRegionsTest, ThreeTorsoPartsShareTheBodyInThirds)
{
    Model({Record(kPartKindTorso, -1), Record(kPartKindTorso, 0), Record(kPartKindTorso, 1)});
    ExpectRanges({{0, 1 / 3.0f}, {1 / 3.0f, 2 / 3.0f}, {2 / 3.0f, 1}});
    const std::vector<PaintRegionJoint>& table = PaintRegionTable();
    EXPECT_EQ(table[0].mParent, -1);
    EXPECT_EQ(table[2].mParent, 1);
    EXPECT_EQ(table[2].mRoot, 2);
    EXPECT_EQ(table[2].mChildren, 255);
    EXPECT_EQ(table[2].mLength, 1.0f);
}

// The chain is 1 + 3 = 4 long, so the first limb ends at 1/4 and the second fills the rest up to
// 1. The limbs start again from 0, apart from the torso's own range.
TEST_F(PaintRegionsTest, ALimbChainTilesItsRangeByLength)
{
    Model({Record(kPartKindTorso, -1), Record(kPartKindLimb, 0, 1.0f), Record(kPartKindLimb, 1, -3.0f)});
    ExpectRanges({{0, 1}, {0, 0.25f}, {0.25f, 1}});
    const std::vector<PaintRegionJoint>& table = PaintRegionTable();
    EXPECT_EQ(table[1].mParent, -1) << "a torso parent is no limb parent";
    EXPECT_EQ(table[1].mRoot, 0);
    EXPECT_EQ(table[1].mChildren, 1);
    EXPECT_EQ(table[2].mParent, 1);
    EXPECT_EQ(table[2].mRoot, 0);
    EXPECT_FLOAT_EQ(table[2].mLength, 3.0f) << "the absolute length";
}

// Limb 1 has children of length 2 and 5. The longer one counts, so the chain is 1 + 5 = 6 and limb
// 1 ends at 1/6. Both children start there and both reach 1, the shorter one too.
TEST_F(PaintRegionsTest, ALimbWithTwoChildChainsUsesTheLonger)
{
    Model({Record(kPartKindTorso, -1), Record(kPartKindLimb, 0, 1.0f), Record(kPartKindLimb, 1, 2.0f),
           Record(kPartKindLimb, 1, 5.0f)});
    ExpectRanges({{0, 1}, {0, 1 / 6.0f}, {1 / 6.0f, 1}, {1 / 6.0f, 1}});
    EXPECT_NEAR(GetRegionChainLength(1), 6.0f, 1e-5);
    EXPECT_EQ(GetRegionChainLength(7), 0.0f) << "outside the table";
}

// The capability sits on record 3, a detail part on limb 2. Its class climbs from there to limb 2
// and limb 1 and stops before the torso. The ids 0x100 and 0x101 together still give class 1, so
// the value is a class and not a count.
TEST_F(PaintRegionsTest, FeetAndHandsMarkEveryLimbAbove)
{
    struct Case
    {
        std::vector<uint32_t> capabilities;
        uint8_t expected;
    };
    for (const Case& c : {Case{{0x100}, 1}, Case{{0x100, 0x101}, 1}, Case{{0x104}, 2}, Case{{}, 0}}) {
        cCreatureSkin* skin = Model({Record(kPartKindTorso, -1), Record(kPartKindLimb, 0), Record(kPartKindLimb, 1),
                                     Record(kPartKindDetail, 2)});
        for (uint32_t id : c.capabilities)
            GiveCapability(skin, 3, id);
        // The second SetModel rebuilds the table with the capabilities in place; the call inside
        // Model ran before they were set.
        mSystem_->SetModel(skin, false);
        const std::vector<PaintRegionJoint>& table = PaintRegionTable();
        // Four records give three joints, since the detail part makes none.
        ASSERT_EQ(table.size(), 3u);
        EXPECT_EQ(table[0].mLimbClass, 0) << "torso joints are not marked";
        EXPECT_EQ(table[1].mLimbClass, c.expected);
        EXPECT_EQ(table[2].mLimbClass, c.expected);
    }
}

// Joints are made from the torso and limb records at the front of the list. Record 1 is of another
// kind, so the torso and the limb behind it get no joint and the table holds record 0 alone.
TEST_F(PaintRegionsTest, ARecordOfAnotherKindEndsTheLeadingRun)
{
    for (uint8_t kind : {uint8_t(kPartKindSecondBody), uint8_t(kPartKindUnstructured)}) {
        Model({Record(kPartKindTorso, -1), Record(kind, 0), Record(kPartKindTorso, 0), Record(kPartKindLimb, 2)});
        EXPECT_EQ(PaintRegionTable().size(), 1u) << int(kind);
    }
}

// The box centre is scaled, then rotated, then moved: (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0),
// then (0, 2, 5). The part's position is not scaled, or z would be 10.
TEST_F(PaintRegionsTest, ATorsoJointSitsAtItsBoxCentreInModelSpace)
{
    SkinPartRecord torso = Record(kPartKindTorso, -1);
    torso.mBoxMin[0] = 0, torso.mBoxMax[0] = 2; // centre x 1, scaled by 2: 2
    torso.mScale = 2.0f;
    torso.mPosition[2] = 5.0f;
    // Rotation rows: x -> y, y -> -x, z -> z.
    const float rows[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    // The rows are images of the axes, so x = 2 gives 2 times the first row, (0, 2, 0). Read as
    // columns, the same numbers would give y = -2.
    std::copy(rows, rows + 9, torso.mRotation);
    Model({torso});
    const PaintRegionJoint& j = PaintRegionTable()[0];
    EXPECT_FLOAT_EQ(j.mPosition[0], 0.0f);
    EXPECT_FLOAT_EQ(j.mPosition[1], 2.0f);
    EXPECT_FLOAT_EQ(j.mPosition[2], 5.0f);
    EXPECT_EQ(j.mRotation[1], 1.0f);
}

// The skin has no surface here, so positions and triangles get the plain word 3. The joint index
// of a word starts at bit 16: 0x19 names joint 0, which exists, while 3 | 1 << 16 names joint 1.
TEST_F(PaintRegionsTest, WithoutTheSkinsFieldEveryWordIs3AndLateIndicesNameNoJoint)
{
    Model({Record(kPartKindTorso, -1)});
    const cSkinMesh* mesh = mSystem_->GetSkinMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->mPositionAttributes.size(), 9u);
    for (uint32_t w : mesh->mPositionAttributes)
        EXPECT_EQ(w, 3u);
    ASSERT_EQ(mesh->mTriangleRegions.size(), 8u);
    for (uint32_t w : mesh->mTriangleRegions)
        EXPECT_EQ(w, 3u);
    EXPECT_NE(GetRegionOfWord(0x19), nullptr);
    EXPECT_EQ(GetRegionOfWord(3u | 1u << 16), nullptr) << "index 1 is past a table of one";
    EXPECT_EQ(GetPaintRegion(-1), nullptr);
    // PaintRegionTable() hands out the shared table itself, so clearing it changes what
    // GetRegionOfWord finds.
    PaintRegionTable().clear();
    EXPECT_EQ(GetRegionOfWord(0x19), nullptr) << "an empty table";
}

// The word holds the kind bits in its low byte, the torso from bit 8 and the record from bit 16.
// This test builds its skin by hand, because the surface and the joint records have to be on it
// before SetModel reads them.
TEST_F(PaintRegionsTest, EachPositionTakesTheWordOfItsStrongestBlob)
{
    auto* mesh = new cSkinMesh();
    MakeGrid(*mesh, 2, 1); // positions (x, y) at index y * 3 + x
    cCreatureSkin* skin =
        MakeSkin({Record(kPartKindTorso, -1), Record(kPartKindLimb, 0), Record(kPartKindDetail, 0)}, mesh);
    mSkins.push_back(skin);
    auto* surface = new cSkinSurface(0.01f);
    // The blobs sit on positions 0, 2 and 3 of the grid. Position 5 at (2, 1) is one unit from the
    // limb and farther from the other two, so it takes the limb's word.
    const float torso[3] = {0, 0, 0}, limb[3] = {2, 0, 0}, detail[3] = {0, 1, 0};
    surface->AddBlob(torso, 1.0f, 1.5f, 0);
    surface->AddBlob(limb, 1.0f, 1.5f, 0x80000000u | 0u); // joint 0, which belongs to record 1
    surface->AddBlob(detail, 1.0f, 0.6f, 2);
    ASSERT_TRUE(surface->BuildCells(0.25f));
    skin->SetSkinSurface(surface);
    // A blob id with the top bit set is a joint index and goes through this list: joint 0 leads to
    // record 1. Ids without that bit name a record directly, as 0 and 2 do above.
    skin->mJointRecords = {1};
    mSystem_->SetModel(skin, false);
    const cSkinMesh& paint = *mSystem_->GetSkinMesh();
    ASSERT_EQ(paint.mPositionAttributes.size(), 6u);
    EXPECT_EQ(paint.mPositionAttributes[0], 0x19u) << "torso 0: 0x19 | 0 << 8 | 0 << 16";
    EXPECT_EQ(paint.mPositionAttributes[2], 0x22u | 1u << 16) << "limb 1 under torso 0";
    EXPECT_EQ(paint.mPositionAttributes[5], 0x22u | 1u << 16);
    EXPECT_EQ(paint.mPositionAttributes[3], 0u) << "a detail part has no region";
    ASSERT_EQ(paint.mTriangleRegions.size(), 4u);
    EXPECT_EQ(paint.mTriangleRegions[0], 0x19u) << "the word of the first corner";
    EXPECT_EQ(paint.mTriangleRegions[1], 0x19u);
}

// Indices above 127 would turn negative in a signed byte, 129 into -127, so parents and roots are
// checked on both sides of a long chain. Torsos 0 to 129 are followed by limbs 130 and 131, whose
// root is the last torso, 129.
TEST_F(PaintRegionsTest, JointsPast127KeepTheirParentAndRoot)
{
    std::vector<SkinPartRecord> records;
    for (int16_t i = 0; i < 130; ++i)
        records.push_back(Record(kPartKindTorso, int16_t(i - 1)));
    records.push_back(Record(kPartKindLimb, 129));
    records.push_back(Record(kPartKindLimb, 130));
    Model(records);
    const std::vector<PaintRegionJoint>& table = PaintRegionTable();
    ASSERT_EQ(table.size(), 132u);
    EXPECT_EQ(table[129].mParent, 128);
    EXPECT_EQ(table[129].mRoot, 129);
    EXPECT_EQ(table[130].mRoot, 129);
    EXPECT_EQ(table[131].mParent, 130);
    EXPECT_EQ(table[131].mRoot, 129);
}

// Gather ------------------------------------------------------------------------------------

class PaintGatherTest : public PaintRegionsTest
{
protected:
    // A strip of one triangle (position 3 unused) with a chart per record.
    cSkinMesh* Strip(int32_t charts)
    {
        auto* mesh = new cSkinMesh();
        MakeStrip(*mesh, 1);
        AddCharts(*mesh, charts);
        return mesh;
    }
};

// The v values run from -1 to 0, so the part is raised by 1 into the unit square. Its rectangle
// then starts at 0.5 with size 0.5: corner (1, -1) becomes (1, 0) and ends at (1, 0.5).
TEST_F(PaintGatherTest, APartBelowTheSquareIsShiftedUpAndMovedIntoItsRectangle)
{
    mPartMeshes.GiveTriangle(1, {{0, -1}, {1, -1}, {0, 0}});
    Model({Record(kPartKindTorso, -1), Record(kPartKindDetail, 0)}, Strip(2));
    const cSkinMesh& mesh = *mSystem_->GetSkinMesh();
    ASSERT_EQ(mesh.TriangleCount(), 2);
    const SkinVector2 expected[3] = {{0.5f, 0.5f}, {1.0f, 0.5f}, {0.5f, 1.0f}};
    for (int k = 0; k < 3; ++k) {
        // Corners 0 to 2 belong to the strip's triangle, so the part's corners start at 3.
        const SkinVector2& uv = mesh.mUvs[size_t(mesh.mCornerUv[size_t(3 + k)])];
        EXPECT_FLOAT_EQ(uv.x, expected[k].x) << k;
        EXPECT_FLOAT_EQ(uv.y, expected[k].y) << k;
    }
    EXPECT_EQ(mesh.mCharts[1]->mTriangles, std::vector<int32_t>{1});
    // A gathered triangle stores the complement of its chart index, here ~1 = -2, which keeps it
    // apart from a plain index even for chart 0.
    EXPECT_EQ(mesh.mTriangleChart[1], ~1);
    // A detail under the torso: torso 0, joint 0, rigid.
    EXPECT_EQ(mesh.mTriangleRegions[1], 0x4u);
    // The strip has positions 0 to 3, so 4 is the first one the part adds.
    EXPECT_EQ(mesh.mPositionAttributes[4], 0x4u);
    EXPECT_EQ(mesh.mBoundsMax[2], 5.0f) << "the bounds take the part";
}

// The first set crosses v = 0, from -0.5 to 0.5, so raising it by 1 would push it past the top
// instead. The second reaches u = 1.2. In both cases the whole part is dropped: the strip's
// triangle remains alone and chart 1 stays empty.
TEST_F(PaintGatherTest, BadCoordinatesKeepThePartOut)
{
    for (const std::vector<SkinVector2>& uvs : {std::vector<SkinVector2>{{0, -0.5f}, {1, 0.5f}, {0, 0}},
                                                std::vector<SkinVector2>{{0, 0}, {1.2f, 0}, {0, 1}}}) {
        mPartMeshes.GiveTriangle(1, uvs);
        Model({Record(kPartKindTorso, -1), Record(kPartKindDetail, 0)}, Strip(2));
        EXPECT_EQ(mSystem_->GetSkinMesh()->TriangleCount(), 1);
        EXPECT_TRUE(mSystem_->GetSkinMesh()->mCharts[1]->mTriangles.empty());
    }
}

// Chart indices count the records that take a chart and do not follow the record index. With
// record 1 passed over, record 2 gets chart 1 and chart 2 is left empty.
TEST_F(PaintGatherTest, ARecordWithoutAChartTakesNoChartIndex)
{
    mPartMeshes.GiveTriangle(1, {{0, 0}, {1, 0}, {0, 1}});
    mPartMeshes.GiveTriangle(2, {{0, 0}, {1, 0}, {0, 1}});
    Model({Record(kPartKindTorso, -1), Record(kPartKindDetail, 0, 1.0f, 0x0001), Record(kPartKindDetail, 0)},
          Strip(3));
    const cSkinMesh& mesh = *mSystem_->GetSkinMesh();
    EXPECT_EQ(mPartMeshes.mAsked, (std::vector<int32_t>{0, 2})) << "record 1 is passed over";
    ASSERT_EQ(mesh.TriangleCount(), 2);
    EXPECT_EQ(mesh.mCharts[1]->mTriangles, std::vector<int32_t>{1});
    EXPECT_TRUE(mesh.mCharts[2]->mTriangles.empty());
    EXPECT_EQ(mesh.mTriangleChart[1], ~1);
}

// Limb record 5 hangs directly on torso 2, so its word has 5 from bit 16 and 2 from bit 8. The low
// byte is 0x2, where a limb position on the skin surface carries 0x22.
TEST_F(PaintGatherTest, ALimbPartNamesItselfAndItsTorso)
{
    mPartMeshes.GiveTriangle(5, {{0, 0}, {1, 0}, {0, 1}});
    Model({Record(kPartKindTorso, -1), Record(kPartKindTorso, 0), Record(kPartKindTorso, 1),
           Record(kPartKindLimb, 2), Record(kPartKindLimb, 3), Record(kPartKindLimb, 2)},
          Strip(6));
    const cSkinMesh& mesh = *mSystem_->GetSkinMesh();
    ASSERT_EQ(mesh.TriangleCount(), 2);
    EXPECT_EQ(mesh.mTriangleRegions[1], 0x2u | 5u << 16 | 2u << 8);
}

// The word is the rigid detail's 0x4 with 1 << 6 added, 0x44. The property is set before the one
// SetModel call, so the skin is built here without Model.
TEST_F(PaintGatherTest, APartMarkedOutOfDistributionCarriesBit6)
{
    mPartMeshes.GiveTriangle(1, {{0, 0}, {1, 0}, {0, 1}});
    cSkinMesh* mesh = Strip(2);
    cCreatureSkin* skin = MakeSkin({Record(kPartKindTorso, -1), Record(kPartKindDetail, 0)}, mesh);
    mSkins.push_back(skin);
    skin->mPartPropertyLists[1]->SetProperty(0x317A429D, ZoVariant(true));
    mSystem_->SetModel(skin, false);
    EXPECT_EQ(mSystem_->GetSkinMesh()->mTriangleRegions[1], 0x44u);
}

// Record 1 would take chart 1, but the mesh has no charts, so the part is left out although its
// coordinates are good.
TEST_F(PaintGatherTest, APartWithoutItsChartIsSkipped)
{
    mPartMeshes.GiveTriangle(1, {{0, 0}, {1, 0}, {0, 1}});
    Model({Record(kPartKindTorso, -1), Record(kPartKindDetail, 0)}, Strip(0));
    EXPECT_EQ(mSystem_->GetSkinMesh()->TriangleCount(), 1);
}

// The map is indexed by position and holds a corner index, or -1 for a position without a corner.
// Position 1 is the third corner of the strip's triangle, so its entry is 2.
TEST_F(PaintGatherTest, TheCornerMapHoldsEachPositionsLastCorner)
{
    mPartMeshes.GiveTriangle(1, {{0, 0}, {1, 0}, {0, 1}});
    Model({Record(kPartKindTorso, -1), Record(kPartKindDetail, 0)}, Strip(2));
    // The strip's triangle is (0, 2, 1); position 3 has no corner; the part adds 4, 5, 6.
    EXPECT_EQ(mSystem_->GetCornerMap(), (std::vector<int32_t>{0, 2, 1, -1, 3, 4, 5}));
}

// With the second argument true the mesh changes hands: the paint system holds the very same
// object and the skin's pointer is emptied, so the two do not both hold it.
TEST_F(PaintGatherTest, KeepMeshTakesTheSkinsOwnMesh)
{
    cSkinMesh* mesh = Strip(1);
    cCreatureSkin* skin = MakeSkin({Record(kPartKindTorso, -1)}, mesh);
    mSkins.push_back(skin);
    mSystem_->SetModel(skin, true);
    EXPECT_EQ(mSystem_->GetSkinMesh(), mesh);
    EXPECT_EQ(skin->mSkinMesh, nullptr);
}

} // namespace
