/*
 * Serves effect map code from memory: a test adds images, the code looks them up by handle, and
 * the lists of calls show what was asked, released and registered. An image handle is an index
 * into mImages, which is only ever appended to, so handles stay valid. Each map in mMaps carries
 * one reference owned by this table, taken in RegisterMap and given back on replacement, removal
 * or destruction.
 */
#pragma once
// Test tool of effect maps: a resource source holding images by (kind, id) and maps by id,
// recording what it is asked.

#include "effects/IMapInfo.h"

#include <map>
#include <utility>
#include <vector>

namespace PlexaTest
{

class cFakeMapSource final : public Plexa::IMapSource
{
public:
    struct Image
    {
        uint32_t mWidth = 0;
        uint32_t mHeight = 0;
        std::vector<uint8_t> mBytes;
        uint32_t mStride = 0; // bytes of a row of a 1-bit image (0: unpadded)
    };

    ~cFakeMapSource() override
    {
        for (auto& [id, map] : mMaps)
            map->Release();
    }

    // When the same kind and id are added twice, FindImage returns the one added first, as it
    // searches from the front.
    void AddImage(int32_t kind, uint64_t id, uint32_t width, uint32_t height, std::vector<uint8_t> bytes,
                  uint32_t stride = 0)
    {
        mImages.push_back({kind, id, Image{width, height, std::move(bytes), stride}});
    }

    bool FindImage(int32_t kind, uint64_t id, int32_t& handle) override
    {
        // Logged before the search, so misses can be checked too. A miss leaves handle unwritten.
        mAsked.push_back({kind, id});
        for (size_t i = 0; i < mImages.size(); ++i)
            if (mImages[i].mKind == kind && mImages[i].mId == id) {
                handle = int32_t(i);
                return true;
            }
        return false;
    }
    bool GetImage(int32_t handle, Plexa::MapImage& out) override
    {
        if (handle < 0 || size_t(handle) >= mImages.size())
            return false;
        const Image& image = mImages[size_t(handle)].mImage;
        out.mWidth = image.mWidth;
        out.mHeight = image.mHeight;
        // The pixels are lent, not copied: they belong to this source and are gone when it is
        // destroyed.
        out.mPixels = image.mBytes.data();
        out.mSize = image.mBytes.size();
        out.mStride = image.mStride;
        return true;
    }
    // Only noted; the image can still be found and read afterwards.
    void ReleaseImage(int32_t handle) override { mReleased.push_back(handle); }
    Plexa::IMapInfo* FindMap(uint64_t id) override
    {
        auto it = mMaps.find(id);
        return it == mMaps.end() ? nullptr : it->second;
    }
    // Puts map under id, or removes the entry when map is null.
    void RegisterMap(uint64_t id, Plexa::IMapInfo* map) override
    {
        mRegistered.push_back({id, map});
        // The new reference is taken before the old one is dropped. When the same map is
        // registered again and the table holds its only reference, the count goes 1, 2, 1 instead
        // of reaching 0 and freeing the object about to be stored.
        if (map)
            map->AddRef();
        auto it = mMaps.find(id);
        if (it != mMaps.end()) {
            it->second->Release();
            mMaps.erase(it);
        }
        if (map)
            mMaps[id] = map;
    }

    struct Entry
    {
        int32_t mKind;
        uint64_t mId;
        Image mImage;
    };
    std::vector<Entry> mImages;
    std::map<uint64_t, Plexa::IMapInfo*> mMaps;
    std::vector<std::pair<int32_t, uint64_t>> mAsked;
    std::vector<int32_t> mReleased;
    std::vector<std::pair<uint64_t, Plexa::IMapInfo*>> mRegistered;
};

} // namespace PlexaTest
