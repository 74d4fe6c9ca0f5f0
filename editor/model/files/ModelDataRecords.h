#pragma once
// The two stored records of a saved model, shared by the binary and the XML model files and
// kept as their exact little-endian bytes: the 128-byte model header and one 480-byte block
// record per part (the block index is the part's index in the model's part list). Fields are
// read and written at their offsets through the accessors below.
//
// Header: 0 model type, 4 score, 8 three skin effects, 20 three skin-effect seeds, 32/44/56
// three skin colours (r, g, b floats), 68 material-effect type, 72/88 two material-effect
// parameter quadruples, 104..127 reserved zero.
// Block: 0 block group id, 4 block instance id, 8 parent index (-1 root), 12 symmetric index
// (-1 none), 16 scale, 20 position, 32 triangle direction, 44 triangle pick origin, 56 base
// orientation (3 rows of 3 floats), 92 user orientation, 128 snapped byte, 129 asymmetric byte,
// 132 limb type (3 none), 136 muscle scale, 140 base muscle scale, 144 handle count (0..8),
// 148 eight handle weights, 180 eight handle channels, 212 paint count (0..8), 216 eight paint
// regions, 248 eight paint ids, 280 eight colour-1 triples, 376 eight colour-2 triples,
// 472 attribute id (u64, low word first).

#include "Core/AxlKernel/io/ByteOrder.h"

#include <cstdint>
#include <cstring>

namespace ModelRecordField {
// Header offsets.
inline constexpr uint32_t kModelType = 0;
inline constexpr uint32_t kZCorpScore = 4;
inline constexpr uint32_t kSkinEffect = 8;
inline constexpr uint32_t kSkinEffectSeed = 20;
inline constexpr uint32_t kSkinColor = 32;
inline constexpr uint32_t kMatEffectType = 68;
inline constexpr uint32_t kMatEffectParams = 72;
// Block offsets.
inline constexpr uint32_t kBlockGroupId = 0;
inline constexpr uint32_t kBlockInstanceId = 4;
inline constexpr uint32_t kParentIndex = 8;
inline constexpr uint32_t kSymmetricIndex = 12;
inline constexpr uint32_t kScale = 16;
inline constexpr uint32_t kPosition = 20;
inline constexpr uint32_t kTriangleDirection = 32;
inline constexpr uint32_t kTrianglePickOrigin = 44;
inline constexpr uint32_t kOrientation = 56;
inline constexpr uint32_t kUserOrientation = 92;
inline constexpr uint32_t kSnapped = 128;
inline constexpr uint32_t kAsymmetric = 129;
inline constexpr uint32_t kLimbType = 132;
inline constexpr uint32_t kMuscleScale = 136;
inline constexpr uint32_t kBaseMuscleScale = 140;
inline constexpr uint32_t kHandleCount = 144;
inline constexpr uint32_t kHandleWeights = 148;
inline constexpr uint32_t kHandleChannels = 180;
inline constexpr uint32_t kPaintCount = 212;
inline constexpr uint32_t kPaintRegions = 216;
inline constexpr uint32_t kPaintIds = 248;
inline constexpr uint32_t kPaintColor1 = 280;
inline constexpr uint32_t kPaintColor2 = 376;
inline constexpr uint32_t kAttributeId = 472;
} // namespace ModelRecordField

inline constexpr uint32_t kMaxHandles = 8;
inline constexpr uint32_t kMaxPaints = 8;
inline constexpr uint32_t kLimbTypeNone = 3;

// Little-endian field access over a record's bytes.
template <uint32_t kSize>
struct tStoredRecord
{
    static constexpr uint32_t kBytes = kSize;
    uint8_t mBytes[kSize] = {};

    uint32_t GetU32(uint32_t offset) const { return Zo::IO::LoadLittle32(mBytes + offset); }
    void SetU32(uint32_t offset, uint32_t value) { Zo::IO::StoreLittle32(mBytes + offset, value); }
    int32_t GetI32(uint32_t offset) const { return static_cast<int32_t>(GetU32(offset)); }
    void SetI32(uint32_t offset, int32_t value) { SetU32(offset, static_cast<uint32_t>(value)); }
    float GetF32(uint32_t offset) const
    {
        const uint32_t bits = GetU32(offset);
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    void SetF32(uint32_t offset, float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        SetU32(offset, bits);
    }
    uint64_t GetU64(uint32_t offset) const { return uint64_t(GetU32(offset)) | uint64_t(GetU32(offset + 4)) << 32; }
    void SetU64(uint32_t offset, uint64_t value)
    {
        SetU32(offset, uint32_t(value));
        SetU32(offset + 4, uint32_t(value >> 32));
    }
    void SetU16(uint32_t offset, uint16_t value)
    {
        mBytes[offset] = uint8_t(value);
        mBytes[offset + 1] = uint8_t(value >> 8);
    }
    uint8_t GetU8(uint32_t offset) const { return mBytes[offset]; }
    void SetU8(uint32_t offset, uint8_t value) { mBytes[offset] = value; }
    void Clear() { std::memset(mBytes, 0, kSize); }
    bool operator==(const tStoredRecord&) const = default;
};

using ModelHeaderRecord = tStoredRecord<128>;
using ModelBlockRecord = tStoredRecord<480>;
static_assert(sizeof(ModelHeaderRecord) == 128);
static_assert(sizeof(ModelBlockRecord) == 480);

// A new block as the XML reader grows the list: ids and links -1, user orientation the
// identity, limb type none, everything else 0.
void InitNewBlockRecord(ModelBlockRecord& block);
