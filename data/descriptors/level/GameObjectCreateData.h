#pragma once
// cGameObjectCreateData: what the server sends in an object-create message and the client
// spawns an object from: noun, position, rotation in degrees, 64-bit asset id, scale, team,
// collision and player control. Ten fields, all due every tick, so a delta takes the 2-byte
// mask form. The record lives only in memory; the noun is a catalog entry slot (0 = none) that
// travels as the asset's 32-bit id.

#include "data/descriptors/RecordTypes.h"
#include "data/descriptors/TypeDescriptor.h"

#include <cstdint>

struct cGameObjectCreateData
{
    static constexpr uint32_t kFieldCount = 10;

    uint32_t noun; // entry slot of a Noun asset
    OV::cOVVector3 position;
    float rotXDegrees;
    float rotYDegrees;
    float rotZDegrees;
    uint64_t assetId;
    float scale;
    uint8_t team;
    bool hasCollision;
    bool playerControlled;

    // The defaults: no noun, at the origin, unrotated, asset id 0, scale 1, team 0, with
    // collision, not player-controlled.
    static void Init(cGameObjectCreateData& record);
};

namespace OV {

extern TypeDescriptor gcGameObjectCreateDataType;

} // namespace OV
