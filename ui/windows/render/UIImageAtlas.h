#pragma once
// The UI image atlas: many UI images are rectangles of shared textures. The table maps an
// image's resource key to the texture holding it, its texture rectangle (u0, v0, u1, v1) and
// its size in pixels. The UI set-up loads it once from its record; the image handler looks
// keys up in it.
//
// The record (instance 0xB038BEF1, type 0, group 0x0248E873) is a sequence of big-endian
// 32-bit words: the version (1), then twelve-word records to the end (image key type, group,
// instance; texture key type, group, instance; u0, v0, u1, v1 as IEEE floats; width,
// height). A record cut short ends the reading; a repeated image key keeps its first entry.
//
// Main thread only.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace OV::UI {

inline constexpr Zo::ResourceKey kImageAtlasRecordKey{0xB038BEF1u, 0u, 0x0248E873u};
inline constexpr uint32_t kImageAtlasVersion = 1;
inline constexpr size_t kImageAtlasRecordBytes = 48;

struct UIImageAtlasEntry
{
    Zo::ResourceKey mImage;
    Zo::ResourceKey mTexture;
    float mRect[4]; // u0, v0, u1, v1
    uint32_t mWidth;
    uint32_t mHeight;
};

class UIImageAtlas
{
public:
    // Adds the records of a stored atlas (nothing for another version); the number added.
    size_t Read(const uint8_t* bytes, size_t size);
    // The entry of the image key (all three words compared), or null.
    const UIImageAtlasEntry* Find(const Zo::ResourceKey& image) const;
    // False (the first entry kept) when the key is there already.
    bool Insert(const UIImageAtlasEntry& entry);
    void Clear() { mEntries.clear(); }
    size_t Size() const { return mEntries.size(); }

private:
    struct KeyHash
    {
        size_t operator()(const Zo::ResourceKey& key) const { return key.mInstance ^ key.mGroup; }
    };
    std::unordered_map<Zo::ResourceKey, UIImageAtlasEntry, KeyHash> mEntries;
};

// The stored form of the entries (version 1, then one record each, in order).
std::vector<uint8_t> WriteImageAtlasRecord(const std::vector<UIImageAtlasEntry>& entries);

// The program-wide atlas.
UIImageAtlas& GetImageAtlas();
// Reads the atlas record through the resource manager; the number of images in the table.
size_t LoadImageAtlas();
void ClearImageAtlas();

} // namespace OV::UI
