/*
 * Decodes the raw cash-out record into cCashOutData at the offsets of CashOutLayout. The size is
 * checked once at the start, so the helpers do not check the individual reads.
 */
#include "ui/flash/cashout/CashOutData.h"

#include "app/kernel/RecordBytes.h"

namespace {

int32_t Signed(const cRecordBytes& bytes, size_t offset)
{
    uint32_t value = 0;
    bytes.U32(offset, value);
    return int32_t(value);
}

void PerPlayer(const cRecordBytes& bytes, size_t offset, int32_t (&values)[kCashOutPlayers])
{
    // The slots are consecutive words: for the field at offset 4, slot 3 is read at 4 + 12 = 16.
    for (int32_t p = 0; p < kCashOutPlayers; ++p)
        values[p] = Signed(bytes, offset + 4 * size_t(p));
}

} // namespace

bool ReadCashOutData(const uint8_t* record, size_t size, cCashOutData& data)
{
    const cRecordBytes bytes(record, size);
    if (bytes.Size() < kCashOutRecordBytes)
        return false;
    using namespace CashOutLayout;
    cCashOutData read;
    read.mPlanets = Signed(bytes, kPlanets);
    PerPlayer(bytes, kDna, read.mDna);
    PerPlayer(bytes, kStartExperience, read.mStartExperience);
    PerPlayer(bytes, kEndExperience, read.mEndExperience);
    PerPlayer(bytes, kGold, read.mGold);
    PerPlayer(bytes, kSilver, read.mSilver);
    PerPlayer(bytes, kBronze, read.mBronze);
    PerPlayer(bytes, kFirstThreshold, read.mFirstThreshold);
    PerPlayer(bytes, kSecondThreshold, read.mSecondThreshold);
    for (int32_t p = 0; p < kCashOutPlayers; ++p)
        for (int32_t r = 0; r < kCashOutRolls; ++r)
        {
            // Player 1, roll 2 starts at 132 + 36 x (1 x 4 + 2) = 348, so its asset id is at 356
            // and its roll at 380.
            const size_t roll = Roll(p, r);
            cCashOutRoll& out = read.mRolls[p][r];
            bytes.U32(roll + kRollAsset, out.mAssetId);
            for (size_t i = 0; i < 4; ++i)
                bytes.U32(roll + kRollParameters + 4 * i, out.mParameters[i]);
            bytes.U32(roll + kRollRarity, out.mRarity);
            out.mRoll = Signed(bytes, roll + kRollNumber);
        }
    // The caller's data is replaced in one step, after the whole record is read.
    data = read;
    return true;
}
