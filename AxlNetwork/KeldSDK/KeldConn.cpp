/*
 * Keeps one connection record behind the atomic gConn pointer: start-up publishes it, shutdown
 * clears it, and the calls between read it to learn whether the module runs. Connecting and
 * disconnecting flip the record's online flag, and connecting also gives the UPnP instance its
 * work; control settings and queries not answered here pass to the socket layer. The adapter's
 * hardware address feeds the machine id, whose cache lives outside the record and so outlasts a
 * shutdown. Loading the authority file does not depend on start-up.
 */
#include "AxlNetwork/KeldSDK/KeldConn.h"

#include "AxlNetwork/KeldSDK/KeldCertAuthority.h"
#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldIdle.h"
#include "AxlNetwork/KeldSDK/KeldMemory.h"
#include "AxlNetwork/KeldSDK/KeldSock.h"
#include "AxlNetwork/KeldSDK/KeldUpnp.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <ifaddrs.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kTagConn = KeldFourCC("ncon");
constexpr int32_t kHighestPriority = 2;

struct tConn
{
    // The memory group current at start-up; shutdown hands the same pair to KeldHostFree,
    // whichever group is current by then.
    uint32_t mGroupId;
    void* mGroupData;
    int mOnline;
    int mPeerPort;
    KeldUpnp* mUpnp;
};

std::atomic<tConn*> gConn{nullptr};
std::atomic<KeldConnAdapterSource> gAdapterSource{nullptr};
// An empty first byte means the id is not formed yet. The 14 bytes hold "$", 12 digits and the
// terminator.
char gMachineId[14];
uint8_t gMachineAddress[6];

bool IsOpen() { return gConn.load() != nullptr; }

// First adapter that is Ethernet (wireless adapters are Ethernet-framed too) with a 6-byte
// address, loopback excluded.
int SystemMacAddress(uint8_t address[6])
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return -2;
    int result = -1;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // An interface can appear several times, once per address family, and ifa_addr may be
        // null; only the AF_PACKET entry carries the hardware address.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET || (a->ifa_flags & IFF_LOOPBACK))
            continue;
        sockaddr_ll link;
        std::memcpy(&link, a->ifa_addr, sizeof link);
        if (link.sll_hatype != ARPHRD_ETHER || link.sll_halen != 6)
            continue;
        std::memcpy(address, link.sll_addr, 6);
        result = 0;
        break;
    }
    freeifaddrs(list);
    return result;
}

} // namespace

// A replacement source's result passes through unchanged. The system search also gives -2 when the
// adapter list cannot be read.
int KeldConnMacAddress(uint8_t address[6])
{
    const KeldConnAdapterSource source = gAdapterSource.load();
    return source ? source(address) : SystemMacAddress(address);
}

void KeldConnSetAdapterSourceForTest(KeldConnAdapterSource source)
{
    gAdapterSource.store(source);
    // The cached id came from the previous source, so the next request must form it again.
    gMachineId[0] = 0;
}

int KeldConnStartup(const char* options)
{
    if (gConn.load())
        return -1;
    uint32_t id;
    void* data;
    KeldMemGroupCurrent(&id, &data);
    auto* conn = static_cast<tConn*>(KeldHostAlloc(sizeof(tConn), kTagConn, id, data));
    if (!conn)
        return -2;
    std::memset(conn, 0, sizeof *conn);
    conn->mGroupId = id;
    conn->mGroupData = data;
    KeldSockStartup(kHighestPriority);
    if (!options || !std::strstr(options, "-noupnp"))
        conn->mUpnp = KeldUpnpNew();
    // Published only after the record is filled, because other calls use the record as soon as the
    // pointer is not null. IsOpen reads the same pointer for the idle pump.
    gConn.store(conn);
    KeldIdleSetGate(IsOpen);
    return 0;
}

int KeldConnConnect(const void* /*configuration*/, const char* options, int32_t /*flags*/)
{
    tConn* conn = gConn.load();
    if (!conn)
        return 0;
    if (options) {
        if (const char* at = std::strstr(options, "peerport=")) {
            int port = 0;
            // The loop stops at the first non-digit or once the value passes 65535, so a long
            // digit run cannot overflow: "peerport=3659;" gives 3659, while "peerport=700000"
            // stops at 70000 and is stored as 0, no port.
            for (const char* p = at + 9; *p >= '0' && *p <= '9' && port <= 65535; ++p)
                port = port * 10 + (*p - '0');
            conn->mPeerPort = port <= 65535 ? port : 0;
        }
    }
    // Connecting again while online can still change the port that 'pprt' reports, but sends
    // nothing to UPnP; after a disconnect the next connect does.
    if (conn->mOnline)
        return 0;
    conn->mOnline = 1;
    if (conn->mUpnp) {
        if (conn->mPeerPort) {
            // The port must be set before the command that maps it.
            KeldUpnpSet(conn->mUpnp, KeldFourCC("port"), conn->mPeerPort, 0, nullptr);
            KeldUpnpSet(conn->mUpnp, KeldFourCC("macr"), int(KeldFourCC("upnp")), 0, nullptr);
        } else {
            KeldUpnpSet(conn->mUpnp, KeldFourCC("macr"), int(KeldFourCC("dscg")), 0, nullptr);
        }
    }
    return 0;
}

int KeldConnDisconnect()
{
    if (tConn* conn = gConn.load())
        conn->mOnline = 0;
    return 0;
}

int KeldConnSet(uint32_t selector, int value, void*, void* pointer1, void* pointer2)
{
    if (!gConn.load())
        return -1;
    return KeldSockSet(nullptr, selector, value, pointer1, pointer2);
}

int KeldConnQuery(uint32_t selector, int, void* buffer, int size)
{
    tConn* conn = gConn.load();
    if (selector == KeldFourCC("open"))
        return conn ? 1 : 0;
    if (selector == KeldFourCC("vers"))
        return int(kKeldVersion);
    if (!conn)
        return -1;
    switch (selector) {
    case KeldFourCC("addr"):
        return int(KeldSockHostAddress());
    case KeldFourCC("bbnd"):
        return 1;
    case KeldFourCC("conn"):
        return int(conn->mOnline ? KeldFourCC("+onl") : KeldFourCC("-dsc"));
    case KeldFourCC("ethr"):
    case KeldFourCC("macx"):
        if (!buffer || size < 6)
            return -1;
        KeldConnMacAddress(static_cast<uint8_t*>(buffer));
        return 0;
    case KeldFourCC("onln"):
        return conn->mOnline ? 1 : 0;
    case KeldFourCC("type"):
        return 4;
    case KeldFourCC("upnp"):
        if (conn->mUpnp && (KeldUpnpQuery(conn->mUpnp, KeldFourCC("stat"), nullptr, 0) & kKeldUpnpMapped))
            return KeldUpnpQuery(conn->mUpnp, KeldFourCC("extp"), nullptr, 0);
        return -1;
    case KeldFourCC("pprt"):
        return conn->mPeerPort;
    default:
        return KeldSockQuery(nullptr, selector, 0, buffer, size);
    }
}

int KeldConnShutdown(uint32_t)
{
    tConn* conn = gConn.load();
    if (!conn)
        return -1;
    if (conn->mUpnp)
        KeldUpnpFree(conn->mUpnp);
    conn->mUpnp = nullptr;
    KeldIdleClear();
    conn->mOnline = 0;
    // The pointer is cleared before the record is freed, so later calls find the module closed
    // instead of reading released memory.
    gConn.store(nullptr);
    KeldIdleSetGate(nullptr);
    KeldSockShutdown(0);
    KeldHostFree(conn, kTagConn, conn->mGroupId, conn->mGroupData);
    return 0;
}

void KeldConnSleep(uint32_t milliseconds) { Zo::Time::Sleep(milliseconds); }

const char* KeldConnMachineId()
{
    if (gMachineId[0])
        return gMachineId;
    std::memset(gMachineAddress, 0, sizeof gMachineAddress);
    if (KeldConnQuery(KeldFourCC("macx"), 0, gMachineAddress, sizeof gMachineAddress) != 0)
        return "";
    // Two digits per byte keep leading zeros and so a fixed length: 00 1a 2b 03 04 05 becomes
    // "$001a2b030405".
    std::snprintf(gMachineId, sizeof gMachineId, "$%02x%02x%02x%02x%02x%02x", gMachineAddress[0],
                  gMachineAddress[1], gMachineAddress[2], gMachineAddress[3], gMachineAddress[4], gMachineAddress[5]);
    return gMachineId;
}

// An empty path counts as none. The folder gets a '/' only when it lacks one, so "data" and
// "data/" both give "data/KeldAuthority.der"; a null or empty folder leaves the bare file name.
int KeldConnLoadAuthority(const char* dataFolder, const char* path, char* usedPath, int usedSize)
{
    std::string file;
    if (path && *path)
        file = path;
    else {
        file = dataFolder ? dataFolder : "";
        if (!file.empty() && file.back() != '/')
            file += '/';
        file += kKeldAuthorityFileName;
    }
    // A small buffer receives a shortened path, but the load below still uses the full one.
    if (usedPath && usedSize > 0)
        std::snprintf(usedPath, size_t(usedSize), "%s", file.c_str());
    return KeldCertAuthorityLoadFile(file.c_str());
}
