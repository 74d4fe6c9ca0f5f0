#pragma once
// The parts of a server-mode simulator that live with the components: its objective manager,
// which runs its objectives through the script threads installed here (without them a server
// simulator has no objective manager), and the crystal grid's answer to a crystal drag.

namespace OV {
class IObjectiveScripts;
// The scripts every server-mode simulator made afterwards gives its objective manager (null: none).
void SetServerObjectiveScripts(IObjectiveScripts* scripts);
} // namespace OV
