/*
 * Drives buttons through a window manager with synthetic mouse input, then paints the button
 * drawables directly and reads back the quads they record. The fixture puts buttons under a root
 * window whose recording handler keeps the click and command messages, so a test can compare their
 * order and parameters. Input posted through the Mouse helper is processed before the helper
 * returns. A test that needs the state between an activation and the next update hands its message
 * to the button itself instead, and calls ProcessMessages afterwards.
 */
#include "ui/controls/button/ButtonDrawables.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/text/ControlClasses.h"

#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/IRenderState.h"
#include "ui/controls/framework/WinMessage.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/RenderableReader.h"
#include "ui/controls/framework/testing/WindowFakes.h"

#include <gtest/gtest.h>

#include <vector>

namespace Zo::AxlWin {
namespace {

// A copy of a notification's type and first four unsigned parameters, kept so that it can be
// checked after the dispatch has ended.
struct Sent
{
    uint32_t mType;
    uint32_t mP[4];
};

// Holds its own count on the root and on each button made by Add, so a test may read a button's
// state at any point up to TearDown.
class WinButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The screen size is processed before the root becomes the main window. The mouse
        // positions used below lie inside this 400 by 200 area.
        mManager.PostScreenSize(400.0f, 200.0f);
        mManager.ProcessMessages();
        // The fixture's own count, given back by the last line of TearDown.
        mpRoot->AddRef();
        ASSERT_TRUE(mManager.SetMainWindow(mpRoot, false));
        // Only the three notification types are kept; the other messages reaching the root would
        // otherwise upset the exact lists and counts that the tests compare.
        mNotes.mOnMessage = [this](WinMessage& m) {
            if (m.mType == kMsgButtonClick || m.mType == kMsgCommand || m.mType == kMsgToggleCommand)
                mSent.push_back({m.mType, {m.GetUInt(0), m.GetUInt(1), m.GetUInt(2), m.GetUInt(3)}});
            // False leaves the message unhandled, so recording it does not change how it is
            // dispatched.
            return false;
        };
        // The handler is passed by address. It is a member, and TearDown runs before members are
        // destroyed, so it is still there while the manager shuts down.
        mpRoot->AddWinProc(&mNotes);
    }
    void TearDown() override
    {
        // The manager goes first, while the fixture's counts still keep the root and the buttons
        // alive.
        mManager.Shutdown();
        for (WinButton* b : mButtons)
            b->Release();
        mpRoot->Release();
    }
    // Makes a 40 by 20 button with its top left corner at (x, 10). With x = 100 it covers 100 to
    // 140 by 10 to 30, so the point (110, 20) used by the tests is (10, 10) inside the button.
    WinButton* Add(uint32_t type, uint32_t flags, uint32_t group, float x)
    {
        WinButton* b = WinButton::CreateButton(type, flags, group);
        EXPECT_NE(b, nullptr);
        b->AddRef();
        b->SetArea({x, 10, x + 40, 30});
        // The id is taken before the button joins mButtons: the first button gets 500, the second
        // 501.
        b->SetCommandID(500 + uint32_t(mButtons.size()));
        EXPECT_TRUE(mpRoot->AddChild(b));
        mButtons.push_back(b);
        return b;
    }
    // Posts one mouse message and runs the queue, so its effects can be checked as soon as this
    // returns. The parameters are x, y, the mask of held buttons and the button concerned.
    void Mouse(uint32_t type, float x, float y, uint32_t held)
    {
        WinMessage m = MakeMessage(type);
        m.SetFloat(0, x).SetFloat(1, y).SetUInt(2, held).SetInt(3, kMouseButtonPrimary);
        mManager.PostInput(m);
        mManager.ProcessMessages();
    }
    // Hover, press and release over (x, y).
    void Click(float x, float y)
    {
        Mouse(kMsgMouseMove, x, y, 0);
        Mouse(kMsgMouseDown, x, y, kHeldPrimary);
        Mouse(kMsgMouseUp, x, y, 0);
    }
    // The recorded types in order of arrival, which lets one comparison check both the order and
    // the number of messages.
    std::vector<uint32_t> Types() const
    {
        std::vector<uint32_t> t;
        for (const Sent& s : mSent)
            t.push_back(s.mType);
        return t;
    }

    WindowManager mManager;
    // Created with the fixture object, before SetUp runs and gives it a count.
    Window* mpRoot = Window::Create(nullptr);
    std::vector<WinButton*> mButtons;
    // The second argument is the mask of message kinds to receive. All bits are set here because
    // the filtering is done in SetUp; later tests pass a single mask instead.
    Testing::cRecordingWinProc mNotes{0, 0xFFFFFFFFu};
    std::vector<Sent> mSent;
};

TEST_F(WinButtonTest, ActOnPressNotifiesOnTheDownOnly)
{
    Add(kButtonPush, kButtonActOnPress, 0, 100);
    Mouse(kMsgMouseMove, 110, 20, 0);
    Mouse(kMsgMouseDown, 110, 20, kHeldPrimary);
    // The click notification must come before the command, and both must already have been sent by
    // the press.
    EXPECT_EQ(Types(), (std::vector<uint32_t>{kMsgButtonClick, kMsgCommand}));
    Mouse(kMsgMouseUp, 110, 20, 0);
    EXPECT_EQ(mSent.size(), 2u) << "nothing on the up";
    // Parameters 0 and 1 agree here because the button has a command id. The next test shows them
    // differ when that id is 0.
    EXPECT_EQ(mSent[0].mP[0], 500u);
    EXPECT_EQ(mSent[0].mP[1], 500u);
    EXPECT_EQ(mSent[0].mP[2], 0u);
    EXPECT_EQ(mSent[0].mP[3], kHeldPrimary) << "the modifiers of the press";
}

TEST_F(WinButtonTest, WithoutActOnPressTheReleaseNotifiesAlsoAfterLeavingAndComingBack)
{
    WinButton* b = Add(kButtonPush, 0, 0, 100);
    // Clearing the command id that Add assigned makes the control id the only one available for
    // parameter 0.
    b->SetCommandID(0);
    b->SetControlID(77);
    Mouse(kMsgMouseMove, 110, 20, 0);
    Mouse(kMsgMouseDown, 110, 20, kHeldPrimary);
    EXPECT_TRUE(mSent.empty());
    // The press sends nothing yet but takes capture 1, so the button goes on receiving the mouse
    // when it moves outside.
    EXPECT_TRUE(b->HasCapture(1));
    // (300, 150) is outside the button and (110, 20) inside it. What counts is where the mouse is
    // at the release, not whether it stayed inside throughout.
    Mouse(kMsgMouseMove, 300, 150, kHeldPrimary);
    Mouse(kMsgMouseMove, 110, 20, kHeldPrimary);
    Mouse(kMsgMouseUp, 110, 20, 0);
    ASSERT_EQ(Types(), (std::vector<uint32_t>{kMsgButtonClick, kMsgCommand}));
    EXPECT_EQ(mSent[0].mP[0], 77u) << "the control id stands in for a command id of 0";
    EXPECT_EQ(mSent[0].mP[1], 0u);
    EXPECT_FALSE(b->HasCapture(1));
    // Released away from the button: nothing.
    Mouse(kMsgMouseDown, 110, 20, kHeldPrimary);
    // The same press again, but now the release also happens outside, so the count of two messages
    // from the first round must not grow.
    Mouse(kMsgMouseMove, 300, 150, kHeldPrimary);
    Mouse(kMsgMouseUp, 300, 150, 0);
    EXPECT_EQ(mSent.size(), 2u);
}

TEST_F(WinButtonTest, ADownWithAnotherButtonHeldIsNotHandledAndDoesNotPress)
{
    WinButton* b = Add(kButtonPush, 0, 0, 100);
    Mouse(kMsgMouseMove, 110, 20, 0);
    // The message goes straight to the button, with a point in the button's own coordinates,
    // because the value returned by HandleMessage is part of what is tested.
    WinMessage down = MakeMessage(kMsgMouseDown, b);
    down.SetFloat(0, 10).SetFloat(1, 10).SetUInt(2, 0x18).SetInt(3, kMouseButtonPrimary);
    EXPECT_FALSE(b->HandleMessage(down));
    EXPECT_EQ(b->GetButtonState() & kButtonPressed, 0u);
    EXPECT_FALSE(b->HasCapture(1));
}

TEST_F(WinButtonTest, AToggleFlipsOnEveryActivationAndSendsTheNewValue)
{
    Add(kButtonToggle, 0, 0, 100);
    Click(110, 20);
    Click(110, 20);
    // Two messages per click: entries 0 and 1 come from the first click, which checks the button,
    // and entries 2 and 3 from the second, which unchecks it.
    ASSERT_EQ(Types(), (std::vector<uint32_t>{kMsgButtonClick, kMsgToggleCommand, kMsgButtonClick,
                                              kMsgToggleCommand}));
    EXPECT_EQ(mSent[1].mP[2], 1u);
    EXPECT_EQ(mSent[0].mP[2], 1u) << "the click carries the new value too";
    EXPECT_EQ(mSent[3].mP[2], 0u);
    // In the toggle command parameter 1 is 0, although Add gave this button the command id 500.
    EXPECT_EQ(mSent[3].mP[1], 0u);
}

TEST_F(WinButtonTest, ARadioUnchecksOnlyItsGroupAtTheNextUpdate)
{
    // Three buttons share group 7, one has group 0 and one group 8. They stand 50 apart and are 40
    // wide, so a press at x = 10 can hit only the first.
    WinButton* pressed = Add(kButtonRadio, 0, 7, 0);
    WinButton* same = Add(kButtonRadio, 0, 7, 50);
    WinButton* groupless = Add(kButtonRadio, 0, 0, 100);
    WinButton* other = Add(kButtonRadio, 0, 8, 150);
    WinButton* alsoJust = Add(kButtonRadio, 0, 7, 200);
    for (WinButton* b : {same, groupless, other})
        b->SetButtonStateFlag(kButtonChecked, true);
    // Runs the updates that the setters asked for, so that what is seen later comes from the press
    // alone.
    mManager.ProcessMessages();
    Mouse(kMsgMouseMove, 10, 20, 0);
    Mouse(kMsgMouseDown, 10, 20, kHeldPrimary);
    // A sibling checked by its own activation whose update has not run yet keeps its check.
    alsoJust->Window::SetState(alsoJust->GetButtonState() | kButtonChecked | kButtonJustChecked);
    // The release bypasses the manager's queue. Posting it with Mouse would also run the update,
    // and the state just before the update could not be seen.
    WinMessage up = MakeMessage(kMsgMouseUp, pressed);
    up.SetFloat(0, 10).SetFloat(1, 10).SetInt(3, kMouseButtonPrimary);
    ASSERT_TRUE(pressed->HandleMessage(up));
    EXPECT_NE(same->GetButtonState() & kButtonChecked, 0u) << "not before the update";
    EXPECT_NE(pressed->GetButtonState() & kButtonJustChecked, 0u);
    // This update clears the check of the sibling in group 7 that lacks the just-checked bit, then
    // drops that bit from the pressed button. Group 0 is not treated as a group, so the groupless
    // button keeps its check.
    mManager.ProcessMessages();
    EXPECT_EQ(same->GetButtonState() & kButtonChecked, 0u);
    EXPECT_NE(groupless->GetButtonState() & kButtonChecked, 0u);
    EXPECT_NE(other->GetButtonState() & kButtonChecked, 0u);
    EXPECT_NE(alsoJust->GetButtonState() & kButtonChecked, 0u);
    EXPECT_NE(pressed->GetButtonState() & kButtonChecked, 0u);
    EXPECT_EQ(pressed->GetButtonState() & kButtonJustChecked, 0u);
    EXPECT_FALSE(pressed->IsPending());
    EXPECT_EQ(pressed->GetFlags() & kWinUpdates, 0u) << "updates stop once nothing is pending";
}

TEST_F(WinButtonTest, ADisabledButtonWithoutItsColourKeepsTheCaptionColour)
{
    // CreateButton sets caption colours 0 and 3 only, so colour 1, the one for a disabled button,
    // is still 0 and the lookup falls back to colour 0.
    WinButton* b = Add(kButtonPush, 0, 0, 100);
    mManager.ProcessMessages();
    EXPECT_EQ(b->GetCurrentCaptionColor(), 0xFF00044Au);
    b->SetFlags(kWinEnabled, false);
    EXPECT_EQ(b->GetButtonState() & kButtonEnabled, 0u) << "the state follows the enabled flag";
    mManager.ProcessMessages();
    EXPECT_EQ(b->GetCurrentCaptionColor(), 0xFF00044Au);
    // No update runs between this call and the next read, so GetCurrentCaptionColor has to work
    // from the current colours and state.
    b->SetCaptionColor(1, 0xFF808080u);
    EXPECT_EQ(b->GetCurrentCaptionColor(), 0xFF808080u);
    b->SetButtonStateFlag(kButtonEnabled, true);
    EXPECT_NE(b->GetFlags() & kWinEnabled, 0u) << "and the flag follows the state";
}

TEST_F(WinButtonTest, APreferredSizeWithoutImageOrCaptionIsNotHandled)
{
    // A button on the stack without a parent or manager; the size request has to work without
    // either.
    WinButton button;
    button.SetArea({0, 0, 10, 10});
    // The -1 values show that the handler writes the size although it reports the message as not
    // handled: both sides become 14.
    float size[2] = {-1, -1};
    WinMessage m = MakeMessage(kMsgPreferredSize, &button);
    m.SetPointer(3, size);
    EXPECT_FALSE(button.HandleMessage(m));
    EXPECT_EQ(size[0], 14.0f);
    EXPECT_EQ(size[1], 14.0f);
}

TEST_F(WinButtonTest, AShrunkButtonTestsPointsTowardsItsCentre)
{
    WinButton* b = Add(kButtonPush, 0, 0, 100);
    // Widened to 100 so that the centre lies at x = 50 in the button's own coordinates.
    b->SetArea({100, 10, 200, 30});
    // With this flag the button asks its handlers about a hit, which lets the recording handler
    // see the x it passes on.
    b->SetFlags(kWinAsksHitTest, true);
    std::vector<float> xs;
    Testing::cRecordingWinProc hits{0, kMaskHitTest};
    hits.mOnMessage = [&](WinMessage& m) {
        if (m.mType == kMsgHitTest)
            xs.push_back(m.GetFloat(0));
        return false;
    };
    b->AddWinProc(&hits);
    b->HitTest(83, 10);
    ASSERT_EQ(xs.size(), 1u);
    EXPECT_EQ(xs[0], 83.0f) << "unscaled: unchanged";
    Testing::cRecordingWinProc shrink{0, kMaskTransform};
    shrink.mOnMessage = [](WinMessage& m) {
        if (m.mType == kMsgApplyTransform)
        {
            // Shrinks x by 1.5, so the inverse, from screen to local, stretches it by 1.5. That is
            // the value checked below before the hit test is repeated.
            const float s[3] = {1.0f / 1.5f, 1.0f, 1.0f};
            m.Get<WinTransform>(3)->Scale(s);
        }
        return false;
    };
    b->AddWinProc(&shrink);
    // The cached transform has to be dropped and rebuilt before the new handler's scale can show
    // up in GetScreenToLocal.
    b->InvalidateTransform();
    b->UpdateTransforms();
    ASSERT_NEAR(b->GetScreenToLocal().At(0, 0), 1.5f, 1e-5f);
    b->HitTest(83, 10);
    ASSERT_EQ(xs.size(), 2u);
    // The point 83 lies 33 to the right of the centre 50. That distance becomes 20, which gives
    // 70.
    EXPECT_NEAR(xs[1], 70.0f, 1e-3f) << "50 + 33 / 1.65";
    // Both handlers are locals while the button lives on until TearDown, so they are detached
    // before they go out of scope.
    b->RemoveWinProc(&shrink);
    b->RemoveWinProc(&hits);
}

TEST_F(WinButtonTest, TheClassesAreMadeByName)
{
    ClassFactoryRegistry registry;
    // The local registry replaces the current one for this test. The previous one is put back at
    // the end, before the local one is destroyed.
    ClassFactoryRegistry* before = SetClassFactoryRegistry(&registry);
    ASSERT_TRUE(RegisterControlClasses());
    auto* window = static_cast<IWindow*>(registry.CreateInterfaceByName("WinButton", kIID_IWindow, nullptr));
    ASSERT_NE(window, nullptr);
    // Takes a count on the new object before using it; the matching Release gives it up.
    window->AddRef();
    EXPECT_NE(window->AsInterface(kIID_IWinButton), nullptr);
    window->Release();
    for (const char* name : {"ButtonDrawableStandard", "ButtonDrawableRadio"})
    {
        auto* d = static_cast<IDrawable*>(registry.CreateInterfaceByName(name, kIID_IDrawable, nullptr));
        ASSERT_NE(d, nullptr) << name;
        d->AddRef();
        auto* s = static_cast<ISerializable*>(d->AsInterface(kIID_ISerializable));
        // The standard and the radio drawable report the same class id, although they are
        // registered under two names.
        EXPECT_EQ(s->GetClassID(), kCID_ButtonDrawable);
        EXPECT_NE(d->AsInterface(kIID_IButtonDrawable), nullptr);
        d->Release();
    }
    SetClassFactoryRegistry(before);
}

// ---- drawables ----------------------------------------------------------------------------

std::vector<WinRect> FilledRects(const Testing::Recorded& recorded, std::vector<uint32_t>& colours)
{
    // Takes four vertices at a time as one quad and returns its bounds. The colours are appended,
    // not replaced, so callers pass in an empty vector for each drawing.
    std::vector<WinRect> rects;
    for (const auto& c : recorded.mCommands)
        for (size_t i = 0; i + 3 < c.mVertices.size(); i += 4)
        {
            std::vector<Vertex2D> quad(c.mVertices.begin() + long(i), c.mVertices.begin() + long(i) + 4);
            rects.push_back(Testing::Bounds(quad));
            // The first vertex stands for the whole quad, which assumes quads of one colour.
            colours.push_back(quad[0].mColor);
        }
    return rects;
}

TEST(ButtonDrawableTest, WithoutImageLookOneDrawsThePressedBevel)
{
    ASSERT_TRUE(Startup(nullptr));
    ButtonDrawableStandard face;
    face.AddRef();
    // Without an image these three looks must give the same picture; 0x8, with its low three bits
    // clear, counts among them and not with look 0.
    for (uint32_t look : {1u, 3u, 0x8u})
    {
        DrawContext2D dc;
        face.PaintInto(dc, {0, 0, 20, 10}, DrawState{look, 0, 0, 0xFFFFFFFFu});
        std::vector<uint32_t> colours;
        const std::vector<WinRect> rects = FilledRects(Testing::TakeRecorded(dc), colours);
        // Face, four grey lines, then the black frame.
        ASSERT_EQ(rects.size(), 9u) << look;
        // The area is 20 by 10. The face is inset by 2 on each side, entry 1 is the line just
        // inside the right frame edge, and entries 5 to 8 form the frame of thickness 1.
        EXPECT_EQ(rects[0], (WinRect{2, 2, 18, 8}));
        EXPECT_EQ(colours[0], 0xFFECE9D8u);
        EXPECT_EQ(rects[1], (WinRect{18, 1, 19, 8}));
        EXPECT_EQ(colours[1], 0xFFACA899u);
        EXPECT_EQ(rects[5], (WinRect{0, 0, 19, 1}));
        EXPECT_EQ(colours[5], 0xFF000000u);
        EXPECT_EQ(rects[8], (WinRect{0, 9, 20, 10}));
    }
    DrawContext2D dc;
    face.PaintInto(dc, {0, 0, 20, 10}, DrawState{0, 0, 0, 0xFFFFFFFFu});
    std::vector<uint32_t> colours;
    const std::vector<WinRect> normal = FilledRects(Testing::TakeRecorded(dc), colours);
    ASSERT_EQ(normal.size(), 9u);
    EXPECT_EQ(colours[1], 0xFFFFFFFFu) << "the raised bevel of look 0";
    DrawContext2D none;
    face.PaintInto(none, {0, 0, 20, 10}, DrawState{5, 0, 0, 0xFFFFFFFFu});
    EXPECT_TRUE(Testing::TakeRecorded(none).mCommands.empty()) << "looks 4 to 7 draw nothing";
    Shutdown();
}

// A texture that does nothing but exist. Its counts are constants, so no holder ever sees zero and
// the stack object is not deleted through them.
struct cTexture final : ITexture
{
    int32_t AddRef() override { return 2; }
    int32_t Release() override { return 1; }
    void* AsInterface(uint32_t id) override { return id == kIID_ITexture ? this : nullptr; }
    bool Upload() override { return true; }
    void Unload() override {}
    void* GetRaster() override { return nullptr; }
};

TEST(ButtonDrawableTest, CellsFollowTheLookAndTheCheckedBit)
{
    ASSERT_TRUE(Startup(nullptr));
    cTexture texture;
    // 120 wide, so a strip of four cells has cells of 30 and a strip of six has cells of 20; the
    // sizes checked at the end follow from this.
    Image image{&texture, 120, 10, 0.0f, 0.0f, 1.0f, 1.0f, 0};
    image.AddRef();
    ButtonDrawableStandard standard;
    ButtonDrawableRadio radio;
    WinRect cell;
    EXPECT_FALSE(standard.GetImageRect(0, cell)) << "no image";
    standard.SetImage(&image, false);
    radio.SetImage(&image, true);
    struct Case
    {
        uint32_t mLook;
        uint32_t mStandardCell;
        uint32_t mRadioCell;
    };
    // For looks 0 to 3 the radio cell moves on by 3 when bit 0x8 is set: look 2 uses cell 1 and
    // 0xA uses cell 4. Looks with bit 0x4 set fall back to cell 0 in both drawables.
    for (const Case& c : {Case{0, 1, 0}, Case{0x8, 3, 3}, Case{1, 0, 0}, Case{0x9, 0, 3}, Case{2, 2, 1},
                          Case{0xA, 2, 4}, Case{3, 3, 2}, Case{0xB, 3, 5}, Case{4, 0, 0}, Case{0xF, 0, 0}})
    {
        ASSERT_TRUE(standard.GetImageRect(c.mLook, cell));
        EXPECT_EQ(cell, (WinRect{float(c.mStandardCell) * 0.25f, 0, float(c.mStandardCell + 1) * 0.25f, 1}))
            << c.mLook;
        ASSERT_TRUE(radio.GetImageRect(c.mLook, cell));
        const float sixth = 1.0f / 6.0f;
        EXPECT_EQ(cell, (WinRect{float(c.mRadioCell) * sixth, 0, float(c.mRadioCell + 1) * sixth, 1})) << c.mLook;
    }
    float size[2] = {};
    ASSERT_TRUE(standard.GetDimensions(size, 0, 0));
    EXPECT_EQ(size[0], 30.0f);
    ASSERT_TRUE(radio.GetDimensions(size, 0, 0));
    EXPECT_EQ(size[0], 20.0f);
    EXPECT_EQ(size[1], 10.0f);
    // Passes the image that is already set with a different flag, to show that an unchanged image
    // does not cut the call short.
    radio.SetImage(&image, false);
    EXPECT_FALSE(radio.IsNineSlice()) << "the flag is stored with the same image";
    // Both drawables let go of the image while it and the texture still exist, and before
    // Shutdown.
    standard.SetImage(nullptr, false);
    radio.SetImage(nullptr, false);
    Shutdown();
}

} // namespace
} // namespace Zo::AxlWin
