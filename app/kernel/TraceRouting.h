#pragma once
// Sends failed assertions to the App's trace outputs ("AppDebugger", "AppConsole") instead of
// the assertion box: the box is switched off and each chosen output's per-group level filter
// (made and installed when the output has none) lets the group "Assert" through at level 251.

// False at the first chosen output that the trace server does not have (earlier ones stay
// routed, the box stays off); else true.
bool RouteAssertsToOutputs(bool toDebugger, bool toConsole);
