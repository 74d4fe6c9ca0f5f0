#include "app/shell/states/ArenaResultsRecord.h"

#include "app/shell/states/NeighbourServices.h"
#include "app/shell/states/StateServices.h"
#include "src/online/IOrvelOnline.h"

#include "Core/AxlKernel/text/Sprintf.h"

#include <cstring>

namespace {

constexpr uint32_t kHasResultsOffset = 4;
constexpr uint32_t kKillsOffset = 1;
constexpr uint32_t kDamageDealtOffset = 9;
constexpr uint32_t kDamageTakenOffset = 13;
constexpr uint32_t kHealingDealtOffset = 17;
static_assert(kHealingDealtOffset + 4 <= kArenaResultsEntryBytes);

uint32_t ReadU32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

float ReadFloat(const uint8_t* bytes)
{
    const uint32_t bits = ReadU32(bytes);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void LogNumber(const char* event, const char* format, double value)
{
    char data[64];
    Zo::StdC::Snprintf(data, sizeof data, format, value);
    LogTelemetryEvent(event, data);
}

} // namespace

bool FindArenaPlayerNumbers(const uint8_t* record, size_t size, uint8_t index, cArenaPlayerNumbers& numbers)
{
    if (!record || size < kArenaResultsRecordBytes || ReadU32(record + kHasResultsOffset) == 0)
        return false;
    for (uint32_t i = 0; i < kArenaResultsEntryCount; ++i)
    {
        const uint8_t* entry = record + kArenaResultsEntriesOffset + i * kArenaResultsEntryBytes;
        if (entry[0] != index)
            continue;
        numbers.mIndex = entry[0];
        numbers.mKills = int32_t(ReadU32(entry + kKillsOffset));
        numbers.mDamageDealt = ReadFloat(entry + kDamageDealtOffset);
        numbers.mDamageTaken = ReadFloat(entry + kDamageTakenOffset);
        numbers.mHealingDealt = ReadFloat(entry + kHealingDealtOffset);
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
