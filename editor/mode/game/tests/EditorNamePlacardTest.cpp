#include "editor/mode/game/EditorNamePlacard.h"
#include "editor/mode/game/EditorScreenHooks.h"
#include "editor/mode/game/tests/support/NamedCreatureClass.h"

#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyTextReader.h"
#include "app/script/linescript/Parser.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "client/account/TarnAccountCatalogs.h"
#include "simulator/assets/Asset.h"
#include "testing/paths/TestPaths.h"
#include "ui/flash/tests/support/ScreenFixture.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The hook lambdas capture nothing and read these two variables at each call, so a test can swap
// the configuration after SetUp has installed the hooks.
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
        // Completion waits for the next Advance, which leaves a window after Create where a test
        // can check the unloaded state or set gConfig.
        movie.mCompletion = FlashKit::eLoadCompletion::kNextAdvance;
        RegisterMovies();
        mSavedHooks = EditorScreenHooks();
        gEdited = mClass.Creature();
        ASSERT_NE(gEdited, nullptr);
        // A global outlives the fixture object, so each test starts again from no configuration.
        gConfig = nullptr;
        EditorScreenHooks().mEditedCreatureAsset = [] { return gEdited; };
        EditorScreenHooks().mEditorPropertyList = [] { return gConfig; };
        AccountCreature& record = mNeighbours.mClient.mCatalogs.FindCachedEntry(gEdited->mId);
        // The three numbers differ from one another, so a swapped argument in InitData would show
        // up.
        record.mGearScore = 12.5f;
        record.mCreatureType = 3;
        record.mCreatureClass = 9;
        record.mDisplayName = u"Veski"; // the record's own name, not the one shown
        mPlacard = cTarnEditorNamePlacard::Create();
        ASSERT_NE(mPlacard, nullptr);
    }
    void TearDown() override
    {
        // Destruction comes first because the two checks below look at what it leaves behind, and
        // the hooks stay installed until it is done.
        cTarnEditorNamePlacard::Destroy(mPlacard);
        EXPECT_TRUE(mManager.mScreens.empty());
        EXPECT_FALSE(mKit.IsMovieLoaded(cTarnEditorNamePlacard::kMovieName));
        EditorScreenHooks() = mSavedHooks;
        cScreenFixture::TearDown();
    }
    // Keeps each recorded call from its first parenthesis on, so a call ending in
    // "UpdateGearScore(20)" gives "(20)". A record without a parenthesis would make substr throw.
    std::vector<std::string> Arguments(const std::string& function) const
    {
        std::vector<std::string> out;
        for (const std::string& call : Invokes(function))
            out.push_back(call.substr(call.find('(')));
        return out;
    }

    cNamedCreatureClass mClass;
    cTarnEditorNamePlacard* mPlacard = nullptr;
    sEditorScreenHooks mSavedHooks;
};

// The data comes from the creature's cache record, its name from its class's name key.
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
    EXPECT_EQ(Arguments("InitData"), (std::vector<std::string>{"(12.5, 3, 9, u\"Thornback\")"}));
    // The 40 sent before loading is not queued for later either: the shown score is the record's
    // 12.5.
    EXPECT_TRUE(Arguments("UpdateGearScore").empty());
    EXPECT_EQ(mPlacard->GetShownGearScore(), 12.5f);
    mPlacard->SetVisible(false);
    EXPECT_FALSE(mPlacard->IsVisible());
}

// The score is compared with the last one shown, which starts as the record's. NaN is unequal even
// to itself, so repeating it still sends a call.
TEST_F(EditorNamePlacardTest, OnlyChangedScoresAreSentAndNaNAlwaysIs)
{
    mKit.Advance();
    mPlacard->UpdateGearScore(12.5f); // the score the record gave
    mPlacard->UpdateGearScore(20.0f);
    mPlacard->UpdateGearScore(20.0f);
    EXPECT_EQ(Arguments("UpdateGearScore"), (std::vector<std::string>{"(20)"}));
    mPlacard->UpdateGearScore(std::nanf(""));
    mPlacard->UpdateGearScore(std::nanf(""));
    // One call for 20 and two for NaN.
    EXPECT_EQ(Arguments("UpdateGearScore").size(), 3u);
}

TEST_F(EditorNamePlacardTest, TheClipIsPlacedFromTheEditorConfiguration)
{
    auto* config = new cPropertyList;
    config->AddRef();
    const float position[3] = {1, 2, 3};
    ZoVariant vector;
    // Twelve bytes are the three floats of one vector.
    vector.Assign(kVariantTypeVector3, kVariantFlagCopy, position, 12, 1);
    config->SetProperty(cTarnEditorNamePlacard::kPositionProperty, vector);
    config->SetProperty(cTarnEditorNamePlacard::kScaleProperty, ZoVariant(2.0f));
    // Set before Advance, since the clip is placed from the configuration as the load completes.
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

// The game's creature configuration stands the placard upright over the new creature: the
// middle of its foot (movie point (0, 0)) at 1.7 up, its top corners (movie y -100) at 2.1 and
// its sides (movie x -150 and 150) 0.6 either side, in the plane y = 0. A movie point's world
// point is 0.05 of the clip matrix's image of it (the renderer's Flash units).
TEST_F(EditorNamePlacardTest, TheDefaultConfigurationStandsThePlateOverTheCreature)
{
    std::ifstream file(QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Properties/Editor/GameCreature.txt");
    ASSERT_TRUE(file.good());
    std::stringstream text;
    text << file.rdbuf();
    auto* config = new cPropertyList;
    config->AddRef();
    LineScript::Parser* parser = LineScript::CreateParser();
    parser->AddRef();
    cPropertyTextReader reader;
    reader.ReadText(text.str(), *parser, *config);
    parser->Release();
    gConfig = config;
    mKit.Advance();
    float m[16] = {};
    ASSERT_TRUE(mKit.GetMatrix(cTarnEditorNamePlacard::kMovieName, m));
    // Elements 0 to 2 are the image of movie x, 4 to 6 that of movie y and 12 to 14 the
    // translation; movie z is 0, so its row drops out.
    const auto world = [&m](float x, float y, int axis) {
        return 0.05f * (x * m[axis] + y * m[4 + axis] + m[12 + axis]);
    };
    struct Corner
    {
        // Worked for the height of a top corner: the foot at 1.7 needs m[14] = 34, and 0.4 more
        // over 100 movie units needs m[6] = -0.08, giving 0.05 x (8 + 34) = 2.1. The sign is
        // negative because movie y runs downwards.
        float x, y, world[3];
    } corners[] = {
        {0, 0, {0, 0, 1.7f}}, {-150, -100, {-0.6f, 0, 2.1f}}, {150, -100, {0.6f, 0, 2.1f}}, {150, 0, {0.6f, 0, 1.7f}},
    };
    for (const Corner& c : corners)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(world(c.x, c.y, axis), c.world[axis], 1e-4f) << c.x << " " << c.y << " axis " << axis;
    // Cleared before the release, so the hook no longer hands out this list while TearDown
    // destroys the placard.
    gConfig = nullptr;
    config->Release();
}


} // namespace
