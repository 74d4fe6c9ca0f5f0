/*
 * Keeps one OpenSSL context, a session cache and the published manager pointer. Init makes the
 * context; LoadVerifyLocations and UseCertificateFiles then fill it from PEM text read through the
 * file system, and both return false without it. StreamSSLSocket builds its TLS objects on that
 * context, takes and stores sessions here and asks VerifyPeerHost for the final verdict. The lock
 * covers only the session map, so Init and Shutdown belong outside concurrent use.
 */
#include "AxlNetwork/Axlssl/source/SSLManager.h"

#include "AxlNetwork/Axlssl/source/ISSLFileSystem.h"
#include "AxlNetwork/Axlssl/source/SSLStreamBIO.h"
#include "AxlNetwork/Axlssl/source/StreamSSLSocket.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>

namespace {

std::atomic<SSLManager*> gSSLManager{nullptr};

// The largest trust store read (Debian's bundle is about 200 KiB).
constexpr size_t kMaxTrustStoreBytes = 16u << 20;

int VerifyCallback(int verdict, X509_STORE_CTX*)
{
    return verdict; // OpenSSL's own verdict stands
}

// Copies the file block by block into a memory BIO that the caller frees. Null means the file did
// not open, was over the limit or could not be buffered; an empty file gives an empty BIO.
BIO* ReadWholeFile(ISSLFileSystem* fileSystem, const char* name)
{
    BIO* file = OpenSSLFileBIO(fileSystem, name, "r");
    if (!file)
        return nullptr;
    BIO* memory = BIO_new(BIO_s_mem());
    char block[4096];
    size_t total = 0;
    int got;
    while (memory && (got = BIO_read(file, block, sizeof(block))) > 0)
    {
        total += static_cast<size_t>(got);
        if (total > kMaxTrustStoreBytes || BIO_write(memory, block, got) != got)
        {
            // Setting memory to null also ends the loop, through its condition.
            BIO_free(memory);
            memory = nullptr;
        }
    }
    BIO_free(file);
    return memory;
}

} // namespace

SSLManager* GetSSLManager()
{
    return gSSLManager.load();
}

SSLManager* SetSSLManager(SSLManager* manager)
{
    SetSSLSocketSource(manager);
    return gSSLManager.exchange(manager);
}

SSLManager::SSLManager()
{
    SSLManager* none = nullptr;
    // Only the first manager publishes itself; a later one needs SetSSLManager to take its place.
    if (gSSLManager.compare_exchange_strong(none, this))
        SetSSLSocketSource(this);
}

SSLManager::~SSLManager()
{
    Shutdown();
    SSLManager* self = this;
    // Withdraws the pointer only while it still names this object, so deleting a second manager
    // leaves the published one in place.
    gSSLManager.compare_exchange_strong(self, nullptr);
    if (GetSSLSocketSource() == this)
        SetSSLSocketSource(nullptr);
}

void SSLManager::SetFileSystem(ISSLFileSystem* fileSystem, bool set)
{
    if (set)
        mFileSystem = fileSystem;
    else if (mFileSystem == fileSystem)
        mFileSystem = nullptr;
}

bool SSLManager::Init()
{
    if (mInitialized)
        return true;
    if (!mFileSystem)
    {
        // Unlike a file system passed in, this one belongs to the manager and is freed by
        // Shutdown.
        mOwnedFileSystem = std::make_unique<DiskSSLFileSystem>();
        mFileSystem = mOwnedFileSystem.get();
    }
    // OpenSSL 3 takes its own locks: no thread-id or dynamic-lock callbacks are registered.
    if (!OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr))
        return true; // no context: every TLS connect fails
    // A peer that closes during a TLS write must not end the process.
    struct sigaction current{};
    // Only the default action, which ends the process, is replaced; a handler the program
    // installed itself stays.
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        signal(SIGPIPE, SIG_IGN);
    if (mMode != kModeClient)
        mMode = kModeClientServer;
    mContext = SSL_CTX_new(mMode == kModeClient ? TLS_client_method() : TLS_method());
    mInitialized = true;
    if (!mContext)
        return true;
    SSL_CTX_set_min_proto_version(mContext, TLS1_2_VERSION);
    if (mMode == kModeClientServer)
    {
        // Without the fail-if-no-certificate flag, the server-side handshake itself lets a client
        // with no certificate through.
        SSL_CTX_set_verify(mContext, SSL_VERIFY_PEER, VerifyCallback);
        SSL_CTX_set_dh_auto(mContext, 1);
    }
    else
        SSL_CTX_set_verify(mContext, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, VerifyCallback);
    // At most four intermediate certificates may stand between the peer's certificate and the
    // trust anchor.
    SSL_CTX_set_verify_depth(mContext, 4);
    SSL_CTX_set_options(mContext, SSL_OP_ALL);
    // A blocking read carries on past records that hold no application data, such as session
    // tickets.
    SSL_CTX_set_mode(mContext, SSL_MODE_AUTO_RETRY);
    // OpenSSL does not file sessions itself; mSessions is the cache, and StreamSSLSocket::Connect
    // fills it.
    SSL_CTX_set_session_cache_mode(mContext, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
    return true;
}

bool SSLManager::LoadVerifyLocations(const char* name)
{
    if (!mContext || !name)
        return false;
    BIO* memory = ReadWholeFile(mFileSystem, name);
    if (!memory)
        return false;
    X509_STORE* store = SSL_CTX_get_cert_store(mContext);
    int added = 0;
    while (X509* certificate = PEM_read_bio_X509(memory, nullptr, nullptr, nullptr))
    {
        // The store takes its own reference, so the local one is freed whether or not the add
        // succeeded.
        if (X509_STORE_add_cert(store, certificate) == 1)
            ++added;
        X509_free(certificate);
    }
    ERR_clear_error(); // the end of the text reads as an error
    BIO_free(memory);
    return added > 0;
}

bool SSLManager::UseCertificateFiles(const char* certificateName, const char* keyName)
{
    if (!mContext)
        return false;
    BIO* certificateText = ReadWholeFile(mFileSystem, certificateName);
    BIO* keyText = ReadWholeFile(mFileSystem, keyName);
    X509* certificate = certificateText ? PEM_read_bio_X509(certificateText, nullptr, nullptr, nullptr) : nullptr;
    EVP_PKEY* key = keyText ? PEM_read_bio_PrivateKey(keyText, nullptr, nullptr, nullptr) : nullptr;
    // The key can be checked against the certificate only once both are in the context. The
    // context holds its own references, so the local objects are freed either way.
    const bool ok = certificate && key && SSL_CTX_use_certificate(mContext, certificate) == 1 &&
                    SSL_CTX_use_PrivateKey(mContext, key) == 1 && SSL_CTX_check_private_key(mContext) == 1;
    X509_free(certificate);
    EVP_PKEY_free(key);
    BIO_free(certificateText);
    BIO_free(keyText);
    ERR_clear_error();
    return ok;
}

IStreamSocket* SSLManager::CreateSSLSocket()
{
    auto* socket = new StreamSSLSocket(this);
    socket->AddRef();
    return socket;
}

bool SSLManager::IsAddressLiteral(const char* host)
{
    unsigned char address[16];
    return host && (inet_pton(AF_INET, host, address) == 1 || inet_pton(AF_INET6, host, address) == 1);
}

bool SSLManager::MatchPeerHost(X509* certificate, const char* host)
{
    if (!certificate || !host || !*host)
        return false;
    if (IsAddressLiteral(host))
        return X509_check_ip_asc(certificate, host, 0) == 1;
    // "*.example.com" matches "a.example.com" but not "a.b.example.com", and "w*.example.com" does
    // not act as a wildcard.
    return X509_check_host(certificate, host, 0, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS, nullptr) == 1;
}

int32_t SSLManager::VerifyPeerHost(SSL* ssl, const char* host)
{
    X509* certificate = ssl ? SSL_get1_peer_certificate(ssl) : nullptr;
    if (!certificate)
        return kVerifyApplication;
    // The name is judged before the chain, so a wrong name gives 50 even when the chain failed
    // too.
    const bool match = host && *host && MatchPeerHost(certificate, host);
    X509_free(certificate);
    if (!match)
        return kVerifyApplication;
    return static_cast<int32_t>(SSL_get_verify_result(ssl));
}

void SSLManager::StoreSession(SSL_SESSION* session, const std::string& name)
{
    if (!session)
        return;
    Zo::Thread::AutoMutex guard(mSessionLock);
    auto it = mSessions.find(name);
    if (it != mSessions.end())
    {
        // emplace leaves an existing key alone, so the old entry goes first. The caller's
        // reference keeps session alive even when it is the very entry being freed.
        SSL_SESSION_free(it->second);
        mSessions.erase(it);
    }
    SSL_SESSION_up_ref(session);
    mSessions.emplace(name, session);
}

SSL_SESSION* SSLManager::GetSession(const std::string& name, bool take)
{
    Zo::Thread::AutoMutex guard(mSessionLock);
    auto it = mSessions.find(name);
    if (it == mSessions.end())
        return nullptr;
    SSL_SESSION* session = it->second;
    // Taking passes on the cache's reference, so the count stays the same. The extra reference is
    // added under the lock, before another thread could remove and free the session.
    if (take)
        mSessions.erase(it);
    else
        SSL_SESSION_up_ref(session);
    return session;
}

void SSLManager::RemoveSession(const std::string& name)
{
    Zo::Thread::AutoMutex guard(mSessionLock);
    auto it = mSessions.find(name);
    if (it == mSessions.end())
        return;
    SSL_SESSION_free(it->second);
    mSessions.erase(it);
}

void SSLManager::Shutdown()
{
    // The destructor calls this too, so a second run stops here.
    if (!mInitialized)
        return;
    mInitialized = false;
    {
        Zo::Thread::AutoMutex guard(mSessionLock);
        for (auto& entry : mSessions)
            SSL_SESSION_free(entry.second);
        mSessions.clear();
    }
    // Each SSL object holds its own reference to the context, so sockets still open keep theirs.
    SSL_CTX_free(mContext);
    mContext = nullptr;
    mFileSystem = nullptr;
    mOwnedFileSystem.reset();
}
