// The grasper, foot and weapon tools over a real model, with the editor model's steps scripted
// and recorded: the candidates a limb end is offered, taking another limb end's place and giving
// it back, the holder a weapon leaves behind, the hint of a press and the snap sounds.

#include "editor/mode/game/LimbEndTool.h"
#include "editor/mode/game/WeaponPartTool.h"
#include "editor/mode/game/tests/support/RecordingLimbSteps.h"

#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using gameeditortest::cRecordingSteps;

// The ray of every point: straight ahead and a little up.
bool Ray(float, float, float origin[3], float direction[3])
{
    // The pointer's coordinates are ignored, so results differ between moves only through the
    // scripted steps and the tool's own state. The direction has length 5 rather than 1, which
    // means a tool that makes it level also has to normalise it.
    origin[0] = origin[1] = origin[2] = 0.0f;
    direction[0] = 0.0f;
    direction[1] = 3.0f;
    direction[2] = 4.0f;
    return true;
}

// Holds the model and the scripted steps that the tools share; each test makes its own tool, takes
// one reference and releases it at the end.
struct LimbTools : ::testing::Test
{
    void SetUp() override
    {
        model = new cEditorModel;
        model->AddRef();
    }
    void TearDown() override
    {
        model->Clear();
        model->Release();
    }
    // Flag bits are set before the part joins the model. In these tests bit 44 marks a grasper, 45
    // a foot and 20 another limb end; the socket argument decides whether the scripted steps
    // report a socket on the part.
    cEditorRigblock* Add(std::initializer_list<int> flags, bool socket = true)
    {
        auto* part = new cEditorRigblock;
        for (int bit : flags)
            part->SetFlag(bit, true);
        model->AddRigblock(part);
        if (socket)
            steps.mSockets.insert(part);
        return part;
    }
    // Orders parts by address, so that two lists can be compared without relying on the order in
    // which the tool collects candidates.
    template <typename T>
    std::vector<cEditorRigblock*> Sorted(T parts)
    {
        std::vector<cEditorRigblock*> out(parts.begin(), parts.end());
        std::sort(out.begin(), out.end());
        return out;
    }

    cEditorModel* model = nullptr;
    cRecordingSteps steps;
};

TEST_F(LimbTools, ARestrictedGrasperIsOfferedOnlyGraspers)
{
    cEditorRigblock* dragged = Add({44});
    cEditorRigblock* grasper = Add({44});
    cEditorRigblock* foot = Add({45});
    cEditorRigblock* limbEnd = Add({20});
    Add({44}, false); // no socket
    Add({7});         // no limb-end bit

    auto* tool = new cLimbEndTool(nullptr, &steps, &Ray);
    tool->AddRef();
    tool->SetUp(dragged, 0, 0, 0);
    tool->SetRestricted(true);
    tool->OnMouseDown(kEditorButtonLeft, 0, 0, 0);
    // The dragged part also has bit 44 and a socket, yet it is not offered to itself; the other
    // grasper without a socket is left out too.
    EXPECT_EQ(tool->GetCandidates(), (std::vector<cEditorRigblock*>{grasper}));

    tool->SetRestricted(false);
    // Candidates are gathered at the press, so the lifted restriction shows only after another
    // one. The list is rebuilt rather than extended: the grasper still appears once.
    tool->OnMouseDown(kEditorButtonLeft, 0, 0, 0);
    EXPECT_EQ(Sorted(tool->GetCandidates()), Sorted(std::vector<cEditorRigblock*>{grasper, foot, limbEnd}));
    // Candidates were there both times: no hint.
    EXPECT_TRUE(steps.mHints.empty());
    tool->Release();
}

TEST_F(LimbTools, WithoutCandidatesThePressShowsTheHintOnce)
{
    // The dragged foot is the only part in the model and does not count as its own candidate, so
    // the press finds none.
    cEditorRigblock* dragged = Add({45});
    auto* tool = new cLimbEndTool(nullptr, &steps, &Ray);
    tool->AddRef();
    tool->SetUp(dragged, 0, 0, 0);
    tool->SetRestricted(true);
    tool->OnMouseDown(kEditorButtonLeft, 0, 0, 0);
    EXPECT_EQ(steps.mHints, (std::vector<uint32_t>{0x0F49E842u}));
    // An attached part looks for no candidates.
    steps.mHints.clear();
    dragged->SetFlag(12, true);
    tool->OnMouseDown(kEditorButtonLeft, 0, 0, 0);
    EXPECT_TRUE(steps.mHints.empty());
    tool->Release();
}

TEST_F(LimbTools, AFootTakesTheReplacedFootsPlaceAndGivesItBackWhenThePointerLeaves)
{
    cEditorRigblock* dragged = Add({45});
    cEditorRigblock* leg = Add({7});
    cEditorRigblock* oldFoot = Add({45});
    leg->AddChild(oldFoot);

    auto* tool = new cLimbEndTool(nullptr, &steps, &Ray);
    tool->AddRef();
    tool->SetUp(dragged, 0, 0, 0);
    tool->SetSlotKey(Zo::ResourceKey{0xF007, 0, 0});
    tool->OnMouseDown(kEditorButtonLeft, 0, 0, 0);

    // The scripted target is the leg, not the foot on it; the tool has to find the old foot among
    // the leg's children.
    steps.mpSlotTarget = leg;
    tool->OnMouseMove(10, 10, 0);
    tool->OnMouseMove(12, 10, 0);
    // Two moves over the same leg take the old foot once, while the hint is shown again on each
    // move.
    EXPECT_EQ(steps.mTaken, (std::vector<cEditorRigblock*>{oldFoot}));
    EXPECT_EQ(steps.mHints, (std::vector<uint32_t>{0x25180EF4u, 0x25180EF4u}));
    // The search is given the instance of the slot key set before the press.
    EXPECT_EQ(steps.mSlotSearches.front(), (std::pair<bool, uint32_t>{false, 0xF007u}));

    steps.mpSlotTarget = nullptr;
    tool->OnMouseMove(30, 10, 0);
    tool->OnMouseMove(40, 10, 0);
    // Giving back also happens once: the first move off the leg returns the foot and clears the
    // replaced part, so the second has nothing left to return.
    EXPECT_EQ(steps.mGivenBack, (std::vector<cEditorRigblock*>{oldFoot}));
    EXPECT_EQ(tool->GetReplacedPart(), nullptr);
    EXPECT_TRUE(tool->HasChanged());
    // Floating, the part faces along the ray made level: (0, 3, 4) becomes (0, 1, 0).
    ASSERT_FALSE(steps.mDirections.empty());
    EXPECT_EQ(steps.mDirections.back(), (std::vector<float>{0.0f, 1.0f, 0.0f}));
    tool->Release();
}

TEST_F(LimbTools, SoundsPlayOnEachChangeBetweenValidAndInvalidPlaces)
{
    cEditorRigblock* dragged = Add({44});
    auto* tool = new cLimbEndTool(nullptr, &steps, &Ray);
    tool->AddRef();
    tool->SetUp(dragged, 0, 0, 0);
    steps.mPlacement = -2.0f; // not placed at the press
    tool->OnMouseDown(kEditorButtonLeft, 0, 0, 0);
    // Starting from an invalid place, 0 is valid and plays the snap, 3 stays valid and is silent,
    // -1.5 is invalid and plays the unsnap, and -1 is valid again and snaps. Four moves therefore
    // give three sounds, and -1 itself still counts as a valid place.
    for (float value : {0.0f, 3.0f, -1.5f, -1.0f})
    {
        steps.mFloating = value;
        tool->OnMouseMove(5, 5, 0);
    }
    const uint32_t snap = cSurfaceDragTool::kSoundSymSnap;
    const uint32_t unsnap = cSurfaceDragTool::kSoundSymUnsnap;
    EXPECT_EQ(steps.mSounds, (std::vector<uint32_t>{snap, unsnap, snap}));
    // Both ids give back the tool's own address, and an id it does not know gives null.
    EXPECT_EQ(tool->Cast(0xEFDF6DA5u), static_cast<void*>(tool));
    EXPECT_EQ(tool->Cast(0xEE3F516Eu), static_cast<void*>(tool));
    EXPECT_EQ(tool->Cast(0x12345678u), nullptr);
    tool->Release();
}

TEST_F(LimbTools, AWeaponMovedOffItsHolderLeavesADefaultHolder)
{
    cEditorRigblock* arm = Add({7});
    cEditorRigblock* weapon = Add({});
    arm->AddChild(weapon);
    cEditorRigblock* socket = Add({7});

    auto* tool = new cWeaponPartTool(nullptr, &steps, &Ray);
    tool->AddRef();
    tool->SetUp(weapon, 0, 0, 0, nullptr, true);
    // Without this key no holder is loaded, as the next test shows, so it is set before the drag
    // starts.
    tool->SetHolderKey(Zo::ResourceKey{0x40D, 0, 0});
    tool->OnMouseDown(kEditorButtonLeft, 0, 0, 0);

    tool->OnMouseMove(10, 10, 0);
    tool->OnMouseMove(20, 10, 0);
    // The weapon leaves the arm on the first move and the second loads nothing more. The recorded
    // pair is the key's instance and the holder that was left.
    ASSERT_EQ(steps.mHolderLoads.size(), 1u);
    EXPECT_EQ(steps.mHolderLoads[0].first, 0x40Du);
    EXPECT_EQ(steps.mHolderLoads[0].second, arm);
    EXPECT_NE(tool->GetHolderLeft(), nullptr);

    // Over another part's socket the weapon snaps in and that part is the hover target.
    steps.mpSocketTarget = socket;
    tool->OnMouseMove(30, 10, 0);
    EXPECT_EQ(steps.mSnapped, (std::vector<cEditorRigblock*>{socket}));
    EXPECT_EQ(tool->GetHoverTarget(), socket);
    tool->OnMouseUp(kEditorButtonLeft, 30, 10, 0);
    // Releasing the button clears the hover target, and ending the edit is the last step recorded.
    EXPECT_EQ(tool->GetHoverTarget(), nullptr);
    EXPECT_EQ(steps.mLog.back(), "end edit");
    tool->Release();
}

TEST_F(LimbTools, AWeaponWithoutAHolderKeyLeavesNothing)
{
    cEditorRigblock* arm = Add({7});
    cEditorRigblock* weapon = Add({});
    arm->AddChild(weapon);
    auto* tool = new cWeaponPartTool(nullptr, &steps, &Ray);
    tool->AddRef();
    tool->SetUp(weapon, 0, 0, 0, nullptr, true);
    // SetHolderKey is never called here, so the same move off the arm loads no holder.
    tool->OnMouseDown(kEditorButtonLeft, 0, 0, 0);
    tool->OnMouseMove(10, 10, 0);
    EXPECT_TRUE(steps.mHolderLoads.empty());
    tool->Release();
}

TEST_F(LimbTools, AWeaponInASocketTakesTheHoldersFlagSideScaleAndOrientationAndHangsOnIt)
{
    constexpr uint32_t kArms = 0x40626000u;
    cEditorRigblock* weapon = Add({57}, false);
    // The pattern's third word is the value addHolder writes into the third word of each holder's
    // match key, which ties the weapon to these holders.
    weapon->mRelationLists[7].push_back(BlockPattern{{0, 0, kArms}});
    const auto addHolder = [&](float x, bool flag57) {
        cEditorRigblock* part = Add({7});
        part->mMatchKey[2] = kArms;
        part->SetFlag(57, flag57);
        const float position[3] = {x, 1.0f, 0.5f};
        // A turned holder can be told apart from a weapon that kept its starting orientation.
        Matrix3 quarterTurn; // a quarter turn about z
        quarterTurn.Row(0)[0] = 0.0f, quarterTurn.Row(0)[1] = 1.0f;
        quarterTurn.Row(1)[0] = -1.0f, quarterTurn.Row(1)[1] = 0.0f;
        part->MoveTo(position, quarterTurn, false);
        return part;
    };
    // This holder's own side says right (1) but it stands left of the centre line (x -2); the
    // side taken from its position comes last and stays.
    cEditorRigblock* left = addHolder(-2.0f, true);
    left->mSide = 1;
    left->mScale = 1.5f;
    cEditorRigblock* right = addHolder(3.0f, false);
    right->mScale = 0.75f;

    auto* tool = new cWeaponPartTool(nullptr, &steps, &Ray);
    tool->AddRef();
    tool->SetUp(weapon, 0, 0, 0, nullptr, true);
    tool->OnMouseDown(kEditorButtonLeft, 0, 0, 0);

    steps.mpSocketTarget = left;
    tool->OnMouseMove(10, 10, 0);
    EXPECT_TRUE(weapon->HasFlag(57));
    // The holder's mSide says 1, but its x of -2 gives -1, and the position wins.
    EXPECT_EQ(weapon->GetSide(), -1);
    EXPECT_FLOAT_EQ(weapon->mScale, 1.5f);
    for (int i = 0; i < 9; ++i)
    {
        // Both the base and the current orientation are copied, all nine values of each.
        EXPECT_FLOAT_EQ(weapon->mBaseOrientation.m[i], left->mBaseOrientation.m[i]) << i;
        EXPECT_FLOAT_EQ(weapon->mOrientation.m[i], left->mOrientation.m[i]) << i;
    }
    EXPECT_EQ(weapon->GetParent(), left);
    EXPECT_EQ(steps.mSnapped, (std::vector<cEditorRigblock*>{left}));
    EXPECT_EQ(tool->GetHoverTarget(), left);

    // The next holder: the flag goes.
    steps.mpSocketTarget = right;
    // The pointer goes straight from one holder to the next, with no move over empty space
    // between, so the tool has to detach and attach in one step.
    tool->OnMouseMove(20, 10, 0);
    // The weapon had flag 57 from the start, so it is this holder without it that shows the flag
    // following the holder in both directions.
    EXPECT_FALSE(weapon->HasFlag(57));
    EXPECT_EQ(weapon->GetSide(), 1);
    EXPECT_FLOAT_EQ(weapon->mScale, 0.75f);
    EXPECT_EQ(weapon->GetParent(), right);
    // The weapon hangs on one holder at a time: it has to leave the old holder's children as well
    // as change its parent.
    EXPECT_TRUE(std::find(left->GetChildren().begin(), left->GetChildren().end(), weapon) ==
                left->GetChildren().end());
    EXPECT_EQ(tool->GetHoverTarget(), right);

    // Off every socket the hover target goes.
    steps.mpSocketTarget = nullptr;
    tool->OnMouseMove(30, 10, 0);
    EXPECT_EQ(tool->GetHoverTarget(), nullptr);
    tool->OnMouseUp(kEditorButtonLeft, 30, 10, 0);
    tool->Release();
}

} // namespace
