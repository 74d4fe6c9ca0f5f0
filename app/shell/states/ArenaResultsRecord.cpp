/*
 * Picks one player's figures out of a raw arena results record and reports them as telemetry.
 * LogArenaResultsTelemetry takes the local player's index from the online object, and
 * FindArenaPlayerNumbers decodes the record and searches its entries for it.
 */
#include "app/shell/states/ArenaResultsRecord.h"

#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/StateServices.h"
#include "src/online/IOrvelOnline.h"

#include "Core/AxlKernel/text/Sprintf.h"

namespace {

void LogNumber(const char* event, const char* format, double value)
{
    // Room for the largest finite float: 39 digits, two decimals, a sign and the prefix take 48
    // characters.
    char data[64];
    Zo::StdC::Snprintf(data, sizeof data, format, value);
    LogTelemetryEvent(event, data);
}

} // namespace

bool FindArenaPlayerNumbers(const uint8_t* record, size_t size, uint8_t index, cArenaPlayerNumbers& numbers)
{
    cArenaResults results;
    // A winner of 0 means the match goes on, so a record from between rounds gives no numbers.
    if (!ReadArenaResults(record, size, results) || results.mMatchWinner == 0)
        return false;
    for (const cArenaPlayerResult& player : results.mPlayers)
    {
        if (player.mIndex != index)
            continue;
        numbers.mIndex = player.mIndex;
        // Made signed to suit the %d format of the kills event.
        numbers.mKills = int32_t(player.mKills);
        numbers.mDamageDealt = player.mDamageDealt;
        numbers.mDamageTaken = player.mDamageTaken;
        numbers.mHealingDealt = player.mHealingDealt;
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
