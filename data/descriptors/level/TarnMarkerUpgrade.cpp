/*
 * Keeps one process-wide conversion pointer and forwards marker upgrades to it, skipping null
 * records.
 */
#include "data/descriptors/level/TarnMarkerUpgrade.h"

#include "data/descriptors/tables/LevelMarkers.h"

namespace OV {

namespace {

TarnMarkerUpgradeFn gUpgrade = nullptr;

} // namespace

TarnMarkerUpgradeFn SetTarnMarkerUpgrade(TarnMarkerUpgradeFn upgrade)
{
    // Handing back the old pointer lets a caller restore it afterwards.
    TarnMarkerUpgradeFn previous = gUpgrade;
    gUpgrade = upgrade;
    return previous;
}

void TarnMarkerUpgradeFromVersion(void* record, const void* source, int32_t storedVersion, int32_t currentVersion)
{
    if (gUpgrade && record)
        gUpgrade(record, source, storedVersion, currentVersion);
}

} // namespace OV
