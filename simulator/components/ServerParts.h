#pragma once
// The parts of a server-mode simulator that live with the components: its objective manager,
// which runs its objectives through the script threads installed here (without them no
// objective has a live thread, so every one counts as complete), and the crystal grid's answer
// to a crystal drag.

namespace OV {
class IObjectiveScripts;
// The scripts every server-mode simulator made afterwards gives its objective manager (null: none).
void SetServerObjectiveScripts(IObjectiveScripts* scripts);
} // namespace OV
