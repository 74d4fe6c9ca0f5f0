// The resource store's COLLADA export: without a skin result every part of the model is a
// joint where it stands, in the document <folder>/<file>.dae.

#include "editor/mode/EditorResourceStore.h"
#include "editor/mode/tests/support/EditorModeTestSupport.h"

#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

using namespace editormodetest;

namespace {

// Exports a two-part model through ExportCollada into a scratch folder and checks the written
// text, or that nothing was written. The fixture enters the editor mode, requires that the mode
// then has a model, and adds two parts that differ only in x. Both tests call the store directly
// with that model, so the folder and name arguments decide what comes out.
class cColladaStore final : public cEditorResourceStore
{
};

class ColladaExportFixture : public EditorModeFixture
{
protected:
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
        ASSERT_NE(mode->GetModel(), nullptr);
        cEditorModel* model = mode->GetModel();
        for (float x : {0.0f, 2.0f})
        {
            cEditorRigblock* part = new cEditorRigblock;
            // The reference taken here keeps the part alive across AddRigblock; after the Release
            // below, the model is what holds it.
            part->AddRef(), part->mBlockInstanceId = 1, part->mBlockGroupId = 0x40626000u, part->mPosition[0] = x;
            model->AddRigblock(part);
            part->Release();
        }
        model->SetupRigblocks(nullptr, nullptr, true, false);
    }
    Zo::Test::ScratchDirectory scratch;
    cColladaStore store;
};

} // namespace

TEST_F(ColladaExportFixture, EveryPartIsAJointWhereItStands)
{
    ASSERT_TRUE(store.ExportCollada(mode->GetModel(), true, scratch.Wide(), u"Beast"));
    const std::string document = scratch.ReadFile("Beast.dae");
    // Joint names count from zero in the order the parts were added, and a space follows the last
    // name too.
    EXPECT_NE(document.find("<Name_array id=\"jointnames-array\" count=\"2\">\n        part0 part1 \n"), std::string::npos);
    // Part 1 at x = 2: its inverse bind matrix moves back by 2 (column order, translation last).
    EXPECT_NE(document.find("1.000000 0.000000 0.000000 -2.000000 0.000000 1.000000 0.000000 0.000000 "),
              std::string::npos);
    EXPECT_NE(document.find("<node name=\"part1\" sid=\"part1\" id=\"part1\" type=\"JOINT\">"), std::string::npos);
}

TEST_F(ColladaExportFixture, NoNameOrNoFolderWritesNothing)
{
    EXPECT_FALSE(store.ExportCollada(mode->GetModel(), true, scratch.Wide(), u""));
    EXPECT_FALSE(store.ExportCollada(mode->GetModel(), true, u"", u"Beast"));
    EXPECT_FALSE(store.ExportCollada(nullptr, true, scratch.Wide(), u"Beast"));
    // An empty name joined to the extension would give ".dae", so that file is looked for as well.
    EXPECT_FALSE(scratch.Exists(".dae"));
    EXPECT_FALSE(scratch.Exists("Beast.dae"));
}
