/*
 * Copies received records into fixed arrays and reads the vote fields out of them by byte offset.
 * A failed Read keeps the earlier contents.
 */
#include "src/online/ChainVoteRecord.h"

#include "app/kernel/RecordBytes.h"

#include <cstring>

bool cChainVotePayload::Read(const uint8_t* bytes, size_t size)
{
    if (!bytes || size < kSize)
        return false;
    std::memcpy(mBytes.data(), bytes, kSize);
    return true;
}

uint32_t cChainVotePayload::U32(size_t offset) const
{
    uint32_t value = 0;
    cRecordBytes(mBytes.data(), mBytes.size()).U32(offset, value);
    return value;
}

float cChainVotePayload::VoteSeconds() const
{
    float value = 0.0f;
    cRecordBytes(mBytes.data(), mBytes.size()).Float(kVoteSecondsOffset, value);
    return value;
}

void cChainVotePayload::SetVoteSeconds(float seconds)
{
    // Edits the stored copy in place, so LevelRecord hands out the changed bytes too.
    WriteRecordFloat(mBytes.data(), mBytes.size(), kVoteSecondsOffset, seconds);
}

uint32_t cChainVotePayload::PreloadAssetId(int32_t index) const
{
    // The index is checked before the cast, which would turn a negative one into a huge offset.
    // Index 7 reads at 21 + 4 * 7 = 49.
    return index >= 0 && index < kPreloadCount ? U32(kPreloadOffset + 4 * size_t(index)) : 0;
}

bool cCashOutRecord::Read(const uint8_t* bytes, size_t size)
{
    if (!bytes || size < kSize)
        return false;
    std::memcpy(mBytes.data(), bytes, kSize);
    return true;
}
