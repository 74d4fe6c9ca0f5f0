#pragma once
// Camera messages: sent to a camera manager, which hands them to its current controller (a
// controller that does not know an id answers false). Payloads are floats read through the
// message's accessors (OV::MessageBasicRC::GetFloat, one slot each): a point or vector is
// slots 0-2, a quaternion slots 0-3 (x, y, z, w), a single value slot 0. Angles in degrees.

#include <cstdint>

namespace Zo::Messaging {
class IMessageRC;
}

namespace CameraMessages {

// The message's first count floats; false (out untouched) when it carries fewer slots or is
// not a basic message.
bool ReadFloats(Zo::Messaging::IMessageRC* message, uint32_t count, float* out);

inline constexpr uint32_t kYawStepBack = 0x0101B52D;        // none
inline constexpr uint32_t kYawStepForward = 0x0101B52F;     // none
inline constexpr uint32_t kSetFocus = 0x0101B534;           // point: new focus target
inline constexpr uint32_t kSnapFocus = 0x0101B537;          // point: new focus, at once
inline constexpr uint32_t kAddVelocity = 0x0101B540;        // vector
inline constexpr uint32_t kSetLookAt = 0x0101B541;          // point
inline constexpr uint32_t kSnapLookAt = 0x0101B542;         // point
inline constexpr uint32_t kSetOrientation = 0x0101B543;     // quaternion
inline constexpr uint32_t kSetOrientation2 = 0x0101D576;    // quaternion
inline constexpr uint32_t kSnapOrientation = 0x0101D51F;    // quaternion
inline constexpr uint32_t kSnapDistance = 0x0101D445;       // float
inline constexpr uint32_t kSetDistance = 0x0101D4C7;        // float
inline constexpr uint32_t kSetFov = 0x0109D174;             // float
inline constexpr uint32_t kSnapFov = 0x0109D352;            // float
inline constexpr uint32_t kSetNearClip = 0x0109D1AA;        // float
inline constexpr uint32_t kSnapNearClip = 0x0109D372;       // float
inline constexpr uint32_t kSetFarClip = 0x0109D1AF;         // float
inline constexpr uint32_t kSnapFarClip = 0x0109D375;        // float
inline constexpr uint32_t kMoveStart = 0x08E2E7C9;          // direction
inline constexpr uint32_t kMoveStop = 0x08E2E7CA;           // direction
inline constexpr uint32_t kMoveReset = 0x08E2E7CB;          // none
inline constexpr uint32_t kYawNearest = 0x0A4195E9;         // float (degrees)
inline constexpr uint32_t kZoomAtMost = 0x0A42A786;         // float
inline constexpr uint32_t kZoomAtLeast = 0x0A42A787;        // float
inline constexpr uint32_t kSetPitchDegrees = 0x0A42A788;    // float
inline constexpr uint32_t kZoomOut = 0x2CA298E9;            // none
inline constexpr uint32_t kZoomIn = 0xCCA298C4;             // none
inline constexpr uint32_t kSetBaseOrientation = 0x0479C05B; // quaternion

} // namespace CameraMessages
