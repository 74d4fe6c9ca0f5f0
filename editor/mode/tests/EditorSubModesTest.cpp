// Sub-mode switches, where preview clones stand, the highlight fade and the part budget.

#include "editor/mode/tests/support/EditorModeTestSupport.h"

#include "editor/model/EditorModel.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/EditorTuning.h"
#include "editor/parts/EditorRigblock.h"
#include "graphics/world/IEditorModelWorld.h"
#include "editor/tools/PartBudget.h"

#include "app/kernel/DirectPropertyList.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace editormodetest;

// Drives one editor mode through sub-mode switches, clone placement, highlight fading and part
// budgeting, and checks return values, counters and the mode's own log. The fixture enters the
// editors mode and gives each test an empty log; a test then sets state straight on the mode, its
// model or its budget and calls the method under test. Parts stay referenced by the fixture until
// TearDown, so a test can link them into trees freely. The property that lifts the limits is reset
// in TearDown, while the test that swaps the global tuning restores it itself.
struct SubModes : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        mode->SetCreatureInfo(new cEditorCreatureInfo);
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on the
        // mode being entered, with sub-mode 0 current.
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
        // Drops whatever entering the mode logged, so a test can compare the whole log with its
        // own switches.
        mode->mSubModeLog.clear();
    }
    void TearDown() override
    {
        // The property list is shared between tests, so limits left off here would change the
        // answers of a later CanAddPart.
        AppPropertyList().SetBool(cAppModeEditorBase::kAppLimitsOff, false);
        // Loops over a copy of the child list because RemoveChild changes the original. All links
        // go before the first Release, so no part is released while it still has children.
        for (cEditorRigblock* part : parts)
            for (cEditorRigblock* child : tEditorVector<cEditorRigblock*>(part->GetChildren()))
                part->RemoveChild(child);
        for (cEditorRigblock* part : parts)
            part->Release();
        EditorModeFixture::TearDown();
    }
    // Fills the block values the budget reads: price, two limit counts and kind in mBlockInts,
    // complexity in mBlockWeight. The AddRef is the fixture's own reference, given back in
    // TearDown, so a test must not release the part.
    cEditorRigblock* Part(int32_t price, int32_t a, int32_t b, int32_t kind, float complexity)
    {
        auto* part = new cEditorRigblock;
        part->AddRef();
        part->mBlockInts[0] = price;
        part->mBlockInts[1] = a;
        part->mBlockInts[2] = b;
        part->mBlockInts[3] = kind;
        part->mBlockWeight = complexity;
        parts.push_back(part);
        return part;
    }
    // Counter 0 holds 1000, counters 1 to 5 hold the given values.
    void Counters(std::initializer_list<int32_t> values)
    {
        cPartBudget* budget = mode->GetBudget();
        budget->SetCount(0, 1000);
        uint32_t i = 1;
        // A shorter list leaves the remaining counters as they were; an empty one sets counter 0
        // alone.
        for (int32_t value : values)
            budget->SetCount(i++, value);
    }
    std::vector<cEditorRigblock*> parts;
};

TEST_F(SubModes, ASwitchToTheCurrentSubModeNeedsForce)
{
    EXPECT_FALSE(mode->SetSubMode(0, false));
    EXPECT_TRUE(mode->mSubModeLog.empty());
    EXPECT_TRUE(mode->SetSubMode(0, true));
    // A forced switch to the same sub-mode runs the full leave and enter pair, leave first.
    EXPECT_EQ(mode->mSubModeLog, (std::vector<std::string>{"leave 0 for 0", "enter 0 from 0"}));
    mode->mSubModeLog.clear();
    EXPECT_TRUE(mode->SetSubMode(2, false));
    EXPECT_EQ(mode->GetSubMode(), 2);
    EXPECT_EQ(mode->GetUsageFlag(6), 1);
    EXPECT_EQ(mode->mSubModeLog, (std::vector<std::string>{"leave 0 for 2", "enter 2 from 0"}));
}

TEST_F(SubModes, ASwitchDuringASaveIsRefused)
{
    mode->mSaveState = 3;
    // Force overrides the check for the current sub-mode but not a running save: state 3 refuses
    // the switch and nothing is logged.
    EXPECT_FALSE(mode->SetSubMode(1, true));
    EXPECT_EQ(mode->GetSubMode(), 0);
    EXPECT_TRUE(mode->mSubModeLog.empty());
    mode->mSaveState = 6; // a finished save no longer holds the switch
    EXPECT_TRUE(mode->SetSubMode(1, false));
    mode->mSaveState = 0;
}

TEST_F(SubModes, LeavingPaintClearsEveryHighlightEvenIntoPaintAgain)
{
    mode->SetSubMode(1, false);
    cEditorRigblock* a = Part(0, 0, 0, 0, 0);
    cEditorRigblock* b = Part(0, 0, 0, 0, 0);
    for (cEditorRigblock* part : {a, b})
    {
        mode->GetModel()->AddRigblock(part);
        // Set by hand on both parts, so the test shows that the switch clears the whole model and
        // not just one hovered part.
        part->mbHovered = 1;
    }
    mode->SetPaintShortcuts(true);
    EXPECT_TRUE(mode->SetSubMode(1, true));
    EXPECT_EQ(a->mbHovered, 0);
    EXPECT_EQ(b->mbHovered, 0);
    EXPECT_EQ(mode->GetCursorFlags() & 0x1u, 0u);
}

TEST_F(SubModes, ClonesStandRoundThePreviewAtTheirDistance)
{
    // The arguments are a clone's number, counted from 1, and the number of clones; the angle is
    // (number - 1) / count of a full turn. Clone 2 of 4 stands at a quarter turn, 1.5707963.
    EXPECT_FLOAT_EQ(cAppModeEditorBase::CloneAngle(1, 1), 0.0f);
    EXPECT_FLOAT_EQ(cAppModeEditorBase::CloneAngle(3, 3), 4.1887902f); // two thirds of 2 pi
    EXPECT_FLOAT_EQ(cAppModeEditorBase::CloneAngle(2, 4), 1.5707963f);
    EXPECT_FLOAT_EQ(cAppModeEditorBase::CloneDistance(1.0f), 2.0f);
    EXPECT_FLOAT_EQ(cAppModeEditorBase::CloneDistance(2.0f), 3.0f);
    // The distance does not grow evenly: going from 1 to 2 adds 1, from 2 to 3 only 0.75.
    EXPECT_FLOAT_EQ(cAppModeEditorBase::CloneDistance(3.0f), 3.75f);
}

TEST_F(SubModes, HighlightsJumpWithoutAFadeTimeAndFadeWithOne)
{
    EXPECT_FLOAT_EQ(cAppModeEditorBase::StepHighlight(0.0f, 0.8f, 16.0f, 0.0f), 0.8f);
    // The step is elapsed milliseconds over the fade time in seconds: 0.016 / 0.2 = 0.08, whatever
    // the distance to the target. The same step leads down from 1 to 0.92, and a target nearer
    // than one step, 0.75 to 0.8, is reached exactly and not overshot.
    EXPECT_FLOAT_EQ(cAppModeEditorBase::StepHighlight(0.0f, 0.8f, 16.0f, 0.2f), 0.08f);
    EXPECT_FLOAT_EQ(cAppModeEditorBase::StepHighlight(1.0f, 0.5f, 16.0f, 0.2f), 0.92f);
    EXPECT_FLOAT_EQ(cAppModeEditorBase::StepHighlight(0.75f, 0.8f, 16.0f, 0.2f), 0.8f);
}

TEST_F(SubModes, WithLimitsOffOnlyThePartCountAndTheCollectionSizeStillApply)
{
    struct Case
    {
        const char* mName;
        // The list only refers to its values; they live as long as the cases array because they
        // are written directly in its braces.
        std::initializer_list<int32_t> mCounters; // counters 1 to 5
        bool mbFitsWithLimits;
        bool mbFitsWithoutLimits;
    };
    // The part: price 5, limit counts 6 and 4, counted, complexity 2.5 (3 rounded up).
    const Case cases[] = {
        {"room everywhere", {10, 10, 10, 10, 10}, true, true},
        {"over counter 1", {5, 10, 10, 10, 10}, false, true},
        {"over counter 2", {10, 3, 10, 10, 10}, false, true},
        {"over counter 3", {10, 10, 0, 10, 10}, false, false},
        {"over counter 4", {10, 10, 10, 2, 10}, false, true},
        {"over counter 5", {10, 10, 10, 10, 0}, false, false},
    };
    // Each refused row puts a single counter below the part's need: 5 under 6, 3 under 4, 0 under
    // one part, 2 under the complexity, 0 under one collection entry.
    cEditorRigblock* part = Part(5, 6, 4, 0, 2.5f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Counters(c.mCounters);
        AppPropertyList().SetBool(cAppModeEditorBase::kAppLimitsOff, false);
        EXPECT_EQ(mode->CanAddPart(part), c.mbFitsWithLimits);
        AppPropertyList().SetBool(cAppModeEditorBase::kAppLimitsOff, true);
        EXPECT_EQ(mode->CanAddPart(part), c.mbFitsWithoutLimits);
    }
}

TEST_F(SubModes, APartWithATwinCountsBothSubtrees)
{
    cEditorRigblock* part = Part(5, 6, 0, 0, 0);
    cEditorRigblock* twin = Part(5, 6, 0, 0, 0);
    Counters({10, 10, 10, 10, 10});
    EXPECT_TRUE(mode->CanAddPart(part));
    part->SetTwin(twin);
    EXPECT_FALSE(mode->CanAddPart(part)); // 12 of counter 1
    // Exactly 12 is enough for 6 + 6, so a need equal to the counter still fits.
    Counters({12, 10, 10, 10, 10});
    EXPECT_TRUE(mode->CanAddPart(part));
    Counters({12, 10, 10, 10, 1});
    EXPECT_FALSE(mode->CanAddPart(part)); // two parts in the collection
    part->SetTwin(nullptr);
}

TEST_F(SubModes, TheBudgetIsChargedByKind)
{
    cEditorRigblock* part = Part(7, 0, 0, 0, 0);
    cEditorRigblock* child = Part(3, 0, 0, 0, 0);
    part->AddChild(child);
    Counters({});
    cPartBudget* budget = mode->GetBudget();
    // Kind 1 leaves counter 0 alone, while kinds 0 and 2 each take the price of the part and its
    // child, 7 + 3 = 10. The charges add up: 1000, 990, 980.
    mode->UpdatePartBudget(part, 1);
    EXPECT_EQ(budget->GetCount(0), 1000);
    mode->UpdatePartBudget(part, 0);
    EXPECT_EQ(budget->GetCount(0), 990);
    mode->UpdatePartBudget(part, 2);
    EXPECT_EQ(budget->GetCount(0), 980);
}

TEST_F(SubModes, SpineHighlightsFadeTowardsTheColourOfTheState)
{
    cEditorTuning tuning;
    // The first three values are the colour, the fourth is the brightness to fade to.
    const float idle[4] = {0.1f, 0.2f, 0.3f, 0.2f};
    const float active[4] = {0.4f, 0.5f, 0.6f, 0.9f};
    const float flagA[4] = {0.7f, 0.8f, 0.9f, 0.0f};
    std::copy(idle, idle + 4, tuning.mHighlightColorIdle);
    std::copy(active, active + 4, tuning.mHighlightColorActive);
    std::copy(flagA, flagA + 4, tuning.mHighlightColorFlagA);
    tuning.mHighlightFadeTime = 0.2f; // 100 ms move a value by at most 0.5
    cEditorTuning* previous = GetEditorTuning();
    // The global now points at a local object, so the previous tuning must be back before this
    // function returns.
    SetEditorTuning(&tuning);

    cEditorModel* model = mode->GetModel();
    cEditorRigblock* root = Part(0, 0, 0, 0, 0);
    cEditorRigblock* next = Part(0, 0, 0, 0, 0);
    cEditorRigblock* limb = Part(0, 0, 0, 0, 0);
    root->SetFlag(7, true);
    next->SetFlag(7, true);
    root->AddChild(next);
    next->AddChild(limb);
    EditorInstance instances[3];
    cEditorRigblock* all[3] = {root, next, limb};
    for (int i = 0; i < 3; ++i)
    {
        model->AddRigblock(all[i]);
        all[i]->mpModelInstance = &instances[i];
    }
    mode->SetHoverPart(next, -1);

    mode->UpdateHighlights(100.0f);
    EXPECT_FLOAT_EQ(instances[0].mBrightness, 0.5f); // 1 towards 0.2, one step
    // Colour is not faded: it goes from 1 to 0.3 at once, though a step of 0.5 would only reach
    // 0.5.
    EXPECT_FLOAT_EQ(instances[0].mColor[2], 0.3f);
    EXPECT_FLOAT_EQ(instances[1].mBrightness, 0.9f); // within a step of the hover colour's 0.9
    EXPECT_FLOAT_EQ(instances[1].mColor[0], 0.4f);
    EXPECT_FLOAT_EQ(instances[2].mBrightness, 1.0f); // not on the spine
    EXPECT_FLOAT_EQ(instances[2].mColor[0], 1.0f);

    mode->SetHighlightFlagA(true);
    mode->UpdateHighlights(100.0f);
    // The second step covers the remaining 0.5 down to flag A's brightness of 0.
    EXPECT_FLOAT_EQ(instances[0].mBrightness, 0.0f);
    EXPECT_FLOAT_EQ(instances[0].mColor[1], 0.8f);
    EXPECT_FLOAT_EQ(instances[1].mColor[1], 0.5f); // the hover part keeps its own colour

    mode->SetHoverPart(nullptr, -1);
    for (cEditorRigblock* part : all)
    {
        model->RemoveRigblock(part, false);
        // The instances live on this function's stack, so the parts, which live until TearDown,
        // must let go of them here.
        part->mpModelInstance = nullptr;
    }
    SetEditorTuning(previous);
}

} // namespace
