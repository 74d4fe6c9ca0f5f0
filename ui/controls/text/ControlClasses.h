#pragma once
// The standard controls' class factories.

namespace Zo::AxlWin {

// Registers the controls' classes with the process-wide class registry (after
// RegisterCoreClasses); false when no registry is installed.
bool RegisterControlClasses();

} // namespace Zo::AxlWin
