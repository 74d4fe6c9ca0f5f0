#pragma once
// The messages that in-game web pages send through their window's script functions, and the
// messages around the web windows, survey and bug pages. Each page message is an
// OV::MessageBasicRC sent at once to the App message server:
// - id messages: slot 0 the 64-bit online id;
// - name messages: slot 0 the 8-bit (UTF-8) persona name as a string parameter;
// - kMsgWebInviteToGroup: slot 0 the 8-bit name of the player to invite (the party manager's
//   invite), slot 1 the 64-bit online id;
// - kMsgWebEditCreature: its form and accessors are in web/EditCreatureMessage.h;
// - kMsgWebRegistrationEmail: slot 0 the e-mail address (8-bit, UTF-8);
// - close messages: no slots read.

#include <cstdint>

inline constexpr uint32_t kMsgWebInviteToGroup = 0x097A90BC; // the party manager's invite
inline constexpr uint32_t kMsgWebKickFromGroup = 0x0A83605D; // the party manager's kick (id)
inline constexpr uint32_t kMsgWebSendTell = 0x0AD4251A;
inline constexpr uint32_t kMsgWebSelectFriend = 0x08A3ABE5;
inline constexpr uint32_t kMsgWebFollowPlayer = 0x0A458868;
inline constexpr uint32_t kMsgWebUnfollowPlayer = 0x0A499688;
inline constexpr uint32_t kMsgWebBlockPlayer = 0x0B7CB559;
inline constexpr uint32_t kMsgWebUnblockPlayer = 0x0B7CB55D;
inline constexpr uint32_t kMsgWebEditCreature = 0x08C9FFC6;
inline constexpr uint32_t kMsgWebCloseBugReport = 0x0AB30CE7;
inline constexpr uint32_t kMsgWebCloseSurvey = 0x0A299EE2;
inline constexpr uint32_t kMsgWebRegistrationEmail = 0x0B2704C9;

// The web authentication token for the web windows: an OV::MessageBasicRC whose slot 0 holds
// the token as an 8-bit string parameter. The id is also the own account's reply
// (kMessageAccountDataReceived, slot 0 a record pointer): a window takes a token only from a
// string parameter.
inline constexpr uint32_t kMsgWebAuthToken = 0x08AEA025;
