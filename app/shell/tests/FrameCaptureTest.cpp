// The capture of presented frames to PNG, read back by Pillow.
#include "app/shell/FrameCapture.h"
#include "app/shell/tests/ShellTestSupport.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The pixels Pillow reads from a PNG file: "WxH mode" then one "r,g,b" per pixel, row by row.
std::string PillowReads(const std::string& path)
{
    // The path reaches Python as one argument in single quotes, so it must contain no single quote
    // itself. p[:3] leaves out a fourth channel if there is one, while the mode in the output
    // still shows it.
    const std::string command = "/usr/bin/python3 -c \"import sys; from PIL import Image; i = Image.open(sys.argv[1]); "
                                "print('%dx%d %s' % (i.size[0], i.size[1], i.mode), "
                                "' '.join('%d,%d,%d' % p[:3] for p in i.getdata()))\" '" +
                                path + "'";
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    // A command that cannot be started gives an empty string. So does a missing file, because
    // Python reports that error on stderr, which popen does not capture.
    if (!p)
        return out;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, p))
        out += buffer;
    pclose(p);
    // Removes the newline that print adds, so callers can compare with the exact text.
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// A device of the Vulkan back end with an X8R8G8B8 back buffer of the size; Present clears its
// frame to the colour and presents it.
class cTestDevice
{
public:
    // May leave the object without a device, so a test must check Made before calling Present,
    // which uses mDevice unchecked. The renderer is chosen after the reset and before
    // Direct3DCreate9.
    cTestDevice(uint32_t width, uint32_t height)
    {
        compat::d3d9::ResetConfig();
        compat::d3d9::SetRenderer(compat::d3d9::eRenderer::kVulkan);
        mD3D = Direct3DCreate9(D3D_SDK_VERSION);
        if (!mD3D)
            return;
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = width;
        pp.BackBufferHeight = height;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.Windowed = 1;
        if (mD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &mDevice) != D3D_OK)
            mDevice = nullptr;
    }
    ~cTestDevice()
    {
        // The device is released before the Direct3D object that created it.
        if (mDevice)
            mDevice->Release();
        if (mD3D)
            mD3D->Release();
        compat::d3d9::ResetConfig();
    }
    // A copy would hold the same two pointers and release them a second time.
    cTestDevice(const cTestDevice&) = delete;
    cTestDevice& operator=(const cTestDevice&) = delete;

    bool Made() const { return mDevice != nullptr; }
    void Present(D3DCOLOR colour)
    {
        // D3DCOLOR is 0xAARRGGBB, so 0xFF102030 should be read back as 16,32,48. A count of zero
        // with no rectangles clears the whole target.
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
        mDevice->Present(nullptr, nullptr, nullptr, nullptr);
    }

private:
    IDirect3D9* mD3D = nullptr;
    IDirect3DDevice9* mDevice = nullptr;
};

TEST(FrameCaptureTest, AFrameIsWrittenAsThePngOfItsPixels)
{
    ScratchFolder scratch("framecapture");
    // Two rows of three pixels in memory order blue, green, red, alpha, rows padded to 16 bytes.
    const uint8_t bytes[32] = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x80, 0xFF, 0x00, 0x00, 0x00, 9, 9, 9, 9,
                               0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60, 0xFF, 0x70, 0x80, 0x90, 0xFF, 9, 9, 9, 9};
    compat::d3d9::PresentedFrame frame;
    frame.width = 3;
    frame.height = 2;
    // Three pixels take 12 bytes and the other 4 are padding. The writer must step by the pitch,
    // or the 9s would show up as pixels.
    frame.pitch = 16;
    frame.format = D3DFMT_X8R8G8B8;
    frame.bytes = bytes;
    const std::string path = scratch.Str() + "/frame.png";
    ASSERT_TRUE(WriteFramePng(frame, path));
    // Blue comes first in memory, so 10 20 30 is read back as 48,32,16. The alpha bytes 80 and 00
    // in the first row change nothing, as the PNG is plain RGB.
    EXPECT_EQ(PillowReads(path), "3x2 RGB 255,0,0 0,255,0 0,0,255 48,32,16 96,80,64 144,128,112");
    // A 16-bit format is refused and not converted.
    frame.format = D3DFMT_R5G6B5;
    EXPECT_FALSE(WriteFramePng(frame, scratch.Str() + "/other.png"));
    frame.format = D3DFMT_A8R8G8B8;
    EXPECT_FALSE(WriteFramePng(frame, scratch.Str() + "/no/such/folder.png"));
}

TEST(FrameCaptureTest, AHeadlessDeviceWritesItsNthPresentedBackBuffer)
{
    ScratchFolder scratch("framecapturedevice");
    cTestDevice device(4, 2);
    ASSERT_TRUE(device.Made()) << compat::d3d9::RendererLine();
    const std::string path = scratch.Str() + "/second.png";
    // Frames count from 1, so the second colour, 0xFFA0B0C0, is the one expected: 160,176,192. The
    // third present must not overwrite the file.
    StartFrameCapture(path, 2);
    const D3DCOLOR colours[3] = {0xFF102030u, 0xFFA0B0C0u, 0xFF000000u};
    for (D3DCOLOR c : colours)
        device.Present(c);
    EXPECT_TRUE(FrameCaptured());
    EXPECT_EQ(PillowReads(path), "4x2 RGB 160,176,192 160,176,192 160,176,192 160,176,192 160,176,192 160,176,192 "
                                 "160,176,192 160,176,192");
}

TEST(FrameCaptureTest, NextFrameRequestsTakeOneFrameEachInTheOrderAsked)
{
    ScratchFolder scratch("framecapturenext");
    cTestDevice device(2, 1);
    ASSERT_TRUE(device.Made()) << compat::d3d9::RendererLine();
    auto present = [&](D3DCOLOR c) { device.Present(c); };
    present(0xFF010203u); // before any request: written nowhere
    const std::string first = scratch.Str() + "/first.png", second = scratch.Str() + "/second.png",
                      third = scratch.Str() + "/third.png";
    // Two requests before one present are not merged: they queue up, and each present takes one
    // from the front, so the count falls from 2 to 1 to 0.
    CaptureNextFrame(first);
    CaptureNextFrame(second);
    EXPECT_EQ(PendingFrameCaptures(), 2u);
    present(0xFF102030u);
    EXPECT_EQ(PendingFrameCaptures(), 1u);
    present(0xFF405060u);
    EXPECT_EQ(PendingFrameCaptures(), 0u);
    present(0xFF708090u); // nothing asked: nothing written
    CaptureNextFrame(third);
    present(0xFFA0B0C0u);
    // The files are read only after all the presents, so a request that fired twice would show a
    // later colour here.
    EXPECT_EQ(PillowReads(first), "2x1 RGB 16,32,48 16,32,48");
    EXPECT_EQ(PillowReads(second), "2x1 RGB 64,80,96 64,80,96");
    EXPECT_EQ(PillowReads(third), "2x1 RGB 160,176,192 160,176,192");
}

TEST(FrameCaptureTest, ALaterRequestSkipsItsFramesBesideTheNextFrameRequests)
{
    ScratchFolder scratch("framecapturelater");
    cTestDevice device(1, 1);
    ASSERT_TRUE(device.Made()) << compat::d3d9::RendererLine();
    auto present = [&](D3DCOLOR c) { device.Present(c); };
    const std::string now = scratch.Str() + "/now.png", third = scratch.Str() + "/third.png",
                      next = scratch.Str() + "/next.png";
    // Asked together: the one after no frames is the next presented, the one after two frames
    // the third; a next-frame request takes the next one as well.
    CaptureFrameAfter(third, 2);
    CaptureFrameAfter(now, 0);
    CaptureNextFrame(next);
    EXPECT_EQ(PendingFrameCaptures(), 3u);
    present(0xFF0A0B0Cu);
    // One present serves both "now" and "next", so the count drops from 3 to 1.
    EXPECT_EQ(PendingFrameCaptures(), 1u);
    present(0xFF102030u);
    // This present only uses up the second of the two frames to skip; the request stays pending
    // and is met by the following one.
    EXPECT_EQ(PendingFrameCaptures(), 1u);
    present(0xFF405060u);
    EXPECT_EQ(PendingFrameCaptures(), 0u);
    present(0xFF708090u);
    EXPECT_EQ(PillowReads(now), "1x1 RGB 10,11,12");
    EXPECT_EQ(PillowReads(next), "1x1 RGB 10,11,12");
    EXPECT_EQ(PillowReads(third), "1x1 RGB 64,80,96");
    // A dropped request writes nothing.
    const std::string dropped = scratch.Str() + "/dropped.png";
    // Without the drop, this request would be met by the second present below, so two are needed
    // to show that nothing is written.
    CaptureFrameAfter(dropped, 1);
    DropPendingFrameCaptures();
    present(0xFF000000u);
    present(0xFF000000u);
    EXPECT_EQ(PendingFrameCaptures(), 0u);
    EXPECT_EQ(PillowReads(dropped), "");
}

} // namespace
