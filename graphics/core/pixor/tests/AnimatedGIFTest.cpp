/*
 * Checks the animated GIF writer from the outside: each file is written to a memory stream, saved
 * to a scratch folder and then examined by gifsicle and PIL, so gifsicle must be installed. The
 * source sheets consist of flat tiles, each with its own colour, so the colour of a decoded frame
 * tells which tile it came from. A second test makes sure that refused requests leave the stream
 * empty.
 */
#include "PixorTestSupport.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "graphics/core/pixor/AnimatedGIF.h"
#include "graphics/core/pixor/CodecRegistry.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace PixorTest;

namespace {

// A sheet whose tile t is one colour: blue 16 t, green 255 - 16 t, red 8 + 4 t.
std::array<uint8_t, 3> TileColour(int32_t t)
{
    // Distinct for the 16 tiles used here: tile 5 is 80, 175, 28. From tile 16 on, blue would wrap
    // round to 0 again.
    return {uint8_t(16 * t), uint8_t(255 - 16 * t), uint8_t(8 + 4 * t)};
}

std::vector<uint8_t> Sheet(int32_t size, int32_t frame)
{
    const int32_t perRow = size / frame;
    std::vector<uint8_t> pixels(size_t(size) * size * 4);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x)
        {
            // Tiles are numbered row by row: in a 512 sheet with 128-pixel tiles, the pixel at
            // 130, 130 belongs to tile 1 * 4 + 1 = 5.
            const std::array<uint8_t, 3> c = TileColour((y / frame) * perRow + x / frame);
            uint8_t* p = &pixels[(size_t(y) * size + x) * 4];
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = 255;
        }
    return pixels;
}

// Writes the request's GIF to a file; empty when the writer refused.
std::string WriteGif(const Scratch& scratch, Pixor::AnimatedGIFRequest request, const std::string& name)
{
    Pixor::RegisterBuiltInCodecs();
    auto* stream = new Zo::IO::MemoryStream; // the writer holds references to it
    stream->AddRef();
    stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    std::string path;
    if (Pixor::WriteAnimatedGIF(stream, request))
    {
        // The bytes are copied to the file before the Release below, since they belong to the
        // stream.
        const auto* data = static_cast<const uint8_t*>(stream->GetData());
        WriteFile(scratch.File(name), std::vector<uint8_t>(data, data + stream->GetSize()));
        path = scratch.File(name);
    }
    stream->Release();
    return path;
}

// Takes the digits in front of " images", so "12 images" gives 12. The singular has no such text
// and is looked for separately; -1 means neither was found.
int32_t ImageCount(const std::string& info)
{
    const size_t at = info.find(" images");
    if (at == std::string::npos)
        return info.find("1 image") != std::string::npos ? 1 : -1;
    size_t start = at;
    while (start > 0 && isdigit(static_cast<unsigned char>(info[start - 1])))
        --start;
    return std::stoi(info.substr(start, at - start));
}

} // namespace

TEST(AnimatedGIFTest, TilesInOrderAsGifsicleAndPILSeeThem)
{
    struct Case
    {
        const char* name;
        // Entry t is the place of tile t in the animation, not the tile shown at place t. With 2,
        // 0, 1, tile 0 comes third, tile 1 first and tile 2 second, hence the expected 1, 2, 0.
        std::vector<int32_t> order;
        int32_t count;
        bool holdLast;
        std::vector<int32_t> tiles; // tiles of the frames PIL reads, in order
        // Holding the last frame turns 12 frames into 22 images, ten more at 10 frames per second.
        int32_t images;
    } cases[] = {
        {"first twelve tiles", {}, 12, false, {0, 1, 5, 11}, 12},
        {"order 2, 0, 1 writes tiles 1, 2, 0", {2, 0, 1}, 3, false, {1, 2, 0}, 3},
        {"holding the last frame", {}, 12, true, {0, 11}, 22},
    };
    Scratch scratch;
    const std::vector<uint8_t> sheet = Sheet(512, 128);
    for (const Case& c : cases)
    {
        Pixor::AnimatedGIFRequest request;
        request.mSheet = sheet.data();
        request.mWidth = request.mHeight = 512;
        request.mFrameWidth = 128;
        request.mOrder = c.order.empty() ? nullptr : c.order.data();
        request.mFrameCount = c.count;
        request.mFrameRate = 10.0f;
        request.mHoldLast = c.holdLast;
        const std::string path = WriteGif(scratch, request, "sheet.gif");
        ASSERT_FALSE(path.empty()) << c.name;
        std::string info;
        ASSERT_EQ(PixorTest::Run("gifsicle --info '" + path + "'", &info), 0) << info;
        EXPECT_EQ(ImageCount(info), c.images) << c.name << "\n" << info;
        EXPECT_NE(info.find("loop forever"), std::string::npos) << c.name;
        EXPECT_NE(info.find("delay 0.10s"), std::string::npos) << c.name;
        EXPECT_NE(info.find("logical screen 128x128"), std::string::npos) << c.name;
        EXPECT_EQ(info.find("local color table"), std::string::npos) << c.name; // one shared palette

        // Which frames to read: the listed frames are the first ones, except for hold-last where
        // the second listed is the last written frame of the animation.
        for (size_t k = 0; k < c.tiles.size(); ++k)
        {
            // In plain order the frame number equals the tile number, so tile 11 is sought in
            // frame 11. With an explicit order it is the place in the list, and when holding, the
            // second entry is checked in frame 21.
            int32_t frame = int32_t(k);
            if (c.order.empty() && !c.holdLast)
                frame = c.tiles[k];
            if (c.holdLast)
                frame = k == 0 ? 0 : c.images - 1;
            const PilImage pil = PilDecode(path, frame);
            ASSERT_EQ(pil.width, 128) << c.name << " frame " << frame;
            const std::array<uint8_t, 3> expected = TileColour(c.tiles[k]);
            // First pixel, centre and last pixel: a frame cut from the wrong place in the sheet
            // would show a neighbour's colour at one of them.
            for (size_t p : {size_t(0), size_t(128 * 64 + 64), size_t(128 * 128 - 1)})
                EXPECT_EQ((std::array<uint8_t, 3>{pil.bgra[p * 4], pil.bgra[p * 4 + 1], pil.bgra[p * 4 + 2]}), expected)
                    << c.name << " frame " << frame << " pixel " << p;
        }
    }
}

TEST(AnimatedGIFTest, UnusableRequestsWriteNothing)
{
    const std::vector<uint8_t> sheet = Sheet(64, 32);
    Pixor::AnimatedGIFRequest request;
    request.mSheet = sheet.data();
    request.mWidth = request.mHeight = 64;
    request.mFrameCount = 2;
    // No width, one pixel wider than the 64-pixel sheet, and negative.
    for (int32_t frameWidth : {0, 65, -4})
    {
        request.mFrameWidth = frameWidth;
        auto* stream = new Zo::IO::MemoryStream;
        stream->AddRef();
        stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
        EXPECT_FALSE(Pixor::WriteAnimatedGIF(stream, request)) << frameWidth;
        // The refusal must come before any output, so not even a GIF header may be there.
        EXPECT_EQ(stream->GetSize(), 0u) << frameWidth;
        stream->Release();
    }
}
