#pragma once
// The players' action commands as a server-mode simulator receives them: a 40-byte header whose
// first byte is the command kind, then a payload whose length depends only on the kind (12, 16,
// 24, 24, 4, 1, 44, 44, 20, 24 and 4 bytes for kinds 1 to 11). A queued command keeps the
// header and a 64-byte payload area. The answers (kGmsActionCommandResponse, 48 bytes,
// little-endian):
//   0  response kind (u32: 1 accepted, 2 cancelled, 4 refused by the ability rules)
//   4  command id (u8), 5..7 zero
//   8  object handle (u32)
//   12 time in ms (u64; kind 1 only, else 0)
//   20 value (u32, the caller's)
//   24..47 zero

#include "src/online/GameServerMessageIds.h"

#include <cstdint>

inline constexpr uint32_t kGmsActionCommandResponse = 29;
inline constexpr uint32_t kGmsCrystalDragMessage = 66;

inline constexpr uint32_t kActionCommandHeaderSize = 40;
inline constexpr uint32_t kActionCommandPayloadArea = 64;
inline constexpr uint32_t kActionCommandRecordSize = kActionCommandHeaderSize + kActionCommandPayloadArea;
inline constexpr uint32_t kActionResponseSize = 48;
inline constexpr uint32_t kPlayerStatusPayloadSize = 9;
inline constexpr uint32_t kCrystalDragPayloadSize = 104;
inline constexpr uint32_t kLastActionCommandKind = 11;

// Bytes of an action command's payload after its header, by command kind; 0 for kind 0 and any
// kind outside 1..11 (such a command is refused).
uint32_t GetActionCommandPayloadSize(uint32_t kind);

// A received command: the player who sent it and its record (header, then the payload area).
struct cActionCommand
{
    uint32_t mPlayerIndex;
    uint8_t mRecord[kActionCommandRecordSize];
};

// The 48 bytes of an answer to a command.
void BuildActionResponse(uint8_t out[kActionResponseSize], uint32_t kind, uint8_t commandId, uint32_t objectHandle,
                         uint64_t timeMs, uint32_t value);
