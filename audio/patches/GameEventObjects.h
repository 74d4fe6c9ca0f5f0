#pragma once
// The doors through which the game reaches a running patch: "event", "floatparam" ("fparam")
// and "symbolparam" ("sparam") wait in their instance's event registry for the event id that
// is the hash of their name; "globalevent" ("gevent"), "globalfloatparam" ("gfparam") and
// "globalsymbolparam" ("gsparam") wait in the System's. Each sends what arrives out of its one
// outlet. Receivers of one name in one registry share a kind: a box of another kind fails to
// create. "thisinstance" lets the patch set its instance's busy flag ("busy" f).

namespace ZoPd {

// The "input" and "thisinstance" classes and the creation names; false when one cannot be made.
bool SetupGameEventObjects();

} // namespace ZoPd
