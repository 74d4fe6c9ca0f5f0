// Fuzz target of the chain vote payload and the cash-out record as the game server sends them,
// and of the field reads under them: a record is taken only from enough bytes, its fields are
// the little-endian values at their offsets, and a read at any offset stays inside the bytes.
#include "src/online/ChainVoteRecord.h"
#include "app/kernel/RecordBytes.h"

#include <cstdlib>
#include <cstring>

namespace {

uint32_t At(const uint8_t* bytes, size_t offset)
{
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    // A read at an offset taken from the first two bytes.
    if (size >= 2)
    {
        const size_t offset = size_t(data[0]) | size_t(data[1]) << 8;
        const cRecordBytes record(data, size);
        uint32_t value = 0;
        const bool fits = offset + 4 <= size;
        if (record.U32(offset, value) != fits || (fits && value != At(data, offset)))
            std::abort();
        uint8_t byte = 0;
        if (record.U8(offset, byte) != (offset < size) || (offset < size && byte != data[offset]))
            std::abort();
    }

    cChainVotePayload payload;
    if (payload.Read(data, size) != (size >= cChainVotePayload::kSize))
        std::abort();
    if (size >= cChainVotePayload::kSize)
    {
        if (payload.ChainPosition() != data[20] || payload.InterlevelCamera() != At(data, 61) ||
            payload.ArrivalEvent() != At(data, 73) || payload.CameraOverride() != At(data, 78 + 140))
            std::abort();
        for (int32_t i = 0; i < cChainVotePayload::kPreloadCount; ++i)
            if (payload.PreloadAssetId(i) != At(data, 21 + 4 * size_t(i)))
                std::abort();
        if (std::memcmp(payload.ChainRecord(), data + 78, cChainVotePayload::kChainSize) != 0)
            std::abort();
    }

    // A vote-start message: its chain record is the bytes after the sub-message id and the level
    // record, given only for sub-message 0, the whole payload and a chain position above 0.
    const uint8_t* chain = VoteStartChainRecord(data, size);
    const bool won = size >= 1 + cChainVotePayload::kSize && data[0] == 0 && data[1 + 20] != 0;
    if ((chain != nullptr) != won || (chain && chain != data + 1 + 78))
        std::abort();

    cCashOutRecord cashOut;
    if (cashOut.Read(data, size) != (size >= cCashOutRecord::kSize))
        std::abort();
    if (size >= cCashOutRecord::kSize && std::memcmp(cashOut.Bytes(), data, cCashOutRecord::kSize) != 0)
        std::abort();
    return 0;
}
