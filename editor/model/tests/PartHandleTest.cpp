/*
 * Drives a part handle through attach, state changes, scaling, highlight, flash and detach, and
 * checks the one or two models it shows. The fixture puts a property list behind the global
 * property manager and gives the handle a tuning key that leads to it, so a test sets properties
 * first and then calls the handle. Brightness and colour changes either land on the models at once
 * or are recorded as tracks by the fake animator, which does not apply them. State 1 is the hidden
 * state in which a handle starts after Attach.
 */
#include "editor/model/handles/EditorPartHandle.h"

#include "editor/model/tests/support/RecordingUIAnimator.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/ValueText.h"

#include <gtest/gtest.h>

namespace {

constexpr Zo::ResourceKey kTuningKey{0x1234u, 0, 0x5678u};

// A property manager that answers one list for the test's tuning key.
class OneListManager final : public IPropertyManager
{
public:
    // Installs itself as the global manager for its lifetime and remembers the one before it,
    // which the destructor puts back. The list is held by one reference of its own.
    OneListManager() : mPrevious(GetPropertyManager())
    {
        mList = new cPropertyList;
        mList->AddRef();
        SetPropertyManager(this);
    }
    ~OneListManager()
    {
        SetPropertyManager(mPrevious);
        mList->Release();
    }
    uint32_t GetPropertyType(uint32_t) override { return 0; }
    bool GetPropertyList(uint32_t instance, uint32_t group, cPropertyList*& list) override
    {
        if (instance != kTuningKey.mInstance || group != kTuningKey.mGroup)
            return false;
        list = mList;
        // The caller receives its own reference and has to release it; the one taken in the
        // constructor stays with the manager.
        list->AddRef();
        return true;
    }
    void Float(uint32_t id, float value) { mList->SetProperty(id, ZoVariant(value)); }
    void Bool(uint32_t id, bool value) { mList->SetProperty(id, ZoVariant(value)); }
    void Key(uint32_t id, uint32_t instance)
    {
        ZoVariant key;
        key.SetKey(ZoVariant::Key{{instance, 0, 0}});
        mList->SetProperty(id, key);
    }
    void Colour(uint32_t id, float r, float g, float b)
    {
        ZoVariant value;
        const float rgb[3] = {r, g, b};
        SetColorRGBValue(value, rgb);
        mList->SetProperty(id, value);
    }

    cPropertyList* mList;

private:
    IPropertyManager* mPrevious;
};

class TunedHandle final : public cEditorPartHandle
{
public:
    Zo::ResourceKey GetTuningKey() const override { return kTuningKey; }
};

// The destructor body releases the handle before the members go, so the world, animator and
// properties still exist if that release gives up models. The members then go in reverse order of
// declaration: the tree first, the property manager last.
class PartHandleTest : public ::testing::Test
{
protected:
    PartHandleTest()
    {
        mPart = mTree.Make();
        // Gives the part an instance of its own at index 0 of the world's list; models made by the
        // handle follow from index 1.
        mWorld.Attach(*mPart);
        mHandle = new TunedHandle;
        mHandle->AddRef();
        mProperties.Key(cEditorPartHandle::kPropModelKeyA, 0xA0);
        mProperties.Key(cEditorPartHandle::kPropModelKeyB, 0xB0);
        mProperties.Float(cEditorPartHandle::kPropHideTime, 0.25f);
        mProperties.Float(cEditorPartHandle::kPropChangeTime, 0.5f);
        mProperties.Float(0x050FC1D0u, 0.8f); // state 3 brightness A
        mProperties.Float(0x050FC1D1u, 0.6f); // state 3 brightness B
    }
    ~PartHandleTest() override { mHandle->Release(); }

    OneListManager mProperties;
    RecordingUIAnimator mAnimator;
    FakeEditorModelWorld mWorld;
    PartTestTree mTree;
    cEditorRigblock* mPart = nullptr;
    TunedHandle* mHandle = nullptr;
};

TEST_F(PartHandleTest, AttachMakesModelAOnlyUnlessTheTuningAsksForB)
{
    mHandle->Attach(mPart, true, 0, 0);
    EXPECT_EQ(mHandle->GetState(), cEditorPartHandle::kStateHidden);
    ASSERT_NE(mHandle->GetModelA(), nullptr);
    EXPECT_EQ(mHandle->GetModelB(), nullptr);
    EXPECT_EQ(mWorld.mInstances.size(), 2u); // the part's own and model A
    // Made hidden, with the hidden state's brightness.
    EXPECT_FALSE(mHandle->IsShown());
    EXPECT_EQ(mHandle->GetModelA()->mBrightness, 0.0f);

    mProperties.Bool(cEditorPartHandle::kPropShowModelB, true);
    // Attaching again reads the tuning anew, and now both models are made. What the first
    // attachment held must be given up; that is one instance, since it had no model B.
    mHandle->Attach(mPart, true, 0, 0);
    ASSERT_NE(mHandle->GetModelB(), nullptr);
    // The first model A went back to the world.
    EXPECT_EQ(mWorld.mFreed.size(), 1u);
    EXPECT_EQ(mWorld.mInstances[1]->mUseCount, 0);
}

TEST_F(PartHandleTest, StateBrightnessAndColours)
{
    mProperties.Float(0x050FC1D4u, 0.3f);
    mProperties.Colour(0x050FC187u, 0.1f, 0.2f, 0.3f);
    mProperties.Colour(0x050FC18Bu, 0.9f, 0.8f, 0.7f);
    mHandle->Attach(mPart, true, 0, 0);
    EXPECT_EQ(mHandle->GetStateBrightnessA(0), 0.3f);
    // Hidden state 1 has brightness 0 without an entry in the list, while states 2 and 7, also
    // without one, fall back to 1.
    EXPECT_EQ(mHandle->GetStateBrightnessA(1), 0.0f);
    EXPECT_EQ(mHandle->GetStateBrightnessB(1), 0.0f);
    EXPECT_EQ(mHandle->GetStateBrightnessA(3), 0.8f);
    EXPECT_EQ(mHandle->GetStateBrightnessA(2), 1.0f); // not in the list
    EXPECT_EQ(mHandle->GetStateBrightnessA(7), 1.0f);
    float one[3], three[3], zero[3], other[3];
    // States 1 and 3 share the colour under 0x050FC187, state 0 takes the one under 0x050FC18B,
    // and the out of range state -1 gets white.
    mHandle->GetStateColourA(1, one);
    mHandle->GetStateColourA(3, three);
    mHandle->GetStateColourA(0, zero);
    mHandle->GetStateColourA(-1, other);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(one[i], three[i]);
        EXPECT_EQ(other[i], 1.0f);
    }
    EXPECT_FLOAT_EQ(one[1], 0.2f);
    EXPECT_FLOAT_EQ(zero[0], 0.9f);
}

TEST_F(PartHandleTest, LeavingTheHiddenStateShowsBothModels)
{
    mProperties.Bool(cEditorPartHandle::kPropShowModelB, true);
    mHandle->Attach(mPart, true, 0, 0);
    mHandle->SetState(3, true);
    EXPECT_TRUE(mHandle->GetModelA()->mFlags & EditorInstance::kFlagVisible);
    EXPECT_TRUE(mHandle->GetModelB()->mFlags & EditorInstance::kFlagVisible);
    // Brightness 0 to 0.8 (A) and 0 to 0.6 (B) over the change time; the colours are equal.
    ASSERT_EQ(mAnimator.mTracks.size(), 2u);
    EXPECT_EQ(mAnimator.mTracks[0].mpInstance, mHandle->GetModelA());
    EXPECT_EQ(mAnimator.mTracks[0].mParameter, IEditorUIAnimator::kParamBrightness);
    EXPECT_EQ(mAnimator.mTracks[0].mTo, 0.8f);
    EXPECT_EQ(mAnimator.mTracks[0].mDuration, 0.5f);
    EXPECT_EQ(mAnimator.mTracks[0].mMode, 1);
    EXPECT_EQ(mAnimator.mTracks[1].mTo, 0.6f);
    EXPECT_EQ(mHandle->GetState(), 3);

    // Back to hidden: brightness to 0 over the hide time.
    mAnimator.mTracks.clear();
    mHandle->SetState(1, true);
    ASSERT_EQ(mAnimator.mTracks.size(), 2u);
    EXPECT_EQ(mAnimator.mTracks[0].mTo, 0.0f);
    EXPECT_EQ(mAnimator.mTracks[0].mDuration, 0.25f);

    // Without animation the values are set at once, colours included.
    mProperties.Colour(0x050FC189u, 0.5f, 0.5f, 0.5f);
    mAnimator.mTracks.clear();
    // State 2 has no brightness entry, so 1 is expected. Its colour was added to the list after
    // Attach, which shows that a state change looks it up then instead of using values saved at
    // Attach.
    mHandle->SetState(2, false);
    EXPECT_TRUE(mAnimator.mTracks.empty());
    EXPECT_EQ(mHandle->GetModelA()->mBrightness, 1.0f);
    EXPECT_FLOAT_EQ(mHandle->GetModelA()->mColor[0], 0.5f);
}

// With no animator to fade it, an animated hide still takes the models out of the drawing, and
// an animated show brings them back in the state's brightness.
TEST_F(PartHandleTest, WithoutAnAnimatorAnimatedChangesHappenAtOnce)
{
    SetEditorUIAnimator(nullptr);
    mProperties.Bool(cEditorPartHandle::kPropShowModelB, true);
    mHandle->Attach(mPart, true, 0, 0);
    EditorInstance* a = mHandle->GetModelA();
    EditorInstance* b = mHandle->GetModelB();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    mHandle->SetState(3, true);
    EXPECT_EQ(a->mBrightness, 0.8f);
    EXPECT_EQ(b->mBrightness, 0.6f);
    EXPECT_TRUE(mHandle->IsShown());

    mHandle->SetState(1, true);
    EXPECT_EQ(a->mBrightness, 0.0f);
    EXPECT_EQ(b->mBrightness, 0.0f);
    EXPECT_FALSE(a->mFlags & EditorInstance::kFlagVisible);
    EXPECT_FALSE(b->mFlags & EditorInstance::kFlagVisible);
    EXPECT_FALSE(mHandle->IsShown());

    mHandle->SetState(3, true);
    EXPECT_TRUE(a->mFlags & EditorInstance::kFlagVisible);
    EXPECT_EQ(a->mBrightness, 0.8f);
    // The fixture's animator is put back; its empty track list confirms that none of the three
    // animated changes reached it.
    SetEditorUIAnimator(&mAnimator);
    EXPECT_TRUE(mAnimator.mTracks.empty());
}

TEST_F(PartHandleTest, ColourChangesAnimateEachComponent)
{
    mProperties.Colour(0x050FC18Bu, 0.9f, 0.8f, 0.7f); // state 0
    mHandle->Attach(mPart, true, 0, 0);
    // The four tracks belong to model A alone, as no model B was asked for. State 0 has no
    // brightness entry, so its target is 1, and the three colour components get a track each:
    // parameter 1 is red with 0.9, parameter 3 blue with 0.7.
    mHandle->SetState(0, true);
    // Brightness 0 to 1, then red, green and blue.
    ASSERT_EQ(mAnimator.mTracks.size(), 4u);
    EXPECT_EQ(mAnimator.mTracks[1].mParameter, 1);
    EXPECT_FLOAT_EQ(mAnimator.mTracks[1].mTo, 0.9f);
    EXPECT_EQ(mAnimator.mTracks[3].mParameter, 3);
    EXPECT_FLOAT_EQ(mAnimator.mTracks[3].mTo, 0.7f);
}

TEST_F(PartHandleTest, ScaleHighlightAnchorAndDetach)
{
    mProperties.Float(cEditorPartHandle::kPropScaleFactor, 2.0f);
    mHandle->Attach(mPart, true, 0xC0, 0);
    // Kept because GetModelA answers null after Detach; the fake world holds on to the instance,
    // so its use count can still be read below.
    EditorInstance* model = mHandle->GetModelA();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->mTransform.mScale, 2.0f);
    // The tuned factor multiplies the scale that is set: 2.0 x 1.5 = 3.0. Before a SetScale call
    // the scale counts as 1, hence the 2.0 above.
    mHandle->SetScale(1.5f);
    EXPECT_EQ(model->mTransform.mScale, 3.0f);
    mHandle->SetHighlight(true, 7);
    EXPECT_TRUE(model->mFlags & EditorInstance::kFlagHighlight);
    EXPECT_EQ(model->mDisplayCode, 7);
    mHandle->SetHighlight(false, 2);
    EXPECT_FALSE(model->mFlags & EditorInstance::kFlagHighlight);

    mPart->mPosition[2] = 4.0f;
    float anchor[3];
    mHandle->GetAnchorPoint(anchor);
    EXPECT_EQ(anchor[2], 4.0f);

    void* asBase = mHandle->Cast(cEditorPartHandle::kTypeId);
    EXPECT_EQ(asBase, static_cast<void*>(mHandle));
    EXPECT_NE(mHandle->Cast(kIRefCountCastId), nullptr);
    EXPECT_EQ(mHandle->Cast(cEditorPartHandle::kAxisHandleTypeId), nullptr);

    mHandle->Detach();
    EXPECT_EQ(mHandle->GetModelA(), nullptr);
    EXPECT_EQ(mHandle->GetPart(), nullptr);
    EXPECT_EQ(model->mUseCount, 0);
    // Without a part the anchor is written as zero; the 4 from the earlier call must not survive
    // in the array.
    mHandle->GetAnchorPoint(anchor);
    EXPECT_EQ(anchor[2], 0.0f);
}

TEST_F(PartHandleTest, FlashHidesThenAnimatesToStateThree)
{
    mHandle->Attach(mPart, true, 0, 0);
    mHandle->SetState(2, false);
    // Flash goes to the hidden state without animation and then to state 3 with it. Had the hide
    // been animated too, there would be a second track. The model stays at 0 because the animator
    // notes the target 0.8 without writing it.
    mHandle->Flash();
    EXPECT_EQ(mHandle->GetState(), 3);
    // Hidden at once (brightness 0), then brightness 0.8 animated.
    ASSERT_EQ(mAnimator.mTracks.size(), 1u);
    EXPECT_EQ(mAnimator.mTracks[0].mTo, 0.8f);
    EXPECT_EQ(mHandle->GetModelA()->mBrightness, 0.0f);
}

} // namespace
