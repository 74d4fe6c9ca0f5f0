#pragma once
// The program's navigation: installs the path-finding kit's start-up and shutdown behind the
// gameplay globals' StartNavigation and StopNavigation; every simulator's path-finding system
// made afterwards gets a navigation space (while the kit runs), and client simulators made with
// the default neighbours get the object-level navigation and the replay writers. The per-frame
// kit step is the game mode's navigation neighbour: the program's entry publishes
// NavigationFrameStep() in the front end's neighbour table.

class INavigation;

void InstallNavigation();
// Clears the hooks (the kit must be stopped first).
void UninstallNavigation();
// The kit's per-frame step (it simulates the kit once a frame); lives as long as the program.
INavigation* NavigationFrameStep();
