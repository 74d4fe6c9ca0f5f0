#pragma once
// The 21 application messages the game client listens to, in registration order, and the two
// it sends. Every message is an OV::MessageBasicRC; numbers are read from named slots. The
// messages other libraries send have one declared form each, beside their ids, that the sender
// and the game client both use; records a sender hands over as bytes are read through the
// bounds-checked record reader from slot 0 (the bytes) and slot 1 (their length). A message
// not of its form, a record shorter than its fields, or a null message where one is required
// (all but the join result) is ignored and still answers the case's result.
//
//   0x0982BCE7 own account reply       slot 0 success, slot 1 cAccountRecord*          false
//   0x0AEA71F5 unlock purchase reply   slot 0 success, slot 1 cAccountRecord*          false
//   0x0A531322 creature unlocked       web/RecordMessage.h: a cWebCreatureUnlockReply
//                                      (web/InventoryReplies.h)                        false
//   0x0AE94CD9 creature upgraded       web/RecordMessage.h: a cWebCreatureUpdateReply  false
//   0x0886DA16 player left the game    slot 0 reason, slot 2 next state (-1: 2)       true
//   0x00F62ADD script group reloaded   slot 0 group id                                true
//   0x0990F22B readiness data changed  -                                              true
//   0x0212D3E7 application mode change slot 0 new mode id                             true
//   0x08C9FFC6 edit a creature         web/EditCreatureMessage.h                      true
//   0x01A7F758 download finished       web/ContentDownloadedMessage.h: the content's
//                                      resource key                                   true
//   0x0B85F849 dialog closed           -                                              true
//   0x08F814E1 game found, joining     -                                              false
//   0x083CFD1C join result             slot 0 game type; null message: failure        true
//   0x092E5D13 matchmaking finished    slot 0 low byte: finished                      false
//   0x0AF3D92E matchmaking started     -                                              false
//   0xA964EE42 online service lost     -                                              true
//   0x1BA9C359 / 58 / 5B / 5A          game transport disconnections 0 to 3           true
//   0x0AA89C63 transport statistics    record: the text (read only within it)         false

#include "web/ContentDownloadedMessage.h"
#include "web/InventoryReplies.h"
#include "web/WebPageMessages.h"

#include <cstdint>

inline constexpr uint32_t kMsgAccountReply = 0x0982BCE7;
inline constexpr uint32_t kMsgUnlockReply = 0x0AEA71F5;
inline constexpr uint32_t kMsgCreatureUnlockReply = kMsgCreatureUnlocked;
inline constexpr uint32_t kMsgCreatureUpgraded = kMsgCreatureUpdated;
inline constexpr uint32_t kMsgPlayerLeftGame = 0x0886DA16;
inline constexpr uint32_t kMsgScriptGroupReloaded = 0x00F62ADD;
inline constexpr uint32_t kMsgPlayerReadinessChanged = 0x0990F22B;
inline constexpr uint32_t kMsgModeChanging = 0x0212D3E7;
inline constexpr uint32_t kMsgEditCreature = kMsgWebEditCreature;
inline constexpr uint32_t kMsgDownloadFinished = kMsgContentDownloaded;
inline constexpr uint32_t kMsgDialogClosed = 0x0B85F849;
inline constexpr uint32_t kMsgGameFoundJoining = 0x08F814E1;
inline constexpr uint32_t kMsgNetworkGameJoinResult = 0x083CFD1C;
inline constexpr uint32_t kMsgMatchmakingFinished = 0x092E5D13;
inline constexpr uint32_t kMsgMatchmakingStarted = 0x0AF3D92E;
inline constexpr uint32_t kMsgOnlineServiceError = 0xA964EE42;
inline constexpr uint32_t kMsgTransportDisconnected = 0x1BA9C359;
inline constexpr uint32_t kMsgTransportRemoteDisconnected = 0x1BA9C358;
inline constexpr uint32_t kMsgTransportRemoteLost = 0x1BA9C35B;
inline constexpr uint32_t kMsgTransportLost = 0x1BA9C35A;
inline constexpr uint32_t kMsgTransportStatistics = 0x0AA89C63;

inline constexpr uint32_t kGameClientMessageIds[21] = {
    kMsgAccountReply,          kMsgUnlockReply,          kMsgCreatureUnlockReply, kMsgCreatureUpgraded,
    kMsgPlayerLeftGame,        kMsgScriptGroupReloaded,  kMsgPlayerReadinessChanged, kMsgModeChanging,
    kMsgEditCreature,          kMsgDownloadFinished,     kMsgDialogClosed,        kMsgGameFoundJoining,
    kMsgNetworkGameJoinResult, kMsgMatchmakingFinished,  kMsgMatchmakingStarted,  kMsgOnlineServiceError,
    kMsgTransportDisconnected, kMsgTransportRemoteDisconnected, kMsgTransportRemoteLost, kMsgTransportLost,
    kMsgTransportStatistics,
};

// Sent at once: the unlock levels changed (no slots); a creature was collected (slot 0 another
// creature can still be collected, slots 2-3 the old content id low and high, 4-5 the new).
inline constexpr uint32_t kMsgUnlocksUpdated = 0x0AEBA4E6;
inline constexpr uint32_t kMsgCreatureCollected = 0x0A567F11;

// Texts of the join failure's dialog.
inline constexpr uint32_t kJoinFailedTitle = 0x1E5BC096;
inline constexpr uint32_t kJoinFailedText = 0x1E5BC0A4;
// The name hash of "animState": the animation scripts' group.
inline constexpr uint32_t kAnimStateGroup = 0x00339479;
// Modes whose start drops the graphics' per-level render data.
inline constexpr uint32_t kRenderDataReleaseModes[3] = {0x00DBDBA1, 0x0151612C, 0x00B44A3F};
