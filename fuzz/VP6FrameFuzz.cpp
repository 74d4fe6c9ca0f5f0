// Fuzz target: a stream of VP6 frames (each after a 16-bit big-endian length) decoded by one
// decoder, every picture described and read back. Decoding must stay inside the frame and the
// decoder's buffers whatever the bytes: damaged, refused and skipped frames included. Blocks
// above 2 MB are refused, so that large announced sizes take the path of buffers that cannot
// be obtained.
#include "sharing/vp6/VP6Decoder.h"

#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <cstdint>
#include <cstdlib>

namespace {

class cBoundedAllocator : public Zo::ICoreAllocator
{
public:
    void* Alloc(size_t size, const char* name, int flags, size_t, size_t) override { return Alloc(size, name, flags); }
    void* Alloc(size_t size, const char*, int) override { return size > (2u << 20) ? nullptr : std::malloc(size); }
    void Free(void* block, size_t) override { std::free(block); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cBoundedAllocator allocator;
    VP6_SetAllocator(&allocator);
    VP6_Initialize();
    VP6Decoder* decoder = nullptr;
    if (!VP6_Create(&decoder, 48, 32))
        __builtin_trap();
    size_t at = 0;
    uint32_t checksum = 0;
    for (int frames = 0; frames < 16 && at + 2 <= size; ++frames)
    {
        size_t length = static_cast<size_t>(data[at]) << 8 | data[at + 1];
        at += 2;
        if (length > size - at)
            length = size - at;
        // A copy of exactly the frame's bytes, so that any read past them is caught.
        uint8_t* frame = static_cast<uint8_t*>(std::malloc(length ? length : 1));
        for (size_t i = 0; i < length; ++i)
            frame[i] = data[at + i];
        const int32_t result = VP6_DecodeFrame(decoder, frame, length);
        std::free(frame);
        at += length;
        if (result < kVP6Decoded || result > kVP6OutOfMemory)
            __builtin_trap();
        VP6FrameInfo info{};
        VP6_GetFrame(decoder, &info);
        for (int32_t y = 0; y < info.mHeight; y += 7)
            for (int32_t x = 0; x < info.mWidth; x += 5)
                checksum += info.mpY[y * info.mLumaStride + x];
        for (int32_t y = 0; y < info.mChromaHeight; y += 3)
            checksum += info.mpU[y * info.mChromaStride + info.mChromaWidth - 1] + info.mpV[y * info.mChromaStride];
    }
    VP6_Destroy(&decoder);
    VP6_SetAllocator(nullptr);
    return static_cast<int>(checksum & 0);
}
