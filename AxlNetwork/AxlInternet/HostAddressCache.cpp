/*
 * Answers host names with IPv4 addresses from a map guarded by one mutex, asking the look-up only
 * on a miss. Resolve tries the text as an address, then Find, then LookUpHost, and passes a found
 * address to Store. A failed look-up leaves no entry, so the next call asks again.
 */
#include "AxlNetwork/AxlInternet/HostAddressCache.h"

#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/time/ClockSource.h"

uint64_t HostAddressCache::NowMilliseconds()
{
    Zo::Time::IClockSource& clock = Zo::Time::Clock();
    const uint64_t counter = clock.PerformanceCounter();
    const uint64_t frequency = clock.PerformanceFrequency();
    if (frequency == 0)
        return 0;
    // Whole seconds and the remainder are scaled apart so that counter * 1000 cannot overflow:
    // counter 7 at frequency 2 gives 3 * 1000 + 1 * 1000 / 2 = 3500.
    return counter / frequency * 1000 + counter % frequency * 1000 / frequency;
}

std::string HostAddressCache::Key(const char* host)
{
    std::string key = host ? host : "";
    for (char& c : key)
        c = Zo::StdC::ToLowerAscii(c);
    return key;
}

void HostAddressCache::SetLookUpFunction(HostLookUpFunction lookUp, void* context)
{
    Zo::Thread::AutoMutex lock(mLock);
    mLookUp = lookUp;
    mLookUpContext = context;
}

uint32_t HostAddressCache::Resolve(const char* host)
{
    if (!host || !*host)
        return kNoAddress;
    if (IsDottedIPv4(host))
        return ParseIPv4(host);
    uint32_t address = kNoAddress;
    if (Find(host, address))
        return address;
    HostLookUpFunction lookUp;
    void* context;
    uint32_t timeout;
    {
        // Find and Store take this same lock, so it is released before the look-up. Two threads
        // missing on one name may therefore both look it up, and the later Store overwrites the
        // entry.
        Zo::Thread::AutoMutex lock(mLock);
        lookUp = mLookUp;
        context = mLookUpContext;
        timeout = mLookUpTimeoutMs;
    }
    address = LookUpHost(host, timeout, lookUp, context);
    if (address != kNoAddress)
        Store(host, address);
    return address;
}

bool HostAddressCache::Find(const char* host, uint32_t& address)
{
    const std::string key = Key(host);
    Zo::Thread::AutoMutex lock(mLock);
    const auto found = mEntries.find(key);
    if (found == mEntries.end())
        return false;
    // An entry counts as expired in the very millisecond its expiry names.
    if (found->second.mExpiry <= NowMilliseconds()) {
        mEntries.erase(found);
        return false;
    }
    address = found->second.mAddress;
    return true;
}

void HostAddressCache::Store(const char* host, uint32_t address, uint32_t lifetimeMs)
{
    std::string key = Key(host);
    Zo::Thread::AutoMutex lock(mLock);
    const uint64_t expiry = NowMilliseconds() + (lifetimeMs != 0 ? lifetimeMs : mLifetimeMs);
    mEntries[std::move(key)] = Entry{address, expiry};
}
