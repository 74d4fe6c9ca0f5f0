#pragma once
// The program's script systems: every client-mode simulator created without a script system
// gets its own Lua script system, made and deleted with it.

void InstallScriptSystems();
