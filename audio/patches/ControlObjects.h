#pragma once
// "control" sets named controls of the game's audio through the voice host: "<parameter> f" or
// "<parameter> s" goes to the control named at creation or by "use" once the host has accepted
// that name. "group <name> [members...]" defines a named list of sounds in its instance (read
// from the bundle's "grp" record of that name when no members are given); a bang sends its
// size. "groupsize" answers a group name with that group's size.

namespace ZoPd {

// The "control", "group" and "groupsize" classes; false when one cannot be made.
bool SetupControlObjects();

} // namespace ZoPd
