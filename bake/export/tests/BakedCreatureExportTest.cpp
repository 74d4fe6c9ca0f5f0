/*
 * Runs ExportBakedCreature against a fake source and checks the files it leaves in a scratch
 * folder, the images it asks for and the result it returns. The fake builds one small mesh when
 * asked and writes a tiny image for each target, noting each request in mWrites. Its flags choose
 * the mesh's form or a failure, so a test sets them before the export call. Each test, and each
 * case of the last one, has its own source and folder, which keeps requests and files from mixing.
 */
#include "bake/export/BakedCreatureExport.h"

#include "app/kernel/render/MeshData.h"
#include "bake/export/tests/ExportTestSupport.h"
#include "graphics/core/system/RasterDump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>

using namespace BakeExport;
using BakeExportTest::Crlf;

namespace {

// Writes a 2 x 1 TGA per target (through the TGA writer) whose first pixel tells the targets apart.
class FakeBakedSource : public IBakedCreatureSource
{
public:
    bool mHasModel = true;
    // False leaves the mesh without a primitive group, so its three vertices form no face.
    bool mWithTriangle = true;
    bool mPacked = false;
    std::string mFailedTarget; // the target whose image cannot be written
    std::vector<std::pair<std::string, std::string>> mWrites;

    bool CopyBakedMeshes(const Zo::ResourceKey& key, std::vector<cMeshData*>& out) override
    {
        EXPECT_EQ(key.mInstance, 0x1234u);
        if (!mHasModel)
            return false;
        // The fake does not release the mesh, so the reference from Create goes to the caller with
        // the pointer.
        cMeshData* mesh = cMeshData::Create();
        for (int s = 0; s < 4; ++s)
        {
            RefSlot32 slot;
            // Streams 2 and 3 are both texture coordinates. The packed form puts zeros in the
            // first and distinct values in the second, so the packed test shows which one reaches
            // the file.
            slot.mUsage = s == 0 ? kUsagePosition : s == 1 ? kUsageNormal : kUsageTexCoord;
            slot.mType = s < 2 ? kTypeVector3 : kTypeVector2;
            slot.mData.Allocate(3, uint16_t(s < 2 ? 12 : 8));
            if (mPacked && s > 0)
            {
                // Normals as four bytes, texture coordinates as two normalised 16-bit values.
                slot.mType = s == 1 ? kTypeUbyte4 : kTypeShort2N;
                slot.mData.Allocate(3, 4);
            }
            mesh->mStreams.push_back(slot);
        }
        if (mPacked)
        {
            const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
            // The normals are (0, 0, 1), (-1, 0, 0) and (0, 1, 0): 127 unpacks to 0, 254 to 1 and
            // 0 to -1.
            const uint8_t normals[12] = {127, 127, 254, 0, 0, 127, 127, 0, 127, 254, 127, 0};
            const int16_t second[6] = {0, 16384, 32767, -16384, -32767, 0};
            std::memcpy(mesh->mStreams[0].mData.At(0), positions, sizeof positions);
            std::memcpy(mesh->mStreams[1].mData.At(0), normals, sizeof normals);
            std::memset(mesh->mStreams[2].mData.At(0), 0, 12);
            std::memcpy(mesh->mStreams[3].mData.At(0), second, sizeof second);
        }
        mesh->mParts.resize(1);
        mesh->mParts[0].mVertexCount = 3;
        if (mWithTriangle)
        {
            MeshPrimitiveGroup group;
            group.mEnd = 3;
            mesh->mPrimitiveGroups.push_back(group);
        }
        out.push_back(mesh);
        return true;
    }
    bool WriteTargetTga(const char* target, const std::string& path) override
    {
        // Noted before the failure below, so a refused image still counts as asked for.
        mWrites.emplace_back(target, path);
        if (mFailedTarget == target)
            return false;
        // The shade fills the three colour channels alike, so the check does not depend on their
        // order in the file. The last value, 30, falls to NMapSpecRTT.
        const uint8_t shade = std::string(target) == "FinalBakedRTT" ? 10 : std::string(target) == "BakeInfoRTT" ? 20 : 30;
        // The program's TGA writer, as the store's source uses it for the targets.
        const uint8_t pixels[8] = {shade, shade, shade, 255, 0, 0, 0, 255};
        return GraphicsCore::DumpPixels32(path.c_str(), 2, 1, pixels);
    }
};

Zo::ResourceKey Key()
{
    Zo::ResourceKey key;
    key.mInstance = 0x1234;
    return key;
}

} // namespace

TEST(BakedCreatureExportTest, WritesSkeletonMeshAndEachTargetUnderItsOwnName)
{
    Zo::Test::ScratchDirectory scratch;
    FakeBakedSource source;
    // The folder and the extension are dropped from the name: the files are called Beast.
    ExportBakedCreature(u"EditorSaves/Beast.crt", scratch.Wide(), Key(), source);
    EXPECT_NE(scratch.ReadFile("Beast.xsf").find("NAME=\"root\""), std::string::npos);
    const std::string mesh = scratch.ReadFile("Beast.xmf");
    EXPECT_EQ(mesh.find(Crlf("<MESH VERSION=\"1000\" NUMSUBMESH=\"1\">\n")), 0u);
    EXPECT_NE(mesh.find("NUMVERTICES=\"3\" NUMFACES=\"1\""), std::string::npos);
    // Looked up by target, so the order of the writes is free. A target never asked for gives an
    // empty path and fails the comparison.
    std::map<std::string, std::string> written(source.mWrites.begin(), source.mWrites.end());
    EXPECT_EQ(written["FinalBakedRTT"], scratch / "Beast_Diffuse.tga");
    EXPECT_EQ(written["NMapSpecRTT"], scratch / "Beast_NormalMap.tga");
    EXPECT_EQ(written["BakeInfoRTT"], scratch / "Beast_BakeInfoMap.tga");
    // Pillow reads each image back with the shade of its own target.
    const std::pair<const char*, int> images[] = {
        {"Beast_Diffuse.tga", 10}, {"Beast_BakeInfoMap.tga", 20}, {"Beast_NormalMap.tga", 30}};
    for (const auto& [file, shade] : images)
    {
        int status = 0;
        // Prints format, width, height and the first channel of the left pixel, such as TGA 2 1
        // 10. Swapped targets would show the wrong shade even under the right file names.
        const std::string out = BakeExportTest::RunCommand(
            "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
            "print(im.format, im.size[0], im.size[1], im.getpixel((0, 0))[0])\" '" +
                (scratch / file) + "'",
            &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_EQ(out, "TGA 2 1 " + std::to_string(shade) + "\n") << file;
    }
}

TEST(BakedCreatureExportTest, WithoutBakedModelOnlyTheSkeleton)
{
    Zo::Test::ScratchDirectory scratch;
    FakeBakedSource source;
    source.mHasModel = false;
    ExportBakedCreature(u"Beast", scratch.Wide(), Key(), source);
    EXPECT_TRUE(scratch.Exists("Beast.xsf"));
    EXPECT_FALSE(scratch.Exists("Beast.xmf"));
    EXPECT_TRUE(source.mWrites.empty());
}

TEST(BakedCreatureExportTest, ImagesAreWrittenEvenWithoutTriangles)
{
    Zo::Test::ScratchDirectory scratch;
    FakeBakedSource source;
    source.mWithTriangle = false;
    ExportBakedCreature(u"Beast", scratch.Wide(), Key(), source);
    // The mesh part still counts three vertices, but with no triangle using them none is written.
    // The file keeps its one submesh, now empty.
    EXPECT_NE(scratch.ReadFile("Beast.xmf").find("NUMSUBMESH=\"1\""), std::string::npos);
    EXPECT_NE(scratch.ReadFile("Beast.xmf").find("NUMVERTICES=\"0\" NUMFACES=\"0\""), std::string::npos);
    EXPECT_EQ(source.mWrites.size(), 3u);
}

// Packed elements are unpacked before the mesh is read: bytes b give b / 127 - 1, normalised
// 16-bit values s give s / 32767; the writer then prints 1 - v of the wrapped coordinate.
TEST(BakedCreatureExportTest, PackedNormalsAndTextureCoordinatesAreUnpacked)
{
    Zo::Test::ScratchDirectory scratch;
    FakeBakedSource source;
    source.mPacked = true;
    ExportBakedCreature(u"Beast", scratch.Wide(), Key(), source);
    const std::string mesh = scratch.ReadFile("Beast.xmf");
    EXPECT_NE(mesh.find("NUMVERTICES=\"3\" NUMFACES=\"1\""), std::string::npos) << mesh;
    // For the second coordinate, 16384 / 32767 is 0.500015 and prints as 1 - 0.500015 = 0.499985;
    // -16384 wraps to 0.499985 and prints as 0.500015. The first coordinate is neither wrapped nor
    // turned over: -32767 prints as -1.000000.
    const char* vertices[3][3] = {
        {"0.000000 0.000000 0.000000", "0.000000 0.000000 1.000000", "0.000000 0.499985"},
        {"1.000000 0.000000 0.000000", "-1.000000 0.000000 0.000000", "1.000000 0.500015"},
        {"0.000000 1.000000 0.000000", "0.000000 1.000000 0.000000", "-1.000000 0.000000"},
    };
    for (int v = 0; v < 3; ++v)
    {
        // One string joins position, normal and coordinate, so they must belong to the same vertex
        // and the vertices must keep their order.
        const std::string text = Crlf("\t\t<VERTEX ID=\"" + std::to_string(v) + "\" NUMINFLUENCES=\"1\">\n\t\t\t<POS>" +
                                      vertices[v][0] + "</POS>\n\t\t\t<NORM>" + vertices[v][1] +
                                      "</NORM>\n\t\t\t<TEXCOORD>" + vertices[v][2] + "</TEXCOORD>\n");
        EXPECT_NE(mesh.find(text), std::string::npos) << text << mesh;
    }
}

// The export answers the first part it could not write; what can still be written is.
TEST(BakedCreatureExportTest, TheResultNamesTheFirstPartThatWasNotWritten)
{
    const struct
    {
        const char* mName;
        bool mHasModel;
        bool mFolder;       // the folder exists
        bool mMeshBlocked;  // a folder stands where the mesh file would go
        const char* mFailedTarget;
        eBakedExportResult mResult;
        size_t mImages;     // the images asked for
    } cases[] = {
        {"all written", true, true, false, "", eBakedExportResult::kWritten, 3},
        {"no baked model", false, true, false, "", eBakedExportResult::kNoBakedModel, 0},
        {"no folder", true, false, false, "", eBakedExportResult::kNoSkeletonFile, 3},
        {"mesh file blocked", true, true, true, "", eBakedExportResult::kNoMeshFile, 3},
        {"one map fails", true, true, false, "BakeInfoRTT", eBakedExportResult::kImageNotWritten, 3},
    };
    for (const auto& c : cases)
    {
        Zo::Test::ScratchDirectory scratch;
        // A folder cannot be opened as a file for writing, so the mesh file fails while the
        // skeleton beside it succeeds.
        if (c.mMeshBlocked)
            std::filesystem::create_directory(scratch / "Beast.xmf");
        FakeBakedSource source;
        source.mHasModel = c.mHasModel;
        source.mFailedTarget = c.mFailedTarget;
        // The missing folder is not created, so later files fail too; the result still names the
        // skeleton, the first of them.
        const std::u16string folder = c.mFolder ? scratch.Wide() : scratch.Wide() + u"/missing";
        EXPECT_EQ(ExportBakedCreature(u"Beast", folder, Key(), source), c.mResult) << c.mName;
        // The images are asked for even after the skeleton or mesh file has failed; in these cases
        // just the missing model stops them.
        EXPECT_EQ(source.mWrites.size(), c.mImages) << c.mName;
        EXPECT_EQ(scratch.Exists("Beast.xsf"), c.mFolder) << c.mName;
    }
    // Each result has its own words.
    EXPECT_STREQ(BakedExportResultText(eBakedExportResult::kNoMeshFile),
                 "the baked model's mesh file could not be created");
    // These two are compared with each other alone, so their wording may change as long as it
    // differs.
    EXPECT_STRNE(BakedExportResultText(eBakedExportResult::kNoBakedModel),
                 BakedExportResultText(eBakedExportResult::kImageNotWritten));
}
