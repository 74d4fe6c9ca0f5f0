// The "paintEffect" console command, run through the real cheat manager while the game's
// editor mode is entered. Table ids are FNV-1 hashes of the lower-cased names (by a script).

#include "editor/mode/game/tests/support/GameEditorModeFixture.h"

#include "editor/mode/game/PaintEffectSource.h"

#include <gtest/gtest.h>

namespace {

using namespace gameeditortest;

constexpr uint32_t kGhostName = 0xC6F950B8u; // "tarncreatureghost"
constexpr uint32_t kShinyName = 0xB61D6D82u; // "shiny"

// The reader is a plain function with no object behind it, so its rows live at file scope. A test
// may change them after SetUp: the next command finds a row pushed between two runs.
std::vector<cPaintEffectEntry> gTable;
bool ReadTable(std::vector<cPaintEffectEntry>& out)
{
    out = gTable;
    return true;
}

// Enters the editor mode with a two-row effect table, so each test starts from a known table and a
// new model.
struct PaintEffect : GameEditorFixture
{
    void SetUp() override
    {
        // The base goes first because it makes the manager and the mode used below.
        GameEditorFixture::SetUp();
        // The third value of a row is what the model stores as its effect type: naming the first
        // row sets 0x11111111.
        gTable = {{"TarnCreatureGhost", kGhostName, 0x11111111u, 0x2CA33BDBu},
                  {"shiny", kShinyName, 0x22222222u, 0x27D238EEu}};
        SetPaintEffectReader(&ReadTable);
        ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
        // Model() dereferences this pointer unchecked. A fatal failure in SetUp keeps the test
        // body from running, so no test reaches a null model.
        ASSERT_NE(mode->GetModel(), nullptr);
    }
    void TearDown() override
    {
        // The reader is a global hook, so it is cleared to keep this table out of tests that run
        // later.
        SetPaintEffectReader(nullptr);
        GameEditorFixture::TearDown();
    }
    cEditorModel& Model() { return *mode->GetModel(); }
};

TEST_F(PaintEffect, AlonePrintsTheCurrentEffectAndBothVectors)
{
    // Setting the type directly makes the command look the other way, from the stored 0x22222222
    // back to the row named "shiny".
    Model().SetMatEffectType(0x22222222u);
    Model().SetMatEffectParams(0, 1.0f, 2.0f, 3.0f, 4.0f);
    Model().SetMatEffectParams(1, 0.5f, -1.0f, 0.0f, 8.0f);
    EXPECT_EQ(Run("paintEffect"),
              "paintEffect shiny (1.000000,2.000000,3.000000,4.000000) (0.500000,-1.000000,0.000000,8.000000)\n");
    // No row holds this type, so only the name turns to "unknown"; the vectors still print as
    // stored.
    Model().SetMatEffectType(0x33333333u);
    EXPECT_EQ(Run("paintEffect"),
              "paintEffect unknown (1.000000,2.000000,3.000000,4.000000) (0.500000,-1.000000,0.000000,8.000000)\n");
    // Effect 7 by its index is the crystal's material ("TarnCreatureCrystal", 0x13DFA99B).
    gTable.push_back({"crystal", 0x33333334u, 0x13DFA99Bu, 0x27D238EEu});
    Model().SetMatEffectType(7);
    EXPECT_EQ(Run("paintEffect"),
              "paintEffect crystal (1.000000,2.000000,3.000000,4.000000) (0.500000,-1.000000,0.000000,8.000000)\n");
}

TEST_F(PaintEffect, ANameInAnyLetterCaseSetsTheEffectAndTheVectors)
{
    // The typed case differs from the table's, yet the first row is picked and its third value
    // lands in the model.
    EXPECT_EQ(Run("paintEffect tarnCREATUREghost 1,2,3,4 5,6,7,8"), "Set paint type successfully!\n");
    EXPECT_EQ(Model().GetMatEffectType(), 0x11111111u);
    const float* v0 = Model().GetMatEffectParams(0);
    const float* v1 = Model().GetMatEffectParams(1);
    // The getter returns a bare pointer to four floats, so they are copied into vectors to compare
    // values instead of addresses.
    EXPECT_EQ(std::vector<float>(v0, v0 + 4), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<float>(v1, v1 + 4), (std::vector<float>{5, 6, 7, 8}));
}

TEST_F(PaintEffect, ANameAloneSetsBothVectorsToZero)
{
    // Values other than zero go in first, so the zeros checked below can only come from the
    // command.
    Model().SetMatEffectParams(0, 1.0f, 2.0f, 3.0f, 4.0f);
    Model().SetMatEffectParams(1, 5.0f, 6.0f, 7.0f, 8.0f);
    EXPECT_EQ(Run("paintEffect SHINY"), "Set paint type successfully!\n");
    EXPECT_EQ(Model().GetMatEffectType(), 0x22222222u);
    for (int v = 0; v < 2; ++v)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Model().GetMatEffectParams(v)[i], 0.0f);
}

TEST_F(PaintEffect, AnUnknownNameListsTheKnownOnesAndChangesNothing)
{
    Model().SetMatEffectType(0x22222222u);
    Model().SetMatEffectParams(0, 1.0f, 2.0f, 3.0f, 4.0f);
    // The list keeps the table's spelling and order. The valid vector after the bad name must not
    // reach the model, which is why the first parameter is checked too.
    EXPECT_EQ(Run("paintEffect dull 9,9,9,9"),
              "Unknown paint type! Known paint types:\nTarnCreatureGhost\nshiny\n");
    EXPECT_EQ(Model().GetMatEffectType(), 0x22222222u);
    EXPECT_EQ(Model().GetMatEffectParams(0)[0], 1.0f);
}

TEST_F(PaintEffect, WithAnEmptyTableEveryNameIsUnknown)
{
    // The reader still reports success here, only with no rows, so the heading prints with nothing
    // under it.
    gTable.clear();
    EXPECT_EQ(Run("paintEffect shiny"), "Unknown paint type! Known paint types:\n");
    EXPECT_EQ(Run("paintEffect"),
              "paintEffect unknown (0.000000,0.000000,0.000000,0.000000) (0.000000,0.000000,0.000000,0.000000)\n");
}

} // namespace
