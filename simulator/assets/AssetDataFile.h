#pragma once
// One entry per XML source file of asset data ("MagicNumbers.MagicNumbers" stands for
// "AssetData/Xml/MagicNumbers.MagicNumbers.xml"): the assets the file holds and the cached
// write time of the file. Entries are kept in one table by the lower-case FNV-1 id of the
// name (two names of one id share an entry) and live until the table is destroyed.
//
// An asset block with a value names the asset value "." block name; a block without one
// names the asset after the file. A file whose name ends in "Library" must hold exactly one
// top-level block "Library", whose children are the asset blocks; any other shape gives none.

#include <cstdint>
#include <string>
#include <vector>

namespace OV {

class cAsset;

class cAssetDataFile
{
public:
    static constexpr int64_t kTimeUnknown = -1;

    std::string mName;
    std::vector<cAsset*> mAssets;
    int64_t mXmlTime = kTimeUnknown; // 0: the XML file is missing
    bool mTypesVerified = false;     // the type checksums of the assets were found current
};

void CreateAssetDataFileTable();
void DestroyAssetDataFileTable();

// The entry of the name, created with an unknown time when absent (a table is made when none
// exists).
cAssetDataFile* GetAssetDataFile(const char* name);
// Appends the asset and makes this its file.
void AddAssetToDataFile(cAssetDataFile* file, cAsset* asset);
// The asset of the file whose id is the name's; null when none.
cAsset* FindAssetInDataFile(const cAssetDataFile* file, const char* name);
const std::vector<cAsset*>& GetAssetDataFileAssets(const cAssetDataFile* file);
// The cached time, asked of the file system when unknown.
int64_t GetAssetDataFileTime(cAssetDataFile* file);

// Parses the file, records its time, and attaches each asset block to its entry (found or
// created by creator 10, source 4, load state 1), which keeps the block as its parse node.
// Blocks whose type is not registered are dropped. False when the file could not be read
// completely (what it read is attached all the same).
bool LoadAssetDataFile(cAssetDataFile* file);

} // namespace OV
