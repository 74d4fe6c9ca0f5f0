#include "app/shell/states/ArenaResultsRecord.h"

#include "app/shell/states/NeighbourServices.h"
#include "app/kernel/RecordBytes.h"
#include "app/shell/states/StateServices.h"
#include "src/online/IOrvelOnline.h"

#include "Core/AxlKernel/text/Sprintf.h"

namespace {

constexpr uint32_t kHasResultsOffset = 4;
constexpr uint32_t kKillsOffset = 1;
constexpr uint32_t kDamageDealtOffset = 9;
constexpr uint32_t kDamageTakenOffset = 13;
constexpr uint32_t kHealingDealtOffset = 17;
static_assert(kHealingDealtOffset + 4 <= kArenaResultsEntryBytes);

void LogNumber(const char* event, const char* format, double value)
{
    char data[64];
    Zo::StdC::Snprintf(data, sizeof data, format, value);
    LogTelemetryEvent(event, data);
}

} // namespace

bool FindArenaPlayerNumbers(const uint8_t* record, size_t size, uint8_t index, cArenaPlayerNumbers& numbers)
{
    const cRecordBytes bytes(record, size);
    uint32_t hasResults = 0;
    if (bytes.Size() < kArenaResultsRecordBytes || !bytes.U32(kHasResultsOffset, hasResults) || hasResults == 0)
        return false;
    for (uint32_t i = 0; i < kArenaResultsEntryCount; ++i)
    {
        const size_t entry = kArenaResultsEntriesOffset + size_t(i) * kArenaResultsEntryBytes;
        uint8_t entryIndex = 0;
        if (!bytes.U8(entry, entryIndex) || entryIndex != index)
            continue;
        uint32_t kills = 0;
        bytes.U32(entry + kKillsOffset, kills);
        numbers.mIndex = entryIndex;
        numbers.mKills = int32_t(kills);
        bytes.Float(entry + kDamageDealtOffset, numbers.mDamageDealt);
        bytes.Float(entry + kDamageTakenOffset, numbers.mDamageTaken);
        bytes.Float(entry + kHealingDealtOffset, numbers.mHealingDealt);
        return true;
    }
    return false;
}

void LogArenaResultsTelemetry(const uint8_t* record, size_t size)
{
    IOrvelOnline* online = gNeighbourServices.mOnline;
    cArenaPlayerNumbers numbers;
    if (!online || !FindArenaPlayerNumbers(record, size, online->GetLocalPlayerIndex(), numbers))
        return;
    LogNumber("TARN_PVP_DMGDEALT", "data=%2.2f", double(numbers.mDamageDealt));
    LogNumber("TARN_PVP_DMGTAKEN", "data=%2.2f", double(numbers.mDamageTaken));
    LogNumber("TARN_PVP_HEALDEALT", "data=%2.2f", double(numbers.mHealingDealt));
    char data[32];
    Zo::StdC::Snprintf(data, sizeof data, "data=%d", numbers.mKills);
    LogTelemetryEvent("TARN_PVP_KILLS", data);
}
