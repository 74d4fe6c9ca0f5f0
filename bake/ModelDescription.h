#pragma once
// cModelDescription: what the bake and export code knows of a model to skin or bake: the model's
// header and one 152-byte part record per part (the part records of the skin mesh file). The
// fields the editor reads of a part record: the flag word at byte 8 (bit 1: the part is built
// on both sides), the block group id at byte 132 and the block instance id at byte 136.

#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

struct ModelDescriptionPartRecord
{
    static constexpr uint32_t kFlagBothSides = 0x2;

    std::array<uint8_t, 152> mBytes{};

    uint32_t Word(size_t offset) const
    {
        uint32_t value;
        std::memcpy(&value, mBytes.data() + offset, 4);
        return value;
    }
    void SetWord(size_t offset, uint32_t value) { std::memcpy(mBytes.data() + offset, &value, 4); }
    uint32_t GetFlags() const { return Word(8); }
    uint32_t GetGroupId() const { return Word(132); }
    uint32_t GetInstanceId() const { return Word(136); }
};
static_assert(sizeof(ModelDescriptionPartRecord) == 152);

class cModelDescription : public Zo::RefCountTemplate<std::atomic<int32_t>>
{
public:
    std::array<uint8_t, 128> mHeader{};
    std::vector<ModelDescriptionPartRecord> mPartRecords;
};
