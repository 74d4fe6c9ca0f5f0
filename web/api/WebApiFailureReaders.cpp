/*
 * Reports a failed sign-in as a message carrying its error code, and empties the session token on
 * sign-out, whether that succeeded or failed.
 */
#include "web/api/WebApiFailureReaders.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "web/api/WebApiReplyValues.h"

void SignInFailed(cWebApiXmlNode& root)
{
    const int32_t code = ReadWebApiErrorCode(root);
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (server == nullptr) {
        return;
    }
    auto* message = new OV::MessageBasicRC(kMsgWebSignInFailed, 1);
    // This reference keeps the message alive through Send; Release then gives it up.
    message->AddRef();
    message->SetInt32(0, code);
    server->Send(kMsgWebSignInFailed, message);
    message->Release();
}

void SignOutFailed(cWebApiXmlNode& /*root*/)
{
    ClearWebApiSessionToken();
}

void cApiLogoutRequest::OnReplyOk(cWebApiXmlNode& /*root*/)
{
    ClearWebApiSessionToken();
}
