#pragma once
// Host name to IPv4 address, remembered for a fixed lifetime. Names are kept in lower case,
// so names that differ only in letter case share an entry. Expiry counts 64-bit monotonic
// milliseconds on the clock seam, so nothing wraps. A look-up runs outside the lock, on a
// helper thread with a time-out, so one slow name never holds up the others.

#include "AxlNetwork/AxlInternet/IPv4.h"

#include "Core/AxlKernel/thread/Mutex.h"

#include <cstdint>
#include <map>
#include <string>

class HostAddressCache
{
public:
    static constexpr uint32_t kDefaultLookUpTimeoutMs = 10000;
    static constexpr uint32_t kDefaultLifetimeMs = 1800000; // 30 minutes

    HostAddressCache() = default;
    HostAddressCache(const HostAddressCache&) = delete;
    HostAddressCache& operator=(const HostAddressCache&) = delete;

    // A dotted address is parsed without touching the cache; otherwise the entry, or a
    // look-up stored for the default lifetime when it finds an address. kNoAddress when
    // there is none.
    uint32_t Resolve(const char* host);
    // The unexpired entry of host; an expired one is dropped. False on a miss.
    bool Find(const char* host, uint32_t& address);
    // Stores or updates the entry; lifetime 0 takes the cache's lifetime.
    void Store(const char* host, uint32_t address, uint32_t lifetimeMs = 0);

    void SetLookUpTimeout(uint32_t ms) { mLookUpTimeoutMs = ms; }
    uint32_t GetLookUpTimeout() const { return mLookUpTimeoutMs; }
    void SetLifetime(uint32_t ms) { mLifetimeMs = ms; }
    uint32_t GetLifetime() const { return mLifetimeMs; }
    // What a look-up calls on its helper thread (null: the system look-up).
    void SetLookUpFunction(HostLookUpFunction lookUp, void* context);

    // Milliseconds on the monotonic clock of the clock seam.
    static uint64_t NowMilliseconds();

private:
    struct Entry
    {
        uint32_t mAddress;
        uint64_t mExpiry;
    };

    static std::string Key(const char* host);

    uint32_t mLookUpTimeoutMs = kDefaultLookUpTimeoutMs;
    uint32_t mLifetimeMs = kDefaultLifetimeMs;
    HostLookUpFunction mLookUp = nullptr;
    void* mLookUpContext = nullptr;
    std::map<std::string, Entry> mEntries;
    Zo::Thread::Mutex mLock;
};
