/*
 * Drives palette group items through window messages, editor messages and Update calls, then
 * checks the results on fake windows, a fake swatch layer and fake sounds. The fixture installs
 * the message server and the neighbours the items reach for, and Make builds an item with its
 * record and queues both for TearDown. Selection travels as a group pick message that the items
 * receive, while the badge and the drop past the container's side advance only in Update. Windows
 * local to a test need care, because TearDown shuts the items down after those windows are gone.
 */
#include "editor/ui/PaletteGroupItem.h"

#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/time/TimerCalibration.h"
#include "editor/mode/PaletteActivationMessage.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/PalettePanelContext.h"
#include "editor/ui/tests/EditorUIFixture.h"
#include "editor/ui/tests/FakeSwatchLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>

using namespace EditorUITest;

namespace {

class Layout final : public FakeLayout
{
};

// Hands out a fresh layout with both frame windows for each request.
class Layouts final : public FakeLayouts
{
public:
    IUILayout* CreateLayout(const char*) override
    {
        FakeLayout& layout = mMade.emplace_back();
        layout.Add(cPaletteGroupItem::kFrameWindow);
        return &layout;
    }
    // A deque keeps its elements in place when it grows at the end, so the layout pointers already
    // handed out stay valid; a vector could move them.
    std::deque<Layout> mMade;
};

// Records message ids in the order they arrive, so a test can check both which messages were sent
// and their sequence. The false result claims none of them.
class Listener final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC*) override
    {
        mIds.push_back(id);
        return false;
    }
    std::vector<uint32_t> mIds;
};

class PaletteGroupItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fakes are hooked up before a test makes its first item, since Init already creates
        // layouts and image windows through them.
        mNeighbours->mpLayer = &mLayer;
        mNeighbours->mpLayouts = &mLayouts;
        mNeighbours->mpSounds = &mSounds;
        mContext = new cPalettePanelContext;
        mContext->AddRef();
        // The group's own notice is listened for as well, so that an exact comparison of the ids
        // can show it was not sent.
        for (uint32_t id : {kMsgPaletteItemActivated, kMsgPaletteGroupPick, kMsgPaletteGroupSelected})
            mServer->AddHandler(&mListener, id);
    }
    void TearDown() override
    {
        // Some tests have already shut their item down, so Shutdown has to accept a second call.
        // The context goes last, after the items that were given it.
        for (auto& [item, record] : mItems)
        {
            item->Shutdown();
            item->Release();
            record->Release();
        }
        mContext->Release();
    }
    // Takes one reference each on the record and the item, which TearDown gives back. The third
    // argument of Init, the container, is null here, so the drop test builds its item by hand.
    cPaletteGroupItem* Make(uint32_t entryId, uint32_t group, FakeWindow& window)
    {
        auto* record = new cPaletteItemRecord;
        record->AddRef();
        record->Init({entryId, 0x00B1B104u, 0x40606300u}, nullptr);
        auto* item = new cPaletteGroupItem(group);
        item->AddRef();
        item->Init(record, &window, nullptr, mContext);
        mItems.emplace_back(item, record);
        return item;
    }
    static bool Shown(IUIWindow* window) { return (window->GetWindowFlags() & 1u) != 0; }

    ServerInPlace mServer;
    NeighboursInPlace mNeighbours;
    FakeSwatchLayer mLayer;
    Layouts mLayouts;
    FakeSounds mSounds;
    Listener mListener;
    cPalettePanelContext* mContext = nullptr;
    std::vector<std::pair<cPaletteGroupItem*, cPaletteItemRecord*>> mItems;
    FakeWindow mWindows[4];
};

TEST_F(PaletteGroupItemTest, InitLaysTheFramesAndMakesAnIconWhenTheItemHasNone)
{
    mWindows[0].mArea[2] = 64;
    mWindows[0].mArea[3] = 48;
    cPaletteGroupItem* item = Make(7, 3, mWindows[0]);
    // One layout per frame: the first is parented to the item's window, the second to the icon, so
    // the icon has to exist before the second is attached.
    ASSERT_EQ(mLayouts.mMade.size(), 2u);
    EXPECT_EQ(mLayouts.mMade[0].mLoads[0], (std::vector<uint32_t>{0xD71D1992u, 0x0510A95Bu, 0x40464100u, 1, 0x05B598FAu}));
    EXPECT_EQ(mLayouts.mMade[1].mLoads[0][0], 0xDD1D231Au);
    EXPECT_EQ(mLayouts.mMade[0].mParent, &mWindows[0]);
    ASSERT_NE(item->GetIcon(), nullptr);
    EXPECT_EQ(mLayouts.mMade[1].mParent, item->GetIcon());
    EXPECT_EQ(item->GetIcon()->GetWindowFlags() & 0x12u, 0x10u); // flag 2 off, 16 on
    EXPECT_EQ(mLayer.mImageWindowKeys.size(), 1u);                 // no badge: the entry is not new
    for (IUIWindow* frame : {item->GetSelectionFrame(), item->GetHoverFrame()})
    {
        ASSERT_NE(frame, nullptr);
        EXPECT_FLOAT_EQ(mLayer.mScale[frame], 0.8f);
        EXPECT_FALSE(Shown(frame));
    }
    EXPECT_EQ(static_cast<FakeWindow*>(item->GetSelectionFrame())->mBacks, 1);
    EXPECT_EQ(mWindows[0].mProcedures.size(), 1u);
    EXPECT_EQ(item->Cast(0xECCC3657u), item);
    // Both sides are converted to the base class because a base part may lie at another address
    // than the whole item.
    EXPECT_EQ(item->Cast(0x2F009DD0u), static_cast<cPaletteItemWinProc*>(item));
}

TEST_F(PaletteGroupItemTest, GroupPicksSelectAndDeselect)
{
    cPaletteGroupItem* a = Make(1, 5, mWindows[0]);
    cPaletteGroupItem* b = Make(2, 5, mWindows[1]);
    cPaletteGroupItem* any = Make(3, cPaletteGroupItem::kAnyGroup, mWindows[2]);
    cPaletteGroupItem* other = Make(4, 6, mWindows[3]);
    // The release message alone, type 7 with button 1000, is enough for a pick; no press has to
    // come first.
    sUIMessage click;
    click.mType = 7;
    click.mButton = 1000;

    a->HandleUIMessage(&mWindows[0], click);
    EXPECT_TRUE(a->IsSelected());
    EXPECT_TRUE(Shown(a->GetSelectionFrame()));
    // The pick follows the activation record, and the group's own notice is not sent.
    EXPECT_EQ(mListener.mIds, (std::vector<uint32_t>{kMsgPaletteItemActivated, kMsgPaletteGroupPick}));
    // The pick from b reaches a as well: same group but a different entry id, so a drops its
    // selection and hides its frame.
    b->HandleUIMessage(&mWindows[1], click);
    EXPECT_FALSE(a->IsSelected());
    EXPECT_FALSE(Shown(a->GetSelectionFrame()));
    EXPECT_TRUE(b->IsSelected());

    // An item reacts when the pick names its group or when either side is group -1; it is then
    // selected exactly if the entry ids match. For the pick {4, 6}, b in group 5 is untouched, the
    // group -1 item reacts and loses its selection, and the item with entry 4 gains it.
    struct Case
    {
        uint32_t entry;
        uint32_t group;
        bool a, b, any, other;
    };
    // Starting from: b and the group -1 item selected, other not.
    const Case cases[] = {
        {4, 6, false, true, false, true},  // another group: the group -1 item is deselected
        {3, 0xFFFFFFFFu, false, false, true, false}, // group -1: everyone by entry id
        {1, 5, true, false, false, false},
    };
    for (const Case& c : cases)
    {
        // The same start is restored for each case, so no result depends on the case before.
        b->SetSelected(true);
        any->SetSelected(true);
        other->SetSelected(false);
        a->SetSelected(false);
        SendEditorMessageNow(kMsgPaletteGroupPick, new cPaletteGroupPickMessage(c.entry, c.group));
        EXPECT_EQ(a->IsSelected(), c.a) << c.entry;
        EXPECT_EQ(b->IsSelected(), c.b) << c.entry;
        EXPECT_EQ(any->IsSelected(), c.any) << c.entry;
        EXPECT_EQ(other->IsSelected(), c.other) << c.entry;
    }
}

TEST_F(PaletteGroupItemTest, TheHoverFrameShowsOnlyWhileNotSelected)
{
    cPaletteGroupItem* item = Make(1, 5, mWindows[0]);
    item->OnHoverBegin();
    EXPECT_TRUE(Shown(item->GetHoverFrame()));
    // Selecting hides a hover frame that is already up, and a new hover while selected must not
    // bring it back.
    item->SetSelected(true);
    EXPECT_FALSE(Shown(item->GetHoverFrame()));
    item->OnHoverBegin();
    EXPECT_FALSE(Shown(item->GetHoverFrame()));
}

TEST_F(PaletteGroupItemTest, AnArmedBadgeWaitsUntilTheItemIsInViewThenPlaysOnce)
{
    Zo::Time::cManualClock clock;
    // The badge is timed by this clock and not by the argument of Update, which stays at 16 while
    // the clock moves 500 at a time.
    Zo::Time::cScopedClock scope{clock};
    // Clears the timer calibration on entry and again on exit, so that values taken under one
    // clock are not carried over to another.
    struct Recalibrate
    {
        Recalibrate() { Zo::StdC::ResetTimerCalibration(); }
        ~Recalibrate() { Zo::StdC::ResetTimerCalibration(); }
    } recalibrate;
    FakeWindow page, panel, palette;
    palette.mFlags = 1;
    panel.mpParent = &palette;
    page.mpParent = &panel;
    FakeWindow& window = mWindows[0];
    window.mpParent = &page;
    const float offRight[4] = {1100, 0, 1164, 64}; // centre 1132, right of the 1000-wide main window
    window.SetArea(offRight);
    // This has to come before Make: the entry in the context is what gives the item a badge. The
    // item of the Init test has no such entry and gets none.
    mContext->AddEntry({9, 0x00B1B104u, 0x40606300u});
    cPaletteGroupItem* item = Make(9, 5, window);
    IUIWindow* badge = item->GetBadge();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(mLayer.mImageWindowKeys.back(), (Zo::ResourceKey{0x1249FF0Fu, 0x2F7D0004u, 0x100D976Eu}));
    EXPECT_EQ(badge->GetParent(), &page);

    item->Update(16);
    EXPECT_FALSE(item->IsBadgeRunning()); // not armed yet
    // Arming alone does not start the badge. The next Update finds the item out of view, keeps the
    // badge at opacity 0 and plays no sound.
    SendEditorMessageNow(kMsgPaletteBadgeStart, new Zo::Messaging::MessageRC);
    item->Update(16);
    EXPECT_FALSE(item->IsBadgeRunning());
    EXPECT_EQ(mLayer.mOpacity[badge], 0.0f);
    EXPECT_EQ(mLayer.mOpacity.count(&window), 0u); // the item keeps its alpha
    EXPECT_TRUE(mSounds.mStarted.empty());

    // The centre moves to 132, inside the main window, so the next Update starts the badge and its
    // sound.
    const float inView[4] = {100, 0, 164, 64};
    window.SetArea(inView);
    item->Update(16);
    EXPECT_TRUE(item->IsBadgeRunning());
    EXPECT_EQ(mSounds.mStarted, (std::vector<uint32_t>{0xFD91FF9Du}));
    struct Step
    {
        uint64_t advanceMs;
        float item, badge, scale;
    };
    // The run lasts 2000 ms, and u goes from 0 to 1 in each half. First half: badge u, scale u * u
    // * 0.95 + 0.25, item hidden. Second half: item u, badge (1 - u) * 0.35 + 0.65, scale (1 - u *
    // u) * 0.3 + 0.9. Both halves give badge 1 and scale 1.2 at the middle, so nothing jumps
    // there. The last step reaches 2100 ms and holds the end values.
    const Step steps[] = {
        {500, 0.0f, 0.5f, 0.25f * 0.95f + 0.25f},          // t 0.25: u 0.5
        {500, 0.0f, 1.0f, 1.0f * 0.95f + 0.25f},           // t 0.5 reaches the second half: u 0
        {500, 0.5f, 0.5f * 0.35f + 0.65f, 0.75f * 0.3f + 0.9f}, // t 0.75: u 0.5
        {600, 1.0f, 0.65f, 0.9f},                           // past 1: done
    };
    for (const Step& step : steps)
    {
        clock.AdvanceMilliseconds(step.advanceMs);
        item->Update(16);
        EXPECT_NEAR(mLayer.mOpacity[&window], step.item, 1e-3) << step.advanceMs;
        EXPECT_NEAR(mLayer.mOpacity[badge], step.badge, 1e-3) << step.advanceMs;
        EXPECT_NEAR(mLayer.mScale[badge], step.scale, 1e-3) << step.advanceMs;
    }
    // Finishing clears the arming, so a later Update leaves the badge at its end values and starts
    // no second sound.
    EXPECT_FALSE(item->IsBadgeArmed());
    clock.AdvanceMilliseconds(1000);
    item->Update(16);
    EXPECT_FLOAT_EQ(mLayer.mOpacity[badge], 0.65f); // plays once per arming
    EXPECT_EQ(mSounds.mStarted.size(), 1u);
    item->Shutdown(); // while the windows it made its badge in are still there
}

// What the item creates it must also detach: the icon from the item's window and the badge from
// the page, which is that window's parent.
TEST_F(PaletteGroupItemTest, TheIconAndBadgeTheItemMadeLeaveTheirParentsWhenItGoes)
{
    FakeWindow page;
    FakeWindow& window = mWindows[0];
    window.mpParent = &page;
    window.mArea[2] = window.mArea[3] = 64;
    mContext->AddEntry({9, 0x00B1B104u, 0x40606300u});
    cPaletteGroupItem* item = Make(9, 5, window);
    IUIWindow* icon = item->GetIcon();
    IUIWindow* badge = item->GetBadge();
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(icon->GetParent(), &window);
    EXPECT_EQ(badge->GetParent(), &page);
    item->Shutdown();
    EXPECT_EQ(window.mRemovedChildren, (std::vector<IUIWindow*>{icon}));
    EXPECT_EQ(page.mRemovedChildren, (std::vector<IUIWindow*>{badge}));
}

TEST_F(PaletteGroupItemTest, AnIconOfTheItemsOwnLayoutStaysInItsWindow)
{
    FakeWindow& window = mWindows[0];
    FakeWindow icon;
    icon.mpParent = &window;
    // Entered before Make so that Init finds this icon and creates none. The item only borrows it,
    // so Shutdown must not remove it from the window.
    window.mChildren[cPaletteGroupItem::kIconWindow] = &icon;
    cPaletteGroupItem* item = Make(7, 3, window);
    ASSERT_EQ(item->GetIcon(), &icon);
    item->Shutdown();
    EXPECT_TRUE(window.mRemovedChildren.empty());
}

} // namespace

namespace {

// A global because the mouse hook is a plain function pointer and cannot carry state of its own.
bool gLeftDown = false;
bool LeftDown(uint32_t button)
{
    return button == 1000 && gLeftDown;
}

// The activation records sent: their values and items.
class ActivationListener final : public Zo::Messaging::IHandler
{
public:
    // The object is kept as a bare address for comparison, and messages of other types are
    // skipped.
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC* message) override
    {
        if (const auto* activation = dynamic_cast<const cPaletteActivationMessage*>(message))
            mSent.emplace_back(activation->GetValue(), activation->GetObject());
        return false;
    }
    std::vector<std::pair<int32_t, const void*>> mSent;
};

// A press on the item let go past the left or right edge of its container (the palette page)
// drops the item: one activation record with the item's kind 0xECCC3657 as its value and the
// item as its object, no selection and no group pick; let go inside the container, or only
// below it, nothing is sent; a click on the item is the usual pick.
TEST_F(PaletteGroupItemTest, APressLetGoPastTheContainersSideDropsTheItemWithItsKind)
{
    ActivationListener activations;
    mServer->AddHandler(&activations, kMsgPaletteItemActivated);
    mNeighbours->mIsMouseButtonDown = &LeftDown;
    FakeWindow container;
    // The container spans x 4 to 116 and y 60 to 400. Of the cases below, x 300 and x 0 lie past a
    // side and drop the item, while y 480 lies only below it and does not.
    container.mArea[0] = 4, container.mArea[1] = 60, container.mArea[2] = 116, container.mArea[3] = 400;
    auto* record = new cPaletteItemRecord;
    record->AddRef();
    record->Init({0x4A0B4001u, 0x00B1B104u, 0x406A0200u}, nullptr);
    auto* item = new cPaletteGroupItem(cPaletteGroupItem::kAnyGroup);
    item->AddRef();
    item->Init(record, &mWindows[0], &container, mContext);
    mItems.emplace_back(item, record);
    sUIMessage press;
    press.mType = 6;
    press.mButton = 1000;

    struct Case
    {
        float mX, mY;
        bool mDropped;
    };
    for (const Case& c : {Case{60, 200, false}, Case{60, 480, false}, Case{300, 200, true}, Case{0, 100, true}})
    {
        activations.mSent.clear();
        mListener.mIds.clear();
        gLeftDown = true;
        item->HandleUIMessage(&mWindows[0], press);
        EXPECT_TRUE(item->IsPressed());
        mLayer.mCursor[0] = c.mX, mLayer.mCursor[1] = c.mY;
        item->Update(0.016f);
        EXPECT_TRUE(activations.mSent.empty()) << "held: nothing yet";
        gLeftDown = false;
        // No release message is sent here. Update has to notice by itself that the button is up
        // and then judge the cursor position.
        item->Update(0.016f);
        EXPECT_FALSE(item->IsPressed());
        if (c.mDropped)
        {
            ASSERT_EQ(activations.mSent.size(), 1u) << c.mX;
            EXPECT_EQ(uint32_t(activations.mSent[0].first), 0xECCC3657u);
            // The object sent is the item's record, seen as its activation interface. Converting
            // to that base first matters, since a void pointer made straight from the record could
            // hold another address.
            EXPECT_EQ(activations.mSent[0].second, static_cast<const void*>(static_cast<IPaletteActivationObject*>(record)));
        }
        else
            EXPECT_TRUE(activations.mSent.empty()) << c.mX << ", " << c.mY;
        EXPECT_FALSE(item->IsSelected());
        EXPECT_EQ(std::count(mListener.mIds.begin(), mListener.mIds.end(), kMsgPaletteGroupPick), 0);
        // The press is over, so a further Update with the cursor still outside must not send a
        // second record.
        item->Update(0.016f);
        EXPECT_LE(activations.mSent.size(), 1u) << "one drop a press";
    }

    // A click: the release reaches the item, which is picked as usual.
    activations.mSent.clear();
    gLeftDown = true;
    item->HandleUIMessage(&mWindows[0], press);
    gLeftDown = false;
    sUIMessage release = press;
    release.mType = 7;
    // The release message ends the press before Update runs, so the cursor at x 300 afterwards,
    // though past the side, causes no drop. The one record sent is the click's.
    item->HandleUIMessage(&mWindows[0], release);
    mLayer.mCursor[0] = 300;
    item->Update(0.016f);
    ASSERT_EQ(activations.mSent.size(), 1u);
    EXPECT_EQ(activations.mSent[0].first, -1) << "the click's value";
    EXPECT_TRUE(item->IsSelected());
    // The listener is local while the server belongs to the fixture, so it has to be taken off
    // before it goes out of scope.
    mServer->RemoveHandler(&activations, kMsgPaletteItemActivated, Zo::Messaging::kPriorityAny);
}

} // namespace
