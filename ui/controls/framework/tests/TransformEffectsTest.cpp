/*
 * Checks the matrices and colours that effects produce for a progress value, and the walk of
 * CascadeEffect over a window's children. The rotate, glide, modulate and perspective effects are
 * called directly. The cascade is attached to a window as a WinProc instead: a change of
 * visibility starts or turns it, and ProcessMessages moves it on. Its time comes from a virtual
 * clock that the fixture advances before processing messages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "ui/controls/framework/CascadeEffect.h"
#include "ui/controls/framework/TransformEffects.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinTransform.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/VirtualTime.h"

namespace Zo::AxlWin {
namespace {

using Testing::VirtualTime;

// The AddRef gives the caller a reference of its own, to be dropped with Release.
template <typename T>
T* Make()
{
    T* effect = NewAllocated<T>("test", nullptr);
    effect->AddRef();
    return effect;
}

TEST(TransformEffectsTest, RotateTurnsAboutTheAxisItNames)
{
    RotateEffect* rotate = Make<RotateEffect>();
    // Default: 45 degrees about Y at 1, 22.5 at 0.5.
    struct Case
    {
        // The value scales the angle, not the matrix entries: cos 45 = 0.7071 at 1, and cos 22.5 =
        // 0.9239 at 0.5.
        float mValue, mCos;
    };
    for (const Case& c : {Case{1.0f, 0.70710678f}, Case{0.5f, 0.92387953f}})
    {
        WinTransform m;
        rotate->ApplyTransform(nullptr, m, c.mValue);
        EXPECT_NEAR(m.At(0, 0), c.mCos, 1e-6f);
        EXPECT_NEAR(m.At(2, 2), c.mCos, 1e-6f);
        // The sine follows from sin^2 = 1 - cos^2. It is compared without its sign, so this check
        // leaves the direction of the turn open.
        EXPECT_NEAR(std::fabs(m.At(0, 2)), std::sqrt(1.0f - c.mCos * c.mCos), 1e-6f);
        EXPECT_FLOAT_EQ(m.At(1, 1), 1.0f);
    }
    WinTransform positive;
    rotate->ApplyTransform(nullptr, positive, 1.0f);
    rotate->SetAxis(0.0f, -1.0f, 0.0f); // sign and length do not matter
    WinTransform negative;
    rotate->ApplyTransform(nullptr, negative, 1.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(negative.m[i], positive.m[i]) << i;

    // An axis of length zero has no direction to turn about, so the effect must leave the
    // transform an identity.
    rotate->SetAxis(0.0f, 0.0f, 0.0f);
    WinTransform none;
    rotate->ApplyTransform(nullptr, none, 1.0f);
    EXPECT_EQ(none.GetKind(), WinTransform::kIdentity);

    // About the diagonal: the diagonal keeps its direction, the Y axis does not stay put.
    rotate->SetAxis(1.0f, 1.0f, 0.0f);
    rotate->SetRotation(90.0f);
    WinTransform diagonal;
    rotate->ApplyTransform(nullptr, diagonal, 1.0f);
    float out[3];
    const float d[3] = {1.0f, 1.0f, 0.0f};
    diagonal.TransformVector(out, d);
    EXPECT_NEAR(out[0], out[1], 1e-5f);
    EXPECT_NEAR(out[2], 0.0f, 1e-5f);
    const float y[3] = {0.0f, 1.0f, 0.0f};
    diagonal.TransformVector(out, y);
    // Across the diagonal, (0, 1, 0) has the part (-0.5, 0.5, 0) of length 0.707. A quarter turn
    // carries that part wholly onto the z axis, so |z| is about 0.707; a turn about Y would leave
    // it at 0.
    EXPECT_GT(std::fabs(out[2]), 0.5f);
    EXPECT_EQ(rotate->GetEventMask() & kMaskTransform, kMaskTransform);
    rotate->Release();
}

TEST(TransformEffectsTest, GlideModulateAndPerspective)
{
    GlideEffect* glide = Make<GlideEffect>();
    glide->SetOffset(100.0f, -20.0f);
    WinTransform moved;
    glide->ApplyTransform(nullptr, moved, 0.25f);
    // The shift is the offset times the value, 0.25 * (100, -20) = (25, -5), kept at (3, 0) and
    // (3, 1).
    EXPECT_FLOAT_EQ(moved.At(3, 0), 25.0f);
    EXPECT_FLOAT_EQ(moved.At(3, 1), -5.0f);
    EXPECT_FLOAT_EQ(moved.At(3, 2), 0.0f);
    glide->Release();

    ModulateEffect* modulate = Make<ModulateEffect>();
    EXPECT_EQ(modulate->GetEventMask() & kMaskTransform, 0u);
    modulate->SetColors(0xFF000000u, 0xFFFFFFFFu);
    Window* window = Window::Create(nullptr);
    window->AddRef();
    modulate->Apply(window, 0.5f);
    EXPECT_EQ(window->GetShadeColor(), 0xFF7F7F7Fu); // 127.5 truncated
    // Unclamped, a channel would reach 1.3 * 255 = 331 and no longer fit its byte, so the result
    // must stop at the end colour.
    modulate->Apply(window, 1.3f);                   // a spring's overshoot
    EXPECT_EQ(window->GetShadeColor(), 0xFFFFFFFFu);
    modulate->Release();

    PerspectiveEffect* perspective = Make<PerspectiveEffect>();
    // Two bits joined: 0x2 admits message type 12 and 0x200 admits type 20.
    EXPECT_EQ(perspective->GetEventMask(), 0x202u);
    WinTransform m;
    perspective->OnApplyTransform(window, &m);
    EXPECT_FLOAT_EQ(m.At(2, 3), 0.0025f); // 1 / 400
    EXPECT_EQ(m.GetKind(), WinTransform::kProjective);
    // A distance of zero would make 1 / distance infinite. The effect leaves the matrix untouched
    // instead, so all its entries stay finite.
    perspective->SetDistance(0.0f);
    WinTransform flat;
    perspective->OnApplyTransform(window, &flat);
    EXPECT_EQ(flat.GetKind(), WinTransform::kIdentity);
    for (float v : flat.m)
        EXPECT_TRUE(std::isfinite(v));
    perspective->Release();
    window->Release();
}

// A hidden window w with three hidden children under the root, a cascade on w.
class CascadeEffectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager.PostScreenSize(200.0f, 100.0f);
        mManager.ProcessMessages();
        ASSERT_TRUE(mManager.SetMainWindow(mpRoot, false));
        ASSERT_TRUE(mpRoot->AddChild(mpWindow));
        // The window and its children are hidden before the cascade is attached, so these changes
        // do not reach it and a test's own SetFlags is what starts the walk.
        mpWindow->SetFlags(kWinVisible, false);
        for (int i = 0; i < 3; ++i)
        {
            Window* child = Window::Create(nullptr);
            ASSERT_TRUE(mpWindow->AddChild(child));
            child->SetFlags(kWinVisible, false);
        }
        for (Window* child : mpWindow->GetChildren())
            c.push_back(child);
        mpCascade = Make<CascadeEffect>();
        mpWindow->AddWinProc(mpCascade);
    }
    // The fixture's references keep both windows alive through the manager's shutdown. mpCascade
    // is null when an assertion in SetUp fails before it is made.
    ~CascadeEffectTest() override
    {
        mManager.Shutdown();
        mpWindow->Release();
        mpRoot->Release();
        if (mpCascade)
            mpCascade->Release();
    }
    // Static, as the initialisers of mpRoot and mpWindow call it while the fixture is still being
    // built. The window comes with one reference, which the destructor drops.
    static Window* MakeWindow()
    {
        Window* window = Window::Create(nullptr);
        window->AddRef();
        return window;
    }
    // Time moves first, so the messages are processed at the new time.
    void Frame(uint64_t milliseconds)
    {
        mTime.mClock.AdvanceMilliseconds(milliseconds);
        mManager.ProcessMessages();
    }
    std::vector<bool> Shown() const
    {
        std::vector<bool> shown;
        for (Window* child : mpWindow->GetChildren())
            shown.push_back((child->GetFlags() & kWinVisible) != 0);
        return shown;
    }

    // Declared before mManager, so it is built before the manager and destroyed after it.
    VirtualTime mTime;
    WindowManager mManager;
    Window* mpRoot = MakeWindow();
    Window* mpWindow = MakeWindow();
    // Borrowed pointers in child order, without references: an entry must not be used once its
    // child is destroyed.
    std::vector<Window*> c;
    CascadeEffect* mpCascade = nullptr;
};

TEST_F(CascadeEffectTest, ShowsChildrenOneByOneAndTurnsBackWhenHidden)
{
    mpWindow->SetFlags(kWinVisible, true);
    EXPECT_EQ(mpCascade->GetDirection(), 1);
    Frame(16);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    // Only 50 ms have passed since the first child appeared, too little for the next one; the
    // following frame makes it 100 ms.
    Frame(50);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    Frame(50); // 100 ms since the first
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, false}));

    mpWindow->SetFlags(kWinVisible, false); // turns back from the current child
    EXPECT_EQ(mpCascade->GetDirection(), -1);
    // The window has to stay visible while its children go one by one, and this state bit marks
    // that.
    EXPECT_NE(mpWindow->GetStateBits() & kStateKeptVisible, 0);
    Frame(100);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    Frame(100);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false}));
    // With all children hidden, it takes one more step to find none left. That step ends the walk
    // and clears the kept-visible bit.
    Frame(100);
    EXPECT_EQ(mpCascade->GetDirection(), 0);
    EXPECT_EQ(mpWindow->GetStateBits() & kStateKeptVisible, 0);
}

// A cascade steps to the frame's one clock reading: measuring the interval and starting the
// next take no reading of their own.
TEST_F(CascadeEffectTest, AStepTakesNoClockReadingOfItsOwn)
{
    mpWindow->SetFlags(kWinVisible, true);
    Testing::cCountingClock counting(mTime.mClock);
    // Puts the counting clock in place until the test ends. It wraps the virtual clock, so Frame
    // still moves the time that is read.
    Zo::Time::cScopedClock scope(counting);
    const std::vector<bool> expected[] = {{true, false, false}, {true, true, false}, {true, true, true}};
    for (const std::vector<bool>& want : expected)
    {
        counting.mReadings = 0;
        Frame(100);
        EXPECT_EQ(counting.mReadings, 1);
        EXPECT_EQ(Shown(), want);
    }
}

TEST_F(CascadeEffectTest, ChildrenRemovedMidwayEndTheWalk)
{
    mpWindow->SetFlags(kWinVisible, true);
    Frame(16);
    Frame(100);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, false}));
    mpWindow->DestroyChild(c[2]);
    mpWindow->DestroyChild(c[1]);
    Frame(100); // the position is past the remaining child: the walk ends there
    EXPECT_EQ(mpCascade->GetDirection(), 0);
    EXPECT_EQ(Shown(), (std::vector<bool>{true}));
}

TEST_F(CascadeEffectTest, AWindowWithoutChildrenNeverStarts)
{
    mpWindow->DestroyAllChildren();
    mpWindow->SetFlags(kWinVisible, true);
    EXPECT_EQ(mpCascade->GetDirection(), 0);
    EXPECT_EQ(mpWindow->GetStateBits() & kStateKeptVisible, 0);
    // Negative times are stored as zero.
    mpCascade->SetDelay(-1.0f);
    mpCascade->SetInterval(-1.0f);
    EXPECT_EQ(mpCascade->GetDelay(), 0.0f);
    EXPECT_EQ(mpCascade->GetInterval(), 0.0f);
}

} // namespace
} // namespace Zo::AxlWin
