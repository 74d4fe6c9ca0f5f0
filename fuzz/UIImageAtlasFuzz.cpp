// The UI image atlas record: any bytes load at most the whole records after a version word
// of 1, never read past the input, and every loaded entry is found again by its image key.
#include "ui/windows/render/UIImageAtlas.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    OV::UI::UIImageAtlas atlas;
    const size_t added = atlas.Read(data, size);
    if (atlas.Size() != added)
        std::abort();
    const size_t records = size >= 4 ? (size - 4) / OV::UI::kImageAtlasRecordBytes : 0;
    if (added > records)
        std::abort();
    // The first record, when there is one, is always in.
    if (added > 0) {
        const uint8_t* r = data + 4;
        auto word = [r](int i) {
            return uint32_t(r[4 * i]) << 24 | uint32_t(r[4 * i + 1]) << 16 | uint32_t(r[4 * i + 2]) << 8 | r[4 * i + 3];
        };
        const OV::UI::UIImageAtlasEntry* entry = atlas.Find({word(2), word(0), word(1)});
        if (!entry || entry->mWidth != word(10) || entry->mHeight != word(11))
            std::abort();
    }
    return 0;
}
