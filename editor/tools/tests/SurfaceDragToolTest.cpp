// The surface drag tool: the drag threshold, the hints of a part that looks for a place on the
// body, the snap sounds in free space, re-parenting and the editor UI message of the release.

#include "editor/tools/SurfaceDragTool.h"

#include "editor/parts/tests/support/PartTestTree.h"
#include "editor/tools/IPartDragSteps.h"
#include "editor/tools/tests/support/RecordingMessageServer.h"
#include "editor/tools/EditorEventMessage.h"
#include "editor/ui/HintManager.h"
#include "editor/ui/HintRecord.h"
#include "editor/ui/tests/EditorUIFixture.h"

#include "graphics/core/maths/Matrix.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

using namespace EditorUITest;

namespace {

// Keeps the switches in order, so a test can tell one switch off from an on followed by an off.
class RecordingMarker : public IPartMarker
{
public:
    void Switch(bool on) override { mSwitches.push_back(on); }
    std::vector<bool> mSwitches;
};

// Answers from scripts: each placement on the body and each snap search takes the next answer
// (none left: no place and nothing snaps). Sounds and calls are recorded by name.
class ScriptedSteps : public IPartDragSteps
{
public:
    void SnapshotUnmirrored(cEditorRigblock*, const Parts&) override { mCalls.push_back("snapshot"); }
    void PreMove(cEditorRigblock*, const Parts&) override { mCalls.push_back("pre"); }
    void PostMoveUpdate(cEditorRigblock*, const Parts&) override { mCalls.push_back("post"); }
    void EndMove(cEditorRigblock*, const Parts&) override { mCalls.push_back("end"); }
    void Flag58FollowUp(cEditorRigblock*, const Parts&) override { mCalls.push_back("flag58"); }
    void Recompute(cEditorRigblock*, const Parts&) override { mCalls.push_back("recompute"); }
    // A negative distance means that nothing snaps, while 0 is a valid snap. Whenever an answer is
    // queued, the outputs are filled with mSnapPosition and the unchanged orientation, even if the
    // distance is negative; with an empty queue they are left untouched.
    float FindSnapPlacement(cEditorRigblock*, const float*, const Matrix3& orientation, const Parts&, bool,
                            float outPosition[3], Matrix3& outOrientation, bool& outPlacedOnPart) override
    {
        if (mSnaps.empty())
            return -1.0f;
        const float distance = mSnaps.front();
        mSnaps.pop_front();
        for (int i = 0; i < 3; ++i)
            outPosition[i] = mSnapPosition[i];
        outOrientation = orientation;
        outPlacedOnPart = false;
        return distance;
    }
    bool PlaceOnBodySurface(cEditorRigblock* part, const float origin[3], const float direction[3], const Parts&,
                            float outOffsetChange[3]) override
    {
        // Counted before the script is looked at, so mPlacements gives the number of tries,
        // including those that find no place.
        ++mPlacements;
        for (int i = 0; i < 3; ++i)
        {
            mLastOrigin[i] = origin[i];
            mLastDirection[i] = direction[i];
            outOffsetChange[i] = mOffsetChange[i];
        }
        if (mPlaces.empty())
            return false;
        // An empty function in the queue stands for a try that finds nothing. It still uses up one
        // answer, which lets a test put a miss before a hit.
        const bool found = mPlaces.front() != nullptr;
        if (found)
            mPlaces.front()(part);
        // Popped only after the step has run, since popping destroys the function.
        mPlaces.pop_front();
        return found;
    }
    void PlaceFree(cEditorRigblock*, const float*, const float*, const float*, const float side[3]) override
    {
        // Of the free placement only the side vector is kept; the part itself is not moved here.
        for (int i = 0; i < 3; ++i)
            mLastSide[i] = side[i];
    }
    void CollectMarkers(cEditorModel*, std::vector<IPartMarker*>& out) override
    {
        for (IPartMarker* marker : mMarkers)
            out.push_back(marker);
    }
    float GetModelRadius(const cEditorModel*) override { return mRadius; }
    // Needs a part that has a parent, as the call goes straight through GetParent().
    void DetachFromParent(cEditorRigblock* part) override { part->GetParent()->RemoveChild(part); }
    void SetSideMirrored(cEditorRigblock*, int32_t) override { mCalls.push_back("side"); }
    void PostAudioEvent(uint32_t id) override { mSounds.push_back(id); }

    // A place on the body: the step that runs there (it may re-parent the part); null: none.
    std::deque<std::function<void(cEditorRigblock*)>> mPlaces;
    std::deque<float> mSnaps;
    float mSnapPosition[3] = {0.0f, 0.25f, 1.5f};
    float mOffsetChange[3] = {0, 0, 0};
    // The length of the push back in free space: with the ray's horizontal direction (0.6, 0.8) it
    // gives a side of (-1.2, -1.6, 0).
    float mRadius = 2.0f;
    std::vector<IPartMarker*> mMarkers;
    std::vector<std::string> mCalls;
    std::vector<uint32_t> mSounds;
    int mPlacements = 0;
    float mLastOrigin[3] = {0, 0, 0};
    float mLastDirection[3] = {0, 0, 0};
    float mLastSide[3] = {0, 0, 0};
};

// Each screen point's ray starts at (x, y, 10) and looks along (3, 4, -1).
bool TestRay(float x, float y, float origin[3], float direction[3])
{
    origin[0] = x;
    origin[1] = y;
    origin[2] = 10.0f;
    // Not a unit vector: the horizontal part (3, 4) has length 5, which keeps the expected side
    // vector in round numbers.
    direction[0] = 3.0f;
    direction[1] = 4.0f;
    direction[2] = -1.0f;
    return true;
}

// A place is found but the part's parent stays as it is, unlike an empty entry, which means no
// place at all.
const std::function<void(cEditorRigblock*)> kStay = [](cEditorRigblock*) {};

class SurfaceDragToolTest : public ::testing::Test
{
protected:
    SurfaceDragToolTest()
    {
        mPart = mTree.Make();
        mTool = new cSurfaceDragTool(&mSteps, TestRay);
        mTool->AddRef();
    }
    ~SurfaceDragToolTest() override
    {
        // Several tests stop in the middle of a drag, so the tool is ended before its reference is
        // given up. This body runs before the members are destroyed, so mSteps, whose address the
        // tool was given, is still alive here.
        mTool->End();
        mTool->Release();
    }
    void Press(float x = 100.0f, float y = 100.0f) { mTool->MouseDown(kEditorButtonLeft, x, y, 0); }

    PartTestTree mTree;
    ScriptedSteps mSteps;
    cEditorRigblock* mPart = nullptr;
    cSurfaceDragTool* mTool = nullptr;
};

} // namespace

TEST_F(SurfaceDragToolTest, DragsOnlyOnceTheMouseLeftTheTwoUnitCircle)
{
    mTool->SetUp(mPart, 0.5f, 0.0f, 0.25f);
    Press();
    // 1.5 units from the press at (100, 100), inside the circle; the next move, at 2.5 units, is
    // outside it.
    mTool->MouseMove(101.5f, 100.0f, 0);
    EXPECT_EQ(mSteps.mPlacements, 0);
    EXPECT_FALSE(mTool->IsActive());
    mTool->MouseMove(102.5f, 100.0f, 0);
    // The script is empty, so the try finds no place, but it is counted. With the offset (0.5, 0,
    // 0.25) the ray starts at 102.5 + 0.5 = 103 in x and 10 + 0.25 = 10.25 in z.
    EXPECT_EQ(mSteps.mPlacements, 1);
    // The ray's origin carries the offset.
    EXPECT_FLOAT_EQ(mSteps.mLastOrigin[0], 103.0f);
    EXPECT_FLOAT_EQ(mSteps.mLastOrigin[1], 100.0f);
    EXPECT_FLOAT_EQ(mSteps.mLastOrigin[2], 10.25f);
    mTool->MouseMove(100.5f, 100.0f, 0); // back inside the circle
    // Only 0.5 units from the press, yet a second placement is tried: once passed, the threshold
    // no longer holds back moves of the same press.
    EXPECT_EQ(mSteps.mPlacements, 2);
    EXPECT_TRUE(mTool->IsActive());
}

TEST_F(SurfaceDragToolTest, APressWithoutADragPostsNothing)
{
    RecordingMessageServer server({kMsgEditorEvent});
    cEditorRigblock* parent = mTree.Make();
    // With a parent at both ends a real drag does post an event, as the table of the release test
    // shows, so silence here comes from the missing drag.
    parent->AddChild(mPart);
    mTool->SetUp(mPart, 0, 0, 0);
    Press();
    // (1, 1) away from the press is about 1.41 units, still within the circle.
    mTool->MouseMove(101.0f, 101.0f, 0);
    mTool->OnMouseUp(kEditorButtonLeft, 101.0f, 101.0f, 0);
    server.Dispatch();
    EXPECT_TRUE(server.mReceived.empty());
    // The move is closed even though no drag took place.
    EXPECT_EQ(mSteps.mCalls.back(), "end");
}

TEST_F(SurfaceDragToolTest, APartLookingForAPlaceOnTheBodyShowsAndEndsItsHints)
{
    ListingPropertyManager properties;
    IPropertyManager* previousProperties = GetPropertyManager();
    SetPropertyManager(&properties);
    // Guards run in reverse order, also when an ASSERT leaves the test early: the hint manager
    // goes first, then the property manager is put back, while the local properties still exist.
    const Zo::Test::tOnScopeEnd restoreProperties{[&] { SetPropertyManager(previousProperties); }};
    properties.Make(cSurfaceDragTool::kHintPlacePart, kHintGroup); // triggered: inactive at first
    cPropertyList* normal = properties.Make(cSurfaceDragTool::kHintPlaceFlag44Part, kHintGroup);
    SetKey(normal, kHintPropertyKind, {kHintKindNormal, 0, 0}); // waiting at first
    auto* hints = new HintManager;
    hints->AddRef();
    hints->Init(nullptr);
    HintManager* previousHints = GetHintManager();
    SetHintManager(hints);
    const Zo::Test::tOnScopeEnd restoreHints{[&] {
        // The previous manager is back in place before this one shuts down, so the global pointer
        // never refers to a manager that is already shut down.
        SetHintManager(previousHints);
        hints->Shutdown();
        hints->Release();
    }};
    ASSERT_EQ(hints->FindHint(cSurfaceDragTool::kHintPlaceFlag44Part)->mState, kHintWaiting);

    // Without markers the press activates the hint; finding a place ends the other for good.
    mPart->SetFlag(cSurfaceDragTool::kFlagBodyMarkerA, true);
    mTool->SetUp(mPart, 0, 0, 0);
    Press();
    EXPECT_EQ(hints->FindHint(cSurfaceDragTool::kHintPlacePart)->mState, kHintReady);
    // The miss comes first to show that a failed try leaves the waiting hint alone and only the
    // hit ends it.
    mSteps.mPlaces = {nullptr, kStay};
    mTool->MouseMove(110.0f, 100.0f, 0);
    EXPECT_EQ(hints->FindHint(cSurfaceDragTool::kHintPlaceFlag44Part)->mState, kHintWaiting);
    mTool->MouseMove(120.0f, 100.0f, 0);
    EXPECT_EQ(hints->FindHint(cSurfaceDragTool::kHintPlaceFlag44Part)->mState, kHintInactive);

    // With markers on the creature the part needs no hint; landing switches them off.
    hints->DeactivateHint(cSurfaceDragTool::kHintPlacePart, true);
    RecordingMarker marker;
    mSteps.mMarkers = {&marker};
    Press();
    // The first press had made this hint ready and it was then deactivated by hand, so an inactive
    // state now shows that the press did not bring it back.
    EXPECT_EQ(hints->FindHint(cSurfaceDragTool::kHintPlacePart)->mState, kHintInactive);
    mSteps.mPlaces = {kStay};
    mTool->MouseMove(110.0f, 100.0f, 0);
    // Exactly one entry: the press switched nothing, and the landing switched the marker off once.
    EXPECT_EQ(marker.mSwitches, std::vector<bool>{false});
}

TEST_F(SurfaceDragToolTest, SnapSoundsPlayOnEachChangeInFreeSpaceOnly)
{
    const uint32_t snap = 0x5AA050E9u, unsnap = 0x25BAF398u; // "editor_sym_snap", "editor_sym_unsnap"
    mTool->SetUp(mPart, 0, 0, 0);
    mSteps.mSnaps = {-1.0f}; // the press: not snapped
    Press();
    EXPECT_FALSE(mTool->IsSnapped());
    float x = 110.0f;
    // Scripts and performs one move. Both queues are replaced, not extended, so an answer that one
    // move leaves unused cannot reach the next. The x values run 115, 120 and so on, all well
    // outside the circle around the press at 100.
    auto move = [&](bool onBody, float snapDistance) {
        // The nullptr branch becomes an empty function, which PlaceOnBodySurface reads as no
        // place.
        mSteps.mPlaces = {onBody ? kStay : nullptr};
        mSteps.mSnaps = {snapDistance};
        mTool->MouseMove(x += 5.0f, 100.0f, 0);
    };
    move(false, 0.5f); // free, snaps: snap
    // The snapped state has to survive this move on the body, or the next free snap would play its
    // sound again.
    move(true, -1.0f); // on the body: no change
    move(false, 0.0f); // free, snaps again while snapped: nothing
    move(false, -1.0f); // free, no snap: unsnap
    // A snap answer while on the body must not count as snapped; otherwise the following free move
    // would play an unsnap.
    move(true, 0.5f);
    move(false, -1.0f); // still unsnapped: nothing
    move(false, 0.25f); // snap
    EXPECT_EQ(mSteps.mSounds, (std::vector<uint32_t>{snap, unsnap, snap}));
    EXPECT_TRUE(mTool->IsSnapped());
    // The snapped place is where the part went.
    EXPECT_FLOAT_EQ(mPart->mPosition[1], 0.25f);
    EXPECT_FLOAT_EQ(mPart->mPosition[2], 1.5f);
    // Free placement is pushed back by the radius along the ray's horizontal direction (3, 4)/5.
    EXPECT_FLOAT_EQ(mSteps.mLastSide[0], -1.2f);
    // The radius 2 times 4/5, negated; x is 2 times 3/5 in the same way, and the ray's own z of -1
    // does not enter.
    EXPECT_FLOAT_EQ(mSteps.mLastSide[1], -1.6f);
    EXPECT_FLOAT_EQ(mSteps.mLastSide[2], 0.0f);
}

TEST_F(SurfaceDragToolTest, ReparentingIgnoresTheStartingParentAndItsTwin)
{
    cEditorRigblock* start = mTree.Make();
    cEditorRigblock* startTwin = mTree.Make();
    cEditorRigblock* other = mTree.Make();
    PartTestTree::Twin(start, startTwin);
    struct Case
    {
        cEditorRigblock* newParent;
        bool onEnd;
        bool reparented;
    };
    // A new parent counts only if the part has kFlagOnEnd and the parent is neither the starting
    // one nor its twin; the last row has a foreign parent but no flag.
    const Case cases[] = {{startTwin, true, false}, {start, true, false}, {other, true, true}, {other, false, false}};
    for (const Case& c : cases)
    {
        // The previous round left the part on another parent, so it goes back to the start before
        // SetUp and the press.
        start->AddChild(mPart);
        mPart->SetFlag(cSurfaceDragTool::kFlagOnEnd, c.onEnd);
        mTool->SetUp(mPart, 0, 0, 0);
        Press();
        cEditorRigblock* parent = c.newParent;
        // Off into free space first, so that only the starting parent tells.
        mSteps.mPlaces = {nullptr, [parent](cEditorRigblock* part) { parent->AddChild(part); }};
        mTool->MouseMove(110.0f, 100.0f, 0);
        // If the part were still attached, the next check could pass by comparing with the current
        // parent instead of the starting one.
        ASSERT_EQ(mPart->GetParent(), nullptr);
        mTool->MouseMove(120.0f, 100.0f, 0);
        EXPECT_EQ(mTool->IsReparented(), c.reparented) << (c.newParent == other) << c.onEnd;
    }
}

TEST_F(SurfaceDragToolTest, TheReleasePostsTheEditorUIEventThatTheParentsSay)
{
    cEditorRigblock* parent = mTree.Make();
    struct Case
    {
        bool startOnParent;
        bool endOnParent;
        uint32_t kind; // 0: nothing posted
    };
    // The parents at the press and at the release choose the kind together. A part that has none
    // at either end posts nothing, even though it was really dragged.
    const Case cases[] = {{true, true, 0xDA95BAA5u}, {true, false, 0x0428E920u}, {false, true, 0x8E04CE1Au},
                          {false, false, 0}};
    for (const Case& c : cases)
    {
        RecordingMessageServer server({kMsgEditorEvent});
        // An earlier round may have left the part attached, so it is taken off before the row's
        // own start is set up.
        if (mPart->GetParent())
            mPart->GetParent()->RemoveChild(mPart);
        if (c.startOnParent)
            parent->AddChild(mPart);
        // A new tool for each row keeps state from carrying over; the fixture's own tool stays
        // idle in this test.
        auto* tool = new cSurfaceDragTool(&mSteps, TestRay);
        tool->AddRef();
        tool->SetUp(mPart, 0, 0, 0);
        tool->MouseDown(kEditorButtonLeft, 100.0f, 100.0f, 0);
        if (c.endOnParent)
            mSteps.mPlaces = {[parent](cEditorRigblock* part) { parent->AddChild(part); }};
        else
            mSteps.mPlaces = {nullptr}; // free space: the part comes off its parent
        tool->MouseMove(110.0f, 100.0f, 0);
        tool->OnMouseUp(kEditorButtonLeft, 110.0f, 100.0f, 0);
        // The tool's reference is given up before the dispatch, so the message has to stand on its
        // own by then.
        tool->Release();
        server.Dispatch();
        if (!c.kind)
        {
            EXPECT_TRUE(server.mReceived.empty());
            continue;
        }
        // An ASSERT, because the lines below read message 0 and would have nothing to read in an
        // empty list.
        ASSERT_EQ(server.mReceived.size(), 1u) << std::hex << c.kind;
        // The editor event the mode keeps for its next frame.
        const auto* message = dynamic_cast<const cEditorEventMessage*>(server.Message<Zo::Messaging::IMessageRC>(0));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->GetKind(), c.kind);
        EXPECT_EQ(message->GetPart(), mPart);
        EXPECT_EQ(message->GetModel(), mTree.mModel);
        EXPECT_EQ(message->GetValue(), 0u);
        EXPECT_EQ(message->GetValue2(), 0u);
        EXPECT_EQ(message->GetData(), nullptr);
        EXPECT_EQ(message->GetIndex(), -1);
        EXPECT_EQ(message->GetWaitTime(), 1.0f);
    }
}

TEST_F(SurfaceDragToolTest, CastsAnswerTheToolIdsOnly)
{
    EXPECT_EQ(mTool->Cast(0xEFDF6DA5u), mTool);
    EXPECT_EQ(mTool->Cast(0xEE3F516Eu), mTool);
    EXPECT_EQ(mTool->Cast(0x889CDBFFu), nullptr);
}

TEST_F(SurfaceDragToolTest, ThePressTakesTheDescendantsAndSnapshotsUnmirroredMovesOnly)
{
    cEditorRigblock* child = mTree.Make();
    cEditorRigblock* grandchild = mTree.Make();
    mPart->AddChild(child);
    child->AddChild(grandchild);
    struct Case
    {
        bool withModel;
        bool mirrors;
        bool secondSnapshot;
    };
    // The snapshot is left out only for a part whose model mirrors. A part without a model is
    // treated like an unmirrored one.
    const Case cases[] = {{true, true, false}, {true, false, true}, {false, false, true}};
    for (const Case& c : cases)
    {
        mTree.Mirror(c.mirrors);
        mPart->SetModel(c.withModel ? mTree.mModel : nullptr);
        mSteps.mCalls.clear();
        mTool->SetUp(mPart, 0, 0, 0);
        Press();
        // Children at any depth are taken, the parent before its own child, and the pressed part
        // itself is not in the list.
        EXPECT_EQ(mTool->GetTouchedParts(), (std::vector<cEditorRigblock*>{child, grandchild}));
        // The order matters too: the snapshot has to come before the move begins.
        const std::vector<std::string> expected =
            c.secondSnapshot ? std::vector<std::string>{"snapshot", "pre"} : std::vector<std::string>{"pre"};
        EXPECT_EQ(mSteps.mCalls, expected) << c.withModel << c.mirrors;
    }
    // The last row left the part without a model; it gets it back before the fixture ends the
    // tool.
    mPart->SetModel(mTree.mModel);
}

TEST_F(SurfaceDragToolTest, AMirroredFreeDragTakesTheNewSideAndTheEndFollowsUpAsymmetricParts)
{
    mTree.Mirror(true);
    mPart->mPosition[0] = 0.5f; // the part's stored side is still unset
    mTool->SetUp(mPart, 0, 0, 0);
    Press();
    // Drops what the press recorded, so the next comparison sees only the calls of the move.
    mSteps.mCalls.clear();
    // Both scripts are empty, so there is no place on the body and no snap, and the part ends up
    // in free space.
    mTool->MouseMove(110.0f, 100.0f, 0); // into free space
    // The new side is set before the move is prepared, and the update comes last.
    EXPECT_EQ(mSteps.mCalls, (std::vector<std::string>{"side", "pre", "post"}));

    mSteps.mCalls.clear();
    // Called directly, without a mouse release, so that the same part can be ended twice: first
    // symmetric, then with the asymmetric flag, which adds the follow-up after the end.
    mTool->EndDrag();
    EXPECT_EQ(mSteps.mCalls, std::vector<std::string>{"end"});
    mPart->SetFlag(cEditorRigblock::kFlagAsymmetric, true);
    mSteps.mCalls.clear();
    mTool->EndDrag();
    EXPECT_EQ(mSteps.mCalls, (std::vector<std::string>{"end", "flag58"}));
}
