#pragma once
// The application messages of the party: what the online layer posts about playgroups,
// invitations and lobby codes, and what the chat and web windows send to the party manager.
// Each is an OV::MessageBasicRC; its slots, by id:
// - created, joined: slot 0 the playgroup id;
// - join failed: slot 0 the error (1 = the playgroup is full);
// - left, destroyed: none;
// - member joined: slot 0 the playgroup id, slot 1 the 64-bit user id;
// - member removed: slot 0 the playgroup id, slot 1 the user id, slot 2 the reason;
// - invite received: slot 0 the inviter's user id, slot 1 the inviter's name (string), slot 2
//   the inviter's playgroup id;
// - lobby code: slot 0 the sender's user id, slot 1 the sender's name (string), slot 2 the
//   64-bit code;
// - invite to party: slot 0 the name (string); kick from party: slot 0 the user id;
// - leave party: none.

#include <cstdint>

inline constexpr uint32_t kMessagePlaygroupCreated = 0x0892BA56;
inline constexpr uint32_t kMessagePlaygroupJoined = 0x08990C6C;
inline constexpr uint32_t kMessagePlaygroupJoinFailed = 0x08E2F60A;
inline constexpr uint32_t kMessagePlaygroupLeft = 0x08990C8A;
inline constexpr uint32_t kMessagePlaygroupDestroyed = 0x0892BB16;
inline constexpr uint32_t kMessagePlaygroupMemberJoined = 0x0892BB3E;
inline constexpr uint32_t kMessagePlaygroupMemberRemoved = 0x0892BB74;
inline constexpr uint32_t kMessagePlaygroupAcknowledgedA = 0x0892BB4F;
inline constexpr uint32_t kMessagePlaygroupAcknowledgedB = 0x0892C83D;
inline constexpr uint32_t kMessagePartyInviteReceived = 0x08A5110C;
inline constexpr uint32_t kMessagePartyLobbyCode = 0x089A9D2D;
inline constexpr uint32_t kMessageInviteToParty = 0x097A90BC;
inline constexpr uint32_t kMessageKickFromParty = 0x0A83605D;
inline constexpr uint32_t kMessageLeaveParty = 0x0A836802;
