// The skin of a creature's part records: a spine of three vertebrae and a leg hanging from the
// first, all covered by the skin (flag bit 10), polygonise into one closed mesh, which the
// skinner's later steps (joint graph, bone weights) take as they stand.
#include "bake/skin/SkinBuild.h"

#include "app/kernel/PropertyList.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace Skinner {
namespace {

SkinPartRecord Record(int16_t index, uint8_t kind, int16_t parent, float x, float y, float z)
{
    SkinPartRecord r{};
    r.mIndex = index;
    r.mKind = kind;
    r.mParent = parent;
    r.mJointIndex = index;
    r.mScale = 0.8f;
    r.mPosition[0] = x;
    r.mPosition[1] = y;
    r.mPosition[2] = z;
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::copy(identity, identity + 9, r.mRotation);
    r.mThickness = 1.0f;
    r.mChildThickness = 1.0f;
    r.mFlags = kPartHidden; // the skin covers the part
    return r;
}

TEST(CreatureSkinMeshTest, SpineAndLegMakeOneClosedSkin)
{
    cCreatureSkin creature;
    creature.mPartData = new cSkinPartData();
    creature.mPartData->AddRef();
    auto& records = creature.mPartData->mRecords;
    records = {Record(0, kPartKindTorso, -1, 0, 0, 0.6f), Record(1, kPartKindTorso, 0, 0, 0.3f, 0.6f),
               Record(2, kPartKindTorso, 1, 0, 0.6f, 0.6f), Record(3, kPartKindLimb, 0, 0.15f, 0, 0.5f)};
    // The leg runs 0.4 down: its Y axis points up (z), so the end lies below.
    const float legAxes[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    std::copy(legAxes, legAxes + 9, records[3].mRotation);
    records[3].mLength = 0.4f;
    records[3].mJointIndex = 4;
    records[3].mThickness = 1.2f; // radius 0.12 falling to 0.1
    records[3].mFlags |= kPartModeOne; // limb type 1: a smooth segment
    for (size_t i = 0; i < records.size(); ++i)
    {
        auto* list = new cPropertyList();
        list->AddRef();
        creature.mPartPropertyLists.push_back(list);
    }

    cSkinBuilder builder;
    ASSERT_TRUE(BuildSkinMesh(builder, creature, 0.035f));
    ASSERT_NE(creature.mSkinMesh, nullptr);
    ASSERT_NE(creature.mSkinSurface, nullptr);
    const cSkinMesh& mesh = *creature.mSkinMesh;
    ASSERT_GT(mesh.TriangleCount(), 0);
    // Closed: every directed edge once and its reverse once (the leg joined to the body).
    std::map<std::pair<uint32_t, uint32_t>, int> directed;
    for (size_t k = 0; k < mesh.mCornerPosition.size(); k += 3)
        for (int i = 0; i < 3; ++i)
            ++directed[{mesh.mCornerPosition[k + size_t(i)], mesh.mCornerPosition[k + size_t((i + 1) % 3)]}];
    int open = 0;
    for (const auto& [edge, count] : directed)
        if (count != 1 || directed.count({edge.second, edge.first}) != 1)
            ++open;
    EXPECT_EQ(open, 0);
    // The leg reaches down to its end (z = 0.1) less its radius 0.1 plus the blend: the skin
    // goes below z = 0.1 and the spine reaches y = 0.6 + 0.8 x 0.26 - 0.8 x 0.16.
    float low = 1e9f, high = -1e9f;
    for (const SkinVector3& p : mesh.mPositions)
    {
        low = std::min(low, p.z);
        high = std::max(high, p.y);
    }
    EXPECT_LT(low, 0.1f);
    EXPECT_GT(low, -0.05f);
    EXPECT_GT(high, 0.6f);

    // The skinner's steps run on the mesh.
    ASSERT_TRUE(creature.BuildJointGraph());
    ASSERT_TRUE(creature.BuildSkinWeights());
    EXPECT_EQ(creature.mVertexWeights.size(), mesh.mPositions.size());
}

TEST(CreatureSkinMeshTest, CreatureWithoutSkinRecordsGetsAnEmptyMesh)
{
    cCreatureSkin creature;
    creature.mPartData = new cSkinPartData();
    creature.mPartData->AddRef();
    // Parts with models of their own: none is covered by the skin.
    SkinPartRecord torso = Record(0, kPartKindTorso, -1, 0, 0, 0.6f), leg = Record(1, kPartKindLimb, 0, 0.15f, 0, 0.5f);
    torso.mFlags = 0;
    leg.mFlags = kPartModeOne;
    leg.mLength = 0.4f;
    creature.mPartData->mRecords = {torso, leg, Record(2, kPartKindAttached, 0, 0, 0.3f, 0.6f)};
    creature.mPartData->mRecords[2].mFlags = 0;
    cSkinBuilder builder;
    EXPECT_TRUE(BuildSkinMesh(builder, creature, 0.035f));
    ASSERT_NE(creature.mSkinMesh, nullptr);
    EXPECT_EQ(creature.mSkinMesh->TriangleCount(), 0);
}

// A bone node is its record: the parts the skin covers (flag bit 10) carry skin and those with
// models of their own carry none; limb type 1 makes a smooth segment; a chain member (flag bit
// 31) continues into its child.
TEST(CreatureSkinMeshTest, TheNodesOfThePartsTheSkinCoversCarrySkin)
{
    cCreatureSkin creature;
    creature.mPartData = new cSkinPartData();
    creature.mPartData->AddRef();
    SkinPartRecord body = Record(0, kPartKindTorso, -1, 0, 0, 0.6f), thigh = Record(1, kPartKindLimb, 0, 0.2f, 0, 0.5f),
                   shin = Record(2, kPartKindLimb, 1, 0.2f, -0.2f, 0.3f), horn = Record(3, kPartKindLimb, 0, 0, -0.4f, 0.8f),
                   head = Record(4, kPartKindAttached, 0, 0, -0.4f, 0.7f);
    thigh.mFlags = kPartHidden | kPartModeOne | kPartFlag31;
    shin.mFlags = kPartHidden | kPartFlag31;
    horn.mFlags = kPartModeOne; // a limb with a model of its own
    head.mFlags = 0;
    creature.mPartData->mRecords = {body, thigh, shin, horn, head};
    const std::vector<SkinBoneNode> nodes = BuildBoneNodes(creature);
    ASSERT_EQ(nodes.size(), 5u);
    const struct
    {
        int kind, flags;
    } expected[] = {{kBoneNodeSpine, kBoneNodeCarriesSkin},
                    {kBoneNodeLimb, kBoneNodeCarriesSkin | kBoneNodeSegment | kBoneNodeContinues},
                    {kBoneNodeLimb, kBoneNodeCarriesSkin | kBoneNodeContinues},
                    {kBoneNodeLimb, kBoneNodeSegment},
                    {kPartKindAttached, 0}};
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        EXPECT_EQ(int(nodes[i].mKind), expected[i].kind) << i;
        EXPECT_EQ(int(nodes[i].mFlags), expected[i].flags) << i;
    }
    EXPECT_EQ(nodes[2].mParent, 1);
}

} // namespace
} // namespace Skinner
