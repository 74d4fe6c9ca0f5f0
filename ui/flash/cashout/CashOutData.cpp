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
    for (int32_t p = 0; p < kCashOutPlayers; ++p)
        values[p] = Signed(bytes, offset + 4 * size_t(p));
}

} // namespace

bool ReadCashOutData(const uint8_t* record, size_t size, cCashOutData& data)
{
    const cRecordBytes bytes(record, size);
    if (bytes.Size() < kCashOutRecordBytes)
        return false;
    cCashOutData read;
    read.mPlanets = Signed(bytes, 0);
    PerPlayer(bytes, 4, read.mDna);
    PerPlayer(bytes, 20, read.mStartExperience);
    PerPlayer(bytes, 36, read.mEndExperience);
    PerPlayer(bytes, 52, read.mGold);
    PerPlayer(bytes, 68, read.mSilver);
    PerPlayer(bytes, 84, read.mBronze);
    PerPlayer(bytes, 100, read.mFirstThreshold);
    PerPlayer(bytes, 116, read.mSecondThreshold);
    for (int32_t p = 0; p < kCashOutPlayers; ++p)
        for (int32_t r = 0; r < kCashOutRolls; ++r)
        {
            const size_t roll = kCashOutRollsOffset + kCashOutRollBytes * size_t(p * kCashOutRolls + r);
            cCashOutRoll& out = read.mRolls[p][r];
            bytes.U32(roll + 8, out.mAssetId);
            for (size_t i = 0; i < 4; ++i)
                bytes.U32(roll + 12 + 4 * i, out.mParameters[i]);
            bytes.U32(roll + 28, out.mRarity);
            out.mRoll = Signed(bytes, roll + 32);
        }
    data = read;
    return true;
}
