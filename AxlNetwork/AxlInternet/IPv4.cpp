/*
 * Converts IPv4 addresses, held in network byte order, to and from text, and looks names up within
 * a time limit. LookUpHost starts a helper thread that runs the look-up function, and waits on a
 * semaphore for its answer. Both sides work on one heap job, and each gives up its own reference
 * when done with it.
 */
#include "AxlNetwork/AxlInternet/IPv4.h"

#include "Core/AxlKernel/net/InterfaceAddress.h"
#include "Core/AxlKernel/thread/Semaphore.h"
#include "Core/AxlKernel/thread/Thread.h"
#include "Core/AxlKernel/text/Sprintf.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <atomic>
#include <cstring>
#include <string>

uint32_t ParseIPv4(const char* text)
{
    if (!text || !*text)
        return kNoAddress;
    uint64_t value = 0;
    for (const char* c = text; *c; ++c) {
        if (*c == '.')
            return inet_addr(text);
        if (*c < '0' || *c > '9')
            return kNoAddress;
        value = value * 10 + uint64_t(*c - '0');
        // Digits past 32 bits would wrap into another host's address.
        if (value > 0xFFFFFFFFu)
            return kNoAddress;
    }
    // A bare number is the whole address in host order: "2130706433" is 0x7F000001, which htonl
    // turns into 127.0.0.1.
    return htonl(uint32_t(value));
}

bool IsDottedIPv4(const char* text)
{
    // A bare number such as "123" passes too, since inet_addr accepts fewer than four parts.
    return text && inet_addr(text) != INADDR_NONE;
}

size_t FormatIPv4(uint32_t address, char* buffer, size_t capacity, bool dotted)
{
    if (!buffer || capacity == 0)
        return 0;
    char text[INET_ADDRSTRLEN > 16 ? INET_ADDRSTRLEN : 16];
    if (dotted) {
        in_addr in;
        in.s_addr = address;
        if (!inet_ntop(AF_INET, &in, text, sizeof(text)))
            text[0] = '\0';
    } else {
        Zo::StdC::Snprintf(text, sizeof(text), "%d", int32_t(address));
    }
    const size_t length = std::strlen(text);
    if (length >= capacity) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, text, length + 1);
    return length;
}

uint32_t SystemLookUpHost(const char* name, void*)
{
    if (!name || !*name)
        return kNoAddress;
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &results) != 0 || !results)
        return kNoAddress;
    uint32_t address = kNoAddress;
    for (const addrinfo* entry = results; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addr) {
            address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
            break;
        }
    }
    freeaddrinfo(results);
    return address;
}

namespace {

// Shared by the waiting caller and the helper thread; the last of the two frees it, so a
// caller that gave up never waits for the thread and a late answer lands nowhere.
struct LookUpJob
{
    std::atomic<int32_t> mReferences{2};
    Zo::Thread::Semaphore mDone;
    std::string mName;
    HostLookUpFunction mLookUp = nullptr;
    void* mContext = nullptr;
    uint32_t mAddress = kNoAddress;

    void Release()
    {
        // fetch_sub returns the count before the subtraction, so 1 marks the last holder.
        if (mReferences.fetch_sub(1) == 1)
            delete this;
    }
};

uint32_t LookUpThreadMain(void* context)
{
    auto* job = static_cast<LookUpJob*>(context);
    job->mAddress = job->mLookUp(job->mName.c_str(), job->mContext);
    // The address is written before the post because the caller reads it once woken. Release comes
    // last, as it may free the job.
    job->mDone.Post();
    job->Release();
    return 0;
}

} // namespace

uint32_t LookUpHost(const char* name, uint32_t timeoutMs, HostLookUpFunction lookUp, void* context)
{
    if (!name || !*name)
        return kNoAddress;
    auto* job = new LookUpJob;
    job->mName = name;
    job->mLookUp = lookUp ? lookUp : &SystemLookUpHost;
    // The name is copied but the context is only a pointer, so it must stay valid until the
    // look-up returns, even after the caller has timed out.
    job->mContext = context;
    Zo::Thread::ThreadParameters parameters;
    parameters.mName = "HostLookUp";
    Zo::Thread::Thread thread;
    if (thread.Begin(&LookUpThreadMain, job, &parameters) == 0) {
        // No thread started, so the second reference has no holder and the job is deleted
        // outright.
        delete job;
        return kNoAddress;
    }
    const Zo::Thread::ThreadTime deadline =
        timeoutMs == 0 ? Zo::Thread::kThreadTimeInfinite : Zo::Thread::GetThreadTime(timeoutMs);
    uint32_t address = kNoAddress;
    // After a time-out mAddress is left unread, as the helper may still be writing it.
    if (job->mDone.Wait(deadline) >= 0)
        address = job->mAddress;
    job->Release();
    return address;
}

bool GetInterfaceAddress(uint32_t& address, uint32_t index)
{
    sockaddr_in found{};
    if (!GetInterfaceAddress(found, index, InterfaceOrder::kSystem))
        return false;
    address = found.sin_addr.s_addr;
    return true;
}
