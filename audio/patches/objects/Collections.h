#pragma once
// Collections: "coll" owns a named table of fixed capacity that maps keys (floats or symbols)
// to short lists of atoms, kept in insertion order (or the order "sort" made); "collread"
// queries and "collwrite" changes a coll found by name at every message. All memory of a coll is
// reserved when it is created. The newest coll is also bound to "#C".

namespace ZoPd {

// The "coll", "collread" and "collwrite" classes; false when one could not be added.
bool SetupCollections();

} // namespace ZoPd
