#pragma once
// The game's data, started with the game client: the record type descriptors, the asset
// catalog over the data folder's asset data (its "AssetData/Binary/" images and catalog file)
// and the global definition data (the levels folder's packages, the definition scripts of the
// resource manager's script packages, the gameplay tuning). The descriptors are set up once per
// process; the global data's packages and the catalog (when this started it) run from
// StartGameData to StopGameData. Main thread only.

#include <string>

// dataFolder: the App's data folder (with or without a final '/'); empty skips the catalog.
void StartGameData(const std::u16string& dataFolder);
void StopGameData();
