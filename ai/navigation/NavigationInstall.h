#pragma once
// The program's navigation: installs the path-finding kit's start-up and shutdown behind the
// gameplay globals' StartNavigation and StopNavigation, and publishes the per-frame kit step
// as the front end's navigation neighbour; every simulator's path-finding system made afterwards
// gets a navigation space (while the kit runs), and client simulators made with the default
// neighbours get the object-level navigation and the replay writers.

void InstallNavigation();
// Clears the neighbour slot and the hooks (the kit must be stopped first).
void UninstallNavigation();
