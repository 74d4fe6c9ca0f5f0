#pragma once
// The process-wide TLS state of the framework on OpenSSL 3: one context (TLS 1.2 at the
// least, peer verification always on, OpenSSL's default ciphers), a file layer over the
// program's own file system, the trust store read from it, TLS stream sockets, the check of
// a server certificate against the host name, and a cache of TLS sessions keyed by
// "host:port".
//
// Host check (VerifyPeerHost): 0 accepted; 50 (X509_V_ERR_APPLICATION_VERIFICATION) for no
// certificate, no host or a name that does not match; otherwise the chain verdict. Names
// match without regard to case, a wildcard only as the whole leftmost label, the common
// name only when the certificate has no DNS names; an address literal matches IP names.

#include "AxlNetwork/AxlInternet/ISSLSocketSource.h"

#include "Core/AxlKernel/thread/Mutex.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_session_st SSL_SESSION;
typedef struct x509_st X509;
class ISSLFileSystem;

class SSLManager : public ISSLSocketSource
{
public:
    static constexpr int32_t kModeClient = 1;
    static constexpr int32_t kModeClientServer = 3;
    static constexpr int32_t kVerifyApplication = 50;

    // Becomes the process-wide instance when there is none yet.
    SSLManager();
    virtual ~SSLManager();
    SSLManager(const SSLManager&) = delete;
    SSLManager& operator=(const SSLManager&) = delete;

    // With set, stores fileSystem (not owned); without, clears it when it is the stored one.
    void SetFileSystem(ISSLFileSystem* fileSystem, bool set);
    ISSLFileSystem* GetFileSystem() const { return mFileSystem; }
    // Any mode other than 1 becomes 3 (client and server) at Init.
    void SetMode(int32_t mode) { mMode = mode; }
    int32_t GetMode() const { return mMode; }

    // Makes the context (does nothing when done). True.
    bool Init();
    bool IsInitialized() const { return mInitialized; }
    // Reads the PEM certificates of the named file (through the file system) as the trust
    // store; true when at least one was added.
    bool LoadVerifyLocations(const char* name);
    // Server side: certificate and key PEM files read through the file system.
    bool UseCertificateFiles(const char* certificateName, const char* keyName);

    IStreamSocket* CreateSSLSocket() override;
    int32_t VerifyPeerHost(SSL* ssl, const char* host);
    static bool MatchPeerHost(X509* certificate, const char* host);
    // True for an IPv4 or IPv6 address literal.
    static bool IsAddressLiteral(const char* host);

    // The cache holds its own reference to each session.
    void StoreSession(SSL_SESSION* session, const std::string& name);
    // With take the entry leaves the cache and its reference passes to the caller; otherwise
    // the caller gets a further reference. Null when there is none.
    SSL_SESSION* GetSession(const std::string& name, bool take);
    void RemoveSession(const std::string& name);

    void Shutdown();
    SSL_CTX* GetContext() const { return mContext; }

private:
    bool mInitialized = false;
    int32_t mMode = kModeClient;
    SSL_CTX* mContext = nullptr;
    Zo::Thread::Mutex mSessionLock;
    std::map<std::string, SSL_SESSION*> mSessions;
    ISSLFileSystem* mFileSystem = nullptr;
    std::unique_ptr<ISSLFileSystem> mOwnedFileSystem;
};

SSLManager* GetSSLManager();
// Stores manager (may be null), also as the HTTP client's TLS socket source; returns the
// previous one.
SSLManager* SetSSLManager(SSLManager* manager);
