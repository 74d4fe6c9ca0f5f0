#pragma once
// What lies under a screen point as the editor mode's picking answers it: a part of the edited
// model, a manipulation handle of a part, or both, with the hit point and whether the point lies
// on the creature's skin. The pointers are not counted: they stay valid while the model does.

#include <cstdint>

class cEditorPartHandle;
class cEditorRigblock;

struct cEditorPickRecord
{
    cEditorRigblock* mpPart = nullptr;
    cEditorPartHandle* mpHandle = nullptr;
    float mPoint[3] = {0, 0, 0};
    // 1 when the point lies on the skin.
    uint8_t mbSkin = 0;
    // -1 while the record is empty.
    int32_t mDistance = -1;
};

// The collision groups of the main model world that picking filters by.
namespace EditorPickGroups {
inline constexpr uint32_t kHandles = 0x022FFF11u;        // handle models
inline constexpr uint32_t kHandleShapesB = 0x01BA53EAu;  // handle shapes
inline constexpr uint32_t kHandleShapesC = 0x900C6CDDu;
inline constexpr uint32_t kHandleShapesD = 0x31390733u;
inline constexpr uint32_t kHandleShapesE = 0x31390732u;
inline constexpr uint32_t kHandleShapesF = 0x31390734u;
inline constexpr uint32_t kHandleShapesG = 0x31390735u;
inline constexpr uint32_t kHiddenHandles = 0x0FEB8DF2u;
inline constexpr uint32_t kSkinPieces = 0x513CDFC1u;
inline constexpr uint32_t kPreviewOnly = 0x4FF4AF74u;
inline constexpr uint32_t kParts = 0x9138FD8Du;
} // namespace EditorPickGroups

// Whether the part hangs in a limb: walking up from it, a part with flag bit 8 answers yes, a
// part without flag bit 31 answers no, a part with flag bit 11 answers yes; false for null.
bool IsInLimb(const cEditorRigblock* part);
