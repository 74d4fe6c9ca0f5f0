// Cursor files as the window layer reads them: any bytes give a cursor or nothing, never a read
// outside the input; a cursor's picture has its stated size and its hot spot lies inside it.
#include "compat/win32/Win32Layer.h"
#include "compat/win32/windows.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    HCURSOR cursor = Win32Layer::LoadCursorFromBytes(data, size);
    if (!cursor)
        return 0;
    int32_t width = 0, height = 0, hotX = 0, hotY = 0;
    std::vector<uint32_t> pixels;
    if (!Win32Layer::GetCursorImage(cursor, width, height, pixels, hotX, hotY) || width < 1 || height < 1 ||
        width > 256 || height > 256 || pixels.size() != size_t(width) * size_t(height) || hotX < 0 || hotY < 0 ||
        hotX >= width || hotY >= height)
        std::abort();
    ICONINFO info{};
    if (!GetIconInfo(cursor, &info) || info.xHotspot != DWORD(hotX) || !DestroyCursor(cursor))
        std::abort();
    return 0;
}
