/*
 * Sends raw UI messages to palette item procedures and checks what they log, play and post.
 * TestItem writes its callbacks to the log behind gLog, Listener keeps what arrives at the message
 * server, and the fakes stand for windows, sounds and the window under the pointer. Make puts an
 * item on a window in a group and keeps its reference in mItems until TearDown. In these messages
 * type 6 is a press, 7 a release, 26 the pointer entering and 27 the pointer leaving.
 */
#include "editor/ui/PaletteItemWinProc.h"

#include "editor/mode/PaletteActivationMessage.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/tests/EditorUIFixture.h"
#include "editor/ui/tests/FakeSwatchLayer.h"

#include <gtest/gtest.h>

using namespace EditorUITest;

namespace {

// Points at the fixture's mLog from SetUp to TearDown and is null outside that span, so items may
// run their callbacks only in between.
Log* gLog = nullptr;
std::map<uint32_t, bool> gButtons;
// Installed as a plain function pointer, which can carry no state, hence the global map. A button
// not yet in the map reads as up.
bool ButtonDown(uint32_t button)
{
    return gButtons[button];
}

class TestItem final : public cPaletteGroupItemWinProc
{
public:
    explicit TestItem(std::string name) : mName(std::move(name)) {}
    void OnPress() override { gLog->push_back(mName + " press"); }
    void OnSelected() override { gLog->push_back(mName + " selected"); }
    void OnDeselected() override { gLog->push_back(mName + " deselected"); }
    // Logs before it calls the base, whose release work selects the item; that is why "a release"
    // comes before "a selected" in the log.
    void OnRelease() override
    {
        gLog->push_back(mName + " release");
        cPaletteGroupItemWinProc::OnRelease();
    }

private:
    std::string mName;
};

// Records what reaches the message server, with the activation record's contents.
class Listener final : public Zo::Messaging::IHandler
{
public:
    // Notes the id of each message and copies the activation's contents while the message is at
    // hand. For the two hover messages it records whether the type was the hover one.
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        mIds.push_back(id);
        if (const auto* activation = dynamic_cast<const cPaletteActivationMessage*>(message))
        {
            mValue = activation->GetValue();
            mKey = activation->GetKey();
            mObject = activation->GetObject();
        }
        if (id == kMsgPaletteItemEntered || id == kMsgPaletteItemLeft)
            mHoverWasSet = dynamic_cast<cPaletteItemHoverMessage*>(message) != nullptr;
        return false;
    }
    std::vector<uint32_t> mIds;
    int32_t mValue = 0;
    // Starts at a value the tests do not expect, so a key of zeros proves that an activation was
    // received.
    Zo::ResourceKey mKey{9, 9, 9};
    IPaletteActivationObject* mObject = nullptr;
    bool mHoverWasSet = false;
};

class PaletteItemWinProcTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gLog = &mLog;
        // The map is global and outlives a fixture, so buttons left down by one test must not
        // reach the next.
        gButtons.clear();
        mNeighbours->mpLayer = &mLayer;
        mNeighbours->mpSounds = &mSounds;
        mNeighbours->mIsMouseButtonDown = &ButtonDown;
        for (uint32_t id : {kMsgPaletteItemActivated, kMsgPaletteItemEntered, kMsgPaletteItemLeft})
            mServer->AddHandler(&mListener, id);
        mRecord = new cPaletteItemRecord;
        mRecord->AddRef();
    }
    void TearDown() override
    {
        // Items are shut down while their windows, the record and the log still exist, and gLog is
        // cleared after them. Shutdown can be a second one here, as in
        // ShutdownDetachesAndClearsTheHover.
        for (TestItem* item : mItems)
        {
            item->Shutdown();
            item->Release();
        }
        mRecord->Release();
        gLog = nullptr;
    }
    // The items of a test share mRecord and differ in name, window and group. The fixture keeps
    // the reference, so tests must not release what they get.
    TestItem* Make(const std::string& name, FakeWindow& window, uint32_t group)
    {
        auto* item = new TestItem(name);
        item->AddRef();
        item->InitInGroup(mRecord, &window, nullptr, nullptr, group);
        mItems.push_back(item);
        return item;
    }
    static sUIMessage Message(uint32_t type, uint32_t button, int32_t value = 0)
    {
        sUIMessage message;
        message.mType = type;
        message.mButton = button;
        message.mValue = value;
        return message;
    }

    ServerInPlace mServer;
    NeighboursInPlace mNeighbours;
    FakeSwatchLayer mLayer;
    FakeSounds mSounds;
    Listener mListener;
    Log mLog;
    cPaletteItemRecord* mRecord = nullptr;
    std::vector<TestItem*> mItems;
    FakeWindow mWindowA;
    FakeWindow mWindowB;
    FakeWindow mWindowC;
};

TEST_F(PaletteItemWinProcTest, OnlyTheLeftButtonPressesAndReleasesWithTheClickSound)
{
    TestItem* item = Make("a", mWindowA, 1);
    // InitInGroup has attached exactly one procedure to the window.
    EXPECT_EQ(mWindowA.mProcedures.size(), 1u);
    EXPECT_FALSE(item->HandleUIMessage(&mWindowA, Message(7, 1002)));
    EXPECT_FALSE(item->HandleUIMessage(&mWindowA, Message(6, 1002)));
    EXPECT_TRUE(mLog.empty());
    EXPECT_TRUE(mSounds.mStarted.empty());
    EXPECT_FALSE(item->HandleUIMessage(&mWindowA, Message(6, 1000)));
    EXPECT_FALSE(item->HandleUIMessage(&mWindowA, Message(7, 1000)));
    EXPECT_EQ(mLog, (Log{"a press", "a release", "a selected"}));
    // One sound for the whole click, not one each for press and release. The answer false above is
    // the same for handled and ignored buttons.
    EXPECT_EQ(mSounds.mStarted, (std::vector<uint32_t>{0xA03E74B2u}));
    EXPECT_EQ(mSounds.mValues, (std::vector<uint32_t>{5}));
}

TEST_F(PaletteItemWinProcTest, HoverStartsOnlyWithNoButtonDownAndEndsOnlyOutsideTheWindow)
{
    TestItem* item = Make("a", mWindowA, 1);
    // Any button held down blocks the hover, not just the left one: 1001 is neither the 1000 nor
    // the 1002 used for clicks.
    gButtons[1001] = true;
    item->HandleUIMessage(&mWindowA, Message(26, 0, 1));
    EXPECT_FALSE(item->IsHovered());
    gButtons[1001] = false;
    item->HandleUIMessage(&mWindowA, Message(26, 0, 0)); // value 0: not this hover
    EXPECT_FALSE(item->IsHovered());
    item->HandleUIMessage(&mWindowA, Message(26, 0, 1));
    EXPECT_TRUE(item->IsHovered());
    // Three enter messages were sent, but the two that started no hover posted nothing.
    EXPECT_EQ(mListener.mIds, (std::vector<uint32_t>{kMsgPaletteItemEntered}));
    EXPECT_TRUE(mListener.mHoverWasSet);

    // A child of the item's window still counts as inside, so the leave message is ignored until
    // the pointer lies over mWindowB, which is no descendant.
    FakeWindow child;
    child.mpParent = &mWindowA;
    mLayer.mpUnder = &child;
    item->HandleUIMessage(&mWindowA, Message(27, 0, 1));
    EXPECT_TRUE(item->IsHovered());
    mLayer.mpUnder = &mWindowB;
    item->HandleUIMessage(&mWindowA, Message(27, 0, 1));
    EXPECT_FALSE(item->IsHovered());
    EXPECT_EQ(mListener.mIds, (std::vector<uint32_t>{kMsgPaletteItemEntered, kMsgPaletteItemLeft}));
}

TEST_F(PaletteItemWinProcTest, GroupsSelectApartAndReselectingCallsOnSelectedAgain)
{
    TestItem* a = Make("a", mWindowA, 1);
    TestItem* b = Make("b", mWindowB, 1);
    TestItem* c = Make("c", mWindowC, 2);
    a->SetSelected(true);
    c->SetSelected(true);
    // Selecting c leaves a selected, because c is in group 2 and a in group 1.
    EXPECT_EQ(mLog, (Log{"a selected", "c selected"}));
    mLog.clear();
    b->SetSelected(true);
    std::sort(mLog.begin(), mLog.end()); // the handlers' order is the server's
    EXPECT_EQ(mLog, (Log{"a deselected", "b selected"}));
    EXPECT_TRUE(c->IsSelected());
    mLog.clear();
    b->SetSelected(true);
    // Selecting an item again repeats OnSelected but sends no "deselected" to the others or to
    // itself.
    EXPECT_EQ(mLog, (Log{"b selected"}));
    b->SetSelected(false);
    b->SetSelected(false);
    // The second SetSelected(false) adds nothing, since b was no longer selected.
    EXPECT_EQ(mLog, (Log{"b selected", "b deselected"}));
}

TEST_F(PaletteItemWinProcTest, TheReleaseSendsTheActivationRecordAtOnce)
{
    TestItem* item = Make("a", mWindowA, 1);
    item->mActionValue = 42;
    // A release is enough to activate; no press comes before it here.
    item->HandleUIMessage(&mWindowA, Message(7, 1000));
    ASSERT_EQ(mListener.mIds, (std::vector<uint32_t>{kMsgPaletteItemActivated}));
    EXPECT_EQ(mListener.mValue, 42);
    // mRecord is fresh and was given no key, so its zeros are what the activation carries.
    EXPECT_EQ(mListener.mKey, (Zo::ResourceKey{0, 0, 0}));
    EXPECT_EQ(mListener.mObject, static_cast<IPaletteActivationObject*>(mRecord));
    EXPECT_EQ(mRecord->GetRefCount(), 2); // ours and the item's: the record let go of its own
}

TEST_F(PaletteItemWinProcTest, ShutdownDetachesAndClearsTheHover)
{
    TestItem* item = Make("a", mWindowA, 1);
    item->HandleUIMessage(&mWindowA, Message(26, 0, 1));
    item->Shutdown();
    EXPECT_FALSE(item->IsHovered());
    // Shutdown has to take the procedure off the window and drop the record, or the window would
    // go on calling an item that has ended.
    EXPECT_TRUE(mWindowA.mProcedures.empty());
    EXPECT_EQ(item->GetItem(), nullptr);
    Make("b", mWindowB, 1)->SetSelected(true);
    EXPECT_EQ(mLog, (Log{"b selected"})); // a no longer listens
}

} // namespace
