// Audio::Playlist: a reference-counted shuffled sample list, and the audio system's table of
// them by the id of the sound that owns the list. All sounds of one owner share its playlist
// and its shuffle order: the first sample array given for an owner makes the list.
#pragma once

#include "audio/game/layer/PlaylistOrder.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <unordered_map>

namespace Audio
{

class Playlist
{
public:
    Playlist() = default;
    Playlist(const Playlist&) = delete;
    Playlist& operator=(const Playlist&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();
    PlaylistOrder& Order() { return mOrder; }

private:
    ~Playlist() = default;

    PlaylistOrder mOrder;
    int32_t mRefCount = 0; // audio thread only
};

class PlaylistTable
{
public:
    PlaylistTable() = default;
    ~PlaylistTable() { Clear(); }
    PlaylistTable(const PlaylistTable&) = delete;
    PlaylistTable& operator=(const PlaylistTable&) = delete;

    // The owner's playlist, made from the instances of the entries (in order, then shuffled)
    // when the owner has none yet. out, when given, receives a reference. False when the list
    // cannot be made.
    bool Create(uint32_t ownerId, const Zo::ResourceKey* entries, uint32_t count, Playlist** out);
    Playlist* Find(uint32_t ownerId) const;
    void Clear();

private:
    std::unordered_map<uint32_t, Playlist*> mPlaylists; // with a reference each
};

} // namespace Audio
