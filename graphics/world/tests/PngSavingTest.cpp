/*
 * Writes a six-pixel image to PNG files in a scratch folder and has outside programs judge the
 * result: pngcheck for the file structure, Python's PIL for mode and pixels. Other tests make
 * writes fail on purpose through a static switch on the file stream and then look at what is left
 * in the folder. That switch outlives a single save, so it has to be set back to -1 before normal
 * writing goes on. The snapshot job is run last, with and without a path.
 */
#include "Core/AxlKernel/io/FileStream.h"
#include "graphics/world/PngSaving.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test works in a folder named after itself, so tests of this fixture don't see one another's
// files.
class PngSavingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = Zo::Test::ProcessScratchDirectory() /
                  (std::string("qm-png-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Tests count the entries of the folder, so leftovers of a broken run must go first.
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
    }
    void TearDown() override
    {
        // A test that stops at a failed assertion skips its own reset, and the next test would
        // inherit the write failure.
        Zo::IO::FileStream::SetWriteFailureAfter(-1);
        fs::remove_all(mFolder);
    }

    std::string File(const char* name) const { return (mFolder / name).string(); }

    // Output of a command, with its exit status.
    static std::string Run(const std::string& command, int* status)
    {
        // If the command can't be started, status is left untouched, which is why callers preset
        // it to -1.
        std::string out;
        FILE* p = ::popen(command.c_str(), "r");
        if (!p)
            return out;
        // fgets takes at most 255 characters at a time; longer lines arrive in pieces and are
        // joined again.
        std::array<char, 256> buffer{};
        while (std::fgets(buffer.data(), int(buffer.size()), p))
            out += buffer.data();
        *status = ::pclose(p);
        return out;
    }

    // Mode and pixels as Debian's PIL reads them.
    static std::string ReadBack(const std::string& path)
    {
        int status = -1;
        const std::string out = Run("/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                                    "print(im.mode, list(im.getdata()))\" '" + path + "' 2>&1",
                                    &status);
        // Error output is merged into the text, so a failed comparison shows the Python message.
        return status == 0 ? out : "failed: " + out;
    }

    fs::path mFolder;
};

// Two rows of three pixels, A8R8G8B8 as bytes B, G, R, A.
const std::vector<uint8_t> kPixels = {
    0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x80, 0xFF, 0x00, 0x00, 0x00,
    0x10, 0x20, 0x30, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x02, 0x03, 0x04,
};

TEST_F(PngSavingTest, RowBytes)
{
    EXPECT_EQ(PngRowBytes(3, 32), 12u);
    // Three pixels of 4 bits are 12 bits, and only the whole byte counts: 1, not 2.
    EXPECT_EQ(PngRowBytes(3, 4), 1u);
    EXPECT_EQ(PngRowBytes(3, 8), 3u);
}

TEST_F(PngSavingTest, FilesPassPngcheckAndReadBackWithTheSamePixels)
{
    // Both formats have 32 bits per pixel and use the same bytes, so any difference in the files
    // comes from the format number or the last argument.
    const SurfaceFormat argb{kSurfaceFormatArgb, 32}, xrgb{22, 32};
    ASSERT_TRUE(SaveSurfaceAsPng(File("alpha.png").c_str(), argb, 3, 2, kPixels.data(), true));
    ASSERT_TRUE(SaveSurfaceAsPng(File("plain.png").c_str(), xrgb, 3, 2, kPixels.data(), true));
    ASSERT_TRUE(SaveSurfaceAsPng(File("noalpha.png").c_str(), argb, 3, 2, kPixels.data(), false));
    for (const char* name : {"alpha.png", "plain.png", "noalpha.png"}) {
        int status = -1;
        const std::string out = Run("pngcheck '" + File(name) + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << out;
    }
    // The fourth pixel shows the reordering: bytes 10 20 30 40 hex are B, G, R, A and read back as
    // (48, 32, 16, 64).
    EXPECT_EQ(ReadBack(File("alpha.png")),
              "RGBA [(255, 0, 0, 255), (0, 255, 0, 128), (0, 0, 255, 0), (48, 32, 16, 64), (255, 255, 255, 255), "
              "(3, 2, 1, 4)]\n");
    // Dropping alpha must leave the colours alone: the third pixel has alpha 0 and still reads as
    // full blue.
    const std::string rgb = "RGB [(255, 0, 0), (0, 255, 0), (0, 0, 255), (48, 32, 16), (255, 255, 255), (3, 2, 1)]\n";
    EXPECT_EQ(ReadBack(File("plain.png")), rgb) << "only format 21 writes alpha";
    EXPECT_EQ(ReadBack(File("noalpha.png")), rgb);
    EXPECT_EQ(std::distance(fs::directory_iterator(mFolder), fs::directory_iterator()), 3) << "no temporary left";
}

TEST_F(PngSavingTest, FailedWriteLeavesNoFileAndKeepsAnOldOne)
{
    const std::string target = File("shot.png");
    Zo::IO::FileStream::SetWriteFailureAfter(1);
    EXPECT_FALSE(SaveImageAsPng(target.c_str(), 3, 2, kPixels.data(), 32, kPngFlagAlpha));
    Zo::IO::FileStream::SetWriteFailureAfter(-1);
    EXPECT_TRUE(fs::is_empty(mFolder)) << "neither the target nor a temporary";

    { std::ofstream(target) << "old"; }
    Zo::IO::FileStream::SetWriteFailureAfter(2);
    EXPECT_FALSE(SaveImageAsPng(target.c_str(), 3, 2, kPixels.data(), 32, 0));
    Zo::IO::FileStream::SetWriteFailureAfter(-1);
    // Three bytes are the word "old". Opening the target itself for writing would have truncated
    // it before the failure.
    EXPECT_EQ(fs::file_size(target), 3u);
    EXPECT_EQ(std::distance(fs::directory_iterator(mFolder), fs::directory_iterator()), 1);

    // A codec that refuses the pixel size: false and nothing written.
    EXPECT_FALSE(SaveImageAsPng(File("four.png").c_str(), 3, 2, kPixels.data(), 4, 0));
    EXPECT_FALSE(fs::exists(File("four.png")));
    EXPECT_FALSE(SaveImageAsPng(File("none.png").c_str(), 3, 2, nullptr, 32, 0));
    // A missing parent folder makes the save fail.
    EXPECT_FALSE(SaveImageAsPng((mFolder / "missing" / "x.png").string().c_str(), 3, 2, kPixels.data(), 32, 0));
}

TEST_F(PngSavingTest, SnapshotJob)
{
    const SurfaceFormat argb{kSurfaceFormatArgb, 32};
    // The request refers to the format and pixels by pointer, so both must outlive the job.
    SnapshotWriteRequest request{"", &argb, 3, 2, kPixels.data(), true};
    EXPECT_TRUE(SnapshotWriteJob(request)) << "nothing to write counts as done";
    EXPECT_TRUE(fs::is_empty(mFolder));
    request.path = File("job.png");
    EXPECT_TRUE(SnapshotWriteJob(request));
    // The mode is enough here, as the pixels are compared in an earlier test; a "failed: " text
    // would not match either.
    EXPECT_EQ(ReadBack(request.path).substr(0, 5), "RGBA ");
}

} // namespace
