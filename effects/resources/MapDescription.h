#pragma once
// The description of an effect map (resource-description type 0, stored version 0): the id it
// is registered under, its flags (bit 0 the map's flag, bit 1 wrap, bits 2 to 4 combination
// inputs 0 to 2 are maps, bits 6 to 8 they are constants; the low 10 bits are kept), its type,
// the image, the rectangle it covers, the channel of a channel map and the operation and
// inputs of a combination.
//
// Stored record: u64 map id, u32 flags, u8 type, u64 image id, the rectangle as four raw
// floats (minX, minY, maxX, maxY), u8 channel, u8 operation, four u64 input ids, four raw
// four-float constants. Numbers big-endian, raw floats little-endian.
//
// Types: 0 test pattern, 1 1-bit image, 2 8-bit image, 3 a channel (0 blue, 1 green, 2 red, 3
// alpha) or with channel 4 the colour of a 32-bit image, 4 and 5 a 32-bit vector image, 6 a
// combination, 7 1-bit cube, 8 8-bit cube; above 8 nothing is made.

#include "effects/Description.h"
#include "effects/EffectStream.h"
#include "effects/ResourceTypes.h"

#include <cstdint>

namespace Plexa
{

class cEffectsManager;
class IMapInfo;
class IMapSource;

class MapDescription final : public cDescription
{
public:
    static constexpr uint32_t kResourceType = 0;
    static constexpr uint32_t kVersion = 0;
    static constexpr uint32_t kFlagMask = 0x3FF;
    static constexpr uint32_t kFlagMap = 0x1;
    static constexpr uint32_t kFlagWrap = 0x2;
    static constexpr uint32_t kFlagInputMap0 = 0x4;     // << i for input i
    static constexpr uint32_t kFlagInputConstant0 = 0x40; // << i for input i

    enum eType : uint32_t
    {
        kTestPattern = 0,
        kImage1 = 1,
        kImage8 = 2,
        kImage32 = 3,
        kVector = 4,
        kVector2 = 5,
        kCombination = 6,
        kCube1 = 7,
        kCube8 = 8,
    };
    enum eOperation : uint8_t
    {
        kSet = 0,
        kAdd = 1,
        kMultiply = 2,
        kSubtract = 3,
        kMin = 4,
        kMax = 5,
        kMultiplyAdd = 6,
    };
    static constexpr uint8_t kChannelAll = 4;

    uint64_t GetResourceId() const override { return mMapId; }

    uint64_t mMapId = kNoResource;
    uint32_t mFlags = 0;
    uint32_t mMapType = 0;
    uint64_t mImageId = kNoResource;
    float mBounds[4] = {-1.0f, -1.0f, 1.0f, 1.0f}; // minX, minY, maxX, maxY
    uint8_t mChannel = kChannelAll;
    uint8_t mOperation = kSet;
    uint64_t mInputIds[4] = {kNoResource, kNoResource, kNoResource, kNoResource};
    float mInputConstants[4][4] = {};
};

cDescription* ReadMapDescription(cStreamReader& in, uint32_t version);
bool WriteMapDescription(const cDescription& description, cStreamWriter& out);

// The map info of the description's type (one reference for the caller), its image fetched
// through source; null for a type above 8.
IMapInfo* CreateMapInfo(const MapDescription& description, IMapSource* source);

// Where the hooks find the resource source of an effects manager (null: none).
using MapSourceOfManager = IMapSource* (*)(cEffectsManager* manager);
MapSourceOfManager& MapSourceSlot();
// The create hook: makes the map info and registers it under the map's id; the release hook
// registers nothing under it.
void RegisterMapDescription(cDescription* description, cEffectsManager* manager);
void ReleaseMapDescription(cDescription* description, cEffectsManager* manager);
// Fills resource-description entry 0: reader, writer, versions 0 to 0, the hooks.
void RegisterMapDescriptionType();

} // namespace Plexa
