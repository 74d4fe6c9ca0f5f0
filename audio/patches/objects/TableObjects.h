#pragma once
// Tables: "table" holds a named array of floats that "tabread", "tabread4" and "tabwrite" find
// by name at every message; "randweighted" is a table whose bang chooses an index at random with
// the values as weights. The newest table is bound to "#A", and a canvas's "array" record makes
// a "table".

namespace ZoPd {

// The table classes and the canvas's "array" method (the canvas class must exist); false when
// one could not be added.
bool SetupTableObjects();

} // namespace ZoPd
