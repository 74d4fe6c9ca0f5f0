#pragma once
// The failure readers shared by the sign-in and sign-out calls, and the sign-out call.

#include "web/api/WebApiRequest.h"

#include <cstdint>

class cWebApiXmlNode;

// A failed sign-in (the sign-in screen shows one text for code 102, another for the rest).
inline constexpr uint32_t kMsgWebSignInFailed = 0x0B7BB8A0;
inline constexpr uint32_t kApiLogoutType = 0x0B7B9EB6;

// Sends kMsgWebSignInFailed at once: an OV::MessageBasicRC whose slot 0 is "response/code" as a
// 32-bit integer (0 when missing).
void SignInFailed(cWebApiXmlNode& root);
// Empties the session token.
void SignOutFailed(cWebApiXmlNode& root);

// "api.account.logout": the session token is emptied whether the server answers "ok" or not.
class cApiLogoutRequest final : public tWebApiCall<cApiLogoutRequest>
{
public:
    cApiLogoutRequest() : tWebApiCall(kApiLogoutType, "api.account.logout") {}

protected:
    void OnReplyOk(cWebApiXmlNode& root) override;
    void OnReplyError(cWebApiXmlNode& root) override { SignOutFailed(root); }
};
