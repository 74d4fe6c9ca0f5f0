#include "AxlNetwork/KeldSDK/KeldUdpQueue.h"

#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldLock.h"
#include "AxlNetwork/KeldSDK/KeldMemory.h"
#include "AxlNetwork/KeldSDK/KeldSock.h"

#include <netinet/in.h>

#include <cstring>

namespace {

constexpr uint32_t kTagQueue = KeldFourCC("pudp");

struct tSlotHeader
{
    int32_t mLength;
    sockaddr mSource;
};
static_assert(sizeof(tSlotHeader) == 20);

} // namespace

struct KeldUdpQueue
{
    uint32_t mGroupId;
    void* mGroupData;
    KeldSocket* mSocket;
    int mDatagramSize; // rounded up to 4 bytes
    int mSlotCount;
    int mSlotSize;
    int mRead;
    int mWrite;
    uint32_t mFilterAddress;
    uint16_t mFilterPort;
    KeldLock mLock;
    uint8_t* mSlots;
};

namespace {

tSlotHeader* Slot(KeldUdpQueue* q, int index)
{
    return reinterpret_cast<tSlotHeader*>(q->mSlots + size_t(index) * size_t(q->mSlotSize));
}

uint8_t* SlotData(KeldUdpQueue* q, int index) { return q->mSlots + size_t(index) * size_t(q->mSlotSize) + sizeof(tSlotHeader); }

} // namespace

KeldUdpQueue* KeldUdpQueueNew(int datagramSize, int slotCount)
{
    if (datagramSize <= 0 || slotCount < 2 || datagramSize > (1 << 20) || slotCount > 1024)
        return nullptr;
    uint32_t id;
    void* data;
    KeldMemGroupCurrent(&id, &data);
    const int rounded = (datagramSize + 3) & ~3;
    const int slotSize = int(sizeof(tSlotHeader)) + rounded;
    const size_t total = sizeof(KeldUdpQueue) + size_t(slotSize) * size_t(slotCount);
    auto* q = static_cast<KeldUdpQueue*>(KeldHostAlloc(total, kTagQueue, id, data));
    if (!q)
        return nullptr;
    std::memset(static_cast<void*>(q), 0, total);
    q->mGroupId = id;
    q->mGroupData = data;
    q->mDatagramSize = rounded;
    q->mSlotCount = slotCount;
    q->mSlotSize = slotSize;
    q->mSlots = reinterpret_cast<uint8_t*>(q + 1);
    KeldLockInit(&q->mLock, "protoudp");
    q->mSocket = KeldSockOpen(AF_INET, kKeldSockDatagram, IPPROTO_UDP);
    return q;
}

void KeldUdpQueueFree(KeldUdpQueue* q)
{
    if (!q)
        return;
    if (q->mSocket)
        KeldSockClose(q->mSocket);
    KeldLockDestroy(&q->mLock);
    KeldHostFree(q, kTagQueue, q->mGroupId, q->mGroupData);
}

int KeldUdpQueueBind(KeldUdpQueue* q, uint16_t port)
{
    if (!q || !q->mSocket)
        return -1;
    sockaddr address;
    KeldSockAddrSet(&address, 0, port);
    return KeldSockBind(q->mSocket, &address, sizeof address);
}

int KeldUdpQueueSend(KeldUdpQueue* q, const void* data, int length, const sockaddr* destination)
{
    if (!q || !q->mSocket)
        return -1;
    return KeldSockSendTo(q->mSocket, data, length, 0, destination, sizeof(sockaddr));
}

void KeldUdpQueuePump(KeldUdpQueue* q)
{
    if (!q || !q->mSocket || !KeldLockTry(&q->mLock))
        return;
    for (;;) {
        const int next = (q->mWrite + 1) % q->mSlotCount;
        if (next == q->mRead)
            break;
        tSlotHeader* slot = Slot(q, q->mWrite);
        int sourceLength = sizeof(sockaddr);
        const int length = KeldSockRecvFrom(q->mSocket, SlotData(q, q->mWrite), q->mDatagramSize, 0, &slot->mSource,
                                            &sourceLength);
        if (length <= 0)
            break;
        if ((q->mFilterAddress && KeldSockAddrHost(&slot->mSource) != q->mFilterAddress) ||
            (q->mFilterPort && KeldSockAddrPort(&slot->mSource) != q->mFilterPort))
            continue;
        slot->mLength = length;
        q->mWrite = next;
    }
    KeldLockLeave(&q->mLock);
}

int KeldUdpQueueRead(KeldUdpQueue* q, void* buffer, int size, sockaddr* source)
{
    if (!q)
        return 0;
    KeldLockEnter(&q->mLock);
    int result = 0;
    if (q->mRead != q->mWrite) {
        const tSlotHeader* slot = Slot(q, q->mRead);
        if (slot->mLength > size) {
            result = -1;
        } else {
            std::memcpy(buffer, SlotData(q, q->mRead), size_t(slot->mLength));
            if (source)
                std::memcpy(source, &slot->mSource, sizeof(sockaddr));
            result = slot->mLength;
            q->mRead = (q->mRead + 1) % q->mSlotCount;
        }
    }
    KeldLockLeave(&q->mLock);
    return result;
}

void KeldUdpQueueFilter(KeldUdpQueue* q, uint32_t address, uint16_t port)
{
    if (!q)
        return;
    KeldLockEnter(&q->mLock);
    q->mFilterAddress = address;
    q->mFilterPort = port;
    KeldLockLeave(&q->mLock);
}

int KeldUdpQueuePort(KeldUdpQueue* q)
{
    if (!q || !q->mSocket)
        return -1;
    sockaddr address;
    std::memset(&address, 0, sizeof address);
    return KeldSockQuery(q->mSocket, KeldFourCC("bind"), 0, &address, sizeof address) < 0 ? -1
                                                                                        : KeldSockAddrPort(&address);
}
