#include "editor/mode/game/EditorNamePlacard.h"
#include "editor/mode/game/EditorScreenHooks.h"

#include "app/kernel/PropertyList.h"
#include "client/account/TarnAccountCatalogs.h"
#include "simulator/assets/Asset.h"
#include "ui/flash/tests/support/ScreenFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

OV::cAsset* gEdited = nullptr;
const cPropertyList* gConfig = nullptr;

class EditorNamePlacardTest : public cScreenFixture
{
protected:
    void SetUp() override
    {
        cScreenFixture::SetUp();
        FlashKit::cMovieFixture& movie = mMovies["Editor_CreaturePlacard.swf"];
        movie.mFile = "Editor_CreaturePlacard.swf";
        movie.mCompletion = FlashKit::eLoadCompletion::kNextAdvance;
        RegisterMovies();
        mSavedHooks = EditorScreenHooks();
        gEdited = &mCreature;
        gConfig = nullptr;
        EditorScreenHooks().mEditedCreatureAsset = [] { return gEdited; };
        EditorScreenHooks().mEditorPropertyList = [] { return gConfig; };
        AccountCreature& record = mNeighbours.mClient.mCatalogs.FindCachedEntry(77);
        record.mGearScore = 12.5f;
        record.mCreatureType = 3;
        record.mCreatureClass = 9;
        record.mDisplayName = u"Veski";
        mPlacard = cTarnEditorNamePlacard::Create();
        ASSERT_NE(mPlacard, nullptr);
    }
    void TearDown() override
    {
        cTarnEditorNamePlacard::Destroy(mPlacard);
        EXPECT_TRUE(mManager.mScreens.empty());
        EXPECT_FALSE(mKit.IsMovieLoaded(cTarnEditorNamePlacard::kMovieName));
        EditorScreenHooks() = mSavedHooks;
        cScreenFixture::TearDown();
    }
    std::vector<std::string> Arguments(const std::string& function) const
    {
        std::vector<std::string> out;
        for (const std::string& call : Invokes(function))
            out.push_back(call.substr(call.find('(')));
        return out;
    }

    OV::cAsset mCreature{"Veski.Creature", 77, 0x77, 0};
    cTarnEditorNamePlacard* mPlacard = nullptr;
    sEditorScreenHooks mSavedHooks;
};

TEST_F(EditorNamePlacardTest, LoadingSendsTheRecordsDataAndShowsTheClip)
{
    EXPECT_FALSE(mPlacard->IsLoaded());
    EXPECT_EQ(mManager.mScreens, (std::vector<IFlashScreen*>{mPlacard}));
    mPlacard->SetVisible(true); // before loading: nothing, not even the flag
    EXPECT_FALSE(mPlacard->IsVisible());
    mPlacard->UpdateGearScore(40.0f); // dropped
    mKit.Advance();
    ASSERT_TRUE(mPlacard->IsLoaded());
    EXPECT_TRUE(mPlacard->IsVisible());
    EXPECT_EQ(Arguments("InitData"), (std::vector<std::string>{"(12.5, 3, 9, u\"Veski\")"}));
    EXPECT_TRUE(Arguments("UpdateGearScore").empty());
    EXPECT_EQ(mPlacard->GetShownGearScore(), 12.5f);
    mPlacard->SetVisible(false);
    EXPECT_FALSE(mPlacard->IsVisible());
}

TEST_F(EditorNamePlacardTest, OnlyChangedScoresAreSentAndNaNAlwaysIs)
{
    mKit.Advance();
    mPlacard->UpdateGearScore(12.5f); // the score the record gave
    mPlacard->UpdateGearScore(20.0f);
    mPlacard->UpdateGearScore(20.0f);
    EXPECT_EQ(Arguments("UpdateGearScore"), (std::vector<std::string>{"(20)"}));
    mPlacard->UpdateGearScore(std::nanf(""));
    mPlacard->UpdateGearScore(std::nanf(""));
    EXPECT_EQ(Arguments("UpdateGearScore").size(), 3u);
}

TEST_F(EditorNamePlacardTest, TheClipIsPlacedFromTheEditorConfiguration)
{
    auto* config = new cPropertyList;
    config->AddRef();
    const float position[3] = {1, 2, 3};
    ZoVariant vector;
    vector.Assign(kVariantTypeVector3, kVariantFlagCopy, position, 12, 1);
    config->SetProperty(cTarnEditorNamePlacard::kPositionProperty, vector);
    config->SetProperty(cTarnEditorNamePlacard::kScaleProperty, ZoVariant(2.0f));
    gConfig = config;
    mKit.Advance();
    float matrix[16] = {};
    ASSERT_TRUE(mKit.GetMatrix(cTarnEditorNamePlacard::kMovieName, matrix));
    // No rotation: scale 2 x 0.05 on the diagonal, the position times 20.
    EXPECT_FLOAT_EQ(matrix[0], 0.1f);
    EXPECT_FLOAT_EQ(matrix[5], 0.1f);
    EXPECT_FLOAT_EQ(matrix[10], 0.1f);
    EXPECT_FLOAT_EQ(matrix[12], 20.0f);
    EXPECT_FLOAT_EQ(matrix[13], 40.0f);
    EXPECT_FLOAT_EQ(matrix[14], 60.0f);
    config->Release();
}

} // namespace
