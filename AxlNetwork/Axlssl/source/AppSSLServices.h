#pragma once
// The SSL steps of the client's start-up and exit, called by the application framework.

class ISSLFileSystem;
class SSLManager;

// Where the trust store comes from when the framework names none: Debian's CA bundle.
inline constexpr const char* kDefaultTrustStoreName = "/etc/ssl/certs/ca-certificates.crt";

// Start-up: makes the SSL manager, publishes it (SetSSLManager), gives it fileSystem (null:
// the disk), calls Init and loads the trust store named trustStoreName (null: the default)
// from it. trustStoreLoaded (may be null) records whether the trust store loaded. Returns
// the manager, which ShutdownAppSSLManager deletes.
SSLManager* InitAppSSLManager(ISSLFileSystem* fileSystem, const char* trustStoreName, bool* trustStoreLoaded);

// Exit: when a manager exists, runs its Shutdown, publishes null and deletes it.
void ShutdownAppSSLManager();
