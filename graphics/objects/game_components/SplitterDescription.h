#pragma once
// The splitter (resource description 16): a named splitting kernel, a plane (normal, offset),
// a sphere (origin, radius) or a cylinder (origin, direction, radius), each value with a random
// variation. A game model draws a concrete kernel from it for every use: each value is
// base + (2r - 1) x vary, the plane's normal and the cylinder's direction are normalised and
// the radius is squared.
//
// Stored form, version 2: i32 kind; for a plane or a sphere: base vector (12 raw bytes), f32
// base value, vary vector, f32 vary value; for a cylinder: base origin, base direction (12 raw
// bytes each), f32 base radius, then the same three for vary; nothing more for another kind.

#include "graphics/objects/game_components/GameComponentCodes.h"

#include "effects/Description.h"
#include "effects/EffectStream.h"

#include <cstdint>

namespace LineScript
{
class CommandBlock;
class Parser;
} // namespace LineScript

namespace Zo::StdC
{
class Random;
}

namespace GameComponents
{

// The values of a kernel shape: plane normal (0-2) and offset (3); sphere origin (0-2) and
// radius (3); cylinder origin (0-2), direction (3-5) and radius (6).
struct SplitShape
{
    float mValues[7] = {};
};

struct SplitKernel
{
    enum eKind : int32_t
    {
        kNone = -1,
        kPlane = 0,
        kSphere = 1,
        kCylinder = 2,
    };

    int32_t mKind = kNone;
    SplitShape mBase;
    SplitShape mVary;

    // The number of values of the kind (4 or 7; 0 for none).
    uint32_t ValueCount() const;
    // A concrete kernel drawn with the generator (its vary all 0).
    SplitKernel Draw(Zo::StdC::Random& random) const;
};

class cSplitterDescription final : public Plexa::cDescription
{
public:
    static constexpr uint32_t kResourceType = kSplitterResourceType;
    static constexpr uint32_t kVersion = 2;
    static constexpr uint32_t kBlockId = 0x30AA211;

    SplitKernel mKernel;
};

Plexa::cDescription* ReadSplitterDescription(Plexa::cStreamReader& in, uint32_t version);
bool WriteSplitterDescription(const Plexa::cDescription& description, Plexa::cStreamWriter& out);
// The "splitter" block at the top level.
void RegisterSplitterScriptCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel);

} // namespace GameComponents
