#include "graphics/core/system/RasterDump.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/tests/GraphicsDeviceFixture.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace GraphicsCore;

namespace {

class RasterDump : public GraphicsDeviceFixture
{
protected:
    // The dumped files, removed with their folder when the test ends.
    const Zo::Test::ScratchDirectory mFolder;
};

// What Pillow (Debian's python3-pil, under the system Python) reads from the file: "mode width height" and the RGBA of each point asked for.
std::string Pillow(const std::string& path, const std::vector<std::pair<int, int>>& points)
{
    std::string script = "from PIL import Image; im = Image.open('" + path +
                         "').convert('RGBA'); print(im.mode, im.size[0], im.size[1]";
    for (const auto& [x, y] : points)
        script += ", im.getpixel((" + std::to_string(x) + ", " + std::to_string(y) + "))";
    script += ")";
    FILE* pipe = popen(("/usr/bin/python3 -c \"" + script + "\" 2>&1").c_str(), "r");
    if (!pipe)
        return "no python3";
    std::string out;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    pclose(pipe);
    return out;
}

} // namespace

TEST_F(RasterDump, ACubeIsDumpedAsACross)
{
    tz::graphics::Raster cube{};
    ASSERT_NE(tz::graphics::Raster::Init(&cube, 64, 64, 1, tz::graphics::kRasterTexture | tz::graphics::kRasterCube,
                                         D3DFMT_A8R8G8B8),
              nullptr);
    // Face f is filled with blue f * 40 + 10, green 0x20, red 0x80, alpha 0xFF (B, G, R, A bytes).
    for (uint32_t f = 0; f < 6; ++f)
    {
        std::vector<uint32_t> pixels(64 * 64, 0xFF802000u | (f * 40 + 10));
        cube.face = uint8_t(f);
        ASSERT_TRUE(cube.SetPixels(pixels.data(), 0));
    }
    const std::string path = mFolder / "cube_dump.tga";
    ASSERT_TRUE(DumpRaster(path.c_str(), &cube));
    // Cells: face 0 at (2, 1), face 2 at (1, 0), face 5 at (3, 1); (0, 0) is background.
    EXPECT_EQ(Pillow(path, {{5, 5}, {2 * 64 + 10, 64 + 10}, {64 + 63, 63}, {3 * 64 + 1, 2 * 64 - 1}, {255, 191}}),
              "RGBA 256 192 (127, 127, 127, 255) (128, 32, 10, 255) (128, 32, 90, 255) (128, 32, 210, 255) "
              "(127, 127, 127, 255)\n");
    cube.Release();
}

TEST_F(RasterDump, PlainAndGreyPixels)
{
    const std::string path32 = mFolder / "pixels32.tga";
    const uint32_t pixels[2] = {0x80112233u, 0xFF445566u}; // B, G, R, A bytes
    ASSERT_TRUE(DumpPixels32(path32.c_str(), 2, 1, pixels));
    EXPECT_EQ(Pillow(path32, {{0, 0}, {1, 0}}), "RGBA 2 1 (17, 34, 51, 128) (68, 85, 102, 255)\n");

    const std::string path8 = mFolder / "pixels8.tga";
    const uint8_t grey[3] = {0, 100, 255};
    ASSERT_TRUE(DumpPixels8(path8.c_str(), 1, 3, grey));
    EXPECT_EQ(Pillow(path8, {{0, 0}, {0, 1}, {0, 2}}), "RGBA 1 3 (0, 0, 0, 255) (100, 100, 100, 255) (255, 255, 255, 255)\n");

    tz::graphics::Raster empty{};
    EXPECT_FALSE(DumpRaster(path8.c_str(), &empty));
    EXPECT_FALSE(DumpPixels32("/nonexistent-folder/x.tga", 2, 1, pixels));
}
