// The grasper, foot and weapon tools' steps over real part trees: the placement value, the
// detach, the twin preparation, the limb-end socket, the slot search under the pointer ray,
// taking a limb end's place and giving it back, the support plane, the floating placement, the
// default holder part and the hints.

#include "editor/mode/game/GameLimbToolSteps.h"

#include "editor/mode/EditorToolOperations.h"
#include "editor/mode/game/LimbEndTool.h"
#include "editor/model/EditorEffectPlayer.h"
#include "editor/model/tests/support/FakeEffectsManager.h"
#include "editor/model/tests/support/RecordingUIAnimator.h"
#include "editor/parts/tests/support/FakeBlockData.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"
#include "editor/ui/HintManager.h"
#include "editor/ui/HintRecord.h"
#include "editor/ui/tests/EditorUIFixture.h"

#include "app/kernel/AppServiceTables.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace {

constexpr float kInvalid = cGameLimbToolSteps::kInvalidPlacement;

cGameLimbToolSteps MakeSteps() { return cGameLimbToolSteps(std::make_shared<cEditorToolOperations>()); }

TEST(GameLimbToolSteps, ThePlacementValueFollowsThePartsPlacementTest)
{
    PartTestTree tree;
    cGameLimbToolSteps steps = MakeSteps();
    // A body part may always stay; a free part outside the body only with flag 20, and not
    // when set aside (42) all the same.
    const struct
    {
        std::initializer_list<int> mFlags;
        float mValue;
    } cases[] = {
        {{cEditorRigblock::kFlagBody}, 0.0f},
        {{}, kInvalid},
        {{20}, 0.0f},
        {{20, 42}, kInvalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(steps.EvaluatePlacement(tree.Make(c.mFlags)), c.mValue) << c.mFlags.size();
    EXPECT_EQ(steps.EvaluatePlacement(nullptr), kInvalid);
}

TEST(GameLimbToolSteps, DetachTakesThePartOffItsParentAndClearsFloatingOnBothTwins)
{
    PartTestTree tree;
    cGameLimbToolSteps steps = MakeSteps();
    cEditorRigblock* body = tree.Make({cEditorRigblock::kFlagBody});
    cEditorRigblock* hand = tree.Make();
    cEditorRigblock* twin = tree.Make();
    PartTestTree::Twin(hand, twin);
    body->AddChild(hand);
    ASSERT_EQ(hand->GetParent(), body);
    hand->SetFloating(true);
    ASSERT_TRUE(twin->IsFloating());

    steps.Detach(hand);
    EXPECT_EQ(hand->GetParent(), nullptr);
    EXPECT_FALSE(hand->IsFloating());
    EXPECT_FALSE(twin->IsFloating());
    steps.Detach(nullptr); // no part, no change
}

TEST(GameLimbToolSteps, PreparingTwinsBreaksTheLinksOfThePartAndTheTouchedParts)
{
    PartTestTree tree;
    cGameLimbToolSteps steps = MakeSteps();
    cEditorRigblock* hand = tree.Make();
    cEditorRigblock* handTwin = tree.Make();
    cEditorRigblock* claw = tree.Make();
    cEditorRigblock* clawTwin = tree.Make();
    PartTestTree::Twin(hand, handTwin);
    PartTestTree::Twin(claw, clawTwin);

    steps.PrepareTwins(hand, {claw});
    EXPECT_EQ(hand->GetTwin(), nullptr);
    EXPECT_EQ(handTwin->GetTwin(), nullptr);
    EXPECT_EQ(claw->GetTwin(), nullptr);
    EXPECT_EQ(clawTwin->GetTwin(), nullptr);
}

TEST(GameLimbToolSteps, GraspersAndFeetCarryTheLimbEndSocket)
{
    PartTestTree tree;
    cGameLimbToolSteps steps = MakeSteps();
    const struct
    {
        std::initializer_list<int> mFlags;
        uint32_t mSocket;
        bool mHas;
    } cases[] = {
        {{44}, 0x6027FB5Au, true}, {{45}, 0x6027FB5Au, true}, {{20}, 0x6027FB5Au, false},
        {{}, 0x6027FB5Au, false},  {{44}, 0x12345678u, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(steps.HasSocket(tree.Make(c.mFlags), c.mSocket), c.mHas) << c.mSocket;
    EXPECT_FALSE(steps.HasSocket(nullptr, 0x6027FB5Au));
}

// A weapon that goes into parts of the arm type (its rule list 43), over a model worked by hand:
// two sockets of that type, a grasper A at (1, 0, 0) reaching 0.2 (its edge size 0.2 at scale
// 1) and a foot B at (1, 0.15, 0) reaching 0.4 (0.2 at scale 2); and, at (1, 0.3, 0), parts
// that would be nearer still but take no weapon: a hidden grasper, a grasper of another type,
// an arm part with no socket and the weapon's own twin.
TEST(GameLimbToolSteps, TheSocketSearchFindsTheNearestShownRelatedSocketWithinItsReach)
{
    constexpr uint32_t kArms = 0x40626000u;
    PartTestTree tree;
    tree.Mirror(true);
    auto operations = std::make_shared<cEditorToolOperations>();
    cGameLimbToolSteps steps(operations);
    const auto add = [&](std::initializer_list<int> flags, uint32_t type, float x, float y, float scale) {
        cEditorRigblock* part = tree.Make(flags);
        part->mMatchKey[2] = type;
        part->mPosition[0] = x;
        part->mPosition[1] = y;
        part->mEdgeSize = 0.2f;
        part->mScale = scale;
        tree.mModel->AddRigblock(part);
        return part;
    };
    cEditorRigblock* weapon = add({}, 0x77u, 0, 0, 1);
    weapon->mRelationLists[7].push_back(BlockPattern{{0, 0, kArms}});
    cEditorRigblock* a = add({44}, kArms, 1, 0, 1);
    cEditorRigblock* b = add({45}, kArms, 1, 0.15f, 2);
    add({44}, kArms, 1, 0.3f, 1)->mbShown = 0;
    add({44}, 0x99u, 1, 0.3f, 1);
    add({}, kArms, 1, 0.3f, 1);
    PartTestTree::Twin(weapon, add({44}, kArms, 1, 0.3f, 1));

    const struct
    {
        float mY;
        cEditorRigblock* mFound;
    } cases[] = {
        {0.05f, a},     // A 0.05 away, B 0.1: both reach, A is nearer
        {0.3f, b},      // A 0.3 away is past its 0.2; B 0.15 away
        {0.6f, nullptr}, // B 0.45 away is past its 0.4
    };
    for (const auto& c : cases)
    {
        const float at[3] = {1, c.mY, 0};
        EXPECT_EQ(operations->FindSocketPart(weapon, at), c.mFound) << c.mY;
    }

    // Along a ray down the z axis through (1, 0.3): it passes B within its reach, A beyond it.
    float offset[3] = {5, 5, 5};
    const float origin[3] = {1, 0.3f, 5};
    const float down[3] = {0, 0, -2};
    EXPECT_EQ(steps.FindSocketTarget(weapon, origin, down, nullptr, offset), b);
    EXPECT_EQ(offset[0] + offset[1] + offset[2], 0.0f);
    const float up[3] = {0, 0, 1};
    EXPECT_EQ(steps.FindSocketTarget(weapon, origin, up, nullptr, offset), nullptr);

    // The weapon's snap into B keeps to the centre line as B does and links the two (the effect
    // once), but leaves the weapon's place and parent to the weapon tool; the weapon's detach
    // lets it out, so that going back in plays the effect again.
    FakeEffectsManager effects;
    const auto played = [&effects] {
        return std::count_if(effects.mMade.begin(), effects.mMade.end(),
                             [](const auto& effect) { return effect->mId == 0x03F1BF58u; });
    };
    cEditorRigblock* body = tree.Make();
    cEditorRigblock* arm = tree.Make();
    body->AddChild(b);
    arm->AddChild(weapon);
    Matrix3 quarterTurn; // a quarter turn about z
    quarterTurn.Row(0)[0] = 0.0f, quarterTurn.Row(0)[1] = 1.0f;
    quarterTurn.Row(1)[0] = -1.0f, quarterTurn.Row(1)[1] = 0.0f;
    const float place[3] = {1, 0.15f, 0};
    b->MoveTo(place, quarterTurn, false);
    b->SetFlag(cEditorRigblock::kFlagOnPlane, true);
    steps.SnapToSocket(weapon, b);
    steps.SnapToSocket(weapon, b);
    EXPECT_EQ(played(), 1);
    EXPECT_EQ(weapon->GetParent(), arm);
    EXPECT_EQ(weapon->mPosition[1], 0.0f);
    EXPECT_TRUE(weapon->HasFlag(cEditorRigblock::kFlagOnPlane));
    steps.Detach(weapon);
    steps.SnapToSocket(weapon, b);
    EXPECT_EQ(played(), 2);

    // The part tools' snap into B: the weapon stands where B stands, turned as B is, and hangs
    // on B's parent; it is in B already, so no effect plays until it is let out.
    arm->AddChild(weapon);
    weapon->SetFlag(cEditorRigblock::kFlagOnPlane, false);
    operations->SnapToSocket(weapon, b);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(weapon->mPosition[i], place[i]) << i;
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(weapon->mOrientation.m[i], quarterTurn.m[i]) << i;
    EXPECT_EQ(weapon->GetParent(), body);
    EXPECT_TRUE(weapon->HasFlag(cEditorRigblock::kFlagOnPlane));
    EXPECT_EQ(played(), 2);
    operations->SnapToSocket(weapon, nullptr);
    operations->SnapToSocket(weapon, b);
    EXPECT_EQ(played(), 3);
}

constexpr uint32_t kBlock = 0x4444u;
constexpr uint32_t kHolderBlock = 0x4446u;
constexpr uint32_t kGroup = 0x40626000u;

// Live parts in a world whose ray meets the part the test names (none: a miss).
struct LiveLimbs : ::testing::Test
{
    void SetUp() override
    {
        blocks.Block(kBlock, kGroup);
        blocks.Block(kHolderBlock, kGroup);
        world.mRayAnswer = [this](const float*, const float*, const EditorRayQuery&, EditorRayHit& hit) {
            if (!mpUnderRay)
                return false;
            hit.mpInstance = mpUnderRay->mpModelInstance;
            hit.mpOwnerObject = mpUnderRay;
            hit.mPoint[2] = 1.0f;
            return true;
        };
        leg = Live();
        foot = Live({45});
        dragged = Live({45});
        leg->AddChild(foot);
        foot->mPosition[0] = 0.25f;
        foot->mPosition[2] = 0.1f;
        foot->SetScale(1.5f, false, true);
    }
    cEditorRigblock* Live(std::initializer_list<int> bits = {})
    {
        // The set-up takes the flags from the block: the test's bits come after it.
        cEditorRigblock* part = tree.Make();
        EXPECT_TRUE(part->Setup(kBlock, kGroup, &world, nullptr, 1.0f, true, true, true));
        for (int bit : bits)
            part->SetFlag(bit, true);
        tree.mModel->AddRigblock(part);
        return part;
    }
    cEditorRigblock* Search(cEditorRigblock* part, bool restricted)
    {
        float offset[3] = {5, 5, 5};
        cEditorRigblock* target = steps.FindSlotTarget(part, {}, kOrigin, kDown, offset, restricted, nullptr);
        EXPECT_EQ(offset[0] + offset[1] + offset[2], 0.0f);
        return target;
    }
    static constexpr float kOrigin[3] = {0.0f, -4.0f, 1.0f};
    static constexpr float kDown[3] = {0.0f, 1.0f, 0.0f};

    FakeBlockData blocks;
    FakeEditorModelWorld world;
    PartTestTree tree;
    cGameLimbToolSteps steps = MakeSteps();
    cEditorRigblock* mpUnderRay = nullptr;
    cEditorRigblock* leg = nullptr;
    cEditorRigblock* foot = nullptr;
    cEditorRigblock* dragged = nullptr;
};

TEST_F(LiveLimbs, TheSlotSearchAnswersThePartThatHoldsALimbEndUnderTheRay)
{
    // Over the leg that holds a foot, and over that foot itself: the leg, which takes the part.
    for (cEditorRigblock* under : {leg, foot})
    {
        mpUnderRay = under;
        EXPECT_EQ(Search(dragged, true), leg);
        EXPECT_EQ(dragged->GetParent(), leg);
        leg->RemoveChild(dragged);
    }
    // A restricted grasper finds no grasper there; an unrestricted one takes any limb end.
    cEditorRigblock* hand = Live({44});
    mpUnderRay = leg;
    EXPECT_EQ(Search(hand, true), nullptr);
    EXPECT_EQ(hand->GetParent(), nullptr);
    EXPECT_EQ(Search(hand, false), leg);
    // Nothing under the ray, or a part that is no limb end: no target.
    mpUnderRay = nullptr;
    EXPECT_EQ(Search(dragged, false), nullptr);
    mpUnderRay = leg;
    EXPECT_EQ(Search(Live(), false), nullptr);
}

TEST_F(LiveLimbs, TheDraggedFootTakesTheReplacedFootsPlaceAndGivesItBack)
{
    RecordingUIAnimator animator; // parts are set aside only while the editor animates
    mpUnderRay = leg;
    ASSERT_EQ(Search(dragged, true), leg);
    steps.TakePlace(dragged, foot);
    EXPECT_EQ(dragged->mPosition[0], 0.25f);
    EXPECT_EQ(dragged->mPosition[2], 0.1f);
    EXPECT_EQ(dragged->mScale, foot->mScale);
    EXPECT_EQ(dragged->GetParent(), leg);
    EXPECT_TRUE(foot->HasFlag(42)); // set aside meanwhile
    EXPECT_FALSE(foot->IsShown());

    steps.GiveBack(dragged, foot);
    EXPECT_FALSE(foot->HasFlag(42));
    EXPECT_TRUE(foot->IsShown());
    EXPECT_EQ(foot->GetParent(), leg);
    EXPECT_EQ(foot->mPosition[0], 0.25f);
    EXPECT_EQ(foot->mPosition[2], 0.1f);
}

TEST_F(LiveLimbs, AFloatingPartStandsAtTheModelsDistanceAlongTheLevelRay)
{
    // From (3, -4, 1) the model's centre line is 5 away; the level ray points along +y.
    cEditorRigblock* part = Live({20});
    const float origin[3] = {3.0f, -4.0f, 1.0f};
    const float direction[3] = {0.0f, 1.0f, 0.0f};
    EXPECT_EQ(cGameLimbToolSteps::PlacementDistance(origin), 5.0f);
    EXPECT_EQ(steps.PlaceFloating(part, origin, direction, false), 0.0f);
    EXPECT_EQ(part->mPosition[1], 0.0f); // only evaluated
    EXPECT_FALSE(part->IsFloating());
    EXPECT_EQ(steps.PlaceFloating(part, origin, direction, true), 0.0f);
    EXPECT_EQ(part->mPosition[0], 3.0f);
    EXPECT_EQ(part->mPosition[1], 1.0f);
    EXPECT_EQ(part->mPosition[2], 1.0f);
    EXPECT_TRUE(part->IsFloating());
    // A part that may not float there stays where it is.
    cEditorRigblock* plain = Live();
    EXPECT_EQ(steps.PlaceFloating(plain, origin, direction, true), kInvalid);
    EXPECT_EQ(plain->mPosition[1], 0.0f);
    const float upright[3] = {0.0f, 0.0f, -1.0f};
    EXPECT_EQ(steps.PlaceFloating(part, origin, upright, true), kInvalid);
}

TEST_F(LiveLimbs, AWeaponLeavesADefaultHolderPartWhereItWas)
{
    cEditorRigblock* weapon = Live();
    leg->AddChild(weapon);
    weapon->mPosition[0] = 0.5f;
    weapon->SetSide(1);
    cEditorRigblock* holder = steps.LoadHolderPart(Zo::ResourceKey{kHolderBlock, 0, kGroup}, weapon, leg);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetParent(), leg);
    EXPECT_EQ(holder->GetModel(), tree.mModel);
    EXPECT_EQ(holder->mPosition[0], 0.5f);
    EXPECT_EQ(holder->GetSide(), 1);
    holder->Shutdown();
    holder->Release();
    // A holder key without block data makes no part.
    EXPECT_EQ(steps.LoadHolderPart(Zo::ResourceKey{0x9999u, 0, kGroup}, weapon, leg), nullptr);
}

TEST(GameLimbToolSteps, AHintGoesToTheEditorsHintManager)
{
    EditorUITest::ListingPropertyManager properties;
    IPropertyManager* previousProperties = GetPropertyManager();
    SetPropertyManager(&properties);
    const Zo::Test::tOnScopeEnd restoreProperties{[&] { SetPropertyManager(previousProperties); }};
    properties.Make(cLimbEndTool::kHintPlacePart, kHintGroup); // triggered: inactive at first
    auto* hints = new HintManager;
    hints->AddRef();
    hints->Init(nullptr);
    HintManager* previousHints = GetHintManager();
    SetHintManager(hints);
    const Zo::Test::tOnScopeEnd restoreHints{[&] { SetHintManager(previousHints); }};
    ASSERT_NE(hints->FindHint(cLimbEndTool::kHintPlacePart), nullptr);
    ASSERT_EQ(hints->FindHint(cLimbEndTool::kHintPlacePart)->mState, kHintInactive);

    cGameLimbToolSteps steps = MakeSteps();
    steps.ShowHint(cLimbEndTool::kHintPlacePart);
    EXPECT_EQ(hints->FindHint(cLimbEndTool::kHintPlacePart)->mState, kHintReady);

    SetHintManager(previousHints);
    hints->Shutdown();
    hints->Release();
    SetPropertyManager(previousProperties);
    steps.ShowHint(cLimbEndTool::kHintPlacePart); // without a hint manager nothing happens
}

} // namespace
