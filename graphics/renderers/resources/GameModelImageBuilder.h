#pragma once
// Builds relocatable game-model images (GameModelFormat.h) for tools and benchmarks: records
// are appended to the data area (the 16-byte root block first), slots are listed as they are
// pointed, and Image puts the header and the relocation table in front.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class cGameModelImageBuilder
{
public:
    cGameModelImageBuilder() : mData(16, 0) {}

    // Appends size bytes on the alignment; their data-area offset.
    uint32_t Add(const void* bytes, size_t size, size_t alignment = 4)
    {
        while (mData.size() % alignment)
            mData.push_back(0);
        const auto at = uint32_t(mData.size());
        const auto* p = static_cast<const uint8_t*>(bytes);
        mData.insert(mData.end(), p, p + size);
        return at;
    }
    uint32_t Zeros(size_t size)
    {
        const std::vector<uint8_t> zeros(size, 0);
        return Add(zeros.data(), size);
    }
    uint32_t Text(const char* text) { return Add(text, std::strlen(text) + 1, 1); }
    void Word(uint32_t at, uint32_t value) { std::memcpy(&mData[at], &value, 4); }
    void Float(uint32_t at, float value) { std::memcpy(&mData[at], &value, 4); }
    // Points the slot at target and lists it.
    void Ref(uint32_t slot, uint32_t target)
    {
        Word(slot, target);
        mSlots.push_back(slot);
    }
    std::vector<uint8_t> Image()
    {
        while (mData.size() % 4)
            mData.push_back(0);
        std::vector<uint32_t> header = {1, 0x6C646D62, 2, uint32_t(32 + 4 * mSlots.size()), uint32_t(mData.size()),
                                        0, 0, uint32_t(mSlots.size())};
        header.insert(header.end(), mSlots.begin(), mSlots.end());
        std::vector<uint8_t> out(header.size() * 4);
        std::memcpy(out.data(), header.data(), out.size());
        out.insert(out.end(), mData.begin(), mData.end());
        return out;
    }

private:
    std::vector<uint8_t> mData;
    std::vector<uint32_t> mSlots;
};
