// The creature skin as the COLLADA export reads it, into a document the validators and
// pycollada accept.

#include "ColladaTestSupport.h"

#include "bake/export/collada/ColladaExport.h"
#include "bake/export/collada/CreatureSkinCollada.h"

#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinPartData.h"

#include <cstring>

using namespace BakeExport;
using namespace ColladaTest;

namespace {

// Records 0 (root, kind 4) and 1 (a part under it); two triangles, the second naming a
// position the mesh lacks; tangent frames for the first coordinate only.
Skinner::SkinPartRecord Record(uint8_t kind, int16_t parent)
{
    Skinner::SkinPartRecord record;
    std::memset(&record, 0, sizeof record);
    record.mKind = kind;
    record.mParent = parent;
    record.mScale = 1;
    return record;
}

Skinner::cCreatureSkin* MakeSkin()
{
    auto* data = new Skinner::cSkinPartData;
    data->AddRef();
    data->mRecords = {Record(4, -1), Record(1, 0)};
    auto* skin = new Skinner::cCreatureSkin;
    skin->AddRef();
    skin->mPartData = data;
    auto* mesh = new Skinner::cSkinMesh;
    mesh->AddRef();
    mesh->mPositions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->mNormals = {{0, 0, 1}};
    mesh->mUvs = {{0.25f, 0.5f}, {0.75f, 0.5f}};
    mesh->mTangentFrames = {{{1, 0, 0}, {0, 1, 0}}};
    mesh->mCornerPosition = {0, 1, 2, 0, 2, 7};
    mesh->mCornerNormal = {0, 0, 0, 0, 0, 0};
    mesh->mCornerUv = {0, 1, -1, 0, 0, 0};
    skin->mSkinMesh = mesh;
    Transform second;
    const float at[3] = {0, 0, 2};
    second.SetPosition(at);
    skin->mBoneTransforms = {Transform(), second, Transform()};
    skin->mVertexWeights = {{{0, 0, 0, 0}, {1, 0, 0, 0}}, {{1, 0, 0, 0}, {1, 0, 0, 0}}, {{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}}};
    return skin;
}

} // namespace

TEST(CreatureSkinCollada, TheSkinsRecordsMeshAndWeightsMakeTheDocument)
{
    Skinner::cCreatureSkin* skin = MakeSkin();
    ColladaSkinInput input;
    ASSERT_TRUE(ColladaSkinFromCreatureSkin(*skin, input));
    EXPECT_EQ(input.mRecords.size(), 2u);
    EXPECT_EQ(input.mRecords[1].mParent, 0);
    EXPECT_EQ(input.mRecords[0].mKind, 4);
    // The second triangle names position 7: left out. A corner without a coordinate takes 0.
    EXPECT_EQ(input.mPositionIndices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(input.mTexCoordIndices, (std::vector<uint32_t>{0, 1, 0}));
    EXPECT_EQ(input.mTangents.size(), 2u);
    EXPECT_EQ(input.mBitangents[1], (std::array<float, 3>{0, 1, 0}));

    const std::string folder = MakeFolder("skin");
    ASSERT_TRUE(ExportCollada(u"Beast", {}, &input, std::u16string(folder.begin(), folder.end()), nullptr));
    const std::string path = folder + "/Beast.dae";
    ExpectValidDocument(path);
    std::map<std::string, std::string> read = PyColladaSummary(path);
    EXPECT_EQ(read["joints"], "root0 part1");
    EXPECT_EQ(read["nodes"], "root0 part1");
    EXPECT_EQ(read["triangles"], "1");
    // Record 1 names bone 0 with weight 0 in its empty slots: they merge into one zero slot.
    EXPECT_EQ(read["influences"], "0:1.0000 1:1.0000,0:0.0000 0:0.5000,1:0.5000");
    // Record 1's bind matrix is its bone at (0, 0, 2): the inverse moves back by 2.
    EXPECT_NE(ReadFile(path).find("1.000000 0.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 0.000000 "
                                  "0.000000 1.000000 -2.000000 0.000000 0.000000 0.000000 1.000000 "),
              std::string::npos);
    skin->Release();
}

TEST(CreatureSkinCollada, ASkinWithoutRecordsOrMeshIsRefused)
{
    Skinner::cCreatureSkin empty;
    ColladaSkinInput input;
    EXPECT_FALSE(ColladaSkinFromCreatureSkin(empty, input));
    EXPECT_TRUE(input.mRecords.empty());
}
