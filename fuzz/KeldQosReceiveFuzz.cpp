// Fuzz target of the reader of QoS datagrams: the input is cut into datagrams (a 16-bit
// little-endian length, then that many bytes) fed to a listening client with a latency request
// (id 1) and a bandwidth request (id 2); the kept results stay inside their bounds.
#include "AxlNetwork/KeldSDK/KeldQos.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KeldQos qos{};
    qos.mListen = true;
    qos.mEchoLength = kKeldQosMaxEcho;
    KeldQosRequestRecord latency{};
    latency.mResult.mRequestId = 1;
    latency.mProbesWanted = 64;
    latency.mPhase = kKeldQosLatency;
    KeldQosRequestRecord bandwidth{};
    bandwidth.mResult.mRequestId = 2;
    bandwidth.mPhase = kKeldQosWaitBandwidth;
    bandwidth.mServerId = 2;
    bandwidth.mServerSecret = 0;
    bandwidth.mProbeSize = kKeldQosMaxProbeSize;
    bandwidth.mNumProbes = kKeldQosMaxProbes;
    latency.mNext = &bandwidth;
    qos.mRequests = &latency;

    uint8_t reply[30 + kKeldQosMaxEcho + 1];
    reply[sizeof reply - 1] = 0x5A;
    uint32_t now = 0;
    while (size >= 2) {
        size_t n = size_t(data[0]) | size_t(data[1]) << 8;
        data += 2;
        size -= 2;
        if (n > size)
            n = size;
        const std::vector<uint8_t> datagram(data, data + n); // exactly its size
        const int answer = KeldQosReadDatagram(&qos, datagram.data(), int(datagram.size()), 0x7F000001u, 4000,
                                               now += 3, reply, sizeof reply - 1);
        if (answer < 0 || answer > 30 + kKeldQosMaxEcho || reply[sizeof reply - 1] != 0x5A)
            std::abort();
        data += n;
        size -= n;
    }
    for (const KeldQosRequestRecord* r : {&latency, &bandwidth})
        if (r->mResult.mEchoLength < 0 || r->mResult.mEchoLength > kKeldQosMaxEcho || r->mLatencyCount < 0 ||
            r->mLatencyCount > kKeldQosMaxProbes)
            std::abort();
    return 0;
}
