/*
 * Brings the process's TLS manager up and takes it down again; shutdown works on whichever manager
 * is published at that moment.
 */
#include "AxlNetwork/Axlssl/source/AppSSLServices.h"

#include "AxlNetwork/Axlssl/source/SSLManager.h"

SSLManager* InitAppSSLManager(ISSLFileSystem* fileSystem, const char* trustStoreName, bool* trustStoreLoaded)
{
    SSLManager* manager = new SSLManager();
    SetSSLManager(manager);
    // Has to come before Init, which falls back to the disk when no file system is set.
    if (fileSystem)
        manager->SetFileSystem(fileSystem, true);
    manager->Init();
    const bool loaded = manager->LoadVerifyLocations(trustStoreName ? trustStoreName : kDefaultTrustStoreName);
    if (trustStoreLoaded)
        *trustStoreLoaded = loaded;
    return manager;
}

void ShutdownAppSSLManager()
{
    SSLManager* manager = GetSSLManager();
    if (!manager)
        return;
    manager->Shutdown();
    SetSSLManager(nullptr);
    delete manager;
}
