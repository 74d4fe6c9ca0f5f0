#pragma once
// The program's creature models: the default creature, which stands in for every creature
// whose asset the shared-asset cache does not hold (the sample match's players and minions
// among them), is the editor's sample creature, built when the game graphics start and let go
// when they stop. InstallCreatureModels installs the loader, the collection loaders' model
// objects and the build around the game graphics' creation; call it after InstallGameGraphics.

class cBuiltCreatureModels;

void InstallCreatureModels();
cBuiltCreatureModels& CreatureModels();
