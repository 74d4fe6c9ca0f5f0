/*
 * Exercises the path from 32-bit pixels to an 8-bit image: a reducer is created, fed an image and
 * turned into a palette plus an inverse table, and RemapToPalette then uses both to give pixels
 * their indices. Building is the last call made on a reducer; the palette and table it gives are
 * released with Pixor::Free. The first two tests build real palettes, while the others use a
 * constant table, so the index of an opaque pixel is known beforehand and the transparency rule
 * and the spread of error can be measured alone.
 */
#include "PixorTestSupport.h"

#include "graphics/core/pixor/ColorReducer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>

using namespace PixorTest;

namespace {

// A table that maps every colour to index.
std::unique_ptr<Pixor::InverseColorTable> TableOf(uint8_t index)
{
    auto table = std::make_unique<Pixor::InverseColorTable>();
    // The header fields stay zero, so the remap tests also rely on RemapToPalette taking a table
    // without the type and size values that a built one carries.
    std::memset(table.get(), 0, sizeof(Pixor::InverseColorTable));
    std::memset(table->mIndex, index, sizeof(table->mIndex));
    return table;
}

// A palette block: entry 3 black and opaque, entry 4 grey 20, entry 255 zero.
Pixor::ImageInfo Palette()
{
    Pixor::ImageInfo info = BlankInfo(0, 0, 8);
    info.mPalette[3] = {0, 0, 0, 255};
    info.mPalette[4] = {20, 20, 20, 255};
    return info;
}

} // namespace

TEST(ColorReducerTest, OneColourGivesOneEntry)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 64; ++i)
        pixels.insert(pixels.end(), {30, 20, 10, 255});
    Pixor::ImageInfo info = BlankInfo(8, 8, 32);
    Pixor::ColorReducer* reducer = Pixor::CreateColorReducer();
    ASSERT_NE(reducer, nullptr);
    ASSERT_TRUE(Pixor::AddColorReducerImage(reducer, &info, pixels.data(), 32));
    Pixor::InverseColorTable* table = nullptr;
    int32_t found = 0;
    Pixor::PaletteEntry* palette = Pixor::BuildColorReducerPalette(reducer, 255, &table, &found);
    ASSERT_NE(palette, nullptr);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(palette[0].mBlue, 30);
    EXPECT_EQ(palette[0].mGreen, 20);
    EXPECT_EQ(palette[0].mRed, 10);
    EXPECT_EQ(palette[0].mAlpha, 255);
    EXPECT_EQ(palette[1].mAlpha, 0);
    EXPECT_EQ(table->mType, 0x494E5657u);
    EXPECT_EQ(table->mSize, 262160u);
    EXPECT_EQ(table->mIndex[123], 0);
    Pixor::Free(palette);
    Pixor::Free(table);

    // Only 32-bit images are taken.
    Pixor::ColorReducer* other = Pixor::CreateColorReducer();
    Pixor::ImageInfo eight = BlankInfo(8, 8, 8);
    EXPECT_FALSE(Pixor::AddColorReducerImage(other, &eight, pixels.data(), 8));
    // Both output pointers are null here, so the builder must treat them as optional; with no
    // image added, its result goes straight to Free.
    Pixor::Free(Pixor::BuildColorReducerPalette(other, 16, nullptr, nullptr));
}

TEST(ColorReducerTest, ManyColoursGiveExactlyTheRequestedEntriesEachTheMeanOfItsPixels)
{
    // 4096 distinct 6-bit colours.
    const int32_t size = 64;
    std::vector<uint8_t> pixels;
    // Blue comes from the 16 x 16 tile, green from the row in it and red from the column: pixel
    // (17, 2) lies in tile 1 and gets blue 19, green 32, red 16. The + 3 is below 6-bit precision,
    // so a mean taken from reduced values would miss it.
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x)
            pixels.insert(pixels.end(),
                          {uint8_t(((x / 16) + (y / 16) * 4) * 16 + 3), uint8_t((y % 16) * 16), uint8_t((x % 16) * 16), 255});
    Pixor::ImageInfo info = BlankInfo(size, size, 32);
    Pixor::ColorReducer* reducer = Pixor::CreateColorReducer();
    ASSERT_TRUE(Pixor::AddColorReducerImage(reducer, &info, pixels.data(), size * 4));
    Pixor::InverseColorTable* table = nullptr;
    int32_t found = 0;
    Pixor::PaletteEntry* palette = Pixor::BuildColorReducerPalette(reducer, 255, &table, &found);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(found, 255);
    EXPECT_EQ(palette[254].mAlpha, 255);
    // Index 255 lies past the 255 requested entries and is the one the remapper gives to
    // transparent pixels, so it has to stay zero.
    const Pixor::PaletteEntry zero = palette[255];
    EXPECT_EQ(zero.mBlue | zero.mGreen | zero.mRed | zero.mAlpha, 0);

    Pixor::ImageInfo withPalette = BlankInfo(size, size, 8);
    std::memcpy(withPalette.mPalette, palette, 256 * sizeof(Pixor::PaletteEntry));
    std::vector<uint8_t> indices(size_t(size * size));
    // RemapToPalette takes writable source pixels, since dithering stores its error in them; the
    // copy keeps pixels intact for the means below.
    std::vector<uint8_t> source = pixels;
    ASSERT_TRUE(Pixor::RemapToPalette(indices.data(), &withPalette, size, source.data(), size * 4, 32, table,
                                      Pixor::kDitherNone, size, size));
    EXPECT_EQ(source, pixels); // no diffusion, no change
    // Each box's entry is the truncated mean of the pixels the table sends to it.
    std::map<int, std::array<long, 4>> sums;
    for (size_t i = 0; i < indices.size(); ++i)
    {
        auto& s = sums[indices[i]];
        s[0] += pixels[i * 4];
        s[1] += pixels[i * 4 + 1];
        s[2] += pixels[i * 4 + 2];
        s[3] += 1;
    }
    // An index that no pixel received would be missing from the map, so this demands that the 255
    // entries are all in use.
    EXPECT_EQ(sums.size(), 255u);
    for (const auto& [index, s] : sums)
    {
        ASSERT_LT(index, 255);
        EXPECT_EQ(palette[index].mBlue, s[0] / s[3]) << index;
        EXPECT_EQ(palette[index].mGreen, s[1] / s[3]) << index;
        EXPECT_EQ(palette[index].mRed, s[2] / s[3]) << index;
    }
    Pixor::Free(palette);
    Pixor::Free(table);
}

TEST(ColorReducerTest, AlphaBelow250MapsToTheTransparentIndex)
{
    const auto table = TableOf(3);
    const Pixor::ImageInfo info = Palette();
    // Both pixels have the same colour, so alpha 249 against 250 alone decides the index.
    uint8_t pixels[8] = {9, 9, 9, 249, 9, 9, 9, 250};
    uint8_t indices[2] = {};
    ASSERT_TRUE(Pixor::RemapToPalette(indices, &info, 2, pixels, 8, 32, table.get(), Pixor::kDitherNone, 2, 1));
    EXPECT_EQ(indices[0], 255);
    EXPECT_EQ(indices[1], 3);
    EXPECT_FALSE(Pixor::RemapToPalette(indices, &info, 2, pixels, 8, 24, table.get(), 0, 2, 1));
    EXPECT_FALSE(Pixor::RemapToPalette(indices, &info, 2, pixels, 8, 32, nullptr, 0, 2, 1));
}

TEST(ColorReducerTest, ErrorDiffusion)
{
    const auto table = TableOf(3);
    const Pixor::ImageInfo info = Palette();
    uint8_t indices[8] = {};

    // A bright transparent pixel spreads +64 (capped): 7/16 of it, rounded, to the right.
    uint8_t bright[8] = {255, 255, 255, 0, 0, 0, 0, 255};
    ASSERT_TRUE(Pixor::RemapToPalette(indices, &info, 2, bright, 8, 32, table.get(), 99, 2, 1)); // 99 counts as 1
    // Entry 3 is black, so the error is the whole colour, cut from 255 to 64: (7 * 64 + 8) / 16 =
    // 28.
    EXPECT_EQ(std::vector<uint8_t>(bright + 4, bright + 8), std::vector<uint8_t>({28, 28, 28, 255}));

    // A negative error subtracts the half divisor before truncating: (7 * -20 - 8) / 16 = -9.
    const auto grey = TableOf(4);
    uint8_t dark[8] = {0, 0, 0, 255, 100, 100, 100, 255};
    ASSERT_TRUE(Pixor::RemapToPalette(indices, &info, 2, dark, 8, 32, grey.get(), Pixor::kDitherFloydSteinberg, 2, 1));
    // The error is 0 - 20 = -20, giving 100 - 9 = 91; plain truncation would make the share -140 /
    // 16 = -8 and leave 92.
    EXPECT_EQ(dark[4], 91);

    // Burkes from column 0 of a one-column image: only the pixel below takes 8/32 of +64;
    // nothing lands left of column 0 (which would be the padding of the row above).
    uint8_t column[32] = {};
    column[0] = column[1] = column[2] = 255; // (0, 0): transparent and bright
    column[16 + 3] = 255;                    // (0, 1): opaque black
    for (int i = 4; i < 16; ++i)
        column[i] = column[16 + i] = 0xAB; // padding
    ASSERT_TRUE(Pixor::RemapToPalette(indices, &info, 1, column, 16, 32, table.get(), Pixor::kDitherBurkes, 1, 2));
    EXPECT_EQ(column[16], 16);
    EXPECT_EQ(column[17], 16);
    // A row is 16 bytes with 4 of pixel, so a share sent left of (0, 1) would land in bytes 12 to
    // 14, inside this padding.
    for (int i = 4; i < 16; ++i)
    {
        EXPECT_EQ(column[i], 0xAB) << i;
        EXPECT_EQ(column[16 + i], 0xAB) << i;
    }
}
