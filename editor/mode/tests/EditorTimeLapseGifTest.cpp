// The time-lapse of an edit as a real GIF: a renderer paints each tile it is asked for in a
// colour of its own, the mode's save hands the frames to the resource store, which writes the
// GIF into the Pictures folder, and gifsicle and PIL read it back.

#include "editor/mode/EditorResourceStore.h"
#include "editor/mode/tests/support/EditorModeTestSupport.h"

#include "editor/model/files/ModelKinds.h"

#include "app/resources/AppDatabases.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>

namespace editormodetest {
namespace {

constexpr uint32_t kAppGifGrid = 0x05893EE8u;
constexpr uint32_t kAppGifTileSize = 0x05893ED4u;
constexpr uint32_t kAppGifFrameDelay = 0x06243D0Au;
constexpr uint32_t kMsgGifFrameDone = 0x062628F0u;
constexpr int kGrid = 2;
constexpr int kTile = 8;

// The output and exit status of a shell command.
int Shell(const std::string& command, std::string& output)
{
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    return ::pclose(pipe);
}

// The colour of the n-th render: red and blue equal, so the byte order cannot confuse it.
std::array<uint8_t, 3> RenderColour(size_t n)
{
    static const uint8_t levels[] = {20, 70, 120, 170, 220};
    return {levels[n % 5], uint8_t(40 + 50 * (n / 5)), levels[n % 5]};
}

// The store with a renderer that paints each requested tile in the colour of its render and
// answers at once; the atlas is what the renders left.
class cPaintingStore final : public cEditorResourceStore
{
public:
    cPaintingStore() : mSheet(size_t(kGrid * kTile * kGrid * kTile * 4), 0) {}
    IDatabase* DatabaseForGroup(uint32_t) override { return nullptr; }
    IDatabase* FindDatabase(const Zo::ResourceKey&) override { return mpDatabase; }
    bool RenderGifTile(const std::vector<float>&, const float*, float, uint32_t tile, const std::vector<uint32_t>&,
                       uint32_t) override
    {
        const auto colour = RenderColour(mTiles.size());
        mTiles.push_back(tile);
        const int width = kGrid * kTile;
        for (int y = 0; y < kTile; ++y)
            for (int x = 0; x < kTile; ++x)
            {
                const int row = int(tile) / kGrid * kTile + y, column = int(tile) % kGrid * kTile + x;
                uint8_t* p = &mSheet[size_t((row * width + column) * 4)];
                p[0] = colour[2], p[1] = colour[1], p[2] = colour[0], p[3] = 255;
            }
        return true;
    }
    bool ReadAtlasPixels(uint32_t& width, uint32_t& height, std::vector<uint8_t>& pixels) override
    {
        width = height = uint32_t(kGrid * kTile);
        pixels = mSheet;
        return true;
    }
    IDatabase* mpDatabase = nullptr;
    std::vector<uint32_t> mTiles;
    std::vector<uint8_t> mSheet;
};

struct TimeLapseFixture : EditorModeFixture
{
    void SetUp() override
    {
        AppPropertyList().SetInt32(kAppGifGrid, kGrid);
        AppPropertyList().SetInt32(kAppGifTileSize, kTile);
        AppPropertyList().SetFloat(kAppGifFrameDelay, 10.0f);
        pictures = new DatabaseDirectoryFiles(Zo::Test::Wide(scratch.Path()).c_str());
        ASSERT_TRUE(pictures->Init());
        ASSERT_TRUE(pictures->Open(3, 4, false));
        RegisterAppDatabase(kAppDatabasePictures, pictures, nullptr);
        store.mpDatabase = pictures;
        EditorModeFixture::SetUp();
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
        mode->SetSaveServices(&store);
        mode->GetModel()->SetName(u"Beast");
    }
    void TearDown() override
    {
        EditorModeFixture::TearDown();
        RegisterAppDatabase(kAppDatabasePictures, nullptr, nullptr);
        pictures->Close();
        pictures->Release();
        for (uint32_t id : {kAppGifGrid, kAppGifTileSize, kAppGifFrameDelay})
            AppPropertyList().RemoveProperty(id);
    }
    // An edit step; the render it asked for (if any) is finished at once.
    void Step()
    {
        mode->PushUndo(true, nullptr);
        server.Send(kMsgGifFrameDone, nullptr);
    }

    Zo::Test::ScratchDirectory scratch;
    DatabaseDirectoryFiles* pictures = nullptr;
    cPaintingStore store;
};

TEST_F(TimeLapseFixture, TheWrittenFramesPlayInTileOrderWithTheFinalPictureLast)
{
    // Seven steps on a 2 by 2 grid: tiles 0 to 3, then the fifth step (tile 4) lies past the
    // atlas and thins the budget (tiles 1 and 3 free, interval 2); the seventh step reuses
    // tile 1, which moves to the last place.
    for (int i = 0; i < 7; ++i)
        Step();
    ASSERT_EQ(store.mTiles, (std::vector<uint32_t>{0, 1, 2, 3, 1}));
    mode->Save({0x1234u, ModelKind::kCreature, 0x40626200u}, 0);
    mode->UpdateSaveSequence(); // the final picture overwrites tile 1 and is pending
    ASSERT_EQ(store.mTiles.size(), 6u);
    EXPECT_EQ(store.mTiles.back(), 1u);
    EXPECT_EQ(mode->GetSaveState(), 2);
    server.Send(kMsgGifFrameDone, nullptr);
    mode->UpdateSaveSequence();
    EXPECT_GT(mode->GetSaveState(), 2);
    const std::string path = scratch.Path() + "/GIF Name (PLACEHOLDER).gif";
    ASSERT_TRUE(std::filesystem::exists(path));

    std::string info;
    if (Shell("gifsicle --info '" + path + "'", info) != 0 && info.find("not found") != std::string::npos)
        GTEST_SKIP() << "gifsicle is not installed";
    EXPECT_NE(info.find("14 images"), std::string::npos) << info;
    EXPECT_NE(info.find("delay 0.10s"), std::string::npos) << info;

    // Playback: tile 0 (render 0), tile 2 (render 2), tile 3 (render 3), tile 1 (render 5).
    std::string pixels;
    const std::string script = "import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                               "print(' '.join('%d,%d,%d' % im.convert('RGB').getpixel((3, 3)) "
                               "for i in range(im.n_frames) if im.seek(i) is None))";
    if (Shell("/usr/bin/python3 -c \"" + script + "\" '" + path + "'", pixels) != 0)
        GTEST_SKIP() << "PIL is not available: " << pixels;
    std::string expected;
    // The last frame is held ten more times.
    const size_t renders[] = {0, 2, 3, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    for (size_t n : renders)
    {
        const auto c = RenderColour(n);
        expected += (expected.empty() ? "" : " ") + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," +
                    std::to_string(c[2]);
    }
    EXPECT_EQ(pixels, expected + "\n");
}

} // namespace
} // namespace editormodetest
