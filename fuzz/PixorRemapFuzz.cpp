// Fuzz target: the colour reducer and the remapping over arbitrary pixels. The first bytes
// choose the width, the colour count and the dither mode; every index must be a colour
// found or the transparent 255, and the pixels' alpha must stay as it was.
#include "graphics/core/pixor/ColorReducer.h"
#include "graphics/core/pixor/PixorTypes.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > 65536)
        return 0;
    const int32_t width = data[0] % 32 + 1;
    const int32_t colours = data[1] + 1;
    const int32_t dither = int8_t(data[2]);
    data += 3;
    size -= 3;
    const int32_t height = int32_t(size / 4 / size_t(width));
    if (height == 0)
        return 0;
    std::vector<uint8_t> pixels(data, data + size_t(width * height * 4));
    Pixor::ImageInfo info;
    std::memset(&info, 0, sizeof(info));
    info.mWidth = width;
    info.mHeight = height;
    info.mBitsPerPixel = 32;
    Pixor::ColorReducer* reducer = Pixor::CreateColorReducer();
    if (!reducer || !Pixor::AddColorReducerImage(reducer, &info, pixels.data(), width * 4))
        __builtin_trap();
    Pixor::InverseColorTable* table = nullptr;
    int32_t found = 0;
    Pixor::PaletteEntry* palette = Pixor::BuildColorReducerPalette(reducer, colours, &table, &found);
    if (!palette || !table || found < 1 || found > colours)
        __builtin_trap();
    std::memcpy(info.mPalette, palette, sizeof(Pixor::PaletteEntry) * size_t(colours + 1 > 256 ? 256 : colours + 1));
    std::vector<uint8_t> indices(size_t(width * height));
    std::vector<uint8_t> source = pixels;
    if (!Pixor::RemapToPalette(indices.data(), &info, width, source.data(), width * 4, 32, table, dither, width, height))
        __builtin_trap();
    for (size_t i = 0; i < indices.size(); ++i)
    {
        if (indices[i] != 255 && indices[i] >= found)
            __builtin_trap();
        if (source[i * 4 + 3] != pixels[i * 4 + 3])
            __builtin_trap();
    }
    Pixor::Free(palette);
    Pixor::Free(table);
    return 0;
}
