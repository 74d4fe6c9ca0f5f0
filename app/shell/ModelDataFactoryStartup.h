#pragma once
// The one piece of the editor start-up that stands without the editor host: the model data
// factory, created and initialised, registered with the resource manager and kept in the
// editor's singleton slot, with the editor's model-type mapping installed. Shutdown empties
// the slot and unregisters the factory. The factory of the creations' metadata records is
// registered beside it. The editor host takes this step over when it lands.

#include "app/shell/DefaultData.h"

#include <cstdint>
#include <string>
#include <vector>

// The sample creature of the default data (Editor.package): its XML record under the
// creature kind, and a binary copy under the binary model type and an instance of its own.
inline constexpr const char* kSampleCreatureName = "SampleCreature";
inline constexpr const char* kSampleCreatureBinaryName = "SampleCreatureBinary";
inline constexpr const char* kSampleCreatureGroupName = "Editor";

// A further sample model of Editor.package: its XML file, its name (the instance is its
// FNV-1), its kind (the record's type) and its group.
struct cSampleModelFile
{
    std::string mPath;
    std::string mName;
    uint32_t mKind = 0;
    uint32_t mGroup = 0;
};

// Writes the data folder's Editor.package from the sample creature's XML file (read and
// validated first), the further sample models (each read and validated under its kind) and
// the property lists of its blocks under their block keys; false with a message.
bool BuildEditorSamplePackage(const std::string& xmlPath, const std::string& packagePath, std::string& error,
                              const std::vector<cPackedPropertyList>& blockLists = {},
                              const std::vector<cSampleModelFile>& otherModels = {});

// Logs "model data factory: registered, 8 types" (or why it was skipped), "asset metadata
// factory: registered", and, when the data
// folder holds the sample creature, how its two forms read.
void StartModelDataFactory();
void StopModelDataFactory();
