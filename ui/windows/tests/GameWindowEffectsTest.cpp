// The game's window effects on a fresh transform: rotation axes, the transform effect's
// scale floor, pivot, perspective and fade, and the material switch at one half.

#include "ui/windows/behaviours/GameWindowEffects.h"

#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinTransform.h"
#include "ui/controls/framework/Window.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace OV::UI;
using namespace Zo::AxlWin;

namespace {

WinTransform Identity()
{
    WinTransform t;
    t.SetIdentity();
    return t;
}

void Moved(const WinTransform& t, const float p[3], float out[3])
{
    t.TransformPoint(out, p);
}

template <typename T>
T* Make()
{
    T* effect = NewAllocated<T>("test/Effect", nullptr);
    effect->AddRef();
    return effect;
}

TEST(GameWindowEffects, ARotateEffectWithoutAxisDoesNothingAndAScaledAxisTurnsAboutItAlone)
{
    auto* rotate = Make<cOVUIRotateEffect>();
    const float p[3] = {1.0f, 2.0f, 3.0f};
    float q[3] = {};

    float* axis = rotate->GetFields().mAxis;
    axis[0] = axis[1] = axis[2] = 0.0f;
    WinTransform t = Identity();
    rotate->ApplyTransform(nullptr, t, 1.0f);
    Moved(t, p, q);
    EXPECT_FLOAT_EQ(q[0], 1.0f);
    EXPECT_FLOAT_EQ(q[1], 2.0f);
    EXPECT_FLOAT_EQ(q[2], 3.0f);

    // (0, 2, 0): a quarter turn about y alone, whatever the axis' length; the same from the
    // offset at x = 0.
    axis[1] = 2.0f;
    struct Case
    {
        float range, offset, x;
    };
    for (const Case& c : {Case{90.0f, 0.0f, 1.0f}, Case{0.0f, 90.0f, 0.0f}, Case{180.0f, 0.0f, 0.5f}}) {
        rotate->GetFields().mRange = c.range;
        rotate->GetFields().mOffset = c.offset;
        t = Identity();
        rotate->ApplyTransform(nullptr, t, c.x);
        Moved(t, p, q);
        EXPECT_NEAR(q[1], 2.0f, 1e-5f);
        EXPECT_NEAR(q[0] * q[0] + q[2] * q[2], 10.0f, 1e-4f); // no stretch
        EXPECT_NEAR(q[0] * 1.0f + q[2] * 3.0f, 0.0f, 1e-4f);  // at right angles to (1, 3)
    }
    rotate->Release();
}

TEST(GameWindowEffects, TheTransformEffectScalesByOneByDefaultAndNeverToZero)
{
    auto* effect = Make<cOVUITransformEffect>();
    EXPECT_EQ(effect->GetTransformFlags(), kTransformScales);
    const float p[3] = {4.0f, -2.0f, 1.0f};
    float q[3] = {};
    WinTransform t = Identity();
    effect->ApplyTransform(nullptr, t, 0.3f);
    Moved(t, p, q);
    EXPECT_FLOAT_EQ(q[0], 4.0f);
    EXPECT_FLOAT_EQ(q[1], -2.0f);
    EXPECT_FLOAT_EQ(q[2], 1.0f);

    effect->GetFields().mScaleRange = -1.0f;
    effect->GetFields().mScaleOffset = 1.0f;
    effect->Recompute();
    struct Case
    {
        float x, scale;
    };
    // s = 1 - x, at least 0.001, and exactly the end value within 0.001 of it.
    for (const Case& c : {Case{1.0f, 0.001f}, Case{0.9995f, 0.001f}, Case{0.5f, 0.5f}, Case{0.0f, 1.0f}}) {
        t = Identity();
        effect->ApplyTransform(nullptr, t, c.x);
        Moved(t, p, q);
        EXPECT_NEAR(q[0], 4.0f * c.scale, 1e-6f) << c.x;
        EXPECT_NEAR(q[1], -2.0f * c.scale, 1e-6f) << c.x;
        EXPECT_FLOAT_EQ(q[2], 1.0f) << c.x;
    }
    effect->Release();
}

TEST(GameWindowEffects, TheTransformEffectTurnsAboutItsPivotAndSkipsAPerspectiveOfNoDistance)
{
    auto* window = NewAllocated<Window>("test/Window", nullptr);
    window->AddRef();
    window->SetArea({0.0f, 0.0f, 100.0f, 50.0f});
    ASSERT_FLOAT_EQ(window->GetRealArea().mRight, 100.0f);

    auto* effect = Make<cOVUITransformEffect>();
    effect->GetFields().mRotationRange = 90.0f;
    effect->GetFields().mPivot[0] = 0.0f; // the left edge, 50 left of the centre
    effect->GetFields().mPivot[1] = 0.0f; // the top, 25 above it
    effect->GetFields().mPivotOffset[0] = 10.0f;
    effect->Recompute();
    EXPECT_EQ(effect->GetTransformFlags(), kTransformScales | kTransformRotatesZ);
    EXPECT_EQ(effect->GetAxisCount(), 1u);
    WinTransform t = Identity();
    effect->ApplyTransform(window, t, 1.0f);
    const float pivot[3] = {-40.0f, -25.0f, 0.0f};
    float q[3] = {};
    Moved(t, pivot, q);
    EXPECT_NEAR(q[0], -40.0f, 1e-3f);
    EXPECT_NEAR(q[1], -25.0f, 1e-3f);
    const float centre[3] = {0.0f, 0.0f, 0.0f};
    Moved(t, centre, q);
    EXPECT_GT(std::fabs(q[0]) + std::fabs(q[1]), 1.0f); // the centre swings round it

    // Perspective range 1, offset -1: no distance at x = 1, so no term (and no infinity).
    auto* flat = Make<cOVUITransformEffect>();
    flat->GetFields().mPerspectiveRange = 1.0f;
    flat->GetFields().mPerspectiveOffset = -1.0f;
    flat->Recompute();
    EXPECT_EQ(flat->GetTransformFlags(), kTransformScales | kTransformPerspective);
    t = Identity();
    flat->ApplyTransform(window, t, 1.0f);
    const WinTransform identity = Identity();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(t.At(r, c), identity.At(r, c)) << r << "," << c;
    // At x = 0 the distance is -1: each row's fourth column gains minus its third.
    t = Identity();
    flat->ApplyTransform(window, t, 0.0f);
    EXPECT_FLOAT_EQ(t.At(2, 3), -1.0f);

    // The fade: white, alpha trunc((1 - x) 255).
    flat->GetFields().mFade = true;
    struct Case
    {
        float x;
        uint32_t shade;
    };
    for (const Case& c : {Case{0.0f, 0xFFFFFFFFu}, Case{0.5f, 0x7FFFFFFFu}, Case{1.0f, 0x00FFFFFFu}}) {
        flat->Apply(window, c.x);
        EXPECT_EQ(window->GetShadeColor(), c.shade) << c.x;
    }
    flat->Release();
    effect->Release();
    window->Release();
}

TEST(GameWindowEffects, AMaterialEffectSwitchesOnceOnEachCrossingOfOneHalf)
{
    auto* effect = Make<cOVUIMaterialEffect>();
    EXPECT_EQ(effect->GetLastProgress(), 0.5f);
    struct Step
    {
        float x;
        uint32_t switches; // after the step
        bool on;
    };
    const Step steps[] = {
        {0.0f, 1, false}, // from the resting one half downward: "off"
        {0.25f, 1, false}, {0.5f, 1, false}, {0.6f, 2, true}, {0.9f, 2, true},
        {1.0f, 2, true},  {0.5f, 2, true}, // one half is no crossing downward
        {0.7f, 3, true},                     // but from one half upward chooses "on" again
        {0.4f, 4, false},
    };
    for (const Step& s : steps) {
        effect->Apply(nullptr, s.x);
        EXPECT_EQ(effect->GetSwitchCount(), s.switches) << s.x;
        EXPECT_EQ(effect->LastChoiceWasOn(), s.on) << s.x;
    }
    effect->Release();
}

} // namespace
