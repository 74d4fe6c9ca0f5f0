#pragma once
// A step of the game module's start-up: every loot rigblock, suffix and prefix asset, in that
// order, is loaded once into a record that is released again, so that their post-load hooks
// fill the caches loot names are built from. Assets whose record is already loaded are left
// as they are (their hooks have run).

// The number of assets loaded.
unsigned PreloadLootNameAssets();
