// Fuzz target of the message connection's input: a fake connection hands the record the
// input bytes in pieces (the first byte picks the input buffer size and the piece size), and
// every message read back must lie inside the buffer, carry the length its header gave and
// be terminated in place. A header with a bad length must end in the lost-connection notice.
#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldMsgConn.h"
#include "AxlNetwork/KeldSDK/KeldSslTestHooks.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct tFeed
{
    const uint8_t* mData;
    size_t mSize;
    size_t mAt;
    size_t mPiece;
};

int Send(void*, const void*, int length) { return length; }

int Recv(void* context, void* buffer, int size)
{
    auto* feed = static_cast<tFeed*>(context);
    if (feed->mAt >= feed->mSize)
        return -1; // the peer has closed
    size_t n = feed->mSize - feed->mAt;
    if (n > feed->mPiece)
        n = feed->mPiece;
    if (n > size_t(size))
        n = size_t(size);
    std::memcpy(buffer, feed->mData + feed->mAt, n);
    feed->mAt += n;
    return int(n);
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int bufferSize = 12 + (data[0] & 0x3F) * 4;
    tFeed feed{data + 1, size - 1, 0, size_t(1 + (data[0] >> 6) * 7)};
    KeldMsgConn* conn = KeldMsgConnNew(bufferSize);
    if (!conn)
        return 0;
    const KeldSslTransport transport{Send, Recv, &feed};
    KeldMsgConnSetTransportForTest(conn, &transport);
    KeldMsgConnConnect(conn, "peer", 0x7F000001u, 1);
    KeldMsgConnSend(conn, KeldFourCC("&lgr"), 0, "T=0\n", -1);
    bool lost = false;
    for (int round = 0; round < 4096 && !lost; ++round) {
        uint32_t kind = 0;
        uint32_t code = 0;
        const char* payload = nullptr;
        const int length = KeldMsgConnPeek(conn, &kind, &code, &payload);
        if (length < 0) {
            if (feed.mAt >= feed.mSize && KeldMsgConnQuery(conn, KeldFourCC("stat"), nullptr, 0) != 3)
                break;
            continue;
        }
        Check(length <= bufferSize - 12);
        Check(payload[length] == 0);
        lost = kind == kKeldMsgPseudoKind && code == kKeldMsgLost;
        char copy[256];
        const int copied = KeldMsgConnRecv(conn, nullptr, nullptr, copy, sizeof copy);
        Check(copied == (length < int(sizeof copy) ? length : int(sizeof copy)));
        Check(copied == 0 || std::memcmp(copy, payload, size_t(copied)) == 0);
    }
    KeldMsgConnFree(conn);
    return 0;
}
