#pragma once
// Note objects: "makenote" sends a note-off after a duration, "stripnote" drops note-offs,
// "poly" hands out voice numbers (stealing the oldest when asked) and "bag" keeps a multiset of
// numbers. Outputs leave right to left: velocity, then pitch, then voice number.

namespace ZoPd {

// The four classes; false when a class or method could not be added.
bool SetupNoteObjects();

} // namespace ZoPd
