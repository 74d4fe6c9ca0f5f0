#pragma once
// The table record (type 0x02CB4F2F). A 4-byte marker read big-endian chooses the byte order
// of every later word: EE FF EE FF little-endian, FF EE FF EE big-endian. Then u32 version 2,
// u32 kind word (at most 4), u32 record count N (at most 60), u32 size word (16), u32 spare
// word, and N records of 272 bytes (68 words each). Read only; the kind, size and spare words
// are not kept.

#include "graphics/core/textures/GraphicsResource.h"

#include <array>
#include <cstdint>

namespace Zo::IO {
class IStream;
}

inline constexpr uint32_t kTableRecordType = 0x02CB4F2F;

class cTableRecord final : public cGraphicsResource
{
public:
    static constexpr uint32_t kMaxRecords = 60;
    static constexpr uint32_t kRecordWords = 68;

    // False on any broken rule (the object is then left empty).
    bool Read(Zo::IO::IStream* stream);

    uint32_t mCount = 0;
    float mScale = 0.0f; // 4.0 once read
    int32_t mLoaded = 0; // 1 once read
    std::array<std::array<uint32_t, kRecordWords>, kMaxRecords> mRecords{};

private:
    ~cTableRecord() override = default;
};
