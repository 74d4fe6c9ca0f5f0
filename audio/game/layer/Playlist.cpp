/*
 * Makes one shuffled playlist per owner id and counts references to it, so the table and each
 * caller given one through out share the same object.
 */
#include "audio/game/layer/Playlist.h"

namespace Audio
{

int32_t Playlist::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    delete this;
    return 0;
}

bool PlaylistTable::Create(uint32_t ownerId, const Zo::ResourceKey* entries, uint32_t count, Playlist** out)
{
    Playlist* playlist = Find(ownerId);
    if (!playlist)
    {
        // The new playlist takes the table's reference at once, so the failure path below destroys
        // it with a single Release.
        playlist = new Playlist;
        playlist->AddRef();
        if (!playlist->Order().Clear() || (count != 0 && !entries))
        {
            playlist->Release();
            return false;
        }
        for (uint32_t i = 0; i < count; ++i)
            playlist->Order().Add(entries[i].mInstance);
        playlist->Order().Shuffle();
        mPlaylists[ownerId] = playlist;
    }
    if (out)
    {
        playlist->AddRef();
        *out = playlist;
    }
    return true;
}

Playlist* PlaylistTable::Find(uint32_t ownerId) const
{
    auto found = mPlaylists.find(ownerId);
    return found == mPlaylists.end() ? nullptr : found->second;
}

void PlaylistTable::Clear()
{
    // Drops just the table's references; a playlist still held elsewhere lives on.
    for (auto& [id, playlist] : mPlaylists)
        playlist->Release();
    mPlaylists.clear();
}

} // namespace Audio
