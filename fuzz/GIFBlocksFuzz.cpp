// Fuzz target: GIF data-block helpers over arbitrary image bytes: the LZW start, the data
// sub-blocks, skipping sub-blocks, and first characters through a prefix table made of the
// input. Codes must stay within what the minimum code size allows.
#include "graphics/core/pixor/GIFDecoder.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    auto* stream = new Zo::IO::MemoryStream(bytes.data(), uint32_t(bytes.size()), true, false);
    stream->AddRef();
    Pixor::GIFDecoder* decoder = Pixor::GIFNewDecoder(stream);
    if (Pixor::GIFInitDecoder(decoder) == 1)
    {
        if (decoder->mClearCode < 4 || decoder->mClearCode > 256 || decoder->mCodeSize > 9 ||
            decoder->mPrefix[4095] != Pixor::GIFDecoder::kNoCode)
            __builtin_trap();
        // The sub-blocks fill the prefix table, as decoding would.
        const uint8_t* block = nullptr;
        size_t filled = 0;
        while (Pixor::GIFReadSubBlock(decoder, &block) == 1 && block)
        {
            for (int i = 1; i + 1 <= block[0]; i += 2)
                decoder->mPrefix[(filled++) % 4096] = uint16_t(block[i] | block[i + 1] << 8);
        }
        for (int32_t code = 0; code < 4100; code += 7)
        {
            const int first = Pixor::GIFFirstCharacter(code, decoder->mClearCode, decoder->mPrefix);
            if (first < -1 || first > 255)
                __builtin_trap();
        }
    }
    Pixor::GIFSkipSubBlocks(stream);
    Pixor::GIFFreeDecoder(decoder);
    stream->Release();
    return 0;
}
