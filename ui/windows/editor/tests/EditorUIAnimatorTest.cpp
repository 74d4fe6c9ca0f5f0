// Expected curve values worked out with Python's math module.
#include "ui/windows/editor/EditorUIAnimator.h"

#include "app/kernel/assets/ICursorManager.h"
#include "editor/model/EditorSingletons.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/IAnimatedPart.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/world/IEditorModelWorld.h"
#include "ui/windows/IUIWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using OV::Editor::cEditorUIAnimator;

namespace {

// Keeps the cursor ids in the order they were set, so a test can compare the whole sequence of a
// fade.
class cRecordingCursors final : public ICursorManager
{
public:
    bool SetActiveCursor(uint32_t cursorId) override
    {
        mShown.push_back(cursorId);
        return true;
    }
    std::vector<uint32_t> mShown;
};

// A window that stores its shade colour and counts references without ever deleting itself, so it
// can live on the stack. The count starts at 1 for the test; 2 means the animator holds the window
// as well.
class cShadeWindow final : public IUIWindow
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    void GetArea(float area[4]) override { area[0] = area[1] = area[2] = area[3] = 0; }
    void SetArea(const float*) override {}
    void SetSize(float, float) override {}
    // Counted so that a test can show that the animator changes no window flag, such as one that
    // would hide the window.
    void SetFlag(uint32_t, bool) override { ++mFlagCalls; }
    void SetCaption(const std::u16string&) override {}
    void SetMaterial(IUIMaterial*) override {}
    void SetEventOwner(IUIWindowEvents*) override {}
    bool AddChild(IUIWindow*) override { return false; }
    bool RemoveChild(IUIWindow*) override { return false; }
    void RequestRedraw() override {}
    void SetShadeColor(uint32_t argb) override { mShade = argb; }
    uint32_t GetShadeColor() override { return mShade; }

    int32_t mRefs = 1;
    int32_t mFlagCalls = 0;
    uint32_t mShade = 0xFFFFFFFFu;
};

// A part that stores what the animator writes and, like the window above, only counts its
// references. Its getters return the stored values, so a new track starts from wherever the last
// one left the part.
class cPart final : public IAnimatedPart
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    float GetScale() const override { return mScale; }
    void SetScale(float scale) override { mScale = scale; }
    void GetPosition(float (&position)[3]) const override
    {
        for (int i = 0; i < 3; ++i)
            position[i] = mPosition[i];
    }
    void SetPosition(const float position[3]) override
    {
        for (int i = 0; i < 3; ++i)
            mPosition[i] = position[i];
    }
    void GetRotation(Matrix3& rotation) const override { rotation = mRotation; }
    // Replaces position, rotation and the extra values together; scale and opacity keep their
    // values.
    void SetTransform(const Transform& transform, const std::vector<float>& extra) override
    {
        SetPosition(transform.mPosition);
        mRotation = transform.mRotation;
        mExtra = extra;
    }
    float GetOpacity() const override { return mOpacity; }
    // Visibility is stored apart from opacity, because the caller decides it and the part does not
    // derive it from a zero.
    void SetOpacity(float opacity, bool visible) override
    {
        mOpacity = opacity;
        mVisible = visible;
    }

    int32_t mRefs = 1;
    float mScale = 1;
    float mPosition[3] = {};
    Matrix3 mRotation;
    std::vector<float> mExtra;
    float mOpacity = 1;
    bool mVisible = true;
};

} // namespace

TEST(EditorUIAnimator, OvershootPeaksThenLands)
{
    cEditorUIAnimator animator;
    float value = 0;
    // Durations are in seconds but Update takes milliseconds, so the steps 785 + 100 + 115 add up
    // to exactly this one second.
    animator.AnimateFloat(&value, 1.0f, 1.0f, cEditorUIAnimator::kCurveOvershoot);
    animator.Update(785); // math: 1.1 sin(0.785 (pi - asin(1/1.1))) = 1.0999999
    EXPECT_NEAR(value, 1.1f, 1e-3f);
    animator.Update(100); // past the peak, still above the end
    // By the same formula the value at 0.885 is about 1.078.
    EXPECT_GT(value, 1.0f);
    EXPECT_LT(value, 1.1f);
    animator.Update(115);
    EXPECT_FLOAT_EQ(value, 1.0f);
    // A finished track is removed, and tracks are looked up by the address of the value they
    // drive.
    EXPECT_FALSE(animator.HasTracks(&value));
}

TEST(EditorUIAnimator, SpringEndsOnlyNearItsEnd)
{
    cEditorUIAnimator animator;
    float value = 0;
    // The seven steps below take 112 ms, longer than this 100 ms duration, yet the track must go
    // on: a spring ends by closeness to its end value, not by time. The first step gives v = 1 and
    // x = 0.016, the second v = 0.984 + 0.9 = 1.884 and x = 0.046.
    animator.AnimateFloat(&value, 1.0f, 0.1f, cEditorUIAnimator::kCurveSpring);
    // math: v = (1 - x) + 0.9 v, x += v 0.016 gives x = 0.343 after 7 steps, past the duration.
    for (int i = 0; i < 7; ++i)
        animator.Update(16);
    EXPECT_NEAR(value, 0.3430473f, 1e-4f);
    EXPECT_TRUE(animator.HasTracks(&value));
    float before = value;
    int steps = 7;
    // The step limit keeps a spring that never settles from hanging the test.
    while (animator.HasTracks(&value) && steps < 1000) {
        before = value;
        animator.Update(16);
        ++steps;
    }
    EXPECT_EQ(steps, 44); // math: the first step that starts within 0.005 of the end
    // The value before the last step was already within 0.005 of the end; that last step then sets
    // the end value exactly.
    EXPECT_LE(std::fabs(before - 1.0f), 0.005f);
    EXPECT_FLOAT_EQ(value, 1.0f);
}

TEST(EditorUIAnimator, TrackWithoutDurationLandsAtOnce)
{
    cEditorUIAnimator animator;
    for (float duration : {0.0f, -2.0f}) {
        float value = 3;
        animator.AnimateFloat(&value, 7.0f, duration, 1);
        // No time passes here, so the value can reach 7 only because a duration of zero or less
        // ends the track at once.
        animator.Update(0);
        EXPECT_FLOAT_EQ(value, 7.0f);
        EXPECT_FALSE(animator.HasTracks(&value));
    }
}

TEST(EditorUIAnimator, CursorFadeStepsThroughTheAlphaCursors)
{
    cEditorUIAnimator animator;
    cRecordingCursors cursors;
    animator.SetCursorManager(&cursors);
    animator.Init();
    animator.FadeCursor(cEditorUIAnimator::kCursorIdDefault, 1.0f, 1.0f, 1);
    // After this half step the updates fall at 0.15, 0.25 and so on up to 0.95, and each of those
    // nine shows the next alpha cursor, from 0x1012 to 0x101A. The one at 1.05 is past the end and
    // shows the full cursor 0x1001.
    animator.Update(50);
    for (int i = 0; i < 10; ++i)
        animator.Update(100);
    // The fade is already over, so this update must not add another cursor to the list.
    animator.Update(100);
    const std::vector<uint32_t> expected = {0x1002, 0x1012, 0x1013, 0x1014, 0x1015, 0x1016,
                                            0x1017, 0x1018, 0x1019, 0x101A, 0x1001};
    EXPECT_EQ(cursors.mShown, expected);
    // Type 0 means that no cursor fade is running.
    EXPECT_EQ(animator.GetCursorTrack().mType, 0);

    // A fade from an alpha variant of the centre cursor starts at its level.
    cursors.mShown.clear();
    animator.FadeCursor(0x101Du, 0.0f, 1.0f, 1);
    EXPECT_EQ(animator.GetCursorTrack().mType, cEditorUIAnimator::kCursorCentre);
    EXPECT_FLOAT_EQ(animator.GetCursorTrack().mStart, 0.3f);
    // One update past the whole duration goes straight to the final cursor, with no alpha levels
    // in between.
    animator.Update(2000);
    EXPECT_EQ(cursors.mShown, std::vector<uint32_t>{0x1005});
}

TEST(EditorUIAnimator, WindowAlphaToZeroKeepsTheWindowShown)
{
    cEditorUIAnimator animator;
    cShadeWindow window;
    window.mShade = 0xFF336699u;
    animator.AnimateWindowColour(&window, cEditorUIAnimator::kWindowAlpha, 0.0f, 1.0f, 1);
    // The animator holds a reference of its own while the track runs and gives it back when the
    // track ends.
    EXPECT_EQ(window.mRefs, 2);
    animator.Update(500); // 127.5 rounds to 128
    // Only the top byte, the alpha, changes: 128 is 0x80, and the colour 336699 stays as it was.
    EXPECT_EQ(window.mShade, 0x80336699u);
    animator.Update(500);
    EXPECT_EQ(window.mShade, 0x00336699u);
    // At alpha 0 the window is fully transparent but not hidden, since no flag was touched.
    EXPECT_EQ(window.mFlagCalls, 0);
    EXPECT_EQ(window.mRefs, 1);
    animator.AnimateWindowColour(&window, 1, 0.5f, 1.0f, 1); // red 0x33 to 128
    animator.Update(1000);
    // Red becomes 0x80, while alpha stays at the 0 left by the earlier fade: a track writes only
    // its own channel.
    EXPECT_EQ(window.mShade, 0x00806699u);
}

TEST(EditorUIAnimator, InstanceBrightnessToZeroHidesIt)
{
    cEditorUIAnimator animator;
    EditorInstance instance;
    instance.mUseCount = 1;
    animator.AnimateInstance(&instance, cEditorUIAnimator::kInstanceBrightness, 0.0f, 1.0f, 1);
    // Adding 1 to the X parameter selects Y, which is mPosition[1]. It moves from 0 to 4 in two
    // seconds, so it is at 1 after 500 ms and at 2 after 1000 ms.
    animator.AnimateInstance(&instance, cEditorUIAnimator::kInstancePositionX + 1, 4.0f, 2.0f, 1);
    // Two tracks on the same instance share one use count.
    EXPECT_EQ(instance.mUseCount, 2);
    animator.Update(500);
    EXPECT_FLOAT_EQ(instance.mBrightness, 0.5f);
    EXPECT_TRUE(instance.mFlags & EditorInstance::kFlagVisible);
    EXPECT_FLOAT_EQ(instance.mTransform.mPosition[1], 1.0f);
    animator.Update(500);
    EXPECT_FLOAT_EQ(instance.mBrightness, 0.0f);
    // The visible flag is cleared only when brightness reaches 0; at 0.5 the instance was still
    // shown.
    EXPECT_FALSE(instance.mFlags & EditorInstance::kFlagVisible);
    // Restarting the position track in place: from 2 to 0 over one second.
    animator.AnimateInstance(&instance, cEditorUIAnimator::kInstancePositionX + 1, 0.0f, 1.0f, 1);
    animator.Update(500);
    // Halfway from 2 to 0. A track that kept its first start value of 0 would give 0 here.
    EXPECT_FLOAT_EQ(instance.mTransform.mPosition[1], 1.0f);
    animator.Update(500);
    EXPECT_FLOAT_EQ(instance.mTransform.mPosition[1], 0.0f);
    EXPECT_FALSE(animator.HasTracks(&instance));
    EXPECT_EQ(instance.mUseCount, 1);
}

TEST(EditorUIAnimator, PartTracks)
{
    cEditorUIAnimator animator;
    cPart part;
    part.mScale = 2;
    animator.AnimatePartValue(&part, cEditorUIAnimator::kPartPositionX, 10.0f, 1.0f, 1);
    // AnimatePart drops the position track and scales from the current 2 to 4.
    animator.AnimatePart(&part, cEditorUIAnimator::kPartScale, 4.0f, 1.0f, 1);
    // One reference for the part, although two animations were requested.
    EXPECT_EQ(part.mRefs, 2);
    animator.Update(250);
    // A quarter of the way from 2 to 4 is 2.5. The dropped position track would have moved X to
    // 2.5 as well, so the 0 below shows that it is gone.
    EXPECT_FLOAT_EQ(part.mScale, 2.5f);
    EXPECT_FLOAT_EQ(part.mPosition[0], 0.0f);
    // Unlike AnimatePart, this call leaves the running scale track alone, and scale still reaches
    // 4 below.
    animator.AnimatePartValue(&part, cEditorUIAnimator::kPartOpacity, 0.0f, 0.5f, 1);
    // Completes the scale's second, 250 + 750 ms, and runs past the opacity's half second, which
    // must stop at 0 and not go below.
    animator.Update(750);
    EXPECT_FLOAT_EQ(part.mScale, 4.0f);
    EXPECT_FLOAT_EQ(part.mOpacity, 0.0f);
    EXPECT_FALSE(part.mVisible);
    EXPECT_EQ(part.mRefs, 1);

    // Half way to a quarter turn about z: an eighth turn, half the way.
    Transform end;
    const float turn[3] = {4, 0, 0};
    end.SetPosition(turn);
    Matrix3 quarter;
    // Cosine 0 and sine 1 of a quarter turn go into the upper left 2 x 2 block; the other elements
    // keep their defaults.
    quarter.m[0] = 0, quarter.m[1] = 1, quarter.m[3] = -1, quarter.m[4] = 0;
    end.SetRotation(quarter);
    animator.AnimatePartTransform(&part, {1.5f}, end, 2.0f, 1);
    animator.Update(1000);
    // The sine and cosine of an eighth turn are both about 0.707. Averaging the matrix elements
    // would give 0.5, which is no rotation.
    const float c = std::sqrt(0.5f);
    EXPECT_FLOAT_EQ(part.mPosition[0], 2.0f);
    EXPECT_NEAR(part.mRotation.m[0], c, 1e-5f);
    EXPECT_NEAR(part.mRotation.m[1], c, 1e-5f);
    EXPECT_NEAR(part.mRotation.m[3], -c, 1e-5f);
    EXPECT_NEAR(part.mRotation.m[8], 1.0f, 1e-5f);
    EXPECT_EQ(part.mExtra, std::vector<float>{1.5f});
    animator.Update(1000);
    EXPECT_NEAR(part.mRotation.m[1], 1.0f, 1e-5f);
    EXPECT_EQ(part.mRefs, 1);
}

TEST(EditorUIAnimator, ShutdownDropsPartAndInstanceTracks)
{
    cShadeWindow window; // outlives the animator, which still holds it at the end
    cEditorUIAnimator animator;
    // The part and the instance are declared after the animator and so destroyed before it. Their
    // tracks must be gone by then, or the animator would hold pointers to dead objects.
    cPart part;
    EditorInstance instance;
    animator.AnimatePart(&part, cEditorUIAnimator::kPartScale, 3.0f, 1.0f, 1);
    animator.AnimateInstance(&instance, cEditorUIAnimator::kInstanceRed, 0.0f, 1.0f, 1);
    animator.AnimateWindowColour(&window, 2, 0.0f, 1.0f, 1);
    EXPECT_TRUE(animator.Shutdown());
    EXPECT_EQ(part.mRefs, 1);
    // The test took no use count of its own, so the count returns to 0 and not to 1.
    EXPECT_EQ(instance.mUseCount, 0);
    // Shutdown leaves window tracks in place, which is why the window has to outlive the animator.
    EXPECT_TRUE(animator.HasTracks(&window));
}

TEST(EditorUIAnimator, AsTheEditorsAnimatorItRunsMorphChannelsByTheirId)
{
    cEditorUIAnimator animator;
    SetEditorUIAnimator(&animator);
    FakeEditorModelWorld world;
    // A channel is named by its id but written by its index in this list, so 0xB2 becomes index 1.
    world.mChannelIds = {0xA1u, 0xB2u};
    EditorInstance* instance = world.CreateInstance(1, 0, 0);
    IEditorUIAnimator* editor = GetEditorUIAnimator();
    ASSERT_EQ(editor, &animator);
    editor->AnimateMorphChannel(instance, &world, 0xB2u, 0.2f, 1.0f, 1);
    // Lasts 0.5 seconds like the morph channel, so both tracks end in the same update.
    editor->AnimateInstance(instance, IEditorUIAnimator::kParamBrightness, 0.0f, 0.5f, 1);
    EXPECT_EQ(world.mRefCount, 1);
    // CreateInstance leaves one use count, and the two tracks together add one more.
    EXPECT_EQ(instance->mUseCount, 2);

    // Linear over 0.5 s: halfway is 0.6, on channel index 1, and the world refreshes the instance.
    animator.Update(1000.0f * cEditorUIAnimator::kMorphChannelDuration / 2);
    ASSERT_EQ(world.mChannelWrites.size(), 1u);
    EXPECT_EQ(world.mChannelWrites[0].mIndex, 1);
    EXPECT_FLOAT_EQ(world.mChannelWrites[0].mValue, 0.6f);
    EXPECT_EQ(world.mRefreshed.size(), 1u);
    animator.Update(1000.0f * cEditorUIAnimator::kMorphChannelDuration / 2);
    EXPECT_FLOAT_EQ(world.mChannelWrites.back().mValue, 1.0f);
    EXPECT_FLOAT_EQ(instance->mBrightness, 0.0f);
    // Both tracks done: the instance and the world get their references back.
    EXPECT_FALSE(animator.HasTracks(instance));
    EXPECT_EQ(instance->mUseCount, 1);
    EXPECT_EQ(world.mRefCount, 0);

    // A channel the instance does not have is never written; nothing without a world.
    editor->AnimateMorphChannel(instance, &world, 0xC3u, 0.0f, 1.0f, 3);
    editor->AnimateMorphChannel(instance, nullptr, 0xA1u, 0.0f, 1.0f, 3);
    animator.Update(1000.0f);
    // Still the two writes of the earlier updates, one from each half of the morph.
    EXPECT_EQ(world.mChannelWrites.size(), 2u);
    EXPECT_EQ(world.mRefCount, 0);
    // The animator is a local, so the global pointer to it is cleared before it is destroyed.
    SetEditorUIAnimator(nullptr);
}
