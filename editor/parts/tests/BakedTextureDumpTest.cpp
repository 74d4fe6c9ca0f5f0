/*
 * Dumps a baked texture set with known pixels to TGA files in a scratch folder and has Python's
 * Pillow decode them, so the writer is checked by a separate reader. Two tiny rasters stand behind
 * the diffuse and normal textures, and the specular picture is derived from the normal texture
 * with the help of a texture manager. The test then covers the numbered file names, a folder that
 * cannot be written and a set without a manager. It needs a graphics device and /usr/bin/python3
 * with Pillow.
 */
#include "editor/parts/BakedTextureSet.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/tests/GraphicsDeviceFixture.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct DumpTexture final : cTexture
{
    // The count starts with the test's own use, so the set moves it between 1 and 2 and this stack
    // object does not see a last release.
    DumpTexture() { mUseCount = 1; }
    ~DumpTexture() = default;
};

// What Pillow (python3-pil, under the system Python) reads: "mode width height" and the RGBA of
// each point asked for.
std::string Pillow(const std::string& path, const std::vector<std::pair<int, int>>& points)
{
    // The script sits in double quotes for the shell and the path in single quotes for Python, so
    // the path must contain neither.
    std::string script = "from PIL import Image; im = Image.open('" + path +
                         "').convert('RGBA'); print(im.mode, im.size[0], im.size[1]";
    for (const auto& [x, y] : points)
        script += ", im.getpixel((" + std::to_string(x) + ", " + std::to_string(y) + "))";
    script += ")";
    // Standard error is joined to the output, so a Python failure shows up in the compared string
    // and explains the mismatch.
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

class BakedTextureDump : public GraphicsDeviceFixture
{
protected:
    void SetUp() override
    {
        // The device comes up before the manager and goes down after it, so the manager has a
        // device for its whole life.
        GraphicsDeviceFixture::SetUp();
        ASSERT_TRUE(mTextures.Initialize());
    }
    void TearDown() override
    {
        EXPECT_TRUE(mTextures.Shutdown());
        GraphicsDeviceFixture::TearDown();
    }
    cTextureManager mTextures;
};

TEST_F(BakedTextureDump, ThreeFilesWithTheirSizesAndPixels)
{
    // The shapes differ, 2 by 1 against 1 by 2, so the size of a picture tells which raster it
    // came from.
    tz::graphics::Raster diffuseRaster{}, normalRaster{};
    ASSERT_NE(tz::graphics::Raster::Init(&diffuseRaster, 2, 1, 1, tz::graphics::kRasterTexture, D3DFMT_A8R8G8B8),
              nullptr);
    ASSERT_NE(tz::graphics::Raster::Init(&normalRaster, 1, 2, 1, tz::graphics::kRasterTexture, D3DFMT_A8R8G8B8),
              nullptr);
    // 0xFF102030 splits into alpha 255, red 16, green 32 and blue 48, which Pillow reports as (16,
    // 32, 48, 255).
    const uint32_t diffusePixels[2] = {0xFF102030u, 0x80405060u}; // A R G B
    // The alpha bytes 0x20 and 0xC0 matter most: they come back as the grey levels 32 and 192 of
    // the specular picture, with its own alpha at 255.
    const uint32_t normalPixels[2] = {0x20807F10u, 0xC0000000u};
    ASSERT_TRUE(diffuseRaster.SetPixels(diffusePixels, 0));
    ASSERT_TRUE(normalRaster.SetPixels(normalPixels, 0));
    DumpTexture diffuse, normal;
    diffuse.mRaster = &diffuseRaster;
    normal.mRaster = &normalRaster;
    // The rasters are attached by hand, so the loaded state has to be set by hand too.
    diffuse.mState = normal.mState = cTexture::kStateLoaded;

    auto* set = new cBakedTextureSet;
    set->AddRef();
    set->SetDumpTextureManager(&mTextures);
    set->SetTextures(&diffuse, &normal, nullptr);
    EXPECT_EQ(diffuse.GetUseCount(), 2);
    // The dumped pictures, removed with their folder however the test ends.
    const Zo::Test::ScratchDirectory scratch;
    const std::string& folder = scratch.Path();
    ASSERT_FALSE(folder.empty());
    // With false nothing stands between the two underscores of the name; with true, further down,
    // a number does, 00 for that first dump.
    ASSERT_TRUE(set->DumpTextures(ConvertToString16FromString8(folder), u"creature", false));
    EXPECT_EQ(Pillow(folder + "/creature__diffuse.tga", {{0, 0}, {1, 0}}),
              "RGBA 2 1 (16, 32, 48, 255) (64, 80, 96, 128)\n");
    EXPECT_EQ(Pillow(folder + "/creature__normal.tga", {{0, 0}, {0, 1}}),
              "RGBA 1 2 (128, 127, 16, 32) (0, 0, 0, 192)\n");
    EXPECT_EQ(Pillow(folder + "/creature__specular.tga", {{0, 0}, {0, 1}}),
              "RGBA 1 2 (32, 32, 32, 255) (192, 192, 192, 255)\n");
    // The specular map is a texture of the manager: 8-bit alpha, the normal texture's size.
    cTexture* specular = mTextures.GetTexture(kSpecularDumpInstance, kSpecularDumpGroup, 0);
    ASSERT_NE(specular, nullptr);
    ASSERT_NE(specular->GetRaster(), nullptr);
    // 28 is D3DFMT_A8.
    EXPECT_EQ(specular->GetRaster()->format, 28u);
    EXPECT_EQ(specular->GetRaster()->width, 1u);
    EXPECT_EQ(specular->GetRaster()->height, 2u);
    ASSERT_TRUE(set->DumpTextures(ConvertToString16FromString8(folder), u"creature", true));
    EXPECT_TRUE(std::filesystem::exists(folder + "/creature_00_diffuse.tga"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/creature_00_specular.tga"));
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().extension(), ".tga") << entry.path();
        ++files;
    }
    // Three plain names and three numbered ones: the second dump did not overwrite the first.
    EXPECT_EQ(files, 6u);
    // A folder that cannot be written reports failure and leaves nothing behind.
    EXPECT_FALSE(set->DumpTextures(u"/nonexistent-folder", u"creature", false));
    // Without a texture manager there is no specular map to write.
    std::filesystem::remove(folder + "/creature__specular.tga");
    // The specular file of the first dump was removed just before, as it would otherwise still be
    // found below. The dump itself still succeeds without that picture.
    set->SetDumpTextureManager(nullptr);
    ASSERT_TRUE(set->DumpTextures(ConvertToString16FromString8(folder), u"creature", false));
    EXPECT_FALSE(std::filesystem::exists(folder + "/creature__specular.tga"));

    set->Release();
    EXPECT_EQ(diffuse.GetUseCount(), 1);
    // The rasters go last, after the set has given up the textures that point to them.
    diffuseRaster.Release();
    normalRaster.Release();
}

} // namespace
