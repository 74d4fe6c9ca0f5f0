#pragma once
// The volume description (component type 40): a box given by eight corners, each with a 3-D
// texture coordinate (so any hexahedron), drawn as view-aligned slices spaced sliceSpacing
// apart through the depth of sliceAnchor, with a material, colour and alpha. Corner i has x
// from bit 0, y from bit 1 and z from bit 2: a clear bit gives position -1 and texture
// coordinate 0, a set bit +1 and 1.
//
// Stored form, version 1: slice anchor (12 raw bytes), f32 slice spacing, u64 material key,
// then eight corners of position and texture coordinate (12 raw bytes each). Colour and alpha
// are not stored: a read description draws white at full alpha.

#include "graphics/objects/game_components/GameComponentCodes.h"

#include "effects/Description.h"
#include "effects/EffectStream.h"

#include <cstdint>

namespace LineScript
{
class CommandBlock;
class Parser;
} // namespace LineScript

namespace GameComponents
{

struct VolumeCorner
{
    float mPosition[3];
    float mTexture[3];
};

class cVolumeDescription final : public Plexa::cDescription
{
public:
    static constexpr uint32_t kComponentType = kVolumeType;
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kBlockId = 0x2CF2626;
    static constexpr uint32_t kDefaultMaterial = 0x554771E5;

    cVolumeDescription();

    float mSliceAnchor[3] = {0.0f, 0.0f, 0.0f};
    float mSliceSpacing = 0.25f;
    float mColor[3] = {1.0f, 1.0f, 1.0f};
    float mAlpha = 1.0f;
    uint64_t mMaterialKey = kDefaultMaterial;
    VolumeCorner mCorners[8];
};

// The corner an index of the "corner" word names: 0 to 7 directly, 9 or more as three binary
// digits (units odd: bit 0, tens odd: bit 1, 100 or more: bit 2); -1 for any other.
int32_t VolumeCornerIndex(int32_t index);

Plexa::cDescription* ReadVolumeDescription(Plexa::cStreamReader& in, uint32_t version);
bool WriteVolumeDescription(const Plexa::cDescription& description, Plexa::cStreamWriter& out);
// The "volume" block and the "volume name" line inside effects.
void RegisterVolumeScriptCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel);

} // namespace GameComponents
