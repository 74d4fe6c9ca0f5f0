#pragma once
// The readers of the account calls' successful replies: the sign-in ("api.account.auth"), the
// account of a player ("api.account.getAccount") and an unlock ("api.account.unlock"). Each
// sends its message at once; the records live only while the message is delivered.

#include <cstdint>

class cWebApiXmlNode;
struct cAccountRecord;

// A successful unlock: slot 0 the success flag, slot 1 a pointer to the cAccountRecord read
// from the children of "response".
inline constexpr uint32_t kMsgAccountUnlocked = 0x0AEA71F5;

// The account fields from the children of element; missing elements read as 0, false or empty.
void ReadAccount(cAccountRecord& account, cWebApiXmlNode& element);

// A sign-in reply: puts the content-sharing client into its signed-in mode, makes
// "response/token" the session token, applies "response/settings" to the configuration
// manager's options ("off" 0, "on" 1, else the text as a number; the option id is the name hash
// of the element name) and sends kMessageAccountDataReceived with the cAccountReply (account,
// creatures, decks and feed items).
void ReadSignIn(cWebApiXmlNode& root);
// "response/account" of a getAccount reply, sent as kMessagePlayerAccountReceived.
void ReadAccountReply(cWebApiXmlNode& root);
// The account fields of an unlock reply, sent as kMsgAccountUnlocked.
void ReadUnlockReply(cWebApiXmlNode& root);
