#pragma once
// The three maps an emitting component's description names (collide, emit and colour, in this
// order), each held with a reference and a use (BeginUse) from the resource source, and let go
// with EndUse and Release; and whether each works in world space (its flag).

#include "effects/IMapInfo.h"
#include "effects/ResourceTypes.h"

#include <cstdint>

namespace Plexa
{

class cComponentMaps
{
public:
    enum eMap
    {
        kCollide = 0,
        kEmit = 1,
        kColour = 2,
    };

    cComponentMaps() = default;
    cComponentMaps(const cComponentMaps&) = delete;
    cComponentMaps& operator=(const cComponentMaps&) = delete;
    ~cComponentMaps() { Release(); }

    // The maps of the keys (kNoResource: none) from the source (null: none); the ones held
    // before are let go after the new ones are taken.
    void Hold(IMapSource* source, uint64_t collide, uint64_t emit, uint64_t colour)
    {
        const uint64_t keys[3] = {collide, emit, colour};
        for (int i = 0; i < 3; ++i) {
            IMapInfo* map = source && keys[i] != kNoResource ? source->FindMap(keys[i]) : nullptr;
            if (map) {
                map->AddRef();
                map->BeginUse();
            }
            Drop(i);
            mMaps[i] = map;
            mInWorld[i] = map && map->GetFlag();
        }
    }
    void Release()
    {
        for (int i = 0; i < 3; ++i)
            Drop(i);
    }
    IMapInfo* operator[](int which) const { return mMaps[which]; }
    bool InWorld(int which) const { return mInWorld[which]; }

private:
    void Drop(int i)
    {
        if (mMaps[i]) {
            mMaps[i]->EndUse();
            mMaps[i]->Release();
        }
        mMaps[i] = nullptr;
        mInWorld[i] = false;
    }

    IMapInfo* mMaps[3] = {nullptr, nullptr, nullptr};
    bool mInWorld[3] = {false, false, false};
};

} // namespace Plexa
