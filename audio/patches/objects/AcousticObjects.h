#pragma once
// Acoustic conversions: "mtof" and "ftom" between MIDI note numbers and frequencies, and
// "rmstodb", "powtodb", "dbtopow" and "dbtorms" between linear amplitude or power and decibels
// on a scale where 100 dB is unity. Each computes in double with single-precision constants and
// rounds its result to a float.

namespace ZoPd {

// The six classes; false when a class or method could not be added.
bool SetupAcousticObjects();

} // namespace ZoPd
