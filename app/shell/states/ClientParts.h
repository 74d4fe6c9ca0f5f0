#pragma once
// Installs the shell's makers of the game client's state machine and party manager into the
// client's factory. Called once before a game client is created (by main and by the tests and
// tools that make a client).

void InstallClientParts();
