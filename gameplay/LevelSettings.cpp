/*
 * Keeps one settings record for the whole process; callers change it through the returned
 * reference, and a reset overwrites it in place, so references stay valid.
 */
#include "gameplay/LevelSettings.h"

namespace Gameplay {

namespace {
cLevelSettings sLevelSettings;
}

cLevelSettings& GetLevelSettings()
{
    return sLevelSettings;
}

void ResetLevelSettings()
{
    sLevelSettings = cLevelSettings{};
}

} // namespace Gameplay
