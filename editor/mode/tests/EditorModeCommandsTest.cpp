// The editor mode's console commands, run through the real cheat manager.

#include "editor/mode/EditorModeCommands.h"
#include "editor/mode/tests/support/EditorModeTestSupport.h"

#include "editor/parts/ModelValidation.h"
#include "editor/tools/PartBudget.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/shell/FrameCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace editormodetest;

// Each of these replies is compared with the command's whole output, so the closing newline
// counts. The wording runs opposite to the flag: kDisabled goes with kAppLimitsOff being true,
// kEnabled with false.
constexpr const char* kDisabled = "Editor limits are disabled. Freedom!\n";
constexpr const char* kEnabled = "Editor limits are enabled. Creations will be seedvaulted\n";
constexpr const char* kRefused = "The freedom cheat can only be run from within the non-game editors.\n";

// Every test starts in the editors mode with the limits on. The limits flag lives in the
// application's property list, outside the fixture object, so it is reset on both sides of a test.
struct Commands : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        AppPropertyList().SetBool(cAppModeEditorBase::kAppLimitsOff, false);
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown, so no
        // test runs its commands in the wrong mode.
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    }
    void TearDown() override
    {
        // A test that fails halfway can leave the limits off, and the flag would then carry over
        // into whatever reads it next.
        AppPropertyList().SetBool(cAppModeEditorBase::kAppLimitsOff, false);
        EditorModeFixture::TearDown();
    }
    static bool LimitsOff() { return AppPropertyList().GetBool(cAppModeEditorBase::kAppLimitsOff); }
};

TEST_F(Commands, FreedomTogglesTheLimits)
{
    // SetUp left the flag false, so the first bare call turns it true and the second turns it
    // back.
    EXPECT_EQ(Run("freedom"), kDisabled);
    EXPECT_TRUE(LimitsOff());
    EXPECT_EQ(Run("freedom"), kEnabled);
    EXPECT_FALSE(LimitsOff());
}

TEST_F(Commands, FreedomWithAnArgumentSetsTheLimits)
{
    struct Case
    {
        bool before;
        const char* line;
        bool after;
        const char* text;
    };
    // Both starting values are paired with both arguments, which tells setting from toggling: a
    // toggle would turn {true, "freedom on"} into false.
    const Case cases[] = {
        {true, "freedom on", true, kDisabled},
        {false, "freedom on", true, kDisabled},
        {true, "freedom off", false, kEnabled},
        {false, "freedom off", false, kEnabled},
    };
    for (const Case& c : cases)
    {
        // The flag is written directly, not through the command, so a row doesn't depend on the
        // one before it.
        AppPropertyList().SetBool(cAppModeEditorBase::kAppLimitsOff, c.before);
        EXPECT_EQ(Run(c.line), c.text) << c.line;
        EXPECT_EQ(LimitsOff(), c.after) << c.line;
    }
}

TEST_F(Commands, FreedomTakesAtMostOneArgument)
{
    const std::string printed = Run("freedom on off");
    EXPECT_NE(printed.find("Expecting at most 1 arguments"), std::string::npos) << printed;
    // The flag is still false, so the leading "on" was not acted on before the extra argument was
    // rejected.
    EXPECT_FALSE(LimitsOff());
}

TEST_F(Commands, FreedomRefusesOutsideTheEditorAndInAGameEdit)
{
    manager->SetModeById(kTrundleModeId);
    EXPECT_EQ(Run("freedom"), kRefused);
    EXPECT_FALSE(LimitsOff());

    // A game edit: the creature information's masks hold the whole Editable set (empty here,
    // so any masks hold it).
    auto* info = new cEditorCreatureInfo;
    // The information is handed over while the other mode is active, so it is already in place
    // when the editors mode is entered again.
    mode->SetCreatureInfo(info);
    manager->SetModeById(kEditorsModeId);
    EXPECT_EQ(Run("freedom on"), kRefused);
    EXPECT_FALSE(LimitsOff());
}

TEST_F(Commands, TheHelpTexts)
{
    struct Case
    {
        const char* name;
        int32_t level;
        const char* text;
    };
    // The level is passed straight to GetDescription. A null text means the command must return
    // null for that level, as "freedom" does at 1, while "addDNA" gives the same text at 0 and 3.
    const Case cases[] = {
        {"editor", 0, "editor controls\n"},
        {"editor", 1,
         "editor cheat syntax:\n  editor load <filename>        -- load model\n  editor save [<instance>]      -- save "
         "model with specific instance ID, or current name if none given\n  editor rename <name>          -- rename "
         "model (use quotes if name contains spaces)\n  editor zcorp                  -- print zcorp score for "
         "current model\n  editor validate [<keyFilter>] -- print the validation information for the given "
         "buildings/vehicles/creatures/etc.\n  editor dumpPalettes           -- dump palette manifest list in "
         "UserData\\Debug\n  editor dumpGeomInfo           -- dump geometry complexity scores in UserData\\Debug\n "
         " editor skinPaintValues        -- displays skinpaint values to cheat console.  Formatted for copy & paste "
         "to propfile.\n"},
        {"addDNA", 0, "increases your DNA points\n"},
        {"addDNA", 3, "increases your DNA points\n"},
        {"freedom", 0,
         "[on | off], toggles, disables (on) or re-enables (off) editor complexity limits. Creations that break the "
         "limits will not be seedvaulted!"},
        {"freedom", 1, nullptr},
        {"toggleeditorbackground", 2,
         "toggle the background on/off in the editors (use with Ctrl-H for taking screen shots)\n"},
        {"colladaexport", 1, "Export the current creature as a collada file (.dae)\n"},
    };
    for (const Case& c : cases)
    {
        LineScript::Command* command = cheats->FindCommand(c.name);
        ASSERT_NE(command, nullptr) << c.name;
        const char* text = command->GetDescription(c.level);
        if (!c.text)
            EXPECT_EQ(text, nullptr) << c.name;
        else
            EXPECT_STREQ(text, c.text) << c.name << " " << c.level;
    }
}

TEST_F(Commands, AddDnaAddsOnlyWhileActive)
{
    cPartBudget* budget = mode->GetBudget();
    ASSERT_NE(budget, nullptr);
    budget->SetCount(0, 40);
    Run("addDNA");
    // Each call adds 150 to count 0: 40 + 150 = 190, then 190 + 150 = 340. The extra words change
    // nothing, and count 1 stays at 0.
    EXPECT_EQ(budget->GetCount(0), 190);
    Run("addDNA any number of words");
    EXPECT_EQ(budget->GetCount(0), 340);
    EXPECT_EQ(budget->GetCount(1), 0);
    manager->SetModeById(kTrundleModeId);
    Run("addDNA");
    EXPECT_EQ(budget->GetCount(0), 340);
}

TEST_F(Commands, ToggleBackgroundOnlyInBuildAndPaint)
{
    struct Case
    {
        int32_t subMode;
        bool toggles;
    };
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, false}})
    {
        mode->mSubMode = c.subMode;
        // Read afresh in each pass because the passes share the state: sub-mode 0 flips it, 1
        // flips it back, and 2 must leave it alone.
        const bool before = mode->IsBackgroundShown();
        Run("toggleeditorbackground");
        EXPECT_EQ(mode->IsBackgroundShown(), c.toggles ? !before : before) << c.subMode;
    }
    // Sub-mode 0 would allow the toggle, so only the change of active mode can explain the
    // background staying as it was.
    mode->mSubMode = 0;
    manager->SetModeById(kTrundleModeId);
    const bool before = mode->IsBackgroundShown();
    Run("toggleeditorbackground");
    EXPECT_EQ(mode->IsBackgroundShown(), before);
}

TEST_F(Commands, EditorModeSwitchesTheSubModeByNameOrNumber)
{
    mode->mSubMode = 0;
    // The rows run in order and build on each other's sub-mode. The first "paint" goes from 0 to 1
    // silently; the second finds 1 already set and says so. Names match whatever the case of their
    // first letter, "preview" and "play" both mean 2, and "12" is refused outright, not read as 1.
    // A refused word leaves the sub-mode at 1.
    const struct
    {
        const char* line;
        int32_t subMode;
        const char* out;
    } cases[] = {
        {"editor mode paint", 1, ""},
        {"editor mode paint", 1, "the editor stays in mode 1\n"},
        {"editor mode 0", 0, ""},
        {"editor mode Build", 0, "the editor stays in mode 0\n"},
        {"editor mode 1", 1, ""},
        {"editor mode brush", 1, "editor mode: build, paint or play (0, 1 or 2)\n"},
        {"editor mode 3", 1, "editor mode: build, paint or play (0, 1 or 2)\n"},
        {"editor mode 12", 1, "editor mode: build, paint or play (0, 1 or 2)\n"},
        {"editor mode preview", 2, ""},
        {"editor mode play", 2, "the editor stays in mode 2\n"},
        {"editor mode 0", 0, ""},
        {"editor mode Preview", 2, ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Run(c.line), c.out) << c.line;
        EXPECT_EQ(mode->GetSubMode(), c.subMode) << c.line;
    }
}

TEST_F(Commands, EditorCaptureAsksForAFrameAfterTheFramesGiven)
{
    // The expected counts are totals, so they hold only if nothing is pending at the start.
    DropPendingFrameCaptures();
    // Accepted requests add up to 3, and the refused rows must keep that total. The frame count
    // may be left out, 3600 is the last value taken, and "2x" is refused despite its leading
    // digit.
    const struct
    {
        const char* line;
        size_t pending;
        const char* out;
    } cases[] = {
        {"editor capture /nowhere/a.png", 1, ""},
        {"editor capture /nowhere/b.png 12", 2, ""},
        {"editor capture /nowhere/c.png 3600", 3, ""},
        {"editor capture /nowhere/d.png 3601", 3, "editor capture: <file> [frames from 0 to 3600]\n"},
        {"editor capture /nowhere/e.png -1", 3, "editor capture: <file> [frames from 0 to 3600]\n"},
        {"editor capture /nowhere/f.png 2x", 3, "editor capture: <file> [frames from 0 to 3600]\n"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Run(c.line), c.out) << c.line;
        EXPECT_EQ(PendingFrameCaptures(), c.pending) << c.line;
    }
    // The three accepted requests are still pending here and would otherwise be left for later
    // tests in the same process.
    DropPendingFrameCaptures();
}

} // namespace
