/*
 * Encodes a server-instance record from a host, address, port and secure flag and scripts it as
 * the sole answer to component 5, command 1, so a later call replaces the earlier answer.
 */
#include "RedirectorTestServer.h"

#include "Core/VardaSDK/include/VardaSDK/RedirectorTypes.h"

namespace VardaTest {

namespace {

void Fill(Varda::Redirector::ServerInstanceInfo& info, const char* host, uint32_t ipv4, uint16_t port, bool secure)
{
    // The address member is selected first, because the pointer fetched next is written through
    // without a null test.
    info.mAddress.switchActiveMember(0);
    Varda::Redirector::IpAddress* address = info.mAddress.getIpAddress();
    address->mHostname.set(host);
    address->mIp = ipv4;
    address->mPort = port;
    info.mSecure = secure;
}

} // namespace

void RedirectorTestServer::Answer(Varda::Redirector::ServerInstanceInfo& info)
{
    mServer.Script(5, 1, {RpcAction::Reply(info)});
}

void RedirectorTestServer::AnswerServer(const char* host, uint32_t ipv4, uint16_t port, bool secure)
{
    Varda::Redirector::ServerInstanceInfo info;
    Fill(info, host, ipv4, port, secure);
    Answer(info);
}

void RedirectorTestServer::AnswerError(uint32_t code, Varda::Redirector::ServerInstanceError* error)
{
    mServer.Script(5, 1, {RpcAction::Error(code, error)});
}

void RedirectorTestServer::HoldServer(const char* host, uint16_t port, bool secure)
{
    Varda::Redirector::ServerInstanceInfo info;
    Fill(info, host, 0, port, secure);
    // Hold encodes the record at once, so the local may end here.
    mServer.Script(5, 1, {RpcAction::Hold(&info)});
}

} // namespace VardaTest
