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
    const std::string command = "/usr/bin/python3 -c \"import sys; from PIL import Image; i = Image.open(sys.argv[1]); "
                                "print('%dx%d %s' % (i.size[0], i.size[1], i.mode), "
                                "' '.join('%d,%d,%d' % p[:3] for p in i.getdata()))\" '" +
                                path + "'";
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, p))
        out += buffer;
    pclose(p);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

TEST(FrameCaptureTest, AFrameIsWrittenAsThePngOfItsPixels)
{
    ScratchFolder scratch("framecapture");
    // Two rows of three pixels in memory order blue, green, red, alpha, rows padded to 16 bytes.
    const uint8_t bytes[32] = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x80, 0xFF, 0x00, 0x00, 0x00, 9, 9, 9, 9,
                               0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60, 0xFF, 0x70, 0x80, 0x90, 0xFF, 9, 9, 9, 9};
    compat::d3d9::PresentedFrame frame;
    frame.width = 3;
    frame.height = 2;
    frame.pitch = 16;
    frame.format = D3DFMT_X8R8G8B8;
    frame.bytes = bytes;
    const std::string path = scratch.Str() + "/frame.png";
    ASSERT_TRUE(WriteFramePng(frame, path));
    EXPECT_EQ(PillowReads(path), "3x2 RGB 255,0,0 0,255,0 0,0,255 48,32,16 96,80,64 144,128,112");
    frame.format = D3DFMT_R5G6B5;
    EXPECT_FALSE(WriteFramePng(frame, scratch.Str() + "/other.png"));
    frame.format = D3DFMT_A8R8G8B8;
    EXPECT_FALSE(WriteFramePng(frame, scratch.Str() + "/no/such/folder.png"));
}

TEST(FrameCaptureTest, AHeadlessDeviceWritesItsNthPresentedBackBuffer)
{
    ScratchFolder scratch("framecapturedevice");
    compat::d3d9::ResetConfig();
    compat::d3d9::SetRenderer(compat::d3d9::eRenderer::kVulkan);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 4;
    pp.BackBufferHeight = 2;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = 1;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &device), D3D_OK)
        << compat::d3d9::RendererLine();
    const std::string path = scratch.Str() + "/second.png";
    StartFrameCapture(path, 2);
    const D3DCOLOR colours[3] = {0xFF102030u, 0xFFA0B0C0u, 0xFF000000u};
    for (D3DCOLOR c : colours) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, c, 1.0f, 0);
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    EXPECT_TRUE(FrameCaptured());
    EXPECT_EQ(PillowReads(path), "4x2 RGB 160,176,192 160,176,192 160,176,192 160,176,192 160,176,192 160,176,192 "
                                 "160,176,192 160,176,192");
    device->Release();
    d3d->Release();
    compat::d3d9::ResetConfig();
}

TEST(FrameCaptureTest, NextFrameRequestsTakeOneFrameEachInTheOrderAsked)
{
    ScratchFolder scratch("framecapturenext");
    compat::d3d9::ResetConfig();
    compat::d3d9::SetRenderer(compat::d3d9::eRenderer::kVulkan);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 2;
    pp.BackBufferHeight = 1;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = 1;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &device), D3D_OK)
        << compat::d3d9::RendererLine();
    auto present = [&](D3DCOLOR c) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, c, 1.0f, 0);
        device->Present(nullptr, nullptr, nullptr, nullptr);
    };
    present(0xFF010203u); // before any request: written nowhere
    const std::string first = scratch.Str() + "/first.png", second = scratch.Str() + "/second.png",
                      third = scratch.Str() + "/third.png";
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
    EXPECT_EQ(PillowReads(first), "2x1 RGB 16,32,48 16,32,48");
    EXPECT_EQ(PillowReads(second), "2x1 RGB 64,80,96 64,80,96");
    EXPECT_EQ(PillowReads(third), "2x1 RGB 160,176,192 160,176,192");
    device->Release();
    d3d->Release();
    compat::d3d9::ResetConfig();
}

TEST(FrameCaptureTest, ALaterRequestSkipsItsFramesBesideTheNextFrameRequests)
{
    ScratchFolder scratch("framecapturelater");
    compat::d3d9::ResetConfig();
    compat::d3d9::SetRenderer(compat::d3d9::eRenderer::kVulkan);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 1;
    pp.BackBufferHeight = 1;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = 1;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &device), D3D_OK)
        << compat::d3d9::RendererLine();
    auto present = [&](D3DCOLOR c) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, c, 1.0f, 0);
        device->Present(nullptr, nullptr, nullptr, nullptr);
    };
    const std::string now = scratch.Str() + "/now.png", third = scratch.Str() + "/third.png",
                      next = scratch.Str() + "/next.png";
    // Asked together: the one after no frames is the next presented, the one after two frames
    // the third; a next-frame request takes the next one as well.
    CaptureFrameAfter(third, 2);
    CaptureFrameAfter(now, 0);
    CaptureNextFrame(next);
    EXPECT_EQ(PendingFrameCaptures(), 3u);
    present(0xFF0A0B0Cu);
    EXPECT_EQ(PendingFrameCaptures(), 1u);
    present(0xFF102030u);
    EXPECT_EQ(PendingFrameCaptures(), 1u);
    present(0xFF405060u);
    EXPECT_EQ(PendingFrameCaptures(), 0u);
    present(0xFF708090u);
    EXPECT_EQ(PillowReads(now), "1x1 RGB 10,11,12");
    EXPECT_EQ(PillowReads(next), "1x1 RGB 10,11,12");
    EXPECT_EQ(PillowReads(third), "1x1 RGB 64,80,96");
    // A dropped request writes nothing.
    const std::string dropped = scratch.Str() + "/dropped.png";
    CaptureFrameAfter(dropped, 1);
    DropPendingFrameCaptures();
    present(0xFF000000u);
    present(0xFF000000u);
    EXPECT_EQ(PendingFrameCaptures(), 0u);
    EXPECT_EQ(PillowReads(dropped), "");
    device->Release();
    d3d->Release();
    compat::d3d9::ResetConfig();
}

} // namespace
