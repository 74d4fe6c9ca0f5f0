#pragma once
// The settings of the level being played, as loading the level sets them and the client's
// graphics read them every frame. Process-wide, main thread only.

namespace Gameplay {

struct cLevelSettings
{
    // The level's blizzard hazard shows while this is on.
    bool mBlizzard = false;
};

cLevelSettings& GetLevelSettings();
// Back to the defaults (a level was left).
void ResetLevelSettings();

} // namespace Gameplay
