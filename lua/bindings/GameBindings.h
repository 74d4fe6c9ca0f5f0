#pragma once
// Enters every game script table of this library in the simulator's registration list, so that
// each simulator's Lua state gets them when it registers its namespaces. Entering twice changes
// nothing.

void AddGameBindingNamespaces();
