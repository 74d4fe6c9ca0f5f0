#pragma once
// The game model description (component type 37): a model resource shown in a model world of
// the game, scaled, tinted and faded, with animation channels driven by curve modulators, and
// optionally cut by splitter kernels into piece groups that are filtered out, placed once, or
// handed to child effects that move them.
//
// Stored form, versions 7 and 8 (big-endian, raw groups little-endian): u32 flags (the reader
// keeps bits 0-5), f32 size, colour (12 raw bytes), f32 alpha, u32 model instance, u32 model
// group, u32 world; modulators (u32 count; each: period range 8 raw bytes, curve as u32 count
// + f32 keys, f32 amplitude jitter, f32 distance rate, u32 parameter id, u8 wrap mode);
// splitters (u32 count; each i32 index, u8 side, u8 pieces); splits (u32 count; each: u8 mode,
// i32 index, u16 transform flags, f32 scale, rotation 36 raw bytes, position 12 raw bytes,
// pieces as u32 count + u32 numbers, origin 12 raw bytes); groups (u32 count + u32 ids);
// u32 options; u8 pick level; u8 override set; u32 message (version 8 only: version 7 gives
// message 0 and clears the message flag).

#include "graphics/objects/game_components/GameComponentCodes.h"

#include "effects/ComponentRegistry.h"
#include "effects/Description.h"
#include "effects/EffectStream.h"
#include "effects/components/ModelComponent.h"

#include "graphics/core/maths/Transform.h"

#include <cstdint>
#include <set>
#include <vector>

namespace LineScript
{
class CommandBlock;
class Parser;
} // namespace LineScript

namespace GameComponents
{

struct GameModelSplitter
{
    int32_t mIndex = 0; // of the "splitter" resource description
    uint8_t mSide = 0;   // 0 positive only, 1 negative only, 2 both
    uint8_t mPieces = 4; // 0 prefer positive, 1 prefer negative, 2 prefer best, 3 split, 4 none
};

struct GameModelSplit
{
    enum eMode : uint8_t
    {
        kFilter = 0,
        kControl = 1,
        kStatic = 2,
    };
    uint8_t mMode = kFilter;
    // filter: the splitters added before it; control: the type-2 description; static: 0.
    int32_t mIndex = 0;
    Transform mTransform;
    float mOrigin[3] = {0.0f, 0.0f, 0.0f};
    std::set<uint32_t> mPieces;
};

class cGameModelDescription final : public Plexa::cDescription
{
public:
    static constexpr uint32_t kComponentType = kGameModelType;
    static constexpr uint32_t kMinVersion = 7;
    static constexpr uint32_t kVersion = 8;
    static constexpr uint32_t kMaxVersion = kVersion;
    static constexpr uint32_t kBlockId = 0x30BAC64;
    static constexpr uint32_t kTypeTag = 0xEBB8E524;
    static constexpr uint32_t kResourceKind = 258;

    static constexpr uint32_t kFlagMessage = 0x4;
    static constexpr uint32_t kFlagPersist = 0x8;
    static constexpr uint32_t kFlagFixedSize = 0x10;
    static constexpr uint32_t kFlagNoAttachments = 0x20;
    static constexpr uint32_t kStoredFlagMask = 0x3F;

    template <class IO>
    static void Transfer(IO& io, cGameModelDescription& d, uint32_t version);

    // Whether a model is named (instance or group not all ones).
    bool HasModel() const { return mModelInstance != ~0u || mModelGroup != ~0u; }

    uint32_t mTypeTag = kTypeTag; // neither stored nor read
    uint32_t mFlags = 0;
    float mSize = 1.0f;
    Float3 mColor{1.0f, 1.0f, 1.0f};
    float mAlpha = 1.0f;
    uint32_t mModelInstance = 0;
    uint32_t mModelGroup = 0;
    uint32_t mWorld = 0; // 0: the default model world
    std::vector<Plexa::ModelModulator> mModulators;
    std::vector<GameModelSplitter> mSplitters;
    std::vector<GameModelSplit> mSplits;
    std::vector<uint32_t> mGroups;
    uint32_t mOptions = 0;
    uint8_t mPickLevel = 0;
    uint8_t mOverrideSet = 0;
    uint32_t mMessage = 0;
};

Plexa::cDescription* ReadGameModelDescription(Plexa::cStreamReader& in, uint32_t version);
bool WriteGameModelDescription(const Plexa::cDescription& description, Plexa::cStreamWriter& out);
// 0 for a description without a model; else one key {instance, group, kind 258} (written when
// there is room) and 1.
uint32_t ListGameModelResources(Plexa::cEffectCollection& collection, const Plexa::cDescription* description,
                                Plexa::ResourceListElement* cursor, uint32_t room);
// The "gameModel" block and the "gameModel" line inside effects (a name, or inline options).
void RegisterGameModelScriptCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel);

} // namespace GameComponents
