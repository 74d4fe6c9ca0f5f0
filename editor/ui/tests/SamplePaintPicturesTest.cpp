// The pictures the paint palette's cells show: each paint of the default data names its picture
// key (key property 0x088EBB26, which the palette page takes as the cell's picture), and the
// data folder's PaintPictures.package holds a 32 x 32 colour raster under that key (the raster
// type 0x2F4E681C the texture manager reads for a picture key), read here by its record layout
// (little-endian words 1, width, height, 1, 8, format 21, byte count, then B, G, R, A texels).
// The colours are worked by hand from the paints' lists, each channel times 255 (within 1, for
// the halves): the sample's tan (0.55, 0.4, 0.25) -> (140, 102, 64) over cream (0.9, 0.85, 0.7)
// -> (229.5, 216.75, 178.5); the ember's red (0.8, 0.1, 0.05) -> (204, 25.5, 12.75) over gold
// (1, 0.8, 0.2) -> (255, 204, 51); the slate (0.3, 0.35, 0.45) -> (76.5, 89.25, 114.75) over
// white. The first colour fills rows 1 to 15, the second rows 16 to 30, inside a transparent
// edge one texel wide. A colour item has one colour, which fills both halves: the teal (0.1, 0.6,
// 0.55) -> (25.5, 153, 140.25), the violet (0.5, 0.2, 0.7) -> (127.5, 51, 178.5) and the amber
// (1, 0.6, 0.1) -> (255, 153, 25.5).

#include "app/resources/tests/DefaultPropertyLists.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t kPaintGroup = 0x406A0200u;
constexpr uint32_t kPictureProperty = 0x088EBB26u;
constexpr uint32_t kRasterType = 0x2F4E681Cu;

// The record's bytes in the data folder's package of that name, empty when there is none.
std::vector<uint8_t> DataRecord(const char* packageName, const Zo::ResourceKey& key)
{
    auto* package = new DatabasePackedFile();
    package->AddRef();
    package->Init();
    const std::string path = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/" + packageName;
    package->SetPath(ConvertToString16FromString8(path).c_str());
    std::vector<uint8_t> bytes;
    IDatabaseRecord* record = nullptr;
    if (package->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false) &&
        package->OpenRecord(key, &record, Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, true, nullptr) &&
        record)
    {
        Zo::IO::IStream* stream = record->GetStream();
        bytes.resize(stream->GetSize());
        if (!bytes.empty() && stream->Read(bytes.data(), uint32_t(bytes.size())) != uint32_t(bytes.size()))
            bytes.clear();
        record->Close();
        record->Release();
    }
    package->Close();
    package->Release();
    return bytes;
}

uint32_t Word(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

TEST(SamplePaintPictures, EachPaintOfThePaintPaletteShowsItsFirstColourOverItsSecondAndAColourItsOne)
{
    KernelTest::FakePropertyManager lists;
    LoadDefaultPropertyLists(lists, {kPaintGroup});
    struct Paint
    {
        uint32_t mInstance;
        std::array<float, 3> mFirst, mSecond;
    };
    const Paint paints[] = {{0x2E4F6A81u, {140.25f, 102, 63.75f}, {229.5f, 216.75f, 178.5f}},
                            {0x4A0B4001u, {204, 25.5f, 12.75f}, {255, 204, 51}},
                            {0x4A0B4002u, {76.5f, 89.25f, 114.75f}, {255, 255, 255}},
                            {0x4A0B4101u, {25.5f, 153, 140.25f}, {25.5f, 153, 140.25f}},
                            {0x4A0B4102u, {127.5f, 51, 178.5f}, {127.5f, 51, 178.5f}},
                            {0x4A0B4103u, {255, 153, 25.5f}, {255, 153, 25.5f}}};
    for (const Paint& paint : paints)
    {
        cPropertyList* list = nullptr;
        ASSERT_TRUE(lists.GetPropertyList(paint.mInstance, kPaintGroup, list)) << std::hex << paint.mInstance;
        Zo::ResourceKey picture;
        const bool named = cPropertyList::GetKey(list, kPictureProperty, picture);
        list->Release();
        ASSERT_TRUE(named) << std::hex << paint.mInstance;
        EXPECT_EQ(picture.mInstance, paint.mInstance);
        EXPECT_EQ(picture.mGroup, kPaintGroup);
        const std::vector<uint8_t> bytes = DataRecord("PaintPictures.package", {picture.mInstance, kRasterType,
                                                                                picture.mGroup});
        ASSERT_EQ(bytes.size(), 28u + 32u * 32u * 4u) << std::hex << paint.mInstance;
        EXPECT_EQ(Word(bytes, 0), 1u);
        EXPECT_EQ(Word(bytes, 4), 32u);
        EXPECT_EQ(Word(bytes, 8), 32u);
        EXPECT_EQ(Word(bytes, 20), 21u);
        EXPECT_EQ(Word(bytes, 24), 32u * 32u * 4u);
        for (uint32_t y = 0; y < 32; ++y)
            for (uint32_t x = 0; x < 32; ++x)
            {
                const uint8_t* texel = &bytes[28 + 4 * (32 * y + x)];
                if (x == 0 || y == 0 || x == 31 || y == 31)
                {
                    EXPECT_EQ(texel[3], 0u) << "the edge is transparent at " << x << ", " << y;
                    continue;
                }
                const std::array<float, 3>& want = y < 16 ? paint.mFirst : paint.mSecond;
                ASSERT_EQ(texel[3], 255u) << x << ", " << y;
                for (int c = 0; c < 3; ++c)
                    ASSERT_LE(std::abs(float(texel[2 - c]) - want[size_t(c)]), 1.0f)
                        << std::hex << paint.mInstance << std::dec << " at " << x << ", " << y << " channel " << c;
            }
    }
}

} // namespace
