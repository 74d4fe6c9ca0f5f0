/*
 * Runs TLS over a plain stream socket. Connect or AcceptHandshake drives the handshake on an SSL
 * object whose BIO calls back into this socket's plain transfers, and Send and Recv carry data
 * only once mHandshakeDone is set. A failed handshake or host check frees the TLS state, closes
 * the connection and leaves the reason in mVerifyResult. Failed transfers go through
 * RecordFailure, which sorts waits from real failures.
 */
#include "AxlNetwork/Axlssl/source/StreamSSLSocket.h"

#include "AxlNetwork/Axlssl/source/SSLManager.h"
#include "AxlNetwork/Axlssl/source/SSLSocketBIO.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <fcntl.h>
#include <sys/socket.h>

StreamSSLSocket::~StreamSSLSocket()
{
    // Freeing the SSL object frees the BIO, which can call back into this socket, so it happens
    // while the object is still whole.
    FreeTLS();
}

// The count is read before the base class lowers it, so 1 means this call gives up the last
// reference.
int32_t StreamSSLSocket::Release()
{
    // The last reference: the connection is shut down in both directions before the object goes.
    if (RefCount() <= 1 && mHandle != -1 && mState == kSocketStateConnected)
        ShutdownConnection(SHUT_RDWR);
    return StreamSocket::Release();
}

void StreamSSLSocket::PlainShutdownBoth(StreamSSLSocket& socket)
{
    if (socket.mHandle != -1 && socket.mState == kSocketStateConnected)
        socket.ShutdownConnection(SHUT_RDWR);
}

void* StreamSSLSocket::AsInterface(uint32_t id)
{
    if (id == kIIDSSLSettings)
        return static_cast<ISSLSettings*>(this);
    return StreamSocket::AsInterface(id);
}

bool StreamSSLSocket::NewTLS()
{
    FreeTLS();
    if (!mManager || !mManager->GetContext())
        return false;
    mSSL = SSL_new(mManager->GetContext());
    if (!mSSL)
        return false;
    mBIO = NewSSLSocketBIO(this);
    if (!mBIO)
    {
        FreeTLS();
        return false;
    }
    // The same BIO serves both directions and uses up one reference, so SSL_free frees it once.
    SSL_set_bio(mSSL, mBIO, mBIO); // the SSL object owns the BIO from here
    SSL_set_mode(mSSL, SSL_MODE_AUTO_RETRY);
    return true;
}

void StreamSSLSocket::FreeTLS()
{
    if (mSSL)
        SSL_free(mSSL);
    mSSL = nullptr;
    // Cleared, not freed, since SSL_free took it along. mVerifyResult is left alone, so the reason
    // for a failure outlives the TLS state.
    mBIO = nullptr;
    mHandshakeDone = false;
    mShutdownHow = -1;
    mWant = 0;
}

bool StreamSSLSocket::Create()
{
    if (!StreamSocket::Create())
        return false;
    if (!NewTLS())
    {
        StreamSocket::Close();
        return false;
    }
    return true;
}

bool StreamSSLSocket::FailHandshake(int32_t verifyResult)
{
    mVerifyResult = verifyResult;
    ERR_clear_error();
    FreeTLS();
    // The base version is named because this class's own Shutdown only records the direction.
    SocketBase::Shutdown(SHUT_RDWR);
    StreamSocket::Close();
    return false;
}

bool StreamSSLSocket::Connect(bool& success, int32_t timeoutMs)
{
    success = false;
    mVerifyResult = -1;
    if (!StreamSocket::Connect(success, timeoutMs) || !success)
        return false;
    // The plain connect has set this to true, but TCP alone is not success here.
    success = false;
    // Close frees the TLS state made by Create, so a socket connected again gets a new one.
    if (!mSSL && !NewTLS())
        return FailHandshake(-1);
    // With no host there is no name to hold the certificate against, so the connection is refused
    // before any TLS byte is sent.
    if (mHost.empty())
        return FailHandshake(SSLManager::kVerifyApplication);
    BIO_set_fd(mBIO, mHandle, BIO_CLOSE);
    // An address is checked against the certificate's IP names and sends no server name, since
    // that extension carries only DNS names.
    if (SSLManager::IsAddressLiteral(mHost.c_str()))
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(mSSL), mHost.c_str());
    else if (!SSL_set_tlsext_host_name(mSSL, mHost.c_str()) || !SSL_set1_host(mSSL, mHost.c_str()))
        return FailHandshake(-1);
    // Host "example.com" on port 443 gives the key "example.com:443".
    const std::string key = mHost + ":" + std::to_string(mPeerAddress.GetPort());
    // Taking the entry out keeps two connects from offering the same session, and a failed
    // handshake leaves none behind. SSL_set_session adds its own reference, so the taken one is
    // freed.
    if (SSL_SESSION* session = mManager->GetSession(key, true))
    {
        SSL_set_session(mSSL, session);
        SSL_SESSION_free(session);
    }
    if (SSL_connect(mSSL) != 1)
    {
        long verdict = SSL_get_verify_result(mSSL);
        // OpenSSL's own mismatch codes become 50, so a wrong name reads the same whichever check
        // found it.
        if (verdict == X509_V_ERR_HOSTNAME_MISMATCH || verdict == X509_V_ERR_IP_ADDRESS_MISMATCH)
            verdict = SSLManager::kVerifyApplication;
        // A handshake can fail with a good chain verdict, for example on a dropped connection;
        // that becomes -1, because 0 would read as accepted.
        return FailHandshake(verdict == X509_V_OK ? -1 : static_cast<int32_t>(verdict));
    }
    mHandshakeDone = true;
    // Unlike the handshake's verdict alone, this also turns down a peer without a certificate.
    const int32_t verdict = mManager->VerifyPeerHost(mSSL, mHost.c_str());
    if (verdict != X509_V_OK)
        return FailHandshake(verdict);
    mVerifyResult = X509_V_OK;
    if (SSL_SESSION* session = SSL_get0_session(mSSL))
        mManager->StoreSession(session, key);
    success = true;
    return true;
}

bool StreamSSLSocket::AcceptHandshake()
{
    if (!mSSL && !NewTLS())
        return false;
    BIO_set_fd(mBIO, mHandle, BIO_CLOSE);
    if (SSL_accept(mSSL) > 0)
    {
        mHandshakeDone = true;
        const int32_t verdict = mManager->VerifyPeerHost(mSSL, mHost.c_str());
        if (verdict == X509_V_OK)
        {
            mVerifyResult = X509_V_OK;
            return true;
        }
        mVerifyResult = verdict;
        // Sends the client a close_notify while the SSL object still exists.
        SSL_shutdown(mSSL);
    }
    else
    {
        const long verdict = SSL_get_verify_result(mSSL);
        mVerifyResult = verdict == X509_V_OK ? -1 : static_cast<int32_t>(verdict);
    }
    // The client is shut out: the connection is shut down both ways and closed.
    ERR_clear_error();
    FreeTLS();
    ShutdownConnection(SHUT_RDWR);
    StreamSocket::Close();
    return false;
}

bool StreamSSLSocket::AcceptInto(IStreamSocket* target, bool& success)
{
    if (!StreamSocket::AcceptInto(target, success) || !success)
        return false;
    // A target that offers no TLS settings stays a plain connection.
    auto* settings = static_cast<ISSLSettings*>(target->AsInterface(kIIDSSLSettings));
    if (settings && !FromSettings(settings)->AcceptHandshake())
    {
        success = false;
        return false;
    }
    return true;
}

bool StreamSSLSocket::Shutdown(int how)
{
    // Recorded once; the connection stays open until Close.
    if (mShutdownHow != -1)
        return false;
    mShutdownHow = how;
    return true;
}

void StreamSSLSocket::RecordFailure(int result)
{
    // SSL_get_error looks at the thread's error queue, so it has to come before the queue is
    // cleared.
    const int error = SSL_get_error(mSSL, result);
    ERR_clear_error();
    // A wait for input gives mWant 1 and mLastFailure 2; a peer's close or a hard error gives 0
    // and 1.
    mWant = error == SSL_ERROR_WANT_READ ? 1 : (error == SSL_ERROR_WANT_WRITE ? 2 : 0);
    mLastFailure = mWant != 0 ? 2 : 1;
    if (error == SSL_ERROR_ZERO_RETURN)
        mLastFailure = 1;
}

bool StreamSSLSocket::Close()
{
    // The notice travels over the open descriptor, so it precedes both FreeTLS and the base Close.
    if (mSSL && mHandshakeDone && mHandle != -1)
        SSL_shutdown(mSSL); // sends close_notify; does not wait for the peer's
    FreeTLS();
    ERR_clear_error();
    return StreamSocket::Close();
}

int32_t StreamSSLSocket::PeekApplicationData()
{
    if (!mSSL || !mHandshakeDone)
        return -1;
    // Only what has arrived is looked at: the socket may block (with a receive time-out), and
    // a peek must not wait for data.
    const int flags = fcntl(mHandle, F_GETFL);
    if (flags != -1)
        fcntl(mHandle, F_SETFL, flags | O_NONBLOCK);
    char byte = 0;
    const int result = SSL_peek(mSSL, &byte, 1);
    const int error = result > 0 ? SSL_ERROR_NONE : SSL_get_error(mSSL, result);
    if (flags != -1)
        fcntl(mHandle, F_SETFL, flags);
    if (result > 0)
        return 1;
    ERR_clear_error();
    // 1 means data is waiting, 0 an open connection with nothing to read yet, -1 a closed or
    // failed one.
    return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE ? 0 : -1;
}

int32_t StreamSSLSocket::Pending()
{
    // Counts only bytes already decrypted, so 0 does not mean that the connection has nothing to
    // read.
    return mSSL ? SSL_pending(mSSL) : 0;
}

int32_t StreamSSLSocket::Recv(void* buffer, int32_t size, int flags)
{
    if ((flags & (MSG_PEEK | MSG_OOB)) || mShutdownHow == SHUT_RD || mShutdownHow == SHUT_RDWR)
        return -1;
    if (size <= 0)
        return 0;
    if (!mSSL || !mHandshakeDone)
        return -1;
    mWant = 0;
    const int result = SSL_read(mSSL, buffer, size);
    if (result > 0)
        return result;
    // Asked before RecordFailure, which empties the error queue this answer depends on.
    const bool closed = SSL_get_error(mSSL, result) == SSL_ERROR_ZERO_RETURN;
    RecordFailure(result);
    // The peer's close (its close-notify) reads as the end of the stream.
    return closed ? 0 : -1;
}

int32_t StreamSSLSocket::Send(const void* data, int32_t length, int flags)
{
    if ((flags & MSG_OOB) || mShutdownHow == SHUT_WR || mShutdownHow == SHUT_RDWR)
        return -1;
    if (length <= 0)
        return 0;
    if (!mSSL || !mHandshakeDone)
        return -1;
    mWant = 0;
    const int result = SSL_write(mSSL, data, length);
    // Partial writes are not enabled, so success means the whole length was taken.
    if (result > 0)
        return result;
    // When mWant is set, OpenSSL expects the repeated call to pass the same data and length.
    RecordFailure(result);
    return -1;
}
