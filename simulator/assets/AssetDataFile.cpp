/*
 * Keeps one record per XML source file, found by a case-insensitive hash of its name, and turns
 * the file's parsed blocks into parse trees held by catalog entries. The table owns the records,
 * while a record only points at its assets, and each link is kept on both sides, in mAssets and in
 * mFile. Loading reads the file, names an asset for each block, finds or creates its entry and
 * hands it the block. Blocks that no entry keeps are freed before the load returns.
 */
#include "simulator/assets/AssetDataFile.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetFiles.h"
#include "simulator/assets/ParseTree.h"
#include "simulator/assets/XmlReader.h"

#include <cstring>
#include <memory>
#include <strings.h>
#include <unordered_map>
#include <unordered_set>

namespace OV {
namespace {

using FileTable = std::unordered_map<uint32_t, std::unique_ptr<cAssetDataFile>>;
// The records are held by unique_ptr, so a pointer handed out stays valid when the map rehashes,
// until the table is destroyed.
FileTable* gFiles = nullptr;

bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    // The length test comes first, so a text shorter than the suffix never yields a pointer before
    // its start.
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, suffix) == 0;
}

} // namespace

void CreateAssetDataFileTable()
{
    if (!gFiles)
        gFiles = new FileTable;
}

void DestroyAssetDataFileTable()
{
    delete gFiles;
    gFiles = nullptr;
}

// Makes the table and the record on first use; names differing only in case share one record,
// which keeps the first spelling.
cAssetDataFile* GetAssetDataFile(const char* name)
{
    if (!name)
        return nullptr;
    CreateAssetDataFileTable();
    std::unique_ptr<cAssetDataFile>& slot = (*gFiles)[Zo::StdC::FNV1HashString8NoCase(name)];
    if (!slot)
    {
        slot = std::make_unique<cAssetDataFile>();
        slot->mName = name;
    }
    return slot.get();
}

void AddAssetToDataFile(cAssetDataFile* file, cAsset* asset)
{
    if (!file || !asset)
        return;
    file->mAssets.push_back(asset);
    asset->mFile = file;
}

cAsset* FindAssetInDataFile(const cAssetDataFile* file, const char* name)
{
    if (!file || !name)
        return nullptr;
    const uint32_t id = Zo::StdC::FNV1HashString8NoCase(name);
    for (cAsset* asset : file->mAssets)
        if (asset->mId == id)
            return asset;
    return nullptr;
}

const std::vector<cAsset*>& GetAssetDataFileAssets(const cAssetDataFile* file) { return file->mAssets; }

// The write time is fetched once and cached; a name that gives no path caches 0.
int64_t GetAssetDataFileTime(cAssetDataFile* file)
{
    if (file->mXmlTime == cAssetDataFile::kTimeUnknown)
    {
        std::string path;
        file->mXmlTime = MakeXmlAssetPath(file->mName, path) ? GetFileWriteTime(path) : 0;
    }
    return file->mXmlTime;
}

// Returns what ReadXmlFile reported, but blocks it delivered are applied even when that is false.
bool LoadAssetDataFile(cAssetDataFile* file)
{
    std::string path;
    std::vector<cParseTreeNode*> blocks;
    bool complete = false;
    if (MakeXmlAssetPath(file->mName, path))
    {
        complete = ReadXmlFile(path, blocks);
        file->mXmlTime = GetFileWriteTime(path);
    }
    else
        file->mXmlTime = 0;

    std::vector<cParseTreeNode*> assetBlocks;
    cParseTreeNode* library = nullptr;
    if (EndsWithNoCase(file->mName, "Library"))
    {
        if (blocks.size() == 1 && blocks[0]->mName.Equals("Library"))
        {
            library = blocks[0];
            for (cParseTreeNode* c = library->FirstChild(); c; c = c->NextSibling())
                assetBlocks.push_back(c);
        }
    }
    else
        assetBlocks = blocks;

    std::unordered_set<cParseTreeNode*> claimed;
    for (cParseTreeNode* block : assetBlocks)
    {
        std::string name;
        // A block without a value stands for the file's own asset; a block "Noun" with value
        // "HealthOrb" names "HealthOrb.Noun".
        if (block->mValue.IsEmpty())
            name = file->mName;
        else
        {
            name = block->mValue.c_str();
            name += '.';
            name += block->mName.c_str();
        }
        cAsset* asset = FindAssetInDataFile(file, name.c_str());
        if (!asset)
        {
            asset = AssetCatalog::FindOrCreateAsset(name.c_str(), kAssetCreatorSourceFile, kAssetSourceFound,
                                                    kAssetLoadWanted);
            if (!asset)
                continue;
            if (asset->mFile != file)
            {
                // An entry of another file moves here: it is read from this file from now on.
                if (asset->mFile)
                    std::erase(asset->mFile->mAssets, asset);
                // This overwrites mFile without touching the old file's list, so the removal above
                // has to come first.
                AddAssetToDataFile(file, asset);
            }
        }
        // A later block of the same asset wins; the earlier one goes back with the rest.
        if (asset->mParseNode && !claimed.erase(asset->mParseNode))
            FreeParseTree(asset->mParseNode);
        asset->mSource = kAssetSourceFound;
        asset->mParseNode = block;
        // Claimed holds just the blocks that entries own now; a replaced block from this load
        // leaves it and is freed below, once.
        claimed.insert(block);
    }
    if (library)
    {
        // Kept blocks must leave the library before its tree is freed, or their entries would
        // point at freed nodes.
        for (cParseTreeNode* block : claimed)
            library->UnlinkChild(block);
        FreeParseTree(library);
    }
    else // every top-level block no asset kept, a shapeless library's included
        for (cParseTreeNode* block : blocks)
            if (!claimed.count(block))
                FreeParseTree(block);
    return complete;
}

} // namespace OV
