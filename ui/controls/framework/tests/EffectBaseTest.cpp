/*
 * Runs fade and inflate effects against a hand-moved clock and checks the values, notifications
 * and transforms they produce. An effect is a window procedure: hiding its window, moving the
 * focus or handing it a trigger message sets a target, and later frames step the current value
 * towards it. The fixture's Frame moves the clock and then processes messages, so the update sees
 * the new time; the outcome is read back from the window's shade alpha or effect transform. The
 * parameter tests use effects that no window holds. Objects are reference counted, and a test
 * gives up its own reference at the end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/controls/framework/EffectBase.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinTransform.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/VirtualTime.h"
#include "ui/controls/framework/testing/WindowFakes.h"

namespace Zo::AxlWin {
namespace {

using Testing::VirtualTime;

using Testing::cRecordingWinProc;

// Takes the reference that belongs to the caller, so a test can still read the effect after
// attaching it and has to call Release when done.
template <typename T>
T* MakeEffect()
{
    T* effect = NewAllocated<T>("test", nullptr);
    effect->AddRef();
    return effect;
}

// The shade colour is ARGB, so the top byte is the opacity: 0x00FFFFFF gives 0, a window faded out
// completely.
uint32_t Alpha(const Window* window)
{
    return window->GetShadeColor() >> 24;
}

// A 200 x 100 screen whose root holds window w; the root's procedure records the effect
// notifications that bubble up from w.
class EffectBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The size goes in as a posted message, so one pass over the messages runs before the root
        // becomes the main window.
        mManager.PostScreenSize(200.0f, 100.0f);
        mManager.ProcessMessages();
        ASSERT_TRUE(mManager.SetMainWindow(mpRoot, false));
        mpWindow->SetArea({10.0f, 10.0f, 60.0f, 40.0f});
        ASSERT_TRUE(mpRoot->AddChild(mpWindow));
        // Other custom messages are filtered out, so that a test can compare the whole list with
        // the exact sequence it expects.
        mNotes.mOnMessage = [this](WinMessage& message) {
            if (message.mType == kMsgEffectStarted || message.mType == kMsgEffectFinished)
                mNoteTypes.push_back(message.mType);
            return false;
        };
        mpRoot->AddWinProc(&mNotes);
    }

    // Shutdown runs in the destructor's body, while mNotes and the clock still exist; the members
    // are destroyed only afterwards, mNotes before the manager. The fixture's own references go
    // last.
    ~EffectBaseTest() override
    {
        mManager.Shutdown();
        mpWindow->Release();
        mpRoot->Release();
    }

    // Static because the initialisers of mpRoot and mpWindow call it during construction. The
    // reference it takes is the one the destructor releases.
    static Window* Make()
    {
        Window* window = Window::Create(nullptr);
        window->AddRef();
        return window;
    }

    // The clock moves before the messages run, so the step made in this call already covers the
    // given time.
    void Frame(uint64_t milliseconds)
    {
        mTime.mClock.AdvanceMilliseconds(milliseconds);
        mManager.ProcessMessages();
    }

    // Declared before the manager so that the virtual clock is constructed first and destroyed
    // after it.
    VirtualTime mTime;
    WindowManager mManager;
    Window* mpRoot = Make();
    Window* mpWindow = Make();
    cRecordingWinProc mNotes{0, kMaskCustom};
    std::vector<uint32_t> mNoteTypes;
};

TEST(EffectParameters, EaseIsClampedAndScaledToASumOfOne)
{
    struct Case
    {
        float mIn, mOut, mWantIn, mWantOut;
    };
    // Clamping to 0 .. 1 comes first, and only a sum above 1 is then scaled. For -1 and 2 the
    // clamp gives 0 and 1, whose sum of 1 needs no scaling; a test of the raw sum, also 1, would
    // have let both through.
    const Case cases[] = {
        {0.8f, 0.6f, 0.8f / 1.4f, 0.6f / 1.4f}, // about 0.571 and 0.429
        {0.3f, 0.2f, 0.3f, 0.2f},
        {-1.0f, 2.0f, 0.0f, 1.0f},
        {1.0f, 1.0f, 0.5f, 0.5f},
    };
    FadeEffect* effect = MakeEffect<FadeEffect>();
    for (const Case& c : cases)
    {
        effect->SetEase(c.mIn, c.mOut);
        // No clamped ease can be -1, so an output that GetEase left unwritten would fail the
        // comparison.
        float in = -1.0f, out = -1.0f;
        effect->GetEase(in, out);
        EXPECT_NEAR(in, c.mWantIn, 1e-6f) << c.mIn << " " << c.mOut;
        EXPECT_NEAR(out, c.mWantOut, 1e-6f) << c.mIn << " " << c.mOut;
    }
    EXPECT_NEAR(0.5714286f, 0.8f / 1.4f, 1e-6f);
    // A negative period is held at zero, which means the target is reached in a single update.
    effect->SetPeriod(-2.0f);
    EXPECT_EQ(effect->GetPeriod(), 0.0f);
    effect->Release();
}

TEST(EffectParameters, InterpolateEasesInAndOut)
{
    // in = out = 0.25: k = 1 / 1.5; x < 0.25 gives (k / 0.25) x^2, x < 0.75 gives k (2x - 0.25),
    // else 1 - (k / 0.25)(1 - x)^2.
    struct Case
    {
        int32_t mInterpolation;
        float mX, mWant;
    };
    // With k = 0.6667, x = 0.1 gives 2.6667 x 0.01 = 0.02667, x = 0.5 gives 0.6667 x 0.75 = 0.5,
    // and x = 0.9 gives 1 - 0.02667. The spring type returns its input even above 1, and an
    // unknown type such as 7 yields 0.
    const Case cases[] = {
        {kInterpolateEase, 0.1f, 0.0266667f}, {kInterpolateEase, 0.5f, 0.5f},
        {kInterpolateEase, 0.9f, 0.9733333f}, {kInterpolateEase, 0.0f, 0.0f},
        {kInterpolateEase, 1.0f, 1.0f},       {kInterpolateLinear, 0.3f, 0.3f},
        {kInterpolateSpring, 1.2f, 1.2f},     {7, 0.3f, 0.0f},
    };
    FadeEffect* effect = MakeEffect<FadeEffect>();
    effect->SetEase(0.25f, 0.25f);
    for (const Case& c : cases)
    {
        effect->SetInterpolationType(c.mInterpolation);
        EXPECT_NEAR(effect->Interpolate(c.mX), c.mWant, 1e-6f) << c.mInterpolation << " " << c.mX;
    }
    // With both shares at zero, k / in would divide by zero, so the curve has to fall back to a
    // straight line; the comparison is exact because the input must come back unaltered.
    effect->SetEase(0.0f, 0.0f);
    effect->SetInterpolationType(kInterpolateEase);
    EXPECT_EQ(effect->Interpolate(0.3f), 0.3f);
    effect->Release();
}

TEST(EffectParameters, ViewsAndMasks)
{
    InflateEffect* inflate = MakeEffect<InflateEffect>();
    auto* parameters = static_cast<IEffectParameters*>(inflate->AsInterface(kIID_EffectParameters));
    auto* scale = static_cast<IInflateParameters*>(inflate->AsInterface(kIID_InflateParameters));
    ASSERT_NE(parameters, nullptr);
    ASSERT_NE(scale, nullptr);
    // The parameter views are separate interfaces of one object, and GetProcedure has to lead from
    // either of them back to that same effect.
    EXPECT_EQ(parameters->GetProcedure(), static_cast<IWinProc*>(inflate));
    EXPECT_EQ(scale->GetProcedure(), static_cast<IWinProc*>(inflate));
    EXPECT_EQ(scale->GetScale(), 1.0f);
    EXPECT_EQ(parameters->GetTriggerType(), 1);
    EXPECT_EQ(parameters->GetDamping(), 0.1f);
    EXPECT_NE(inflate->AsInterface(kIID_ISerializable), nullptr);
    // Ticking from construction; a transform user adds 0x200.
    EXPECT_EQ(inflate->GetEventMask(), 0x1065Bu);
    FadeEffect* fade = MakeEffect<FadeEffect>();
    EXPECT_EQ(fade->GetEventMask(), 0x1045Bu);
    EXPECT_EQ(fade->AsInterface(kIID_InflateParameters), nullptr);
    // The descriptor gives the class id twice, directly and through the type it points to, and the
    // two must agree.
    ClassValueRef ref;
    fade->GetClassDescriptor(ref);
    EXPECT_EQ(ref.mClassId, kCID_FadeEffect);
    ASSERT_NE(ref.mpType, nullptr);
    EXPECT_EQ(ref.mpType->mClassId, kCID_FadeEffect);
    fade->Release();
    inflate->Release();
}

TEST(EffectParameters, InflateScaleIsHeldAwayFromNothing)
{
    struct Case
    {
        float mScale, mV, mWant;
    };
    // The raw factor is (scale - 1) v + 1. Scale 2 at 0.5 gives 1.5; 1.02 at 1 is within 0.03 of 1
    // and becomes exactly 1; 0 and -0.02 at 1 are too close to nothing and become 0.03. At v = 0
    // the scale has no influence.
    const Case cases[] = {
        {0.0f, 1.0f, 0.03f}, {2.0f, 0.5f, 1.5f}, {1.02f, 1.0f, 1.0f}, {-0.02f, 1.0f, 0.03f}, {0.5f, 0.0f, 1.0f},
    };
    InflateEffect* effect = MakeEffect<InflateEffect>();
    for (const Case& c : cases)
    {
        effect->SetScale(c.mScale);
        // A fresh transform for each case keeps one case's scale from being combined with the
        // next.
        WinTransform transform;
        effect->ApplyTransform(nullptr, transform, c.mV);
        EXPECT_FLOAT_EQ(transform.At(0, 0), c.mWant) << c.mScale << " " << c.mV;
        EXPECT_FLOAT_EQ(transform.At(1, 1), c.mWant) << c.mScale << " " << c.mV;
        EXPECT_FLOAT_EQ(transform.At(2, 2), 1.0f);
    }
    effect->Release();
}

TEST_F(EffectBaseTest, PeriodZeroReachesTheTargetOnTheFirstUpdate)
{
    FadeEffect* fade = MakeEffect<FadeEffect>();
    mpWindow->AddWinProc(fade);
    EXPECT_EQ(Alpha(mpWindow), 255u);
    // Hiding sets the target at once, while the value moves only in the next update. For a fade
    // the value is transparency, the alpha being (1 - value) x 255, so a target of 1 means
    // invisible.
    mpWindow->SetFlags(kWinVisible, false);
    EXPECT_EQ(fade->GetTarget(), 1.0f);
    Frame(16);
    EXPECT_EQ(fade->GetCurrent(), 1.0f);
    EXPECT_EQ(mpWindow->GetShadeColor(), 0x00FFFFFFu);
    fade->Release();
}

TEST_F(EffectBaseTest, AFadeOnAHiddenWindowStartsTransparentWithoutAnimating)
{
    // Hidden before the effect is attached: attaching takes over the window's present state as the
    // starting value, so despite the period of 1 s there is no run, no frame is needed and no
    // notification is sent.
    mpWindow->SetFlags(kWinVisible, false);
    FadeEffect* fade = MakeEffect<FadeEffect>();
    fade->SetPeriod(1.0f);
    mpWindow->AddWinProc(fade);
    EXPECT_EQ(fade->GetCurrent(), 1.0f);
    EXPECT_EQ(mpWindow->GetShadeColor(), 0x00FFFFFFu);
    EXPECT_TRUE(mNoteTypes.empty());
    fade->Release();
}

TEST_F(EffectBaseTest, HidingKeepsTheWindowDrawnWhileItFades)
{
    FadeEffect* fade = MakeEffect<FadeEffect>();
    fade->SetPeriod(0.5f);
    mpWindow->AddWinProc(fade);
    Frame(16); // settles at rest: stops ticking
    EXPECT_FALSE(fade->IsTicking());
    // Drops whatever the settling frame reported, so the lists below describe only the run that
    // hiding starts.
    mNoteTypes.clear();

    mpWindow->SetFlags(kWinVisible, false);
    EXPECT_TRUE(fade->IsTicking());
    // The window is already flagged invisible here, and this state bit is what keeps it drawn
    // until the fade has ended.
    EXPECT_NE(mpWindow->GetStateBits() & kStateKeptVisible, 0);
    EXPECT_EQ(mNoteTypes, (std::vector<uint32_t>{kMsgEffectStarted}));
    Frame(250);
    EXPECT_NEAR(fade->GetCurrent(), 0.5f, 1e-4f);
    EXPECT_EQ(Alpha(mpWindow), 127u); // (1 - 0.5) x 255 truncated
    EXPECT_NE(mpWindow->GetStateBits() & kStateKeptVisible, 0);
    // 250 + 300 ms exceeds the period of 500 ms: the value stops at exactly 1 instead of 1.1, and
    // the same step clears the kept-visible bit, stops the ticking and sends the finished note.
    Frame(300);
    EXPECT_EQ(fade->GetCurrent(), 1.0f);
    EXPECT_EQ(Alpha(mpWindow), 0u);
    EXPECT_EQ(mpWindow->GetStateBits() & kStateKeptVisible, 0);
    EXPECT_FALSE(fade->IsTicking());
    EXPECT_EQ(mNoteTypes, (std::vector<uint32_t>{kMsgEffectStarted, kMsgEffectFinished}));
    fade->Release();
}

// A window whose shade takes 10 ms of virtual time to change once the test arms it.
class cSlowShadeWindow final : public Window
{
public:
    explicit cSlowShadeWindow(Zo::Time::cManualClock& clock) : mClock(clock) {}
    // The clock advances before the base call, so the 10 ms pass inside the effect's own step,
    // after the frame's time was read.
    void SetShadeColor(uint32_t argb) override
    {
        if (mbSlow)
            mClock.AdvanceMilliseconds(10);
        Window::SetShadeColor(argb);
    }
    Zo::Time::cManualClock& mClock;
    bool mbSlow = false;
};

// The time a step itself takes belongs to the next step: a linear fade over 1 s, frames 100 ms
// apart and each step's shade change taking 10 ms, runs 0.1, then 0.1 + 0.11, then 0.21 + 0.11
// (nothing is lost between one step's measurement and the next one's start; a restart read
// after the shade change would give 0.1, 0.2 and 0.3).
TEST_F(EffectBaseTest, TheTimeAStepTakesCountsTowardsTheNextStep)
{
    auto* slow = NewAllocated<cSlowShadeWindow>("AxlWin/TestWindow", nullptr, mTime.mClock);
    slow->AddRef();
    slow->SetArea({70.0f, 10.0f, 120.0f, 40.0f});
    ASSERT_TRUE(mpRoot->AddChild(slow));
    FadeEffect* fade = MakeEffect<FadeEffect>();
    fade->SetPeriod(1.0f);
    slow->AddWinProc(fade);
    Frame(16); // settles at rest
    // Armed only after the settling frame, so the shade changes made while attaching and settling
    // cost no virtual time.
    slow->mbSlow = true;
    slow->SetFlags(kWinVisible, false);
    const float expected[] = {0.1f, 0.21f, 0.32f};
    for (float want : expected)
    {
        Frame(100);
        EXPECT_NEAR(fade->GetCurrent(), want, 1e-5f);
    }
    fade->Release();
    slow->Release();
}

// Three windows fading over 1 s: a frame reads the clock once, in the manager, and every
// effect steps to that reading.
TEST_F(EffectBaseTest, AFrameReadsTheClockOnceForAllItsEffects)
{
    std::vector<Window*> windows;
    std::vector<FadeEffect*> fades;
    for (int i = 0; i < 3; ++i)
    {
        Window* window = Make();
        window->SetArea({float(i) * 20.0f, 50.0f, float(i) * 20.0f + 15.0f, 60.0f});
        ASSERT_TRUE(mpRoot->AddChild(window));
        FadeEffect* fade = MakeEffect<FadeEffect>();
        fade->SetPeriod(1.0f);
        window->AddWinProc(fade);
        windows.push_back(window);
        fades.push_back(fade);
    }
    Frame(16); // all settle at rest
    for (Window* window : windows)
        window->SetFlags(kWinVisible, false);

    // The windows are hidden before the counting clock is installed, which keeps the readings that
    // start the three runs out of the count.
    Testing::cCountingClock counting(mTime.mClock);
    {
        Zo::Time::cScopedClock scope(counting);
        // Running totals over the period of 1000 ms: 100, then 350, then 600 ms.
        const float expected[] = {0.1f, 0.35f, 0.6f};
        const uint64_t steps[] = {100, 250, 250};
        for (int frame = 0; frame < 3; ++frame)
        {
            mTime.mClock.AdvanceMilliseconds(steps[frame]);
            // Reset directly before the messages are processed, so the count covers that one call.
            counting.mReadings = 0;
            mManager.ProcessMessages();
            EXPECT_EQ(counting.mReadings, 1) << frame;
            for (FadeEffect* fade : fades)
                EXPECT_NEAR(fade->GetCurrent(), expected[frame], 1e-5f) << frame;
        }
    }
    for (size_t i = 0; i < windows.size(); ++i)
    {
        fades[i]->Release();
        windows[i]->Release();
    }
}

// Two windows whose shade changes each take 10 ms: both effects of a frame step to the frame's
// reading, so the second is not timed by how long the first took (it was: 0.11 at the first
// frame); each step's own time still counts towards the next, 0.1, 0.22, 0.34 for both.
TEST_F(EffectBaseTest, EveryEffectOfAFrameStepsToTheFramesTime)
{
    cSlowShadeWindow* slow[2];
    FadeEffect* fades[2];
    for (int i = 0; i < 2; ++i)
    {
        slow[i] = NewAllocated<cSlowShadeWindow>("AxlWin/TestWindow", nullptr, mTime.mClock);
        slow[i]->AddRef();
        // The windows lie side by side, from 70 to 120 and from 130 to 180, both within the
        // screen's width of 200.
        slow[i]->SetArea({70.0f + float(i) * 60.0f, 10.0f, 120.0f + float(i) * 60.0f, 40.0f});
        ASSERT_TRUE(mpRoot->AddChild(slow[i]));
        fades[i] = MakeEffect<FadeEffect>();
        fades[i]->SetPeriod(1.0f);
        slow[i]->AddWinProc(fades[i]);
    }
    Frame(16); // settle at rest
    for (cSlowShadeWindow* window : slow)
    {
        window->mbSlow = true;
        window->SetFlags(kWinVisible, false);
    }
    // Both shade changes, 20 ms together, have passed by the time the next frame is read, so the
    // frames fall at 100, 220 and 340 ms of the run.
    const float expected[] = {0.1f, 0.22f, 0.34f};
    for (float want : expected)
    {
        Frame(100);
        EXPECT_NEAR(fades[0]->GetCurrent(), want, 1e-5f);
        EXPECT_NEAR(fades[1]->GetCurrent(), want, 1e-5f);
    }
    for (int i = 0; i < 2; ++i)
    {
        fades[i]->Release();
        slow[i]->Release();
    }
}

// A target set after the frame's reading was taken (here: the Update carries a reading from
// before the change) starts the run from that moment: the step moves by nothing, where a
// reading before the stopwatch's start once wrapped round to a jump to the target.
TEST_F(EffectBaseTest, AReadingFromBeforeTheTargetChangedMovesTheEffectByNothing)
{
    FadeEffect* fade = MakeEffect<FadeEffect>();
    fade->SetPeriod(1.0f);
    mpWindow->AddWinProc(fade);
    Frame(16);
    // Taken 5 ms before the target changes, so the reading is older than the start of the run.
    // Subtracting unsigned counters in that order would wrap to a huge elapsed time.
    const uint64_t reading = mTime.mClock.PerformanceCounter();
    mTime.mClock.AdvanceMilliseconds(5);
    mpWindow->SetFlags(kWinVisible, false);
    // Handed straight to the effect, because an update from the manager would carry a current
    // reading.
    WinMessage update = MakeMessage(kMsgUpdate, mpWindow);
    update.SetUInt64(kUpdateCounterParam, reading);
    fade->HandleMessage(update);
    EXPECT_LT(fade->GetCurrent(), 1e-5f);
    EXPECT_TRUE(fade->IsTicking());
    // The run counts from the moment of hiding: 250 ms give 0.25. Had the stale reading moved the
    // start back, the result would be 0.255.
    Frame(250);
    EXPECT_NEAR(fade->GetCurrent(), 0.25f, 1e-5f);
    fade->Release();
}

TEST_F(EffectBaseTest, TriggerZeroFadesTowardsOpaqueWhenHidden)
{
    FadeEffect* fade = MakeEffect<FadeEffect>();
    // Set before attaching, because attaching applies the target at once: the alpha below is 0
    // before any frame has run, although the period is 0.5 s.
    fade->SetTriggerType(0);
    fade->SetPeriod(0.5f);
    mpWindow->AddWinProc(fade);
    EXPECT_EQ(Alpha(mpWindow), 0u); // visible: target 1, fully applied
    mpWindow->SetFlags(kWinVisible, false);
    EXPECT_EQ(fade->GetTarget(), 0.0f);
    Frame(250);
    EXPECT_EQ(Alpha(mpWindow), 127u);
    Frame(300);
    EXPECT_EQ(Alpha(mpWindow), 255u);
    fade->Release();
}

TEST_F(EffectBaseTest, TheSpringFollowsItsStepsAndTheAlphaStaysInRange)
{
    // From spring_reference.py (20 frames of 1/60 s, period 0.5, damping 0.1).
    const float expected[20] = {0.0800000f, 0.2334400f, 0.4478979f, 0.7060951f, 0.9872883f, 1.2689360f, 1.5285056f,
                                1.7452755f, 1.9019898f, 1.9862316f, 1.9914063f, 1.9172583f, 1.7698779f, 1.5612020f,
                                1.3080474f, 1.0307553f, 0.7515574f, 0.4927932f, 0.2751231f, 0.1158785f};
    FadeEffect* fade = MakeEffect<FadeEffect>();
    fade->SetInterpolationType(kInterpolateSpring);
    fade->SetPeriod(0.5f);
    mpWindow->AddWinProc(fade);
    mpWindow->SetFlags(kWinVisible, false);
    for (int frame = 0; frame < 20; ++frame)
    {
        // 16,666,667 ns is one sixtieth of a second.
        mTime.mClock.Advance(16'666'667);
        mManager.ProcessMessages();
        // Stops at the first deviation, since a spring step builds on the one before and later
        // frames would only repeat the error.
        ASSERT_NEAR(fade->GetCurrent(), expected[frame], 1e-5f) << frame;
        // Above 1 the formula turns negative: 1.2689 would give about -68, which has to be held at
        // 0. Below 1 the fraction is cut off, so 0.08 gives 234.6 and an alpha of 234.
        if (expected[frame] > 1.0f)
            EXPECT_EQ(Alpha(mpWindow), 0u) << frame; // never wraps past transparent
        else
            EXPECT_EQ(Alpha(mpWindow), uint32_t((1.0f - expected[frame]) * 255.0f)) << frame;
    }
    fade->Release();
}

TEST_F(EffectBaseTest, AStrongSpringSettlesStopsTickingAndNotifies)
{
    FadeEffect* fade = MakeEffect<FadeEffect>();
    fade->SetInterpolationType(kInterpolateSpring);
    fade->SetPeriod(0.5f);
    fade->SetDamping(5.0f);
    mpWindow->AddWinProc(fade);
    Frame(16);
    mNoteTypes.clear();
    mpWindow->SetFlags(kWinVisible, false);
    int frames = 0;
    // The limit of 1000 frames turns a spring that never settles into a failed check instead of an
    // endless loop.
    while (fade->IsTicking() && frames < 1000)
    {
        Frame(200);
        ++frames;
    }
    EXPECT_LT(frames, 1000);
    // Exact, because a settled spring is put on its target and not left somewhere near it.
    EXPECT_EQ(fade->GetCurrent(), 1.0f);
    EXPECT_EQ(Alpha(mpWindow), 0u);
    EXPECT_EQ(mNoteTypes, (std::vector<uint32_t>{kMsgEffectStarted, kMsgEffectFinished}));
    // Leaving the update bit out of the mask is how a resting effect stops being sent updates.
    EXPECT_EQ(fade->GetEventMask() & kMaskUpdate, 0u);
    fade->Release();
}

TEST_F(EffectBaseTest, TheManualTriggerArmsOnceAndDisarms)
{
    FadeEffect* fade = MakeEffect<FadeEffect>();
    fade->SetTriggerType(99);
    mpWindow->AddWinProc(fade);
    // The window is visible and attached, yet the target stays 0: with type 99 only the trigger
    // message changes it.
    EXPECT_EQ(fade->GetTarget(), 0.0f);
    WinMessage arm = MakeMessage(kMsgEffectTrigger, mpWindow);
    // A nonzero parameter 0 arms the effect; the disarming message below leaves it unset.
    arm.SetUInt(0, 1);
    EXPECT_FALSE(fade->HandleMessage(arm));
    EXPECT_EQ(fade->GetTarget(), 1.0f);
    // The period is still its default of zero, so one frame completes the run.
    Frame(16);
    EXPECT_EQ(fade->GetCurrent(), 1.0f);
    // Armed already: nothing changes.
    EXPECT_FALSE(fade->HandleMessage(arm));
    EXPECT_FALSE(fade->IsTicking());
    WinMessage disarm = MakeMessage(kMsgEffectTrigger, mpWindow);
    fade->HandleMessage(disarm);
    EXPECT_EQ(fade->GetTarget(), 0.0f);
    EXPECT_TRUE(fade->IsTicking());
    // The manager never delivers it: the mask lacks 0x80.
    EXPECT_FALSE(MaskAccepts(fade->GetEventMask(), kMsgEffectTrigger));
    fade->Release();
}

TEST_F(EffectBaseTest, FocusTriggersFollowTheFocusWindow)
{
    FadeEffect* keyboard = MakeEffect<FadeEffect>();
    keyboard->SetTriggerType(5);
    FadeEffect* any = MakeEffect<FadeEffect>();
    any->SetTriggerType(9);
    mpWindow->AddWinProc(keyboard);
    mpWindow->AddWinProc(any);
    // The two types read the same focus in opposite ways: without it type 5 aims at 0 and type 9
    // at 1.
    EXPECT_EQ(keyboard->GetTarget(), 0.0f);
    EXPECT_EQ(any->GetTarget(), 1.0f);
    ASSERT_TRUE(mManager.SetFocus(0, mpWindow));
    EXPECT_EQ(keyboard->GetTarget(), 1.0f);
    EXPECT_EQ(any->GetTarget(), 0.0f);
    // The root is the window's parent, so this also shows that focus on an ancestor does not count
    // as focus on the window.
    ASSERT_TRUE(mManager.SetFocus(0, mpRoot));
    EXPECT_EQ(keyboard->GetTarget(), 0.0f);
    keyboard->Release();
    any->Release();
}

TEST_F(EffectBaseTest, InflateScalesTheWindowAsItRuns)
{
    InflateEffect* inflate = MakeEffect<InflateEffect>();
    inflate->SetTriggerType(99);
    inflate->SetScale(0.0f);
    inflate->SetPeriod(0.0f);
    mpWindow->AddWinProc(inflate);
    // Frames step the value, while the transform is rebuilt in Update, so Update has to follow
    // before the transform is read.
    mManager.Update();
    EXPECT_FLOAT_EQ(mpWindow->GetEffectTransform().At(0, 0), 1.0f);
    WinMessage arm = MakeMessage(kMsgEffectTrigger, mpWindow);
    arm.SetUInt(0, 1);
    inflate->HandleMessage(arm);
    Frame(16);
    mManager.Update();
    EXPECT_FLOAT_EQ(mpWindow->GetEffectTransform().At(0, 0), 0.03f);
    EXPECT_FLOAT_EQ(mpWindow->GetEffectTransform().At(1, 1), 0.03f);
    inflate->Release();
}

TEST_F(EffectBaseTest, InflateAsksForATransformPassOnlyWhenItsScaleChanges)
{
    // A linear run of 1 s in frames of 100 ms: the value goes 0.1, 0.2, 0.3, and the scale
    // (scale - 1) v + 1 is 1 all along for a scale of 1, and held to 1 within 3 % for 1.02
    // (1.002, 1.004, 1.006): no pass. For 1.2 the first step's 1.02 is held to 1 (no pass),
    // then 1.04 and 1.06 are drawn. A scale of 2 set to 1 after the first frame (drawn at 1.1)
    // asks for one more pass, drawn at 1, and then none.
    struct Case
    {
        float mScale;
        size_t mWantPasses;
        float mWantLast;
        // The default lets the other rows leave this out.
        bool mOneAfterFirstFrame = false;
    };
    // Scale 0 runs through 0.9, 0.8 and 0.7, all more than 3 % from 1, so it takes three passes
    // just as scale 2 does with 1.1, 1.2 and 1.3.
    const Case cases[] = {{1.0f, 0, 1.0f},  {1.02f, 0, 1.0f}, {1.2f, 2, 1.06f},
                          {2.0f, 3, 1.3f},  {0.0f, 3, 0.7f},  {2.0f, 2, 1.0f, true}};
    for (const Case& c : cases)
    {
        Window* window = Make();
        window->SetArea({10.0f, 10.0f, 60.0f, 40.0f});
        ASSERT_TRUE(mpRoot->AddChild(window));
        // Receives the window's transform messages, so the number recorded is the number of
        // passes.
        cRecordingWinProc passes{-10, kMaskTransform};
        window->AddWinProc(&passes);
        InflateEffect* inflate = MakeEffect<InflateEffect>();
        inflate->SetTriggerType(99);
        inflate->SetScale(c.mScale);
        inflate->SetPeriod(1.0f);
        window->AddWinProc(inflate);
        // Gets the pass caused by attaching out of the way, and the clear below then leaves only
        // those of the run.
        mManager.Update();
        passes.mTypes.clear();
        WinMessage arm = MakeMessage(kMsgEffectTrigger, window);
        arm.SetUInt(0, 1);
        inflate->HandleMessage(arm);
        for (int frame = 0; frame < 3; ++frame)
        {
            Frame(100);
            mManager.Update();
            if (frame == 0 && c.mOneAfterFirstFrame)
            {
                EXPECT_NEAR(window->GetEffectTransform().At(0, 0), 1.1f, 1e-4f);
                inflate->SetScale(1.0f);
            }
        }
        // The value advances the same way for every scale, so a case without passes has still been
        // running.
        EXPECT_NEAR(inflate->GetCurrent(), 0.3f, 1e-4f) << c.mScale;
        EXPECT_EQ(passes.mTypes.size(), c.mWantPasses) << c.mScale;
        EXPECT_NEAR(window->GetEffectTransform().At(0, 0), c.mWantLast, 1e-4f) << c.mScale;
        // The recorder is local to this iteration, so it must be detached before it goes out of
        // scope.
        window->RemoveWinProc(&passes);
        window->RemoveWinProc(inflate);
        mpRoot->RemoveChild(window);
        window->Release();
        inflate->Release();
    }
}

} // namespace
} // namespace Zo::AxlWin
