#pragma once
// The editor's user-interface objects as plain logic: "bng" turns any message into a bang,
// "toggle" ("tgl") flips between 0 and a value, "hslider" ("vslider", "hsl", "vsl") clamps a
// float into its range, and "function" maps an input range onto an output range through a
// piecewise-linear curve. The first three also send their output to a named receiver and can
// fire at load time; nothing is drawn.

namespace ZoPd {

// The four classes; false when a class or method could not be added.
bool SetupGuiObjects();

} // namespace ZoPd
