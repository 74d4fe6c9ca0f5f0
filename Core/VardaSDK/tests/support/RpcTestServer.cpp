/*
 * Bytes received on either transport go through OnBytes, which cuts them into packets, records
 * each one and returns the frames its scripted action sends at once. Held replies, notifications
 * and raw bytes reach the client through mOutgoing instead, which the transport drains with
 * TakeOutgoing. The test's thread and the serving thread share the script, the records and the
 * queues, so these are touched under mGuard. Stop has to come before Forget on a restart, so that
 * an old thread can't refill what was cleared.
 */
#include "RpcTestServer.h"

#include "Core/VardaSDK/include/VardaSDK/Heat2Encoder.h"
#include "Core/VardaSDK/include/VardaSDK/PacketHeader.h"
#include "Core/VardaSDK/include/VardaSDK/RawBuffer.h"
#include "Core/VardaSDK/include/VardaSDK/Tdf.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace VardaTest {

using Varda::PacketHeader;

Bytes Encode(Varda::Tdf& record)
{
    Varda::RawBuffer buffer(size_t(16384));
    Varda::Heat2Encoder encoder;
    encoder.encode(buffer, record);
    // Copies the written range, so the result outlives the buffer.
    return Bytes(buffer.data(), buffer.tail());
}

Bytes Frame(uint8_t type, uint8_t user, uint16_t component, uint16_t command, uint16_t errorHalf, uint32_t messageId,
            const Bytes& payload)
{
    // Sized for the longest header, then cut to the length that write returns, so the payload
    // follows the header directly.
    Bytes out(PacketHeader::kMaxSize);
    out.resize(PacketHeader::write(out.data(), uint32_t(payload.size()), component, command, errorHalf, type, user, 0,
                                   messageId, 0));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

RpcAction RpcAction::Reply(Varda::Tdf& record) { return {kReply, 0, Encode(record)}; }
RpcAction RpcAction::Raw(const Bytes& payload) { return {kReply, 0, payload}; }
// Without a record the error reply carries an empty payload.
RpcAction RpcAction::Error(uint32_t code, Varda::Tdf* record) { return {kErrorReply, code, record ? Encode(*record) : Bytes()}; }
RpcAction RpcAction::Hold(Varda::Tdf* record) { return {kHold, 0, record ? Encode(*record) : Bytes()}; }
RpcAction RpcAction::Silence() { return {kSilence, 0, {}}; }

void RpcTestServer::Script(uint16_t component, uint16_t command, std::vector<RpcAction> actions)
{
    std::lock_guard<std::mutex> guard(mGuard);
    // The component fills the high half and the command the low half: (5, 1) gives 0x00050001.
    // OnBytes builds the same key.
    const uint32_t key = uint32_t(component) << 16 | command;
    mScript[key] = std::move(actions);
    // A new script starts at its first action, even if the old one was partly used.
    mUsed[key] = 0;
}

Bytes RpcTestServer::OnBytes(const uint8_t* data, size_t length)
{
    std::lock_guard<std::mutex> guard(mGuard);
    mIncoming.insert(mIncoming.end(), data, data + length);
    Bytes out;
    // One chunk may hold several packets or only part of one. An incomplete packet stays in
    // mIncoming for the next call: with a 12-byte header and a 20-byte payload, 30 bytes wait
    // until 2 more arrive.
    while (mIncoming.size() >= PacketHeader::kBaseSize) {
        const size_t headerLength = PacketHeader::headerLength(mIncoming.data());
        // The header may be longer than the base size, so its full length is tested before the
        // payload is located.
        if (mIncoming.size() < headerLength)
            break;
        const size_t payloadLength = PacketHeader::payloadLength(mIncoming.data());
        if (mIncoming.size() < headerLength + payloadLength)
            break;
        const uint8_t* h = mIncoming.data();
        RpcRequestSeen seen;
        seen.user = PacketHeader::userIndex(h);
        seen.component = PacketHeader::component(h);
        seen.command = PacketHeader::command(h);
        seen.messageId = PacketHeader::messageId(h);
        // The payload is copied before the erase below, which invalidates h.
        seen.payload.assign(h + headerLength, h + headerLength + payloadLength);
        mIncoming.erase(mIncoming.begin(), mIncoming.begin() + long(headerLength + payloadLength));
        mRequests.push_back(seen);

        const uint32_t key = uint32_t(seen.component) << 16 | seen.command;
        auto it = mScript.find(key);
        // An unscripted request has already been recorded, so a test can still see it.
        if (it == mScript.end() || it->second.empty())
            continue;
        size_t& used = mUsed[key];
        // The index stops at the last action: with two actions, uses 0, 1 and 2 pick actions 0, 1
        // and 1.
        const RpcAction& action = it->second[std::min(used, it->second.size() - 1)];
        ++used;
        switch (action.kind) {
        case RpcAction::kReply: {
            const Bytes frame = Frame(Varda::MESSAGE_REPLY, seen.user, seen.component, seen.command, 0, seen.messageId,
                                      action.payload);
            out.insert(out.end(), frame.begin(), frame.end());
            break;
        }
        case RpcAction::kErrorReply: {
            // The header takes the upper 16 bits of the error code, so 0x40010000 is sent as
            // 0x4001.
            const Bytes frame = Frame(Varda::MESSAGE_ERROR_REPLY, seen.user, seen.component, seen.command,
                                      uint16_t(action.error >> 16), seen.messageId, action.payload);
            out.insert(out.end(), frame.begin(), frame.end());
            break;
        }
        case RpcAction::kHold:
            // The frame is built now with this request's message id, so a late or reordered
            // release still matches its request.
            mHeld.push_back(Frame(Varda::MESSAGE_REPLY, seen.user, seen.component, seen.command, 0, seen.messageId,
                                  action.payload));
            break;
        case RpcAction::kSilence:
            break;
        }
    }
    return out;
}

Bytes RpcTestServer::TakeOutgoing()
{
    std::lock_guard<std::mutex> guard(mGuard);
    Bytes out;
    // The swap empties the queue under the lock, so queued bytes are handed out once.
    out.swap(mOutgoing);
    return out;
}

size_t RpcTestServer::ReleaseHeld()
{
    std::lock_guard<std::mutex> guard(mGuard);
    const size_t n = mHeld.size();
    for (const Bytes& frame : mHeld)
        mOutgoing.insert(mOutgoing.end(), frame.begin(), frame.end());
    mHeld.clear();
    return n;
}

size_t RpcTestServer::ReleaseHeldReversed()
{
    {
        // The inner scope releases the mutex before ReleaseHeld locks it again; std::mutex is not
        // recursive.
        std::lock_guard<std::mutex> guard(mGuard);
        std::reverse(mHeld.begin(), mHeld.end());
    }
    return ReleaseHeld();
}

void RpcTestServer::PushNotification(uint16_t component, uint16_t id, const Bytes& payload, uint8_t user)
{
    // Message id 0 is used, as a notification answers no request.
    SendRaw(Frame(Varda::MESSAGE_NOTIFICATION, user, component, id, 0, 0, payload));
}

void RpcTestServer::SendRaw(const Bytes& bytes)
{
    std::lock_guard<std::mutex> guard(mGuard);
    mOutgoing.insert(mOutgoing.end(), bytes.begin(), bytes.end());
}

void RpcTestServer::Drop()
{
    // Secure mode stops the whole TLS server, so a new connection needs another start. Plain mode
    // only ends the current client's loop, and the listener goes on accepting.
    if (mSecureMode)
        mSecure.Stop();
    else
        mDrop.store(true);
}

std::vector<RpcRequestSeen> RpcTestServer::Requests()
{
    std::lock_guard<std::mutex> guard(mGuard);
    return mRequests;
}

size_t RpcTestServer::RequestCount()
{
    std::lock_guard<std::mutex> guard(mGuard);
    return mRequests.size();
}

bool RpcTestServer::SecureFailed() { return mSecureMode && mSecure.EngineFailed(); }

void RpcTestServer::Forget()
{
    // mScript and mUsed are kept, so after a restart a partly used script goes on with its next
    // action.
    std::lock_guard<std::mutex> guard(mGuard);
    mRequests.clear();
    mHeld.clear();
    mIncoming.clear();
    mOutgoing.clear();
    mConnections.store(0);
}

uint16_t RpcTestServer::StartSecure(const KeldTest::tSsl3Script& tls)
{
    Stop();
    Forget();
    mSecureMode = true;
    // A copy takes the two callbacks, leaving the caller's script unchanged.
    KeldTest::tSsl3Script script = tls;
    script.mApplication = [this](const uint8_t* data, size_t length) {
        // In secure mode the connection count is only a flag, set to 1 by the first application
        // data.
        if (length)
            mConnections.store(1);
        return OnBytes(data, length);
    };
    script.mPoll = [this] { return TakeOutgoing(); };
    mPort = mSecure.Start(script);
    return mPort;
}

uint16_t RpcTestServer::StartPlain()
{
    Stop();
    Forget();
    mSecureMode = false;
    mStop.store(false);
    const int listener = KeldTest::ListenOnLoopback(mPort);
    // On failure no thread starts and the port reads 0.
    if (listener < 0)
        return mPort = 0;
    mThread = std::thread(&RpcTestServer::ServePlain, this, listener);
    return mPort;
}

void RpcTestServer::Stop()
{
    mStop.store(true);
    // The joinable test lets Stop run on a server that never started, or twice, as the destructor
    // may do.
    if (mThread.joinable())
        mThread.join();
    mSecure.Stop();
}

void RpcTestServer::ServePlain(int listener)
{
    while (!mStop.load()) {
        pollfd p = {listener, POLLIN, 0};
        // The short timeout lets the loop notice mStop while no client connects.
        if (poll(&p, 1, 5) <= 0)
            continue;
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0)
            continue;
        mConnections.fetch_add(1);
        {
            std::lock_guard<std::mutex> guard(mGuard);
            // Part of a packet left by the previous client would shift the framing of this one.
            mIncoming.clear();
        }
        const int on = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        uint8_t buffer[16384];
        // Cleared for each client, so a drop asked for between connections does not close the next
        // one.
        mDrop.store(false);
        while (!mStop.load() && !mDrop.load()) {
            Bytes out;
            pollfd c = {client, POLLIN, 0};
            // The wait also bounds how long pushed bytes sit in the queue while the client is
            // silent.
            if (poll(&c, 1, 2) > 0) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                out = OnBytes(buffer, size_t(got));
            }
            // Direct replies from this pass go out ahead of queued bytes.
            const Bytes pushed = TakeOutgoing();
            out.insert(out.end(), pushed.begin(), pushed.end());
            for (size_t at = 0; at < out.size();) {
                // send may take only part of the data, hence the loop. MSG_NOSIGNAL makes a closed
                // peer an error return instead of a SIGPIPE that would end the process.
                const ssize_t sent = ::send(client, out.data() + at, out.size() - at, MSG_NOSIGNAL);
                if (sent <= 0)
                    break;
                at += size_t(sent);
            }
        }
        close(client);
    }
    close(listener);
}

} // namespace VardaTest
