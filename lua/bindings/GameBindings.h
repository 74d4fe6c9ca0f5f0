#pragma once
// Enters every game script table of this library in the simulator's registration list, so that
// each simulator's Lua state gets them when it registers its namespaces, and lets server-mode
// simulators made from then on send objective events to their scripts. Entering twice changes
// nothing.

void AddGameBindingNamespaces();
