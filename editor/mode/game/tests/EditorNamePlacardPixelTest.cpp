// The editor's name placard on the data folder's movie, drawn by the game's Flash renderer on
// the Vulkan back end as the placard class loads it, fills it from the creature's record and
// class and places it in 3D from the editor configuration.
//
// The configuration puts the clip at (0, 0.3, 0.2), turned half a turn about x (y' = -y,
// z' = -z) and scaled by 2: the world matrix is 0.05 x 2 (x, -y) + 20 p. The game's identity
// camera takes Flash units back to world units (0.05), so clip x = 0.005 x and clip y =
// 0.3 - 0.005 y, and on the 1024 x 768 stage the pixels are read at (the display is half of it)
// a movie point lands at ((1 + clip x) 512, (1 - clip y) 384) = (512 + 2.56 x, 268.8 + 1.92 y).
// The movie's anchor is the middle of the plate's foot: the plate, 300 x 100, spans movie x
// -150 to 150 and y -100 to 0, stage x 128 to 896 and y 76.8 to 268.8.

#include "editor/mode/game/EditorNamePlacard.h"
#include "editor/mode/game/EditorScreenHooks.h"
#include "editor/mode/game/tests/support/NamedCreatureClass.h"

#include "app/kernel/PropertyList.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "client/account/TarnAccountCatalogs.h"
#include "simulator/assets/Asset.h"
#include "ui/flash/FlashScreenServices.h"
#include "ui/flash/host/tests/support/MoviePixelFixture.h"
#include "ui/flash/tests/support/ScreenFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace MoviePixels;

OV::cAsset* gEdited = nullptr;
const cPropertyList* gConfig = nullptr;

// The ground; the plate E0101620 over it: (0x10, 0x16, 0x20) 224/255 + 0x30 31/255; the
// gear band.
constexpr uint32_t kGround = 0x303030, kPlate = 0x141922, kBand = 0x203048;

class cEditorNamePlacardPixelTest : public cMoviePixelFixture
{
protected:
    void SetUp() override
    {
        cMoviePixelFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NE(mClass.Creature(), nullptr);
        UseIdentityCamera();
        mSavedServices = gFlashScreenServices;
        mManager.mpUI = &mUI;
        gFlashScreenServices.mGameUI = &mManager;
        mSavedHooks = EditorScreenHooks();
        gEdited = mClass.Creature();
        EditorScreenHooks().mEditedCreatureAsset = [] { return gEdited; };
        EditorScreenHooks().mEditorPropertyList = [] { return gConfig; };
        mConfig = new cPropertyList;
        mConfig->AddRef();
        const float position[3] = {0.0f, 0.3f, 0.2f};
        const float rotation[3] = {180.0f, 0.0f, 0.0f};
        ZoVariant vector;
        vector.Assign(kVariantTypeVector3, kVariantFlagCopy, position, 12, 1);
        mConfig->SetProperty(cTarnEditorNamePlacard::kPositionProperty, vector);
        vector.Assign(kVariantTypeVector3, kVariantFlagCopy, rotation, 12, 1);
        mConfig->SetProperty(cTarnEditorNamePlacard::kRotationProperty, vector);
        mConfig->SetProperty(cTarnEditorNamePlacard::kScaleProperty, ZoVariant(2.0f));
        gConfig = mConfig;
        mReady = true;
    }
    void TearDown() override
    {
        if (mReady)
        {
            gConfig = nullptr;
            mConfig->Release();
            EditorScreenHooks() = mSavedHooks;
            gFlashScreenServices = mSavedServices;
        }
        cMoviePixelFixture::TearDown();
    }
    // A movie point's stage pixel.
    static uint32_t AtMovie(const std::vector<uint32_t>& frame, float x, float y)
    {
        return At(frame, uint32_t(std::lround(512.0f + 2.56f * x)), uint32_t(std::lround(268.8f + 1.92f * y)));
    }
    // The pixels of the stage rectangle [x0, x1) x [y0, y1), every second one, that pass the
    // test.
    template <typename Test>
    static uint32_t Count(const std::vector<uint32_t>& frame, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1,
                          Test test)
    {
        uint32_t count = 0;
        for (uint32_t y = y0; y < y1; y += 2)
            for (uint32_t x = x0; x < x1; x += 2)
                count += test(At(frame, x, y)) ? 1u : 0u;
        return count;
    }
    AccountCreature& Record() { return mNeighbours.mClient.mCatalogs.FindCachedEntry(gEdited->mId); }
    const FlashKit::cMoviePlayer* Movie() { return mKit.FindPlayer(cTarnEditorNamePlacard::kMovieName); }

    cFakeNeighbours mNeighbours;
    cRecordingGameUIManager mManager;
    cFlashScreenServices mSavedServices;
    sEditorScreenHooks mSavedHooks;
    cPropertyList* mConfig = nullptr;
    cNamedCreatureClass mClass;
    bool mReady = false;
};

// A bio sentinel's placard: its corners where the placement puts them, the mark in the bio
// colour (0.25, 0.75, 0.38) of white, the name in white ink, the gear band with the score in
// gold ink, and its score text following the game's updates; hidden, nothing of it is drawn.
TEST_F(cEditorNamePlacardPixelTest, ThePlacardPlacedIn3DShowsTheCreaturesNameTypesAndGearScore)
{
    AccountCreature& record = Record();
    record.mGearScore = 300.0f;
    record.mCreatureType = 2;
    record.mCreatureClass = 0;
    record.mDisplayName = u"Veski";
    cTarnEditorNamePlacard* placard = cTarnEditorNamePlacard::Create();
    ASSERT_NE(placard, nullptr);
    ASSERT_TRUE(placard->IsLoaded());
    const std::vector<uint32_t> shown = Frame("placard.ppm");
    struct Point
    {
        float x, y;
        uint32_t colour;
    } points[] = {
        // Four movie units inside each corner of the plate (the top ones above the band, the
        // foot ones in it), then four outside.
        {-146, -96, kPlate}, {146, -96, kPlate}, {-146, -4, kBand}, {146, -4, kBand},
        {-154, -104, kGround}, {154, -104, kGround}, {-154, 4, kGround}, {154, 4, kGround},
        // The plate just above the band's top (movie y -30) and the band just below it.
        {140, -36, kPlate}, {140, -24, kBand},
        // The mark, 20 x 20 at (12, 12) of the plate: its middle (22, 22) is at movie
        // (-128, -78).
        {-128, -78, 0x40BF61},
    };
    for (const Point& p : points)
        EXPECT_TRUE(Near(AtMovie(shown, p.x, p.y), p.colour))
            << p.x << " " << p.y << " " << std::hex << AtMovie(shown, p.x, p.y);
    const FlashKit::cMoviePlayer* movie = Movie();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->Text("placardMC/nameText"), "Thornback"); // the class's name
    EXPECT_EQ(movie->Text("placardMC/scienceText"), "BIO");
    EXPECT_EQ(movie->Text("placardMC/classText"), "SENTINEL");
    EXPECT_EQ(movie->Text("placardMC/gearText"), "GEAR SCORE 300");
    // The name's white ink, 16 high from plate (42, 10): movie (-108, -90) on, stage x 235 and
    // y 96 on; the score's gold ink E0B030 in the band, 14 high from plate (12, 75): movie
    // (-138, -25) on, stage x 158 and y 220 on.
    EXPECT_GT(Count(shown, 236, 96, 500, 130, [](uint32_t p) { return Blue(p) > 200 && Red(p) > 200; }), 10u)
        << "the name";
    EXPECT_GT(Count(shown, 160, 222, 500, 258, [](uint32_t p) { return Red(p) > 150 && Blue(p) < 100; }), 10u)
        << "the gear score";
    // Nothing gold above the band.
    EXPECT_EQ(Count(shown, 130, 80, 894, 210, [](uint32_t p) { return Red(p) > 150 && Blue(p) < 100; }), 0u);

    placard->UpdateGearScore(452.6f);
    EXPECT_EQ(movie->Text("placardMC/gearText"), "GEAR SCORE 453");
    placard->UpdateGearScore(std::nanf(""));
    EXPECT_EQ(movie->Text("placardMC/gearText"), "GEAR SCORE -");
    EXPECT_TRUE(movie->Problems().empty()) << movie->Problems()[0];

    placard->SetVisible(false);
    const std::vector<uint32_t> hidden = Frame("placard_hidden.ppm");
    EXPECT_EQ(AtMovie(hidden, 0, -50), kGround);
    EXPECT_EQ(AtMovie(hidden, -128, -78), kGround);
    cTarnEditorNamePlacard::Destroy(placard);
}

// Each science type's mark colour (a fraction of white, rounded either way) and word, and the
// class type's word; a type the movie does not know shows no word and a grey mark.
TEST_F(cEditorNamePlacardPixelTest, EachScienceAndClassTypeHasItsColourAndWords)
{
    struct Case
    {
        int32_t science, rank;
        uint32_t colour;
        const char* scienceWord;
        const char* classWord;
    } cases[] = {
        {0, 1, 0x408FF0, "CYBER", "RAVAGER"},   // (0.25, 0.56, 0.94)
        {1, 2, 0xF0C740, "CHRONO", "TEMPEST"},  // (0.94, 0.78, 0.25)
        {3, 0, 0xE06140, "PLASMA", "SENTINEL"}, // (0.88, 0.38, 0.25)
        {4, 1, 0xB061E0, "NECRO", "RAVAGER"},   // (0.69, 0.38, 0.88)
        {9, 5, 0xB8C4D9, "", ""},               // (0.72, 0.77, 0.85)
    };
    for (const Case& c : cases)
    {
        AccountCreature& record = Record();
        record.mCreatureType = c.science;
        record.mCreatureClass = c.rank;
        record.mDisplayName = u"Veski";
        cTarnEditorNamePlacard* placard = cTarnEditorNamePlacard::Create();
        ASSERT_NE(placard, nullptr);
        const std::vector<uint32_t> frame = Frame("placard_kind.ppm");
        const uint32_t mark = AtMovie(frame, -128, -78);
        EXPECT_TRUE(Near(mark, c.colour)) << c.science << " " << std::hex << mark;
        const FlashKit::cMoviePlayer* movie = Movie();
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(movie->Text("placardMC/scienceText"), c.scienceWord) << c.science;
        EXPECT_EQ(movie->Text("placardMC/classText"), c.classWord) << c.rank;
        cTarnEditorNamePlacard::Destroy(placard);
    }
}

} // namespace
