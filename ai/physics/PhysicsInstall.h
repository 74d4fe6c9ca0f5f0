#pragma once
// The program's physics: every simulator created without a physics world gets its own
// cPhysXWorld, made and deleted with it.

void InstallPhysicsWorlds();
