/*
 * Checks which effect and which material SetVisible asks for when a part is hidden or shown, and
 * when it asks for none. The fixture installs an effect player as the editor's global one and
 * gives the part an instance with a known box, from which the effect's place and size follow.
 * Effects made along the way stay listed in the fake effects manager, so the tests can inspect
 * them even after the player has let them go.
 */
#include "editor/parts/EditorRigblock.h"

#include "editor/model/EditorEffectPlayer.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/tests/support/FakeEffectsManager.h"
#include "editor/parts/IPartSkins.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Notes the calls in order instead of changing a material. The part pointers are borrowed and take
// no reference.
class RecordingSkins final : public IPartSkins
{
public:
    void SetMaterialForPart(cEditorRigblock* part, uint32_t material) override
    {
        mCalls.push_back({part, material});
    }
    std::vector<std::pair<cEditorRigblock*, uint32_t>> mCalls;
};

class RigblockVisibilityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPlayer = new cEditorEffectPlayer;
        mPlayer->AddRef();
        SetEditorEffectPlayer(mPlayer);
        mPart = mTree.Make({cEditorRigblock::kFlagOwnSkin});
        // The sides are 2, 4 and 4, and the square root of 4 + 16 + 16 is a whole 6, so the
        // effect's scale can be checked with an easy number.
        const float box[6] = {-1, -2, -2, 1, 2, 2}; // diagonal 6
        EditorInstance* instance = mWorld.Attach(*mPart);
        for (int i = 0; i < 6; ++i)
            instance->mBox[i] = box[i];
        mPart->ApplyPosition(10, 0, 0);
    }
    void TearDown() override
    {
        // The global pointer goes first, so nothing can find the player while it is taken down.
        // Its effects are stopped before the fixture's reference is released, while the fake
        // manager, a member of the fixture, still exists.
        SetEditorEffectPlayer(nullptr);
        mPlayer->StopAllEffects();
        mPlayer->Release();
    }

    FakeEffectsManager mEffects;
    FakeEditorModelWorld mWorld;
    PartTestTree mTree;
    cEditorEffectPlayer* mPlayer = nullptr;
    cEditorRigblock* mPart = nullptr;
    RecordingSkins mSkins;
};

TEST_F(RigblockVisibilityTest, HidingPlaysTheHideEffectAtTheBoxAndKeepsItUnderThePart)
{
    mPart->SetFlag(42, true);
    mPart->mAsideOffset[1] = 0.5f;
    mPart->SetVisible(false, &mSkins);
    EXPECT_TRUE(mPart->HasFlag(cEditorRigblock::kFlagHidden));
    ASSERT_EQ(mSkins.mCalls.size(), 1u);
    EXPECT_EQ(mSkins.mCalls[0].second, 0xF691EE89u);
    ASSERT_EQ(mEffects.mMade.size(), 1u);
    FakeEffectInstance* effect = mEffects.mMade[0].get();
    EXPECT_EQ(effect->mId, 0x406ED5D0u);
    EXPECT_EQ(mPlayer->FindEffect(mPart->GetEffectKey()), effect);
    EXPECT_EQ(effect->mRefCount, 1); // the player's alone
    const Transform& placed = effect->mTransform;
    // The box is centred on the part, so x is the part's own 10. The 0.5 in y is the aside offset,
    // and the scale below is the box diagonal.
    EXPECT_FLOAT_EQ(placed.mPosition[0], 10.0f);
    EXPECT_FLOAT_EQ(placed.mPosition[1], 0.5f);
    EXPECT_FLOAT_EQ(placed.mScale, 6.0f);
    EXPECT_EQ(Matrix3::NotEqual(placed.mRotation, Matrix3{}), 0);

    // Hidden again while the effect is still kept: nothing new plays.
    mPart->SetVisible(false, nullptr);
    EXPECT_EQ(mEffects.mMade.size(), 1u);
}

TEST_F(RigblockVisibilityTest, ShowingAHiddenPartStopsTheHideEffectAndPlaysTheShowEffect)
{
    mPart->SetVisible(false, nullptr);
    FakeEffectInstance* hide = mEffects.mMade.at(0).get();
    mPart->SetVisible(true, &mSkins);
    EXPECT_FALSE(mPart->HasFlag(cEditorRigblock::kFlagHidden));
    EXPECT_TRUE(mPart->HasFlag(cEditorRigblock::kFlagShown));
    EXPECT_EQ(hide->mCalls.back(), "stop 1");
    // The player has dropped its reference. The object can still be read because the manager's
    // list keeps it.
    EXPECT_EQ(hide->mRefCount, 0);
    ASSERT_EQ(mEffects.mMade.size(), 2u);
    FakeEffectInstance* show = mEffects.mMade[1].get();
    EXPECT_EQ(show->mId, 0xABF6FBDDu);
    // Both effects use the part's one key, so the show effect now stands where the hide effect
    // stood.
    EXPECT_EQ(mPlayer->FindEffect(mPart->GetEffectKey()), show);
    EXPECT_EQ(show->mTransform.mFlags & (Transform::kFlagPosition | Transform::kFlagRotation),
              Transform::kFlagPosition | Transform::kFlagRotation);
    ASSERT_EQ(mSkins.mCalls.size(), 1u);
    EXPECT_EQ(mSkins.mCalls[0].second, 0xCA9BB36Fu);

    // Shown again: no effect.
    mPart->SetVisible(true, nullptr);
    EXPECT_EQ(mEffects.mMade.size(), 2u);
}

TEST_F(RigblockVisibilityTest, APartNotShownPlaysNothingAndEachPartHasItsOwnKey)
{
    mPart->mbShown = 0;
    // With mbShown at 0 neither direction may make an effect, although both calls change the
    // visibility asked for.
    mPart->SetVisible(false, nullptr);
    mPart->SetVisible(true, nullptr);
    EXPECT_TRUE(mEffects.mMade.empty());
    cEditorRigblock* other = mTree.Make();
    // Distinct keys keep one part's effect from being found, or stopped, in place of another's.
    EXPECT_NE(other->GetEffectKey(), mPart->GetEffectKey());
    EXPECT_NE(other->GetEffectKey(), 0u);
}

} // namespace
