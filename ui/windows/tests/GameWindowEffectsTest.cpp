// The game's window effects on a fresh transform: rotation axes, the transform effect's
// scale floor, pivot, perspective and fade, and the material switch at one half.

#include "ui/windows/behaviours/GameWindowEffects.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/effects/EffectsManager.h"
#include "audio/game/ISoundSystem.h"
#include "effects/IEffectsWorld.h"
#include "graphics/core/maths/Transform.h"
#include "ui/windows/render/UIMaterial.h"
#include "ui/windows/render/UIWindowImages.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/slider/WinSlider.h"

#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinTransform.h"
#include "ui/controls/framework/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace OV::UI;
using namespace Zo::AxlWin;

namespace {

// Each case asks for a new identity, because the effects work on the transform handed to them:
// reusing one would mix the last case's turn or scale into the next result.
WinTransform Identity()
{
    WinTransform t;
    t.SetIdentity();
    return t;
}

// TransformPoint takes the destination before the source. This helper turns that round, so a call
// reads as "t moves p into q".
void Moved(const WinTransform& t, const float p[3], float out[3])
{
    t.TransformPoint(out, p);
}

// The effect comes back with one reference, taken here for the caller. Every test that calls this
// ends with a matching Release, and leaving that out would keep the effect alive past the test.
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

    // The pointer leads into the effect's own field array, so the later write to axis[1] changes
    // the effect without another GetFields call.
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
    // The angle is range * x + offset, and all three cases come to 90 degrees: 90 * 1 + 0, 0 * 0 +
    // 90 and 180 * 0.5 + 0. One set of expectations therefore serves them all.
    for (const Case& c : {Case{90.0f, 0.0f, 1.0f}, Case{0.0f, 90.0f, 0.0f}, Case{180.0f, 0.0f, 0.5f}}) {
        rotate->GetFields().mRange = c.range;
        rotate->GetFields().mOffset = c.offset;
        t = Identity();
        rotate->ApplyTransform(nullptr, t, c.x);
        Moved(t, p, q);
        EXPECT_NEAR(q[1], 2.0f, 1e-5f);
        // The point starts at x = 1, z = 3, so its squared distance from the y axis is 1 + 9 = 10.
        // Using the axis (0, 2, 0) without normalising it would change that figure.
        EXPECT_NEAR(q[0] * q[0] + q[2] * q[2], 10.0f, 1e-4f); // no stretch
        // A zero dot product accepts both (3, -1) and (-3, 1) for x and z, so the test fixes the
        // size of the turn but not its direction.
        EXPECT_NEAR(q[0] * 1.0f + q[2] * 3.0f, 0.0f, 1e-4f);  // at right angles to (1, 3)
    }
    rotate->Release();
}

TEST(GameWindowEffects, TheTransformEffectScalesByOneByDefaultAndNeverToZero)
{
    auto* effect = Make<cOVUITransformEffect>();
    // The scale flag is set even for an effect whose fields are untouched, which is why the later
    // flag checks combine it with the rotation or perspective flag.
    EXPECT_EQ(effect->GetTransformFlags(), kTransformScales);
    const float p[3] = {4.0f, -2.0f, 1.0f};
    float q[3] = {};
    WinTransform t = Identity();
    // With the default fields the progress should not matter, so a value in the middle of the
    // range is used rather than an end that might hide a dependence on x.
    effect->ApplyTransform(nullptr, t, 0.3f);
    Moved(t, p, q);
    EXPECT_FLOAT_EQ(q[0], 4.0f);
    EXPECT_FLOAT_EQ(q[1], -2.0f);
    EXPECT_FLOAT_EQ(q[2], 1.0f);

    effect->GetFields().mScaleRange = -1.0f;
    effect->GetFields().mScaleOffset = 1.0f;
    // The fields are written directly, with no setter to notice the change, so Recompute is called
    // before the effect is applied again. The other scale, rotation and perspective changes in
    // these tests follow the same order.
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
        // The scale works in the plane of the window only, so z keeps its value even where x and y
        // shrink to the floor.
        EXPECT_FLOAT_EQ(q[2], 1.0f) << c.x;
    }
    effect->Release();
}

TEST(GameWindowEffects, TheTransformEffectTurnsAboutItsPivotAndSkipsAPerspectiveOfNoDistance)
{
    auto* window = NewAllocated<Window>("test/Window", nullptr);
    window->AddRef();
    window->SetArea({0.0f, 0.0f, 100.0f, 50.0f});
    // The pivot is worked out from the window's size. If the area had not taken effect yet, the
    // expected pivot below would mean nothing, so the test stops here instead of going on.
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
    // The pivot is a fraction of the window measured from its centre, plus the offset: (0 - 0.5) *
    // 100 + 10 = -40 across and (0 - 0.5) * 50 + 0 = -25 down. A turn about that point has to
    // leave it where it is.
    const float pivot[3] = {-40.0f, -25.0f, 0.0f};
    float q[3] = {};
    Moved(t, pivot, q);
    EXPECT_NEAR(q[0], -40.0f, 1e-3f);
    EXPECT_NEAR(q[1], -25.0f, 1e-3f);
    const float centre[3] = {0.0f, 0.0f, 0.0f};
    // A transform that did nothing would also keep the pivot still, so a second point must move.
    // The centre lies (40, 25) from the pivot; a quarter turn takes it to (-65, 15) or (-15, -65),
    // and either way the two sizes add up to 80.
    Moved(t, centre, q);
    EXPECT_GT(std::fabs(q[0]) + std::fabs(q[1]), 1.0f); // the centre swings round it

    // Perspective range 1, offset -1: no distance at x = 1, so no term (and no infinity).
    auto* flat = Make<cOVUITransformEffect>();
    flat->GetFields().mPerspectiveRange = 1.0f;
    flat->GetFields().mPerspectiveOffset = -1.0f;
    flat->Recompute();
    // The flag reflects the fields and not the progress: it is set although the distance, 1 * x -
    // 1, falls to zero at x = 1.
    EXPECT_EQ(flat->GetTransformFlags(), kTransformScales | kTransformPerspective);
    t = Identity();
    flat->ApplyTransform(window, t, 1.0f);
    // The comparison is exact and covers all sixteen cells, so an infinity, a NaN or a small
    // leftover term from dividing by the zero distance would show in whichever cell it landed.
    const WinTransform identity = Identity();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(t.At(r, c), identity.At(r, c)) << r << "," << c;
    // At x = 0 the distance is -1: each row's fourth column gains minus its third.
    t = Identity();
    flat->ApplyTransform(window, t, 0.0f);
    // In an identity only the third row has a non-zero third column, so it is the one row where
    // the term shows: 0 + 1 * -1 = -1.
    EXPECT_FLOAT_EQ(t.At(2, 3), -1.0f);

    // The fade: white, alpha trunc((1 - x) 255).
    flat->GetFields().mFade = true;
    struct Case
    {
        float x;
        uint32_t shade;
    };
    // At x = 0.5 the alpha is 127.5, cut down to 127 or 0x7F; rounding would give 0x80. At x = 1
    // the alpha is 0 while the colour channels stay white.
    for (const Case& c : {Case{0.0f, 0xFFFFFFFFu}, Case{0.5f, 0x7FFFFFFFu}, Case{1.0f, 0x00FFFFFFu}}) {
        // Apply is used here instead of ApplyTransform because the fade ends up in the window's
        // shade colour and not in the matrix.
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
    // The resting value is exactly one half, which lets the first step count as a crossing in
    // either direction. Starting from 0 would make a first step to 0 no crossing at all.
    EXPECT_EQ(effect->GetLastProgress(), 0.5f);
    struct Step
    {
        float x;
        uint32_t switches; // after the step
        bool on;
    };
    // The steps run in order on one effect, each depending on the progress the last one left.
    // Going up, the switch needs a last value of at most one half and a new one above it; going
    // down, a last value of at least one half and a new one below it. So 0.5 to 0.7 chooses "on" a
    // second time and raises the count to 3, although "on" was already the choice.
    const Step steps[] = {
        {0.0f, 1, false}, // from the resting one half downward: "off"
        {0.25f, 1, false}, {0.5f, 1, false}, {0.6f, 2, true}, {0.9f, 2, true},
        {1.0f, 2, true},  {0.5f, 2, true}, // one half is no crossing downward
        {0.7f, 3, true},                     // but from one half upward chooses "on" again
        {0.4f, 4, false},
    };
    for (const Step& s : steps) {
        // No window is needed for the choice: the switch count and the last choice move on even
        // when there is nothing to give a material to.
        effect->Apply(nullptr, s.x);
        EXPECT_EQ(effect->GetSwitchCount(), s.switches) << s.x;
        EXPECT_EQ(effect->LastChoiceWasOn(), s.on) << s.x;
    }
    effect->Release();
}

TEST(GameWindowEffects, TheMaterialFlagCarriesTheChoiceToTheOwnMaterialsBelow)
{
    struct Case
    {
        bool flag;
        const char16_t* child; // the child's material name after the switch
    };
    // Without the flag the child keeps its own material; with it the child takes the parent's new
    // one. The parent itself changes in both cases.
    for (const Case& c : {Case{false, u"Child_Glow"}, Case{true, u"UI_Off"}}) {
        auto* window = NewAllocated<Window>("test/Window", nullptr);
        auto* child = NewAllocated<Window>("test/Window", nullptr);
        window->AddRef();
        child->AddRef();
        SetWindowMaterial(window, u"Parent_Glow");
        SetWindowMaterial(child, u"Child_Glow"); // the child has a material of its own
        window->AddChild(child);
        auto* effect = Make<cOVUIMaterialEffect>();
        effect->GetFields().mOff.Assign(u"UI_Off");
        effect->GetFields().mFlag = c.flag;
        // The effect rests at one half, so a first progress of 0 is a crossing downward and picks
        // mOff. The material names are read after ApplyPending, which carries the choice out.
        effect->Apply(window, 0.0f);
        effect->ApplyPending();
        EXPECT_EQ(AsUIMaterial(window->GetRenderState())->GetName(), u"UI_Off") << c.flag;
        EXPECT_EQ(AsUIMaterial(child->GetRenderState())->GetName(), c.child) << c.flag;
        effect->Release();
        child->Release();
        window->Release();
    }
}

} // namespace

namespace {

// Records the UI sound calls.
class cRecordingSound final : public ISoundSystem
{
public:
    void SelectListener(uint32_t) override {}
    void PostEvent(uint32_t, uint32_t, uint32_t, uint32_t, float) override {}
    void SetListenerPosition(const float[3]) override {}
    // New voices count up from 1, far from the default voice 900, so the recorded number tells
    // which way a sound was started. Zero is never handed out and can stand for "no voice".
    uint32_t NewVoice() override { return ++mVoices; }
    uint32_t GetDefaultVoice() override { return 900; }
    void StartSoundOnVoice(uint32_t id, uint32_t voice) override { mCalls.push_back({"start", id, voice, 0.0f}); }
    // The flag is folded into the recorded name: any non-zero value reads "stop now" and zero
    // reads "stop", so a test can tell the two apart by comparing one string.
    void StopVoice(uint32_t voice, uint32_t stopFlag) override
    {
        mCalls.push_back({stopFlag ? "stop now" : "stop", 0, voice, 0.0f});
    }
    void ReleaseVoice(uint32_t voice) override { mCalls.push_back({"release", 0, voice, 0.0f}); }
    void SetGlobalProperty(uint32_t id, float value) override { mCalls.push_back({"global", id, 0, value}); }

    // Calls of different kinds share this record in the order they came in. A field that a call
    // does not have is stored as 0, such as the voice of a "global" entry or the id of a
    // "release".
    struct Call
    {
        std::string what;
        uint32_t id, voice;
        float value;
    };
    std::vector<Call> mCalls;
    uint32_t mVoices = 0;
};

TEST(GameWindowEffects, ASoundEffectPlaysItsSoundOnItsTriggerOnlyWithAName)
{
    cRecordingSound sound;
    // The sound system is held as a global pointer to an object on this test's stack, so it has to
    // be cleared again before the test returns.
    SetUISoundSystem(&sound);
    auto* button = NewAllocated<Window>("test/Window", nullptr);
    button->AddRef();
    auto* effect = Make<cOVUISoundEffect>();
    EXPECT_EQ(effect->GetTriggerType(), 1000);
    WinMessage click = MakeMessage(kMsgButtonClick, button, button);
    effect->HandleMessage(click);
    EXPECT_TRUE(sound.mCalls.empty()) << "no name, no sound";
    // An empty name gives the id 0 and not the hash's starting value, so "no name" can be told
    // from a real sound by the id alone.
    effect->SetSoundName(u"");
    EXPECT_EQ(effect->GetSoundId(), 0u);

    // FNV-1 of "click" from 0x811c9dc5, worked out by a script: 0x5E71AB9B.
    effect->SetSoundName(u"click");
    EXPECT_EQ(effect->GetSoundId(), 0x5E71AB9Bu);
    effect->HandleMessage(click);
    ASSERT_EQ(sound.mCalls.size(), 1u);
    EXPECT_EQ(sound.mCalls[0].what, "start");
    // In the effect's initial mode the sound goes to the default voice, and no voice of its own is
    // asked for.
    EXPECT_EQ(sound.mCalls[0].voice, 900u);
    // A mouse-down is not this effect's trigger.
    WinMessage down = MakeMessage(kMsgMouseDown, button, button);
    effect->HandleMessage(down);
    EXPECT_EQ(sound.mCalls.size(), 1u);

    // Mode 1 keeps a new voice; mode 3 stops it at once and gives it back.
    effect->GetFields().mMode = 1;
    // This click records one more start, on new voice 1, making two calls. The mode 3 click then
    // adds a stop and a release and no start, making four; hence the checks at indexes 2 and 3.
    effect->HandleMessage(click);
    EXPECT_EQ(effect->GetVoice(), 1u);
    effect->GetFields().mMode = 3;
    effect->HandleMessage(click);
    // Zero means that no voice is held any more. A number kept after the release would point at a
    // voice the effect no longer owns.
    EXPECT_EQ(effect->GetVoice(), 0u);
    ASSERT_EQ(sound.mCalls.size(), 4u);
    EXPECT_EQ(sound.mCalls[2].what, "stop now");
    EXPECT_EQ(sound.mCalls[3].what, "release");
    effect->Release();
    button->Release();
    SetUISoundSystem(nullptr);
}

TEST(GameWindowEffects, ASliderOfNoSpanSetsItsPropertyFromTheSmallestSpan)
{
    cRecordingSound sound;
    SetUISoundSystem(&sound);
    auto* slider = NewAllocated<WinSlider>("test/Slider", nullptr);
    slider->AddRef();
    slider->SetMaximum(0, false);
    slider->SetMinimum(0, false);
    slider->SetValue(0, false);
    auto* effect = Make<cOVUISoundEffect>();
    effect->SetSoundName(u"volume");
    // Trigger type 1003 answers the slider's value message, as the initial type 1000 answers a
    // button click. The effect has to be switched over before the message is sent.
    effect->SetTriggerType(1003);
    effect->GetFields().mMode = 5;
    WinMessage value = MakeMessage(kMsgSliderValue, slider, slider);
    effect->HandleMessage(value);
    ASSERT_EQ(sound.mCalls.size(), 1u);
    EXPECT_EQ(sound.mCalls[0].what, "global");
    // 0 / 0 would give NaN, which equals nothing, not even itself, so this check would fail if the
    // span were not kept above zero.
    EXPECT_EQ(sound.mCalls[0].value, 0.0f) << "0 / 2^-16, not 0 / 0";
    effect->Release();
    slider->Release();
    SetUISoundSystem(nullptr);
}

} // namespace

namespace {

class cRecordingInstance final : public IEffectInstance
{
public:
    // The count is kept for inspection and nothing is deleted at zero, because the instance is a
    // plain member of the recording manager. It starts at 0, so a return to 0 means each reference
    // handed out came back.
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    bool StartEffect(int32_t) override { return ++mStarts, true; }
    bool StopEffect(int32_t) override { return ++mStops, true; }
    void SetTransform(const Transform&) override { ++mPlaced; }
    void SetHidden(bool) override {}
    void SetOwner(int32_t, void*) override {}
    int32_t mRefs = 0, mStarts = 0, mStops = 0, mPlaced = 0;
};

class cRecordingEffects final : public EffectsManager
{
public:
    void Update(float, float) override {}
    void SetEffectFlag(int32_t, bool) override {}
    int32_t ListDependencies(uint32_t, uint32_t, PreloadItem*, int32_t) override { return 0; }
    void SetParticleMotionCallback(int32_t, ParticleMotionCallback) override {}
    // The caller receives a reference already added for it and must release it. Every id yields
    // the same instance, so its counters cover whatever effects were created.
    bool CreateEffect(uint32_t effectId, IEffectInstance*& out) override
    {
        mIds.push_back(effectId);
        mInstance.AddRef();
        out = &mInstance;
        return true;
    }
    std::vector<uint32_t> mIds;
    cRecordingInstance mInstance;
};

// Reports success and leaves the transform alone, so a visual effect can be placed without a
// camera or a view.
bool PlaceAnywhere(float, float, Transform&)
{
    return true;
}

TEST(GameWindowEffects, AVisualEffectRunsWhileTheProgressIsAboveOneHalf)
{
    cRecordingEffects effects;
    EffectsManager* before = GetEffectsManager();
    SetEffectsManager(&effects);
    SetUIEffectPlacement(&PlaceAnywhere);
    auto* window = NewAllocated<Window>("test/Window", nullptr);
    window->AddRef();
    auto* plexa = Make<cOVUIPlexaEffect>();
    plexa->Apply(window, 1.0f);
    EXPECT_TRUE(effects.mIds.empty()) << "no name, no effect";
    plexa->GetFields().mName.Assign(u"Sparkle");
    // Nothing starts at 0.2 or at 0.5, which is not above one half. 0.7 creates and starts the
    // effect, 1.0 finds it running, and going back to 0.5 does not end it. That gives one
    // creation, one start and one placement for five calls.
    for (float x : {0.2f, 0.5f, 0.7f, 1.0f, 0.5f})
        plexa->Apply(window, x);
    // The lower-case FNV-1 of "sparkle", worked out by a script: 0xFAB75205.
    ASSERT_EQ(effects.mIds.size(), 1u);
    EXPECT_EQ(effects.mIds[0], 0xFAB75205u);
    EXPECT_EQ(effects.mInstance.mStarts, 1);
    EXPECT_EQ(effects.mInstance.mPlaced, 1);
    // The first value below one half stops the effect and gives its reference back, leaving the
    // count at 0 and the effect's own pointer null.
    plexa->Apply(window, 0.4f);
    EXPECT_EQ(effects.mInstance.mStops, 1);
    EXPECT_EQ(effects.mInstance.mRefs, 0);
    EXPECT_EQ(plexa->GetInstance(), nullptr);
    plexa->Release();
    window->Release();
    // The placement function and the effects manager are both global. The manager is a local of
    // this test, so the earlier one must be back in place before it goes away.
    SetUIEffectPlacement(nullptr);
    SetEffectsManager(before);
}

} // namespace

TEST(GameWindowEffects, AVisualEffectSitsTenPastTheNearPlaneOnTheCameraRay)
{
    struct Case
    {
        float origin[3];
        float direction[3];
        float nearPlane;
        float point[3];
    };
    // The distance is the near plane plus 10. In the first case that is 15, a step of (0, 9, 12)
    // from (1, 2, 3); in the second the near plane is 0, which leaves 10 along negative x.
    const Case cases[] = {
        {{1, 2, 3}, {0, 0.6f, 0.8f}, 5.0f, {1, 11, 15}}, // 15 along (0, 0.6, 0.8)
        {{0, 0, 0}, {-1, 0, 0}, 0.0f, {-10, 0, 0}},
    };
    for (const Case& c : cases) {
        Transform placed;
        // The scale begins at 3 so that the later check for 1 proves the placement resets it and
        // does not merely leave a default alone.
        placed.SetScale(3.0f);
        PlaceOnCameraRay(c.origin, c.direction, c.nearPlane, placed);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(placed.mPosition[i], c.point[i]) << i;
        EXPECT_FLOAT_EQ(placed.mScale, 1.0f);
    }
    Transform unused;
    // With no viewer there is no ray to place anything on, and the call reports that by returning
    // false.
    EXPECT_FALSE(PlaceOnViewerRay(nullptr, 10.0f, 10.0f, unused));
}
