// The cash-out screen's roll pictures through the game UI manager's loot texts: the roll's part
// names its picture's image key in its data, the screen asks the image loader for it, and the
// game texture of that key is drawn in the roll's picture place, on the Vulkan back end.

#include "ui/flash/host/tests/support/MoviePixelFixture.h"
#include "ui/flash/FlashScreenServices.h"
#include "ui/flash/cashout/CashOutData.h"
#include "ui/flash/cashout/CashOutUI.h"
#include "ui/flash/manager/texts/CashOutLootTexts.h"
#include "ui/flash/tests/support/ScreenFakes.h"

#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/tests/AssetTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace MoviePixels;

class cCashOutPicturePixelTest : public cMoviePixelFixture
{
protected:
    void SetUp() override
    {
        cMoviePixelFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A part whose picture is "0x011c0c59!sword.png": group 0x011c0c59, instance the FNV-1
        // hash of "sword" (0x924e78c4, by Python).
        mRoot.WriteXml("Sword.LootRigblock.xml",
                       "<LootRigblock><rigblockName>0x3ae82678!0x00000001</rigblockName>"
                       "<rigblockPartType>offense</rigblockPartType>"
                       "<rigblockPngKey>0x011c0c59!sword.png</rigblockPngKey></LootRigblock>");
        mRoot.WriteXml("Shield.LootRigblock.xml",
                       "<LootRigblock><rigblockName>0x3ae82678!0x00000002</rigblockName>"
                       "<rigblockPartType>defense</rigblockPartType>"
                       "<rigblockPngKey>0x011c0c59!shield.png</rigblockPngKey></LootRigblock>");
        OV::testing::StartCatalog(mRoot, true, true);
        mCatalog = true;
        mManager.mpUI = &mUI;
        mSavedServices = gFlashScreenServices;
        gFlashScreenServices.mGameUI = &mManager;
        gFlashScreenServices.mLootTexts = &mTexts;
    }
    void TearDown() override
    {
        gFlashScreenServices = mSavedServices;
        if (mCatalog)
            OV::AssetCatalog::Shutdown();
        cMoviePixelFixture::TearDown();
    }
    // A cash-out record whose player 0 has one roll of the part (rarity 1, roll 42).
    static std::vector<uint8_t> Record(uint32_t partId)
    {
        std::vector<uint8_t> record(kCashOutRecordBytes, 0);
        PutU32(record, kCashOutRollsOffset + 8, partId);
        PutU32(record, kCashOutRollsOffset + 28, 1);
        PutU32(record, kCashOutRollsOffset + 32, 42);
        return record;
    }

    OV::testing::ScratchRoot mRoot;
    bool mCatalog = false;
    cRecordingGameUIManager mManager;
    cFlashScreenServices mSavedServices;
    cCashOutLootTexts mTexts{mUI, nullptr};
};

// The roll's picture place is stage (204, 319)-(228, 343), 24 square, where the movie's 2 x 2
// blank (2A3446) would be drawn 12 stage pixels a texel: the part's 2 x 2 picture takes its
// place, each texel a quarter (points 1 and 2 stage pixels in from the corners, where each
// texel's own colour is sampled); without the picture's texture the blank stays.
TEST_F(cCashOutPicturePixelTest, ARollShowsItsPartsPictureFromTheImageKeyOfItsData)
{
    const uint32_t texels[4] = {0xFFD04020, 0xFF20B050, 0xFF3050E0, 0xFFF0E0A0};
    ASSERT_TRUE(AddGameTexture(0x924e78c4u, 0x011c0c59u, 2, 2, std::vector<uint32_t>(texels, texels + 4)));
    const OV::cAsset* part = OV::AssetCatalog::FindAssetByName("Sword.LootRigblock");
    ASSERT_NE(part, nullptr);
    const std::vector<uint8_t> record = Record(part->mId);
    cCashOutUI* screen = cCashOutUI::Create();
    ASSERT_NE(screen, nullptr);
    cCashOutUI::SetData(screen, record.data(), record.size());
    const std::vector<uint32_t> shown = Frame("cash_out_picture.ppm");
    const FlashKit::cMoviePlayer* movie = mKit.FindPlayer(cCashOutUI::kMovieName);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->GetProperty("roll0/imageMC", "image").mText.substr(0, 27), "img://0x011c0c59!0x924e78c4");
    EXPECT_TRUE(movie->GetProperty("roll0/imageMC", "visible").mBool);
    const struct
    {
        uint32_t x, y, colour;
    } points[] = {{205, 321, 0xD04020}, {227, 321, 0x20B050}, {205, 341, 0x3050E0}, {227, 341, 0xF0E0A0}};
    for (const auto& p : points)
        EXPECT_TRUE(Near(At(shown, p.x, p.y), p.colour)) << p.x << "," << p.y << ": " << std::hex << At(shown, p.x, p.y);
    cCashOutUI::Destroy(screen);

    // A part whose picture has no game texture: the blank stays.
    const OV::cAsset* other = OV::AssetCatalog::FindAssetByName("Shield.LootRigblock");
    ASSERT_NE(other, nullptr);
    const std::vector<uint8_t> otherRecord = Record(other->mId);
    screen = cCashOutUI::Create();
    ASSERT_NE(screen, nullptr);
    cCashOutUI::SetData(screen, otherRecord.data(), otherRecord.size());
    const std::vector<uint32_t> blank = Frame("cash_out_blank.ppm");
    for (const auto& p : points)
        EXPECT_TRUE(Near(At(blank, p.x, p.y), 0x2A3446)) << p.x << "," << p.y << ": " << std::hex << At(blank, p.x, p.y);
    cCashOutUI::Destroy(screen);
}

} // namespace
