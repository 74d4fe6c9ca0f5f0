#pragma once
// Writes a block of pixels to a PNG file through the image library. Rows are
// width x bits per pixel / 8 bytes, top row first, back to back. The file is written under a
// temporary name in the target folder and renamed into place only when it is complete, so a
// failed save leaves no empty or partial file behind.

#include <cstdint>
#include <string>

// Format code of 32-bit colour with alpha (A8R8G8B8): the only format whose alpha is saved.
inline constexpr uint32_t kSurfaceFormatArgb = 21;
// Flag: write the alpha channel.
inline constexpr uint32_t kPngFlagAlpha = 8;

struct SurfaceFormat
{
    uint32_t code;
    uint32_t bitsPerPixel;
};

// A queued snapshot write.
struct SnapshotWriteRequest
{
    std::string path;
    const SurfaceFormat* format = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    const void* pixels = nullptr;
    bool alpha = false;
};

// Bytes of one pixel row.
uint32_t PngRowBytes(uint32_t width, uint32_t bitsPerPixel);

bool SaveImageAsPng(const char* path, uint32_t width, uint32_t height, const void* pixels, uint32_t bitsPerPixel,
                    uint32_t flags);
// Alpha only for the ARGB format when it is wanted.
bool SaveSurfaceAsPng(const char* path, const SurfaceFormat& format, uint32_t width, uint32_t height,
                      const void* pixels, bool alpha);
// The job callback: true without writing when there is nothing to write.
bool SnapshotWriteJob(const SnapshotWriteRequest& request);
