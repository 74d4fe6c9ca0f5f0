#pragma once
// The editor's configuration lists of the default data, packed by the default-data tool into
// "EditorConfig.package": the model validation configuration and the pages of the animal's
// palettes (group 0x406B7000 + palette number). The animal type's own configuration list,
// which names the palettes, travels in the App properties package.

#include "app/shell/DefaultData.h"

#include <string>
#include <vector>

inline constexpr const char* kEditorConfigPackageName = "EditorConfig.package";

// The lists of the data source folder (its Editor/Config/ texts) with their keys.
std::vector<cPackedPropertyList> EditorConfigurationLists(const std::string& sourceFolder);
