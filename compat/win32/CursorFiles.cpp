// Cursor files: the first image of a Windows cursor file (an icon directory of type 2) as an
// ARGB picture with its hot spot, behind a cursor handle. BMP images carry their colours (1,
// 4 or 8 bits through a palette, or 32 bits with alpha) and an AND mask of one bit a pixel
// (set: transparent); 32-bit images whose alpha is zero throughout take it from the mask.
// PNG images are decoded by libpng. Every size and offset is checked against the file.

#include "compat/win32/LayerLog.h"
#include "compat/win32/Win32Layer.h"
#include "compat/win32/windows.h"

#include "Core/AxlKernel/io/ByteOrder.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using Zo::IO::LoadLittle16;
using Zo::IO::LoadLittle32;

// Once ReadCursor returns one, the sides are 1 to 256, the hot spot lies inside the picture and
// mPixels holds width times height words.
struct cCursor
{
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mHotX = 0;
    int32_t mHotY = 0;
    std::vector<uint32_t> mPixels; // ARGB, top row first
};

struct cCursorTable
{
    // Guards both the map and the flag.
    std::mutex mLock;
    // The table owns the cursors. A handle is the address of its cursor, and it stays known until
    // DestroyCursor or ResetCursors.
    std::map<HCURSOR, std::unique_ptr<cCursor>> mCursors;
    bool mFailNext = false;
};

cCursorTable& Table()
{
    static cCursorTable table;
    return table;
}

constexpr size_t kDirectoryBytes = 6;
constexpr size_t kEntryBytes = 16;
constexpr int32_t kMaxSide = 256;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Expects out to hold the sides from the directory entry already; fills only the pixels.
bool ReadPng(const uint8_t* data, size_t size, cCursor& out)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size))
        return false;
    // The sides must agree with the directory entry, which also keeps the allocation below to at
    // most 256 x 256 words whatever the PNG claims.
    if (int32_t(image.width) != out.mWidth || int32_t(image.height) != out.mHeight) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_BGRA; // little-endian ARGB words
    out.mPixels.assign(size_t(out.mWidth) * size_t(out.mHeight), 0);
    // A row stride of 0 asks libpng for rows without gaps, which is how mPixels is laid out.
    if (!png_image_finish_read(&image, nullptr, out.mPixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    // The decoded bytes are in the order B, G, R, A; putting them together by shifts gives the
    // same word on any host. Bytes 10 20 30 FF (hex) become 0xFF302010.
    for (uint32_t& p : out.mPixels) {
        uint8_t b[4];
        std::memcpy(b, &p, 4);
        p = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    return true;
}

bool ReadBmp(const uint8_t* data, size_t size, cCursor& out)
{
    // The fixed header takes 40 bytes, and the fields below are read from within it.
    if (size < 40)
        return false;
    const uint32_t headerSize = LoadLittle32(data);
    const int32_t width = int32_t(LoadLittle32(data + 4));
    const int32_t doubleHeight = int32_t(LoadLittle32(data + 8));
    const uint16_t planes = LoadLittle16(data + 12);
    const uint16_t bits = LoadLittle16(data + 14);
    const uint32_t compression = LoadLittle32(data + 16);
    const uint32_t colorsUsed = LoadLittle32(data + 32);
    // The stored height counts the colour rows and the mask rows together, so a cursor 32 high
    // says 64. A negative height, which marks top-down rows, never matches and is refused.
    if (headerSize < 40 || headerSize > size || width != out.mWidth || doubleHeight != 2 * out.mHeight ||
        planes != 1 || compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 32))
        return false;
    // A colour count of zero means the full palette, 16 entries at 4 bits; 32-bit images have none
    // here.
    const uint32_t paletteCount = bits <= 8 ? (colorsUsed ? colorsUsed : 1u << bits) : 0;
    if (bits <= 8 && paletteCount > (1u << bits))
        return false;
    const size_t w = size_t(width), h = size_t(out.mHeight);
    // Rows are padded to whole 4-byte words: 20 pixels at 4 bits are 80 bits, so (80 + 31) / 32 *
    // 4 = 12 bytes, and their mask row takes 4.
    const size_t colorStride = (w * bits + 31) / 32 * 4;
    const size_t maskStride = (w + 31) / 32 * 4;
    const size_t paletteAt = headerSize;
    const size_t colorAt = paletteAt + paletteCount * 4;
    const size_t maskAt = colorAt + colorStride * h;
    // The mask comes last, so this one check covers the palette, the colours and the mask, and the
    // loops below need no further bounds checks on the file.
    if (maskAt + maskStride * h > size)
        return false;
    out.mPixels.assign(w * h, 0);
    bool anyAlpha = false;
    for (size_t y = 0; y < h; ++y) {
        // Rows are stored bottom-up.
        const uint8_t* row = data + colorAt + (h - 1 - y) * colorStride;
        const uint8_t* mask = data + maskAt + (h - 1 - y) * maskStride;
        for (size_t x = 0; x < w; ++x) {
            // The leftmost pixel is the highest bit: x = 10 reads byte 1, bit 5.
            const bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
            uint32_t argb = 0;
            if (bits == 32) {
                const uint8_t* p = row + x * 4;
                argb = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
                anyAlpha = anyAlpha || p[3] != 0;
            } else {
                // Pixels are packed from the high bits down. At 4 bits, x = 2 reads byte 1 shifted
                // by 4 (the high half) and x = 3 the same byte shifted by 0.
                const uint32_t index = (row[x * bits / 8] >> (8 - bits - (x * bits) % 8)) & ((1u << bits) - 1);
                // A palette may be shorter than the bits allow, so an index can point past it; the
                // whole image is refused then.
                if (index >= paletteCount)
                    return false;
                const uint8_t* c = data + paletteAt + index * 4;
                // The fourth palette byte is not alpha and is left out; the mask alone decides
                // between clear and opaque.
                argb = uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | (transparent ? 0u : 0xFF000000u);
            }
            out.mPixels[y * w + x] = argb;
        }
    }
    // This needs a second pass, because only after the last pixel is it known that none had alpha.
    // When one had, the mask is not applied.
    if (bits == 32 && !anyAlpha)
        for (size_t y = 0; y < h; ++y) {
            const uint8_t* mask = data + maskAt + (h - 1 - y) * maskStride;
            for (size_t x = 0; x < w; ++x)
                if (!((mask[x / 8] >> (7 - x % 8)) & 1))
                    out.mPixels[y * w + x] |= 0xFF000000u;
        }
    return true;
}

std::unique_ptr<cCursor> ReadCursor(const uint8_t* data, size_t size)
{
    if (!data || size < kDirectoryBytes + kEntryBytes)
        return nullptr;
    // The whole directory must fit in the file, though only its first entry is used.
    const uint16_t reserved = LoadLittle16(data), type = LoadLittle16(data + 2), count = LoadLittle16(data + 4);
    if (reserved != 0 || type != 2 || count == 0 || kDirectoryBytes + size_t(count) * kEntryBytes > size)
        return nullptr;
    const uint8_t* entry = data + kDirectoryBytes;
    auto cursor = std::make_unique<cCursor>();
    // A side is stored in one byte, so 256 is written as 0.
    cursor->mWidth = entry[0] ? entry[0] : kMaxSide;
    cursor->mHeight = entry[1] ? entry[1] : kMaxSide;
    cursor->mHotX = LoadLittle16(entry + 4);
    cursor->mHotY = LoadLittle16(entry + 6);
    const uint32_t bytes = LoadLittle32(entry + 8);
    const uint32_t offset = LoadLittle32(entry + 12);
    // The offset is checked first so that the subtraction cannot wrap: in a file of 1000 bytes,
    // offset 900 with 200 bytes fails as 200 > 100. At least 8 bytes are needed for the signature
    // compare below.
    if (offset > size || bytes > size - offset || bytes < 8 || cursor->mHotX >= cursor->mWidth ||
        cursor->mHotY >= cursor->mHeight)
        return nullptr;
    const uint8_t* image = data + offset;
    const bool png = std::memcmp(image, kPngSignature, sizeof kPngSignature) == 0;
    if (!(png ? ReadPng(image, bytes, *cursor) : ReadBmp(image, bytes, *cursor)))
        return nullptr;
    return cursor;
}

// Passes a failed read on as a null handle, so LoadCursorFromBytes needs no check of its own.
HCURSOR Keep(std::unique_ptr<cCursor> cursor)
{
    if (!cursor)
        return nullptr;
    // Taken before the move, which leaves the pointer null.
    auto handle = reinterpret_cast<HCURSOR>(cursor.get());
    std::lock_guard<std::mutex> guard(Table().mLock);
    Table().mCursors[handle] = std::move(cursor);
    return handle;
}

} // namespace

// Loads cursors from files only; the instance and the wanted size are ignored, so the picture
// keeps the size it has in the file.
void* LoadImageW(HINSTANCE, const char16_t* name, UINT type, int, int, UINT flags)
{
    if (type != IMAGE_CURSOR || !(flags & LR_LOADFROMFILE) || !name)
        return nullptr;
    {
        std::lock_guard<std::mutex> guard(Table().mLock);
        // The forced failure is used up by the first call that passes the argument check; a
        // refused call leaves it set, and LoadCursorFromBytes does not look at it.
        if (Table().mFailNext) {
            Table().mFailNext = false;
            return nullptr;
        }
    }
    const std::string path = ConvertToString8(name);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t got = 0;
    // A cursor of 256 x 256 at 32 bits with its mask is under 300 KB; more is no cursor.
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0 && bytes.size() <= (1u << 20))
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    // The loop stops soon after passing 1 MiB, so a larger size here means the file was too long,
    // not that it was read whole.
    if (bytes.size() > (1u << 20))
        return nullptr;
    return Win32Layer::LoadCursorFromBytes(bytes.data(), bytes.size());
}

// The two bitmap handles are null, so the caller gets just the hot spot; the leading 0 marks a
// cursor and not an icon.
BOOL GetIconInfo(HCURSOR cursor, ICONINFO* info)
{
    std::lock_guard<std::mutex> guard(Table().mLock);
    const auto it = Table().mCursors.find(cursor);
    if (it == Table().mCursors.end() || !info)
        return 0;
    *info = ICONINFO{0, DWORD(it->second->mHotX), DWORD(it->second->mHotY), nullptr, nullptr};
    return 1;
}

BOOL DestroyCursor(HCURSOR cursor)
{
    // Declared outside the locked block, so the picture is freed after the lock is let go.
    std::unique_ptr<cCursor> gone;
    {
        std::lock_guard<std::mutex> guard(Table().mLock);
        const auto it = Table().mCursors.find(cursor);
        if (it == Table().mCursors.end())
            return 0;
        gone = std::move(it->second);
        Table().mCursors.erase(it);
    }
    return 1;
}

namespace Win32Layer {

HCURSOR LoadCursorFromBytes(const uint8_t* bytes, size_t size)
{
    return Keep(ReadCursor(bytes, size));
}

bool GetCursorImage(HCURSOR cursor, int32_t& width, int32_t& height, std::vector<uint32_t>& argb, int32_t& hotX,
                    int32_t& hotY)
{
    const uint32_t* pixels = nullptr;
    if (!Internal::CursorPixels(cursor, width, height, pixels, hotX, hotY))
        return false;
    argb.assign(pixels, pixels + size_t(width) * size_t(height));
    return true;
}

// Counts the cursors loaded and not yet destroyed.
size_t LoadedCursorCount()
{
    std::lock_guard<std::mutex> guard(Table().mLock);
    return Table().mCursors.size();
}

void FailNextCursorLoad()
{
    std::lock_guard<std::mutex> guard(Table().mLock);
    Table().mFailNext = true;
}

namespace Internal {

void ResetCursors()
{
    std::lock_guard<std::mutex> guard(Table().mLock);
    Table().mCursors.clear();
    Table().mFailNext = false;
}

// Hands out a pointer into the table's own picture without copying. It is good only until
// DestroyCursor or ResetCursors removes that cursor; GetCursorImage gives a copy to keep.
bool CursorPixels(HCURSOR cursor, int32_t& width, int32_t& height, const uint32_t*& argb, int32_t& hotX, int32_t& hotY)
{
    std::lock_guard<std::mutex> guard(Table().mLock);
    const auto it = Table().mCursors.find(cursor);
    if (it == Table().mCursors.end())
        return false;
    width = it->second->mWidth;
    height = it->second->mHeight;
    argb = it->second->mPixels.data();
    hotX = it->second->mHotX;
    hotY = it->second->mHotY;
    return true;
}

} // namespace Internal
} // namespace Win32Layer
