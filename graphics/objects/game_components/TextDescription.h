#pragma once
// The text description (component type 47): a fixed or localized text in a font and point
// size, placed in the world or on the screen, with colour, alpha and size curves over its life.
//
// Stored form, version 1 (big-endian, raw groups little-endian): u32 flags (the reader keeps
// bits 0-8), u32 character count and that many u16 characters, u64 text key, f32 point size,
// u64 font key, 8 raw bytes offset, f32 life rate, colour curve (u32 count + 12 raw bytes a
// key), alpha curve and size curve (u32 count + f32 keys).

#include "graphics/objects/game_components/GameComponentCodes.h"

#include "effects/Description.h"
#include "effects/EffectStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LineScript
{
class CommandBlock;
class Parser;
class Line;
} // namespace LineScript

namespace GameComponents
{

class cTextDescription final : public Plexa::cDescription
{
public:
    static constexpr uint32_t kComponentType = kTextType;
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kBlockId = 0x6254F2E;
    static constexpr uint32_t kTextKeyKind = 256;
    static constexpr uint32_t kFontKeyKind = 257;

    static constexpr uint32_t kFlagParentScale = 0x1;
    static constexpr uint32_t kFlagSustain = 0x2;
    static constexpr uint32_t kFlagLoop = 0x4;
    static constexpr uint32_t kFlagScreen = 0x8;
    static constexpr uint32_t kFlagCentreH = 0x10;
    static constexpr uint32_t kFlagLeft = 0x20;
    static constexpr uint32_t kFlagCentreV = 0x40;
    static constexpr uint32_t kFlagBelow = 0x80;
    static constexpr uint32_t kFlagAligned = 0x100;
    static constexpr uint32_t kStoredFlagMask = 0x1FF;

    // The renderer's alignment code of the flags: 1 centre, 2 left, 0 right; plus 4 centre,
    // 8 below, 0 above.
    uint32_t AlignmentCode() const;

    uint32_t mFlags = 0;
    std::u16string mText;
    uint64_t mTextKey = Plexa::kNoResource;
    float mPointSize = 0.0f;
    uint64_t mFontKey = Plexa::kNoResource;
    float mOffset[2] = {0.0f, 0.0f};
    float mLifeRate = 0.0f; // 0: the label never ages
    std::vector<Float3> mColorCurve;
    std::vector<float> mAlphaCurve;
    std::vector<float> mSizeCurve;
};

// The alignment words of a line ("center"/"centre", "right", "middle"/"centreH", "left",
// "above", "through"/"centreV", "below") applied to the flags.
void ParseTextAlignment(uint32_t& flags, LineScript::Line& line);

Plexa::cDescription* ReadTextDescription(Plexa::cStreamReader& in, uint32_t version);
bool WriteTextDescription(const Plexa::cDescription& description, Plexa::cStreamWriter& out);
// The "text" block and the "text" line inside effects (a name, or an inline description).
void RegisterTextScriptCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel);

} // namespace GameComponents
