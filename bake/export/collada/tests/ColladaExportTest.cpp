// The creature export: joint matrices, influence merging, re-rooting, rigid parts with and
// without a skinner result, materials shared between batches, and the images beside the
// document (read back by Pillow). Expected values are worked out by hand.

#include "ColladaTestSupport.h"

#include "bake/export/collada/ColladaExport.h"
#include "bake/export/collada/ColladaTextures.h"

#include <map>

using namespace BakeExport;
using namespace ColladaTest;

namespace {

// Compares the 16 floats in storage order. The expected values in these tests put translation in
// elements 12 to 14, so Translation(1, 2, 3) reads as three unit rows followed by 1, 2, 3, 1. A
// transposed matrix would fail here.
void ExpectMatrixNear(const Matrix4& actual, const std::array<float, 16>& expected)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected[size_t(i)], 1e-6f) << "element " << i;
}

// A paint source over fixed settings and pixels; render materials have no textures.
class cFakePaints final : public IColladaPaintSource
{
public:
    // All three maps are keyed by paint number. A paint with no entry makes the matching getter
    // return false, which is how a test presents a paint without settings or pixels.
    std::map<uint32_t, ColladaPaintSettings> mSettings;
    std::map<uint32_t, ColladaPixels> mDiffuse;
    std::map<uint32_t, ColladaPixels> mNormal;

    bool GetPaintSettings(uint32_t paint, ColladaPaintSettings& out) override
    {
        auto it = mSettings.find(paint);
        if (it == mSettings.end())
            return false;
        out = it->second;
        return true;
    }
    // The flag chooses the map, so a paint can have diffuse pixels and no normal pixels, or the
    // reverse. On a failed lookup the output is left untouched.
    bool GetPaintPixels(uint32_t paint, bool normal, ColladaPixels& out) override
    {
        const auto& pixels = normal ? mNormal : mDiffuse;
        auto it = pixels.find(paint);
        if (it == pixels.end())
            return false;
        out = it->second;
        return true;
    }
    // Both savers refuse, so no image in these tests can come from a render material; the files
    // that are checked come from paint pixels or paint settings.
    bool SaveMaterialTexture(const Materials::cMaterial*, int32_t, const std::string&) override { return false; }
    bool SaveMaterialAlpha(const Materials::cMaterial*, int32_t, const std::string&) override { return false; }
};

// Bytes are four per pixel in the order blue, green, red, alpha, row data without padding: {100,
// 50, 201, 204} is red 201, green 50, blue 100, alpha 204. Width times height times four must
// equal the byte count, which is not checked here.
ColladaPixels Pixels(uint32_t width, uint32_t height, std::vector<uint8_t> bytes)
{
    ColladaPixels p;
    p.mWidth = width;
    p.mHeight = height;
    p.mBytes = std::move(bytes);
    return p;
}

// Pillow's reading of a TGA file: "<mode> <width>x<height> <pixels>".
std::string PillowRead(const std::string& path)
{
    // The path travels as a separate quoted argument and is read through sys.argv, so it never has
    // to be escaped inside the Python source.
    const CommandResult run = Run("/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                                  "print(im.mode, '%dx%d' % im.size, list(im.getdata()))\" " +
                                  Quoted(path));
    // EXPECT is needed here because the ASSERT macros return without a value and do not compile in
    // a function that returns a string. After a failure the caller still compares whatever was
    // printed.
    EXPECT_EQ(run.mCode, 0) << run.mOutput;
    // Keeps the first line without its newline. If there is no newline, find gives npos and substr
    // returns the whole output.
    return run.mOutput.substr(0, run.mOutput.find('\n'));
}

bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

// A flat triangle of three vertices in the xy plane.
ColladaPartMesh TriangleMesh()
{
    // The mesh has no batches and each vertex array holds three entries, so valid indices are 0 to
    // 2. Tests add batches or out-of-range indices on top of this.
    ColladaPartMesh mesh;
    mesh.mPositions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.mNormals.assign(3, {0, 0, 1});
    mesh.mTangents.assign(3, {1, 0, 0});
    mesh.mTexCoords = {{0, 0}, {1, 1}, {0.5f, 0.5f}};
    mesh.mIndices = {0, 1, 2};
    return mesh;
}

// A skinned body of three vertices on joint 0 and records of the kinds and parents given.
ColladaSkinInput Skin(const std::vector<std::pair<uint8_t, int16_t>>& records)
{
    // Records, parts and bones grow in step, so one index addresses all three. The node names
    // expected further down show the kinds in use: 1 gives part, 3 bone, 4 root and 5 spine, each
    // followed by the record's index.
    ColladaSkinInput skin;
    for (auto [kind, parent] : records)
    {
        ColladaRigRecord record;
        record.mKind = kind;
        record.mParent = parent;
        skin.mRecords.push_back(record);
        // An empty part has no mesh, so a record adds no vertices of its own until a test fills
        // its part in.
        skin.mParts.emplace_back();
        Transform bone;
        // The size is read before the push, so it equals the index of this record: bone 0 sits at
        // x = 0, bone 1 at x = 1, and so on. Distinct positions keep the joints apart.
        const float at[3] = {float(skin.mBoneTransforms.size()), 0, 0};
        bone.SetPosition(at);
        skin.mBoneTransforms.push_back(bone);
    }
    skin.mPositions = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    skin.mNormals.assign(3, {1, 0, 0});
    skin.mTexCoords = {{0, 0}, {0, 1}, {1, 1}};
    skin.mTangents.assign(3, {0, 1, 0});
    skin.mBitangents.assign(3, {0, 0, 1});
    skin.mPositionIndices = skin.mNormalIndices = skin.mTexCoordIndices = {0, 1, 2};
    // The first four numbers are bones and the last four their weights. Bone 0 fills the unused
    // slots too, with weight 0, so these vertices also depend on duplicates being merged into one
    // influence.
    skin.mInfluences.assign(3, Skinner::SkinVertexWeights{{0, 0, 0, 0}, {1, 0, 0, 0}});
    return skin;
}

// Writes an exporter that has already been built, validates the document and returns its path so
// that the caller can read the same file back.
std::string WriteAndCheck(const cColladaExporter& e, const char* name)
{
    const std::string path = MakeFolder(name) + "/creature.dae";
    WriteToFile(e, path);
    ExpectValidDocument(path);
    return path;
}

} // namespace

TEST(ColladaJoints, InverseIsTheAdjugateOverTheDeterminantAndSingularGivesTheIdentity)
{
    Matrix4 scaled = Translation(2, 4, 6);
    // Only the diagonal changes, so the translation stays 2, 4, 6. The matrix maps p to 2p + t,
    // its inverse maps q to q / 2 - t / 2, hence the diagonal 0.5, the last row -1, -2, -3 and the
    // determinant 2 x 2 x 2 = 8.
    scaled.m[0] = scaled.m[5] = scaled.m[10] = 2;
    ExpectMatrixNear(Matrix4Inverse(scaled), {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, -1, -2, -3, 1});
    EXPECT_FLOAT_EQ(Matrix4Determinant(scaled), 8);
    Matrix4 zero;
    for (float& f : zero.m)
        f = 0;
    // A matrix with non-zero entries can be singular as well, so the fallback to the identity has
    // to follow from the determinant and not from a test for all zeros.
    Matrix4 repeated = Translation(1, 2, 3);
    repeated.m[4] = 1, repeated.m[5] = 0; // row 1 equals row 0
    for (const Matrix4& singular : {zero, repeated})
    {
        EXPECT_FLOAT_EQ(Matrix4Determinant(singular), 0);
        ExpectMatrixNear(Matrix4Inverse(singular), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    }
}

TEST(ColladaJoints, LocalMatricesBecomeRelativeToTheParent)
{
    cColladaExporter e;
    e.mJointParents = {-1, 0};
    e.mJointWorld = {Translation(1, 0, 0), Translation(1, 2, 3)};
    // The local matrices go in holding world matrices and are rewritten in place. Joint 0 has
    // parent -1 and keeps its world matrix; joint 1 becomes (1, 2, 3) - (1, 0, 0) = (0, 2, 3). The
    // inverse bind matrix comes from the world matrix, so it holds -1, -2, -3.
    e.mJointLocal = e.mJointWorld;
    e.ComputeJointMatrices();
    ExpectMatrixNear(e.mInverseBind[1], {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1});
    ExpectMatrixNear(e.mJointLocal[0], {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1});
    ExpectMatrixNear(e.mJointLocal[1], {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 2, 3, 1});
}

TEST(ColladaJoints, DuplicateSlotsMergeIntoTheFirst)
{
    struct Case
    {
        std::array<int16_t, 4> mJoints;
        std::array<float, 4> mWeights;
        std::array<int16_t, 4> mMergedJoints;
        std::array<float, 4> mMergedWeights;
    };
    // Joints keep the order of their first appearance, later slots close up, and freed slots get
    // joint -1 and weight 0. In the second row joint 1 collects 0.1 + 0.3 = 0.4 and joint 3 moves
    // from slot 3 to slot 2. The total weight does not change.
    const Case cases[] = {
        {{4, 4, 4, 4}, {1, 0, 0, 0}, {4, -1, -1, -1}, {1, 0, 0, 0}},
        {{1, 2, 1, 3}, {0.1f, 0.2f, 0.3f, 0.4f}, {1, 2, 3, -1}, {0.4f, 0.2f, 0.4f, 0}},
        {{1, 1, 2, 2}, {0.1f, 0.2f, 0.3f, 0.4f}, {1, 2, -1, -1}, {0.3f, 0.7f, 0, 0}},
        {{1, 2, 2, 1}, {0.1f, 0.2f, 0.3f, 0.4f}, {1, 2, -1, -1}, {0.5f, 0.5f, 0, 0}},
        {{1, 2, 3, 4}, {0.1f, 0.2f, 0.3f, 0.4f}, {1, 2, 3, 4}, {0.1f, 0.2f, 0.3f, 0.4f}},
    };
    for (const Case& c : cases)
    {
        cColladaExporter e;
        e.mInfluenceJoints = {c.mJoints};
        e.mInfluenceWeights = {c.mWeights};
        e.MergeDuplicateInfluences();
        EXPECT_EQ(e.mInfluenceJoints[0], c.mMergedJoints);
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(e.mInfluenceWeights[0][k], c.mMergedWeights[k], 1e-6f);
    }
}

TEST(ColladaExport, LeadingSpineRecordsRerootTheTreeAtTheirMiddle)
{
    struct Case
    {
        std::vector<std::pair<uint8_t, int16_t>> mRecords; // kind, parent
        std::vector<int32_t> mParents;
        const char* mNodes;
    };
    // In the first row records 0, 1 and 2 are the leading spine and 1 is the middle: it becomes
    // the root, the link between 0 and 1 turns round, and 2 and 3 keep their parents. In the
    // second row the run is a single record, its own middle, so nothing moves. Nodes are listed
    // parent first, but their names keep the record index.
    const Case cases[] = {
        {{{5, -1}, {5, 0}, {5, 1}, {1, 2}}, {1, -1, 1, 2}, "spine1 spine0 spine2 part3"},
        {{{5, -1}, {1, 0}, {3, 1}}, {-1, 0, 1}, "spine0 part1 bone2"},
        {{{5, 1}, {5, -1}, {5, 1}}, {1, -1, 1}, "spine1 spine0 spine2"}, // first record not a top
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mNodes);
        const ColladaSkinInput skin = Skin(c.mRecords);
        cColladaExporter e;
        e.mTimeStamp = Stamp();
        ASSERT_TRUE(BuildColladaExport(e, u"Folder/Creature.crt", {}, &skin, u"/tmp", nullptr));
        // The name used for the output drops both the folder and the extension of the source path.
        EXPECT_EQ(e.mName, u"Creature");
        EXPECT_EQ(e.mJointParents, c.mParents);
        EXPECT_EQ(PyColladaSummary(WriteAndCheck(e, "reroot"))["nodes"], c.mNodes);
    }
}

TEST(ColladaExport, ARigidPartWithoutBlendDataHangsOnItsJointInItsRectangle)
{
    ColladaSkinInput skin = Skin({{4, -1}, {1, 0}});
    ColladaPartMesh mesh = TriangleMesh();
    // Indices are taken in threes: (0, 1, 2) stays, (0, 1, 9) goes because the part has vertices 0
    // to 2, and the last 0 does not complete a triangle. With the body's triangle that leaves the
    // two triangles counted below.
    mesh.mIndices = {0, 1, 2, 0, 1, 9, 0}; // a triangle naming vertex 9 and a lone index are left out
    skin.mRecords[1].mRigidSubmesh = 1;
    skin.mParts[1].mMesh = &mesh;
    // The order is start u, start v, end u, end v: u runs from 0.5 to 1.0 and v from 0.25 to 0.75.
    const float rect[4] = {0.5f, 0.25f, 1.0f, 0.75f};
    std::copy(rect, rect + 4, skin.mParts[1].mTexRect);
    cColladaExporter e;
    e.mTimeStamp = Stamp();
    ASSERT_TRUE(BuildColladaExport(e, u"Creature", {}, &skin, u"/tmp", nullptr));
    // An ASSERT, because the loop below indexes up to 5. Vertices 0 to 2 are the body's and 3 to 5
    // the rigid part's, each bound with full weight to joint 1.
    ASSERT_EQ(e.mInfluenceJoints.size(), 6u);
    for (size_t r = 3; r < 6; ++r)
    {
        EXPECT_EQ(e.mInfluenceJoints[r], (std::array<int16_t, 4>{1, -1, -1, -1}));
        EXPECT_EQ(e.mInfluenceWeights[r], (std::array<float, 4>{1, 0, 0, 0}));
    }
    // v = 0 maps to the rectangle's end like v = 1; then the flip.
    const std::vector<std::array<float, 2>> partTexCoords(e.mTexCoords.begin() + 3, e.mTexCoords.end());
    // The first vertex (0, 0) gives u = 0.5 and v = 0.75, flipped to 1 - 0.75 = 0.25. The third,
    // (0.5, 0.5), lands in the middle at (0.75, 0.5), which the flip leaves alone.
    EXPECT_EQ(partTexCoords, (std::vector<std::array<float, 2>>{{0.5f, 0.25f}, {1.0f, 0.25f}, {0.75f, 0.5f}}));
    EXPECT_EQ(e.mMaterials.size(), 1u);
    // The part's indices are shifted by the three body vertices before it, and both meshes end up
    // in one material.
    EXPECT_EQ(e.mMaterials[0].mPositionIndices, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    const std::string path = WriteAndCheck(e, "rigid");
    const std::string text = ReadFile(path);
    // One influence per vertex is written: slots holding joint -1 do not reach the document.
    EXPECT_EQ(Between(text, "<vcount>\n", "\n"), "          1 1 1 1 1 1 ");
    std::map<std::string, std::string> read = PyColladaSummary(path);
    EXPECT_EQ(read["influences"], "0:1.0000 0:1.0000 0:1.0000 1:1.0000 1:1.0000 1:1.0000");
    EXPECT_EQ(read["triangles"], "2");
    EXPECT_EQ(read["joints"], "root0 part1");
}

TEST(ColladaExport, InfluencesNamingABoneOutsideTheSkeletonGoToJointZero)
{
    ColladaSkinInput skin = Skin({{4, -1}, {1, 0}});
    // Bone 9 has no record, so its half weight moves to joint 0, while bone 1 keeps its own half.
    // The zero-weight slots already name bone 0 and merge into the first slot, giving {0, 1, -1,
    // -1}.
    skin.mInfluences[1] = Skinner::SkinVertexWeights{{9, 1, 0, 0}, {0.5f, 0.5f, 0, 0}};
    // The skeleton is sized by the records, not by the bones. That is why joint 1 still has an
    // inverse bind matrix and the influence naming it stays valid.
    skin.mBoneTransforms.pop_back(); // record 1 without a bone: a joint at the origin all the same
    cColladaExporter e;
    e.mTimeStamp = Stamp();
    ASSERT_TRUE(BuildColladaExport(e, u"Creature", {}, &skin, u"/tmp", nullptr));
    EXPECT_EQ(e.mInfluenceJoints[1], (std::array<int16_t, 4>{0, 1, -1, -1}));
    EXPECT_EQ(e.mInverseBind.size(), 2u);
    EXPECT_EQ(PyColladaSummary(WriteAndCheck(e, "outside"))["influences"],
              "0:1.0000 0:0.5000,1:0.5000 0:1.0000");
}

TEST(ColladaExport, ASkinnerResultWithoutRecordsOrAMissingFolderWritesNothing)
{
    const ColladaSkinInput empty;
    cColladaExporter e;
    EXPECT_FALSE(BuildColladaExport(e, u"Creature", {}, &empty, u"/tmp", nullptr));
    const std::string folder = MakeFolder("refused");
    // The folder exists, so this refusal comes from the skinner result having no records. The last
    // check confirms that no document was left behind.
    EXPECT_FALSE(ExportCollada(u"Creature", {}, &empty, std::u16string(folder.begin(), folder.end()), nullptr));
    EXPECT_FALSE(ExportCollada(u"Creature", {}, nullptr, u"", nullptr));
    EXPECT_FALSE(Exists(folder + "/Creature.dae"));
}

TEST(ColladaExport, WithoutASkinEveryPartIsAJointAndBatchesShareMaterials)
{
    const std::string folder = MakeFolder("parts");
    ColladaPartMesh body = TriangleMesh();
    // Two batches of one paint and type: one material.
    ColladaMeshBatch painted;
    painted.mTypeCode = 7;
    painted.mPaint = 0x111;
    painted.mColour1[0] = 1, painted.mColour1[1] = 0, painted.mColour1[2] = 0;
    painted.mColour2[0] = 0, painted.mColour2[1] = 0, painted.mColour2[2] = 1;
    painted.mPositionIndices = {0, 1, 2};
    body.mBatches = {painted, painted};
    // The two reds differ by 0.4 of a 1/255 step, too little to split the batches, so the shared
    // material lists 0, 1, 2 twice.
    body.mBatches[1].mColour1[0] = 1.0f - 0.4f / 255; // equal to 1/255
    // A batch of a material without a type: the grey solid material.
    ColladaPartMesh arm = TriangleMesh();
    ColladaMeshBatch untyped;
    untyped.mTypeCode = -1;
    // Indices are checked against the arm's own three vertices and then shifted by the three of
    // the body: 2, 1, 0 becomes 5, 4, 3, and the triangle naming 8 is dropped.
    untyped.mPositionIndices = {2, 1, 0, 2, 1, 8}; // the second triangle names a vertex the arm lacks
    arm.mBatches = {untyped};
    std::vector<ColladaExportPart> parts(3);
    parts[0].mMesh = &body;
    parts[1].mMesh = &arm;
    parts[1].mParent = 0;
    parts[1].mPosition[0] = 2;
    parts[2].mParent = 0; // no mesh: its joint alone
    // The scale shows up as 0.5 on the diagonal of this joint's inverse bind matrix, so a part
    // without a mesh still contributes its full transform.
    parts[2].mScale = 2;

    cFakePaints paints;
    ColladaPaintSettings settings;
    settings.mHasDiffuse = settings.mHasNormal = true;
    paints.mSettings[0x111] = settings;
    paints.mDiffuse[0x111] = Pixels(1, 1, {100, 50, 201, 204});
    paints.mNormal[0x111] = Pixels(1, 1, {128, 128, 255, 255});
    const std::u16string wideFolder(folder.begin(), folder.end());
    cColladaExporter e;
    e.mTimeStamp = Stamp();
    ASSERT_TRUE(BuildColladaExport(e, u"Creature", parts, nullptr, wideFolder, &paints));
    ASSERT_EQ(e.mMaterials.size(), 2u);
    EXPECT_EQ(e.mMaterials[0].mPaint, 0x111u);
    EXPECT_EQ(e.mMaterials[0].mMode, 0);
    EXPECT_EQ(e.mMaterials[0].mPositionIndices, (std::vector<int32_t>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(e.mMaterials[1].mPaint, 0x010B5B15u);
    // MaterialModeOf(-1) is 0, so this mode does not come from the batch's own type code but from
    // the grey material that takes its place.
    EXPECT_EQ(e.mMaterials[1].mMode, 1);
    EXPECT_EQ(e.mMaterials[1].mPositionIndices, (std::vector<int32_t>{5, 4, 3}));
    // The grey material takes a diffuse and a specular number but no normal one. Numbers are given
    // out even when no file follows, as the absent Creature_01_diffuse.tga shows.
    EXPECT_EQ(e.mDiffuseCount, 2);
    EXPECT_EQ(e.mNormalCount, 1);
    EXPECT_EQ(e.mSpecularCount, 2);
    EXPECT_EQ(e.mJointParents, (std::vector<int32_t>{-1, 0, 0}));
    ExpectMatrixNear(e.mInverseBind[2], {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1});
    ExpectMatrixNear(e.mJointLocal[1], {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1});
    // The paint's images are written once; the grey paint has no settings, so none of its.
    EXPECT_TRUE(Exists(folder + "/Creature_00_diffuse.tga"));
    // These files are looked for before ExportCollada runs: building the exporter already writes
    // the images, so it needs the folder and the paint source, not just the geometry.
    EXPECT_TRUE(Exists(folder + "/Creature_00_normal.tga"));
    EXPECT_TRUE(Exists(folder + "/Creature_00_specular.tga"));
    EXPECT_FALSE(Exists(folder + "/Creature_01_diffuse.tga"));
    ASSERT_TRUE(ExportCollada(u"Creature", parts, nullptr, wideFolder, &paints));
    const std::string path = folder + "/Creature.dae";
    ExpectValidDocument(path);
    std::map<std::string, std::string> read = PyColladaSummary(path);
    EXPECT_EQ(read["nodes"], "part0 part1 part2");
    // Triangles are counted per material: two from the painted batches and one from the arm.
    EXPECT_EQ(read["triangles"], "2 1");
    EXPECT_EQ(read["influences"], "0:1.0000 0:1.0000 0:1.0000 1:1.0000 1:1.0000 1:1.0000");
}

TEST(ColladaTextures, TheBodyMaterialGetsTheIndicesZeroAndWritesNothing)
{
    const std::string folder = MakeFolder("body");
    cColladaExporter e;
    e.mFolder = std::u16string(folder.begin(), folder.end());
    e.mName = u"Creature";
    cFakePaints paints;
    const float white[3] = {1, 1, 1};
    // Paint 0 with type -1 stands for the body here. The paint source has no entries at all, yet
    // the material gets valid image indices and the shininess 80.
    const ColladaMaterial& body = e.AddMaterial(&paints, 0, white, white, -1, nullptr);
    EXPECT_EQ(body.mDiffuseImage, 0);
    EXPECT_EQ(body.mNormalImage, 0);
    EXPECT_EQ(body.mSpecularImage, 0);
    EXPECT_FLOAT_EQ(body.mShininess, 80.0f);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(ColladaTextures, OnePaintWithTwoColoursSharesItsNormalAndSpecularImages)
{
    const std::string folder = MakeFolder("twocolours");
    cColladaExporter e;
    e.mFolder = std::u16string(folder.begin(), folder.end());
    e.mName = u"Creature";
    cFakePaints paints;
    ColladaPaintSettings settings;
    settings.mHasDiffuse = settings.mHasNormal = true;
    settings.mShininess = 20.0f;
    paints.mSettings[0x222] = settings;
    // The tint averages each channel with colour 1, then blends towards colour 2 by k. Blue: (100
    // + 0) / 2 = 50, then 50 x 0.6 + 255 x 0.4 = 132. The source alpha is used up in k, so the
    // written alpha is 255.
    paints.mDiffuse[0x222] = Pixels(1, 1, {100, 50, 201, 204});
    paints.mNormal[0x222] = Pixels(1, 1, {128, 128, 255, 255});
    const float red[3] = {1, 0, 0}, blue[3] = {0, 0, 1}, green[3] = {0, 1, 0};
    e.AddMaterial(&paints, 0x222, red, blue, 7, nullptr);
    // Only the colour differs from the first call. Colours are baked into the diffuse pixels, so a
    // second diffuse image is needed, while the normal and specular images depend on the paint
    // alone and are reused under index 0.
    const ColladaMaterial& second = e.AddMaterial(&paints, 0x222, green, blue, 7, nullptr);
    EXPECT_EQ(second.mDiffuseImage, 1);
    EXPECT_EQ(second.mNormalImage, 0);
    EXPECT_EQ(second.mSpecularImage, 0);
    EXPECT_FLOAT_EQ(second.mShininess, 20.0f);
    EXPECT_EQ(e.mMaterials.size(), 2u);
    EXPECT_TRUE(Exists(folder + "/Creature_01_diffuse.tga"));
    EXPECT_FALSE(Exists(folder + "/Creature_01_normal.tga"));
    EXPECT_FALSE(Exists(folder + "/Creature_01_specular.tga"));
    // The tint: k = 204 / 255 x 0.5 = 0.4; red 201 -> 228 -> 136.8, green 50 -> 25 -> 15,
    // blue 100 -> 50 -> 132.
    EXPECT_EQ(PillowRead(folder + "/Creature_00_diffuse.tga"), "RGBA 1x1 [(137, 15, 132, 255)]");
}

TEST(ColladaTextures, SolidColourPicksTheStrongerAmount)
{
    struct Case
    {
        // The larger of base and accent selects the colour and also sets its contrast around 0.5.
        // In the first row base 1 picks colour 1, and (p - 0.5) x 1 + 0.5 leaves it as it is.
        float mBase;
        float mAccent;
        // Becomes the single grey value of the specular image: 0.25 x 255 = 63.75 is written as
        // 64, and 2.0 is limited to 255.
        float mLevel;
        const char* mDiffuse;
        const char* mSpecular;
    };
    // Colour 1 (1, 0, 0), colour 2 (0, 0.2, 1).
    const Case cases[] = {
        {1.0f, 0.0f, 0.25f, "RGBA 1x1 [(255, 0, 0, 255)]", "L 1x1 [64]"},
        // accent 0.5 not below base 0.5: colour 2, (p - 0.5) 0.5 + 0.5 -> 0.25, 0.35, 0.75.
        {0.5f, 0.5f, 2.0f, "RGBA 1x1 [(64, 89, 191, 255)]", "L 1x1 [255]"},
    };
    for (const Case& c : cases)
    {
        const std::string folder = MakeFolder("solid");
        cFakePaints paints;
        ColladaPaintSettings settings;
        settings.mBase = c.mBase;
        settings.mAccent = c.mAccent;
        settings.mSpecular = c.mLevel;
        paints.mSettings[0x333] = settings;
        const float colour1[3] = {1, 0, 0}, colour2[3] = {0, 0.2f, 1};
        // Starts from a value other than the expected 60, so the check below proves that the call
        // replaced it.
        float shininess = 80;
        EXPECT_TRUE(WriteSolidColourTextures(paints, 0x333, colour1, colour2, folder + "/d.tga", folder + "/s.tga",
                                             shininess));
        EXPECT_FLOAT_EQ(shininess, 60.0f);
        EXPECT_EQ(PillowRead(folder + "/d.tga"), c.mDiffuse);
        EXPECT_EQ(PillowRead(folder + "/s.tga"), c.mSpecular);
    }
}

TEST(ColladaTextures, NormalMapsAreRescaledAndTheirAlphaBecomesSpecular)
{
    struct Case
    {
        // When both values are set this one wins: the third row has scale 2.0 as well, but its
        // result follows from 1 / 1.0001.
        std::optional<float> mBumpInverse;
        std::optional<float> mBumpScale;
        float mLevel;
        // Channels map from 0..255 to -1..1, red is multiplied by the bump scale, and the vector
        // is normalised again. Second pixel at scale 0.5: (1, 0.569, -0.498) becomes (0.5, 0.569,
        // -0.498), length 0.906, so (0.552, 0.627, -0.550), written as 198, 207, 57. The first
        // pixel has almost no green or blue, so scaling barely moves it.
        const char* mNormal;
        // Source alpha times the level: 128 x 0.5 = 64 and 200 x 0.5 = 100. The normal image
        // itself is written with alpha 255.
        const char* mSpecular;
    };
    // Pixels (B, G, R, A): (128, 128, 255, 128) and (64, 200, 255, 200); bump scale 0.5 by
    // default, 1 / 1.0001 from the inverse value. Pillow lists R, G, B, A.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 0.5f, "RGBA 2x1 [(255, 128, 128, 255), (198, 207, 57, 255)]", "L 2x1 [64, 100]"},
        {std::nullopt, 2.0f, 0.75f, "RGBA 2x1 [(255, 128, 128, 255), (247, 161, 98, 255)]", "L 2x1 [96, 150]"},
        {1.0f, 2.0f, 1.0f, "RGBA 2x1 [(255, 128, 128, 255), (229, 185, 77, 255)]", "L 2x1 [128, 200]"},
    };
    for (const Case& c : cases)
    {
        const std::string folder = MakeFolder("normal");
        cFakePaints paints;
        ColladaPaintSettings settings;
        settings.mHasNormal = true;
        settings.mBumpInverse = c.mBumpInverse;
        settings.mBumpScale = c.mBumpScale;
        settings.mSpecular = c.mLevel;
        paints.mSettings[0x444] = settings;
        paints.mNormal[0x444] = Pixels(2, 1, {128, 128, 255, 128, 64, 200, 255, 200});
        float shininess = 80;
        EXPECT_TRUE(WriteNormalAndSpecularTextures(paints, 0x444, folder + "/n.tga", folder + "/s.tga", shininess));
        EXPECT_EQ(PillowRead(folder + "/n.tga"), c.mNormal);
        EXPECT_EQ(PillowRead(folder + "/s.tga"), c.mSpecular);
    }
}

TEST(ColladaTextures, MaterialModesFollowTheTypeCode)
{
    // Codes not listed for mode 1 or 2 fall back to 0, including -1. The zero cases sit beside
    // listed codes on purpose: 3 lies between 2 and 4, 34 follows 33, and 49 comes just before 50,
    // so treating the codes as ranges would fail.
    const std::pair<int32_t, int32_t> cases[] = {{1, 1},  {2, 1},  {4, 1},  {10, 1}, {17, 1}, {18, 1},
                                                 {19, 1}, {25, 1}, {26, 1}, {32, 1}, {33, 1}, {50, 2},
                                                 {-1, 0}, {0, 0},  {3, 0},  {34, 0}, {49, 0}};
    for (auto [type, mode] : cases)
        EXPECT_EQ(MaterialModeOf(type), mode) << type;
}
