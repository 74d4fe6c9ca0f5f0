#pragma once
// What the editor mode's tool chooser asks for when a press starts a gesture: the tool's kind
// id and the arguments of its set-up. The mode's tool maker turns it into the tool.

#include <cstdint>

class cEditorPartHandle;
class cEditorRigblock;

struct cEditorToolRequest
{
    uint32_t mKind = 0;
    cEditorRigblock* mpPart = nullptr;
    cEditorPartHandle* mpHandle = nullptr;
    // The pick offset of the press.
    float mX = 0;
    float mY = 0;
    float mZ = 0;
    // The hit point of the pick (the rotate tool's grip point).
    float mHit[3] = {0, 0, 0};
    uint32_t mFlags = 0;
    // The kind's two set-up bytes (the warp, copy, asymmetry or bake bytes of its set-up).
    uint8_t mByteA = 0;
    uint8_t mByteB = 0;
};

// The tool kinds the chooser knows.
namespace EditorToolKinds {
inline constexpr uint32_t kPartDrag = 0x8665F54Du;
inline constexpr uint32_t kAim = 0xE931544Du;
inline constexpr uint32_t kFreeMove = 0x6125EE88u;
inline constexpr uint32_t kSlide = 0xF48AB41Cu;
inline constexpr uint32_t kMoveCreature = 0x9ED74A02u;
inline constexpr uint32_t kNull = 0x2D35AF62u;
inline constexpr uint32_t kSpinePhysicsDrag = 0x5FDE642Eu;
inline constexpr uint32_t kPlace = 0xA9910288u;
inline constexpr uint32_t kSkinPart = 0x1B73114Cu;
inline constexpr uint32_t kUiPartDrag = 0x889CDBFFu;
inline constexpr uint32_t kMovePart = 0x67B68E4Du;
inline constexpr uint32_t kSlider = 0x9F48C094u;
inline constexpr uint32_t kSpineDrag = 0xBB46D99Au;
inline constexpr uint32_t kRotate = 0x855DE44Du;
inline constexpr uint32_t kWheelPick = 0x7AD67439u;
} // namespace EditorToolKinds

// The handle kinds the chooser tells apart.
namespace EditorHandleKinds {
inline constexpr uint32_t kAim = 0x050E8E23u;
inline constexpr uint32_t kSlider = 0x050A993Cu;
inline constexpr uint32_t kSpine = 0x050A205Bu;
inline constexpr uint32_t kRotationBall = 0x050A510Eu;
inline constexpr uint32_t kRotationRing = 0x050A2ED2u;
} // namespace EditorHandleKinds
