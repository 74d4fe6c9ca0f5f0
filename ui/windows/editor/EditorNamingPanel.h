#pragma once
// The editor's naming panel over the editor's choice dialog: the first argument names the
// icon's source window (0: none), the second shows the optional window when it is not 0. The
// results are the dialog's two choices. The answer is told when the dialog's modal run ends.

#include "ui/windows/IEditorNamingPanel.h"

namespace OV::Editor {

// A new panel (the caller's to Release); never null.
IEditorNamingPanel* CreateEditorNamingPanel();

} // namespace OV::Editor
