#pragma once
// The "list" family: "list append", "list prepend", "list split", "list trim" and
// "list message", made by the creator "list" from its first argument (a float or nothing makes
// "list append" with every argument as its stored list).

namespace ZoPd {

// The five classes, the stored-list receiver class and the creator; false when one could not
// be added.
bool SetupListObjects();

} // namespace ZoPd
