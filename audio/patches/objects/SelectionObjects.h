#pragma once
// Selection and flow objects: "select" ("sel"), "route", "pack", "unpack", "trigger" ("t"),
// "spigot", "gate", "switch", "moses", "until", "swap" ("fswap"), "change" and "makefilename".

#include "audio/patches/PdTypes.h"

#include <cstddef>

namespace ZoPd {

inline constexpr size_t kFileNameBytes = 1000;

// "makefilename"'s formatting: the format must hold exactly one conversion that fits the
// input ("%d", "%i", "%x", "%X", "%o", "%c", "%f", "%g", "%e" for a float, whose integer part
// is formatted; "%s" for a symbol), with flags, width and precision (up to 1,024 each), and any
// number of "%%".
// Writes the result, cut to kFileNameBytes characters, into out (kFileNameBytes + 1 bytes);
// false, writing nothing, for any other format or input.
bool FormatFileName(const char* format, const t_atom& input, char* out);

// Every class above; false when a class or method could not be added.
bool SetupSelectionObjects();

} // namespace ZoPd
