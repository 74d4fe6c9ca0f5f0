// The crystal info object: the crystal's name, the level template with the level and the
// description through the ability token translator with colorize and the hero-name
// suppression on.
#include "ui/flash/manager/texts/AbilityTokenTranslator.h"
#include "ui/flash/manager/texts/CrystalInfo.h"
#include "ui/flash/manager/texts/UITextHelpers.h"
#include "ui/flash/manager/texts/tests/support/TextsFakes.h"

#include "compat/flashkit/MovieStore.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "ui/flash/host/FlashUI.h"

namespace {

constexpr uint32_t kCrystalTable = 0x77;

class CrystalInfoTest : public TextsFixture
{
protected:
    void SetUp() override
    {
        TextsFixture::SetUp();
        // "valueslerbdci" is a name whose lower-case FNV-1 is the value token 0x658bd41e and
        // "herorylybltd" one whose hash is the hero-name token 0x7c60da29 (found by a script).
        mTables.Add(kItemTextTable, "0x09d32436 Level ~valueslerbdci~\n");
        mTables.Add(kCrystalTable, "0x1 Red Crystal\n0x2 Adds ~minDamage~-~maxDamage~ damage for ~herorylybltd~.\n");
        mTables.Add(kCreatureNameTable, "0x5 Hero\n");
        mWorld.mLocalNameId = 5;
        OV::ability& crystal = AddAbility("nRedCrystal", 0xC0FFEE);
        crystal.mLocalizedGroup = kCrystalTable;
        crystal.mLocalizedName = 1;
        crystal.mLocalizedDescription[0] = 2;
        crystal.mLocalizedDescription[2] = 2;
        mWorld.mScript.mAnswers["minDamage"] = 10.4;
        mWorld.mScript.mAnswers["maxDamage"] = 20.2;
        ASSERT_TRUE(mFlash.Init(mKit, 800, 600));
    }
    void TearDown() override
    {
        mFlash.Shutdown();
        TextsFixture::TearDown();
    }
    std::string Member(const FlashValue& object, const char* name)
    {
        FlashValue value;
        return object.GetMember(name, &value) && value.IsStringW() ? ConvertToString8(value.GetStringW()) : "<none>";
    }

    FlashKit::cMovieStore mKit;
    cFlashUI mFlash;
    cAbilityTokenTranslator* mTranslator = cAbilityTokenTranslator::Create();
    ~CrystalInfoTest() override { mTranslator->Release(); }
};

TEST_F(CrystalInfoTest, TheObjectHoldsNameLevelAndDescription)
{
    mTranslator->mColorize = false;
    FlashValue info;
    ASSERT_TRUE(BuildCrystalInfo(&mFlash, *mTranslator, 0xC0FFEE, 3, info));
    EXPECT_EQ(Member(info, "name"), "Red Crystal");
    EXPECT_EQ(Member(info, "level"), "Level 3");
    // The suppressed hero name answers true and writes nothing: the token leaves no text.
    EXPECT_EQ(Member(info, "description"), "Adds <colorized>10-21</colorized> damage for .");
    ASSERT_FALSE(mWorld.mScript.mCalls.empty());
    EXPECT_EQ(mWorld.mScript.mCalls[0].mAbility, "nRedCrystal");
    EXPECT_EQ(mWorld.mScript.mCalls[0].mRank, 3) << "the crystal's level";
    EXPECT_FALSE(mTranslator->mSuppressHeroName) << "set for the crystal only";
}

TEST_F(CrystalInfoTest, AnUnknownCrystalGivesUndefined)
{
    FlashValue info;
    info.SetNumber(1.0);
    EXPECT_FALSE(BuildCrystalInfo(&mFlash, *mTranslator, 0xBAD, 3, info));
    EXPECT_TRUE(info.IsUndefined());
    EXPECT_FALSE(BuildCrystalInfo(nullptr, *mTranslator, 0xC0FFEE, 3, info));
    EXPECT_TRUE(info.IsUndefined());
}

} // namespace
