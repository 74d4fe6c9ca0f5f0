// The resource store's exports write the XML model files through the bake library's export.

#include "editor/mode/EditorResourceStore.h"
#include "editor/mode/tests/support/EditorModeTestSupport.h"

#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "app/kernel/AppLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace editormodetest;

namespace {

// Adds and overrides nothing, so the tests run cEditorResourceStore's own export code.
class cExportStore final : public cEditorResourceStore
{
};

class ModelExportFixture : public EditorModeFixture
{
protected:
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        // A fatal failure here or on the next line keeps gtest from running the test body, so the
        // tests can use GetModel() without checking it again.
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
        ASSERT_NE(mode->GetModel(), nullptr);
    }
    // Parts of one block along x, set up without a world.
    void AddParts(std::initializer_list<float> xs)
    {
        cEditorModel* model = mode->GetModel();
        for (float x : xs)
        {
            cEditorRigblock* part = new cEditorRigblock;
            // The loop's own reference spans the AddRigblock call and is dropped right after it,
            // so the fixture keeps no pointer to the part.
            part->AddRef(), part->mBlockInstanceId = 1, part->mBlockGroupId = 0x40626000u, part->mPosition[0] = x;
            model->AddRigblock(part);
            part->Release();
        }
        model->SetupRigblocks(nullptr, nullptr, true, false);
    }
    Zo::Test::ScratchDirectory scratch;
    cExportStore store;
};

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    // The search resumes one character after the last match's start, so overlapping matches count
    // too: "aa" is found twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

TEST_F(ModelExportFixture, ExportXsfWritesOneBoneSkeletonAndASubmeshPerPart)
{
    AddParts({0, 2});
    ASSERT_TRUE(store.ExportXsf(mode->GetModel(), true, scratch.Wide(), u"Beast"));
    EXPECT_NE(scratch.ReadFile("Beast.xsf").find("NAME=\"root\""), std::string::npos);
    const std::string mesh = scratch.ReadFile("Beast.xmf");
    // Position 0 means that nothing, not even an XML declaration, may come before this header.
    EXPECT_EQ(mesh.find("<MESH VERSION=\"1000\" NUMSUBMESH=\"2\">\r\n"), 0u);
    EXPECT_EQ(Count(mesh, "NUMVERTICES=\"24\" NUMFACES=\"12\""), 2u);
    // Two submeshes of 24 vertices give 48 influences, so each vertex hangs with full weight on
    // bone 0, the skeleton's only one.
    EXPECT_EQ(Count(mesh, "<INFLUENCE ID=\"0\">1.0</INFLUENCE>"), 48u);
    // No name, no files.
    EXPECT_FALSE(store.ExportXsf(mode->GetModel(), true, scratch.Wide(), u""));
    // An empty name plus the extension would leave a file called just ".xsf".
    EXPECT_FALSE(scratch.Exists(".xsf"));
}

TEST_F(ModelExportFixture, BakedExportWithoutBakedModelWritesOnlyTheSkeleton)
{
    AddParts({0});
    Zo::ResourceKey key;
    key.mInstance = 0x1234;
    key.mGroup = 0x40626200u;
    // Without the textures the export has not done its work, and says so.
    AppLogCapture(false);
    AppLogCapture(true);
    EXPECT_FALSE(store.ExportBakedTextures(mode->GetModel(), scratch.Wide(), u"Beast", key));
    const std::vector<std::string>& lines = AppLogLines();
    // The find compares whole lines, so the logged text must match exactly.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "editor: baked export of Beast failed: there is no baked model (only the skeleton was written)"),
              lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "editor: exported Beast.xsf"), lines.end());
    AppLogCapture(false);
    // A false result does not mean an empty directory: the skeleton stays on disk.
    EXPECT_TRUE(scratch.Exists("Beast.xsf"));
    EXPECT_FALSE(scratch.Exists("Beast.xmf"));
    EXPECT_FALSE(scratch.Exists("Beast_Diffuse.tga"));
}
