// Cursor files: fixtures that icotool makes from pictures Pillow draws load with icotool's hot
// spots and Pillow's pixels; truncated or inconsistent files are refused.

#include "compat/win32/Win32Layer.h"
#include "compat/win32/windows.h"

#include "Core/AxlKernel/text/TextEncoding.h"
#include "testing/paths/TestPaths.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The fixtures are made once for the whole suite and shared through static members, as starting
// Python and icotool for every test would be slow. Tests only read them and change copies in
// memory.
class CursorFilesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        sFolder = Zo::Test::ProcessScratchDirectory() / "qm_cursor_fixtures";
        const std::string script = QmTest::TestPath("QM_SOURCE_DIR") + "/compat/win32/tests/make_cursor_fixtures.py";
        // The command goes through a shell, so the quotes keep a path with spaces in one piece.
        const std::string command = "/usr/bin/python3 '" + script + "' '" + sFolder.string() + "'";
        // A failure is only noted here; SetUp then stops every test with a message naming the
        // tools needed.
        sMade = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite()
    {
        std::error_code error;
        // With the error code argument a failed removal does not throw out of the tear-down.
        fs::remove_all(sFolder, error);
    }
    void SetUp() override
    {
        Win32Layer::Reset();
        ASSERT_TRUE(sMade) << "the fixtures need /usr/bin/python3 with Pillow and icotool (icoutils)";
    }
    static HCURSOR Load(const fs::path& path)
    {
        const std::u16string wide = ConvertToString16(path.string().c_str());
        return static_cast<HCURSOR>(LoadImageW(nullptr, wide.c_str(), IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE));
    }
    // The stream buffer iterators take every byte, white space included. A file that cannot be
    // opened gives an empty vector, which the size check in the truncation test catches.
    static std::vector<uint8_t> Bytes(const std::string& name)
    {
        std::ifstream in(sFolder / name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static inline fs::path sFolder;
    static inline bool sMade = false;
};

// An .expect file holds the width, height and hot spot in decimal, then one hexadecimal word per
// pixel in the order GetCursorImage gives them.
TEST_F(CursorFilesTest, FixturesGiveTheirHotSpotsAndPixels)
{
    for (const char* name : {"arrow1", "palette4", "palette8", "gradient32", "gradientpng"}) {
        std::ifstream expect(sFolder / (std::string(name) + ".expect"));
        int32_t width = 0, height = 0, hotX = 0, hotY = 0;
        ASSERT_TRUE(expect >> width >> height >> hotX >> hotY) << name;
        HCURSOR cursor = Load(sFolder / (std::string(name) + ".cur"));
        ASSERT_NE(cursor, nullptr) << name;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(cursor, &info)) << name;
        EXPECT_EQ(info.xHotspot, DWORD(hotX)) << name;
        EXPECT_EQ(info.yHotspot, DWORD(hotY)) << name;
        EXPECT_FALSE(info.fIcon);
        int32_t w = 0, h = 0, x = 0, y = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(Win32Layer::GetCursorImage(cursor, w, h, pixels, x, y));
        ASSERT_EQ(w, width) << name;
        ASSERT_EQ(h, height) << name;
        size_t wrong = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            std::string word;
            ASSERT_TRUE(expect >> word) << name;
            const uint32_t wanted = uint32_t(std::stoul(word, nullptr, 16));
            // The top byte is alpha. A wanted 0 accepts any colour that is fully transparent, so
            // 0x00FFFFFF passes; other pixels must match in all 32 bits.
            const bool same = wanted == 0 ? (pixels[i] >> 24) == 0 : pixels[i] == wanted;
            // The counter moves only on a mismatch: the first three are printed and the rest are
            // just counted, which keeps a wholly wrong picture from flooding the output.
            if (!same && wrong++ < 3)
                ADD_FAILURE() << name << " pixel " << i << ": " << std::hex << pixels[i] << " not " << wanted;
        }
        EXPECT_EQ(wrong, 0u) << name;
        EXPECT_TRUE(DestroyCursor(cursor));
        EXPECT_FALSE(DestroyCursor(cursor)) << "a cursor goes once";
        EXPECT_FALSE(GetIconInfo(cursor, &info));
    }
    EXPECT_EQ(Win32Layer::LoadedCursorCount(), 0u);
}

TEST_F(CursorFilesTest, TruncatedOrInconsistentFilesAreRefused)
{
    for (const char* name : {"gradient32.cur", "arrow1.cur", "gradientpng.cur"}) {
        const std::vector<uint8_t> whole = Bytes(name);
        // Keeps the fixed cuts below, the largest at 40, real truncations.
        ASSERT_GT(whole.size(), 40u);
        ASSERT_NE(Win32Layer::LoadCursorFromBytes(whole.data(), whole.size()), nullptr) << name;
        // The header takes 6 bytes and the one entry 16, so a cut at 21 ends one byte before the
        // entry is complete, and a cut at 40 ends 18 bytes into the image.
        for (size_t cut : {size_t(0), size_t(5), size_t(21), size_t(40), whole.size() / 2, whole.size() - 1})
            EXPECT_EQ(Win32Layer::LoadCursorFromBytes(whole.data(), cut), nullptr) << name << " cut at " << cut;
        struct Change
        {
            size_t mAt;
            uint8_t mValue;
            const char* mWhat;
        };
        // Offsets into the file: 2 is the type, 4 the number of entries, 6 the entry's width, 10
        // the low byte of the hot spot's x, and 21 the high byte of the image offset, which 0x7F
        // pushes beyond 2^30.
        for (const Change& c : {Change{2, 1, "an icon, not a cursor"}, Change{4, 0, "no entries"},
                                Change{6, 17, "entry width differs from the image"},
                                Change{10, 0xFF, "hot spot outside"}, Change{21, 0x7F, "offset past the end"}}) {
            // Starts from the good bytes again, so a refusal comes from this one change.
            std::vector<uint8_t> bad = whole;
            bad[c.mAt] = c.mValue;
            EXPECT_EQ(Win32Layer::LoadCursorFromBytes(bad.data(), bad.size()), nullptr) << name << ": " << c.mWhat;
        }
    }
    // A BMP whose height is not twice the entry's, and one of 24 bits.
    std::vector<uint8_t> bmp = Bytes("gradient32.cur");
    const size_t image = 22;
    // In a cursor file the BMP height counts the colour rows and the mask rows together, so it
    // must be twice the entry's height.
    bmp[image + 8] = 32; // biHeight 32: the mask is missing
    EXPECT_EQ(Win32Layer::LoadCursorFromBytes(bmp.data(), bmp.size()), nullptr);
    // Read afresh, or the changed height would cause the refusal instead of the bit count at
    // offset 14 of the BMP header.
    bmp = Bytes("gradient32.cur");
    bmp[image + 14] = 24;
    EXPECT_EQ(Win32Layer::LoadCursorFromBytes(bmp.data(), bmp.size()), nullptr);
}

TEST_F(CursorFilesTest, LoadsCanFailAndOnlyFileCursorsLoad)
{
    const std::u16string path = ConvertToString16((sFolder / "arrow1.cur").string().c_str());
    // The forced failure is used up by one load: the same call fails first and succeeds right
    // after.
    Win32Layer::FailNextCursorLoad();
    EXPECT_EQ(LoadImageW(nullptr, path.c_str(), IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_NE(LoadImageW(nullptr, path.c_str(), IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(LoadImageW(nullptr, path.c_str(), IMAGE_CURSOR, 0, 0, 0), nullptr) << "from resources: none";
    EXPECT_EQ(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(LoadImageW(nullptr, u"/nonexistent/file.cur", IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE), nullptr);
    // Only the one successful load counts; the refused ones leave no cursor behind.
    EXPECT_EQ(Win32Layer::LoadedCursorCount(), 1u);
    Win32Layer::Reset();
    EXPECT_EQ(Win32Layer::LoadedCursorCount(), 0u);
}

} // namespace
