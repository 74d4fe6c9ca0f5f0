/*
 * Keeps one current table per thread, null until SetCurrent runs on that thread.
 */
#include "simulator/core/TrundleSystems.h"

namespace {
thread_local cTrundleSystems* tCurrentSystems = nullptr;
}

cTrundleSystems* cTrundleSystems::GetCurrent()
{
    return tCurrentSystems;
}

void cTrundleSystems::SetCurrent(cTrundleSystems* table)
{
    tCurrentSystems = table;
}
