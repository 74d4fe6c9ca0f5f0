/*
 * Lets an SSL object move its encrypted bytes through a StreamSSLSocket's plain send and receive.
 * Each BIO carries a small heap state, made by Create and deleted by Destroy, with a borrowed
 * pointer to the socket. Transfers that only have to wait are marked with OpenSSL's retry flags,
 * which tells them from real failures. Freeing a BIO whose close flag is set calls back into the
 * socket, so the socket must still be alive then.
 */
#include "AxlNetwork/Axlssl/source/SSLSocketBIO.h"

#include "AxlNetwork/Axlssl/source/StreamSSLSocket.h"

#include <openssl/bio.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/socket.h>

namespace {

constexpr int kSocketBIOType = 0x0505; // a socket source/sink with a descriptor

// The BIO's own state: the socket, and the descriptor value stored with control 104.
struct SocketBIOState
{
    StreamSSLSocket* mSocket = nullptr;
    int mNumber = 0;
    bool mHasNumber = false;
};

SocketBIOState* State(BIO* bio) { return static_cast<SocketBIOState*>(BIO_get_data(bio)); }

// A failed plain transfer that only has to wait (a time-out, a non-blocking socket) asks
// OpenSSL to try again, as its own socket BIO does; any other failure is an error.
bool ShouldRetry(int result) { return result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR); }

int Write(BIO* bio, const char* data, int length)
{
    if (data == nullptr)
        return 0;
    SocketBIOState* state = State(bio);
    const int result = state && state->mSocket ? StreamSSLSocket::PlainSend(*state->mSocket, data, length) : -1;
    // A flag left from an earlier transfer would make a hard error look like a wait.
    BIO_clear_retry_flags(bio);
    if (ShouldRetry(result))
        BIO_set_retry_write(bio);
    return result;
}

int Read(BIO* bio, char* buffer, int length)
{
    if (buffer == nullptr)
        return 0;
    SocketBIOState* state = State(bio);
    const int result = state && state->mSocket ? StreamSSLSocket::PlainRecv(*state->mSocket, buffer, length) : -1;
    BIO_clear_retry_flags(bio);
    if (ShouldRetry(result))
        BIO_set_retry_read(bio);
    return result;
}

int Puts(BIO* bio, const char* text)
{
    if (text == nullptr)
        return 0;
    return Write(bio, text, int(std::strlen(text)));
}

int Create(BIO* bio)
{
    // A failed allocation becomes 0, which makes BIO_new fail, instead of an exception passing
    // through OpenSSL's C code.
    auto* state = new (std::nothrow) SocketBIOState;
    if (state == nullptr)
        return 0;
    BIO_set_data(bio, state);
    BIO_set_init(bio, 1);
    BIO_clear_flags(bio, ~0);
    return 1;
}

// The clean-up of a freed or reset BIO: the connection is shut down when the BIO owns it.
void CleanUp(BIO* bio)
{
    SocketBIOState* state = State(bio);
    // CleanUp clears the init flag, so a reset followed by a free does not shut the connection
    // down twice.
    if (BIO_get_init(bio) && state && state->mSocket)
        StreamSSLSocket::PlainShutdownBoth(*state->mSocket);
    BIO_set_init(bio, 0);
    BIO_clear_flags(bio, ~0);
}

int Destroy(BIO* bio)
{
    if (bio == nullptr)
        return 0;
    if (BIO_get_shutdown(bio))
        CleanUp(bio);
    // The state goes whatever the close flag says; the socket is not owned and is not deleted.
    delete State(bio);
    BIO_set_data(bio, nullptr);
    return 1;
}

long Control(BIO* bio, int command, long value, void* pointer)
{
    SocketBIOState* state = State(bio);
    switch (command)
    {
    case BIO_CTRL_RESET: // 1
        CleanUp(bio);
        return 0;
    case BIO_CTRL_GET_CLOSE: // 8
        return BIO_get_shutdown(bio);
    case BIO_CTRL_SET_CLOSE: // 9
        BIO_set_shutdown(bio, int(value));
        return 1;
    // Writes go straight to the socket, so there is nothing to flush, but the answer must be 1:
    // OpenSSL flushes during the handshake and takes 0 as a failure.
    case BIO_CTRL_FLUSH: // 11
    case BIO_CTRL_DUP:   // 12
        return 1;
    case BIO_C_SET_FD: // 104
        if (state == nullptr || pointer == nullptr)
            return 0;
        // The number is only kept for BIO_C_GET_FD; the bytes travel through mSocket.
        state->mNumber = *static_cast<int*>(pointer);
        state->mHasNumber = true;
        // Here value is the close flag: with BIO_CLOSE, freeing the BIO shuts the connection down.
        BIO_set_shutdown(bio, int(value));
        BIO_set_init(bio, 1);
        return 1;
    case BIO_C_GET_FD: // 105
        if (!BIO_get_init(bio) || state == nullptr || !state->mHasNumber)
            return -1;
        if (pointer != nullptr)
            *static_cast<int*>(pointer) = state->mNumber;
        return state->mNumber;
    default:
        return 0;
    }
}

} // namespace

const BIO_METHOD* SSLSocketBIOMethod()
{
    static BIO_METHOD* method = nullptr;
    static std::once_flag once;
    // Threads that arrive together wait until the table is complete. When BIO_meth_new fails, the
    // null stays and later calls return it as well.
    std::call_once(once, [] {
        method = BIO_meth_new(kSocketBIOType, "Socket");
        if (method == nullptr)
            return;
        BIO_meth_set_write(method, Write);
        BIO_meth_set_read(method, Read);
        BIO_meth_set_puts(method, Puts);
        BIO_meth_set_ctrl(method, Control);
        BIO_meth_set_create(method, Create);
        BIO_meth_set_destroy(method, Destroy);
    });
    return method;
}

BIO* NewSSLSocketBIO(StreamSSLSocket* socket)
{
    const BIO_METHOD* method = SSLSocketBIOMethod();
    BIO* bio = method ? BIO_new(method) : nullptr;
    if (bio != nullptr)
        SetSSLSocketBIOSocket(bio, socket);
    return bio;
}

StreamSSLSocket* SSLSocketBIOSocket(BIO* bio)
{
    SocketBIOState* state = bio ? State(bio) : nullptr;
    return state ? state->mSocket : nullptr;
}

void SetSSLSocketBIOSocket(BIO* bio, StreamSSLSocket* socket)
{
    if (SocketBIOState* state = bio ? State(bio) : nullptr)
        state->mSocket = socket;
}
