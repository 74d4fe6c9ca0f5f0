// The default data's loot part pictures: each sample part's picture key, as the cash-out's loot
// texts give it, names a 32 x 32 colour raster of the data folder's LootPictures.package, read
// here by its record layout (little-endian words 1, width, height, 1, 8, format 21, byte
// count, then B, G, R, A texels). The colours are worked by hand from the weapon colour
// C04030 (the blades and the cleaver, whose type is written "WEAPON"): the border 0.6 times it
// (115.2, 38.4, 28.8 -> 73261D), the blade halfway to white (223.5, 159.5, 151.5 -> E0A098,
// rounded half up); and from the other types' 8060A0 (the strider's foot, the clasp's
// grasper): border (76.8, 57.6, 96 -> 4D3A60), blade (191.5, 175.5, 207.5 -> C0B0D0).
#include "ui/flash/manager/texts/CashOutLootTexts.h"

#include "app/resources/package/DatabasePackedFile.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "testing/paths/TestPaths.h"
#include "ui/flash/host/FlashUI.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

class SampleLootPicturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::filesystem::path source(QmTest::TestPath("QM_SOURCE_DIR"));
        for (const cPart& part : kParts)
            mRoot.WriteXml(std::string(part.mName) + ".xml",
                           OV::testing::ScratchRoot::Read(
                               (source / "data/default/AssetData/Xml" / (std::string(part.mName) + ".xml")).string()));
        OV::testing::StartCatalog(mRoot, true, true);
        OpenPackage("LootPictures.package");
    }
    // Opens the data folder's package of that name as the one Record reads.
    void OpenPackage(const char* name)
    {
        if (mPackage) {
            mPackage->Close();
            mPackage->Release();
        }
        mPackage = new DatabasePackedFile();
        mPackage->AddRef();
        mPackage->Init();
        const std::string path = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/" + name;
        mPackage->SetPath(ConvertToString16FromString8(path).c_str());
        ASSERT_TRUE(mPackage->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false)) << path;
    }
    void TearDown() override
    {
        if (mPackage) {
            mPackage->Close();
            mPackage->Release();
        }
        OV::AssetCatalog::Shutdown();
    }
    // The record's bytes, empty when the package has none under the key.
    std::vector<uint8_t> Record(const Zo::ResourceKey& key)
    {
        IDatabaseRecord* record = nullptr;
        if (!mPackage->OpenRecord(key, &record, 1, 6, true, nullptr) || !record)
            return {};
        Zo::IO::IStream* stream = record->GetStream();
        std::vector<uint8_t> bytes(stream->GetSize());
        if (!bytes.empty() && stream->Read(bytes.data(), uint32_t(bytes.size())) != uint32_t(bytes.size()))
            bytes.clear();
        record->Close();
        record->Release();
        return bytes;
    }
    static uint32_t Word(const std::vector<uint8_t>& bytes, size_t at)
    {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    }

    struct cPart
    {
        const char* mName;
        uint32_t mBorder, mPlate, mBlade;
    };
    static constexpr uint32_t kWeapon[3] = {0xFF73261Du, 0xFFC04030u, 0xFFE0A098u};
    static constexpr uint32_t kOther[3] = {0xFF4D3A60u, 0xFF8060A0u, 0xFFC0B0D0u};
    static constexpr cPart kParts[] = {
        {"Blade3.LootRigblock", kWeapon[0], kWeapon[1], kWeapon[2]},
        {"Blade5.LootRigblock", kWeapon[0], kWeapon[1], kWeapon[2]},
        {"Blade12.LootRigblock", kWeapon[0], kWeapon[1], kWeapon[2]},
        {"Blade16.LootRigblock", kWeapon[0], kWeapon[1], kWeapon[2]},
        {"Cleaver.LootRigblock", kWeapon[0], kWeapon[1], kWeapon[2]},
        {"Strider.LootRigblock", kOther[0], kOther[1], kOther[2]},
        {"Clasp.LootRigblock", kOther[0], kOther[1], kOther[2]},
    };
    OV::testing::ScratchRoot mRoot;
    DatabasePackedFile* mPackage = nullptr;
};

TEST_F(SampleLootPicturesTest, EachSamplePartsPictureKeyNamesItsPictureInTheData)
{
    cFlashUI flash;
    cCashOutLootTexts texts(flash, nullptr);
    for (const cPart& part : kParts) {
        const char* blade = part.mName;
        cLootItemDescription item;
        item.mAsset = OV::AssetCatalog::FindAssetByName(blade);
        ASSERT_NE(item.mAsset, nullptr) << blade;
        std::string key;
        ASSERT_TRUE(texts.GetLootImageKey(item, key)) << blade;
        uint32_t group = 0, instance = 0;
        ASSERT_EQ(std::sscanf(key.c_str(), "0x%x!0x%x", &group, &instance), 2) << key;
        EXPECT_EQ(group, 0x011c0c59u) << key;
        const std::vector<uint8_t> raster = Record({instance, 0x2F4E681Cu, group});
        ASSERT_EQ(raster.size(), 28u + 32 * 32 * 4) << blade << " " << key;
        const uint32_t header[7] = {1, 32, 32, 1, 8, 21, 32 * 32 * 4};
        for (size_t i = 0; i < 7; ++i)
            EXPECT_EQ(Word(raster, 4 * i), header[i]) << blade << " word " << i;
        const auto texel = [&raster](uint32_t x, uint32_t y) { return Word(raster, 28 + 4 * (y * 32 + x)); };
        EXPECT_EQ(texel(0, 0), 0x00000000u) << blade << ": the clear edge";
        EXPECT_EQ(texel(1, 16), part.mBorder) << blade << ": the border";
        EXPECT_EQ(texel(8, 16), part.mPlate) << blade << ": the plate";
        EXPECT_EQ(texel(16, 15), part.mBlade) << blade << ": the blade";
        EXPECT_EQ(texel(25, 6), part.mBlade) << blade << ": the blade's upper end";
    }
}

// The default data's ability icons: the sample hero's basic attack registers no icon of its own,
// so the HUD asks for its icon by the record's default id 0 in the icons' group 0x099DFB95; that
// key names a 32 x 32 colour raster in AbilityIcons.package, worked by hand from the amber plate
// C08030: the border 0.6 times it (115.2, 76.8, 28.8 -> 734D1D), the diamond halfway to white
// (223.5, 191.5, 151.5 -> E0C098, rounded half up), |x - 15.5| + |y - 15.5| <= 8: (16, 8) lies
// on it (8), (16, 7) beyond (9).
TEST_F(SampleLootPicturesTest, TheBasicAttacksIconKeyNamesItsPictureInTheData)
{
    OpenPackage("AbilityIcons.package");
    const std::vector<uint8_t> raster = Record({0u, 0x2F4E681Cu, 0x099DFB95u});
    ASSERT_EQ(raster.size(), 28u + 32 * 32 * 4);
    const uint32_t header[7] = {1, 32, 32, 1, 8, 21, 32 * 32 * 4};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(Word(raster, 4 * i), header[i]) << "word " << i;
    const auto texel = [&raster](uint32_t x, uint32_t y) { return Word(raster, 28 + 4 * (y * 32 + x)); };
    EXPECT_EQ(texel(31, 31), 0x00000000u) << "the clear edge";
    EXPECT_EQ(texel(1, 16), 0xFF734D1Du) << "the border";
    EXPECT_EQ(texel(4, 16), 0xFFC08030u) << "the plate";
    EXPECT_EQ(texel(16, 16), 0xFFE0C098u) << "the diamond";
    EXPECT_EQ(texel(16, 8), 0xFFE0C098u) << "the diamond's tip";
    EXPECT_EQ(texel(16, 7), 0xFFC08030u) << "past the diamond's tip";
}

} // namespace
