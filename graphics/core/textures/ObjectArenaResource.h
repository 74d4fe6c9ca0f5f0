#pragma once
// The object-arena resource (type 0x2F4E681B): one arena of typed objects, read from and
// written as the platform core's arena image. The record is the image exactly: its 152-byte
// header (section descriptors, a size and an alignment each, at bytes 68-99), the main
// section, then the disposable one; the image is checked whole before anything is
// allocated, its 32-bit slots are resolved through the arena's side table, and a byte more
// or less than its sections fails the read. Writing saves the live arena as an image again.

#include "graphics/core/textures/GraphicsResource.h"

#include <cstdint>
#include <vector>

namespace Zo::IO {
class IStream;
}
namespace tz::core {
class Arena;
}
namespace Zo::COM {
class IRefCount;
}
class cTextureManager;

inline constexpr uint32_t kObjectArenaType = 0x2F4E681B;
inline constexpr uint32_t kObjectArenaInterface = 0x034C84E9;

// Starts the platform core (its default registry and arena id table) unless something
// already has; false when it cannot start.
bool EnsureArenaCoreStarted();

class cObjectArenaResource final : public cGraphicsResource
{
public:
    cObjectArenaResource();

    // Reads the image from the stream's position to its end, replacing any arena held.
    bool Read(Zo::IO::IStream* stream);
    // The same from bytes in memory.
    bool ReadImage(const void* data, size_t size);
    // Writes the live arena as an image; false without an arena.
    bool Write(Zo::IO::IStream* stream);
    // Drops the arena (its objects released) and its memory, then the held objects.
    void Reset();
    // Replaces any arena held by an empty live one with room for capacity entries of the
    // listed types, made in memory of its own (entered in no arena id table); false when
    // the core cannot start or memory is short.
    bool CreateArena(uint32_t capacity, const uint32_t* types, uint32_t typeCount);
    // Keeps object (one reference) until Reset, for objects the arena's entries point into.
    void Hold(Zo::COM::IRefCount* object);

    tz::core::Arena* GetArena() const { return mArena; }
    // The first byte of the main section (the arena header), or null.
    void* GetSectionBase() const { return mBlocks[0]; }
    // The object of the first entry of that type, or null.
    void* FindFirstObject(uint32_t typeId) const;
    // This object for kObjectArenaType or kObjectArenaInterface, else null.
    void* QueryInterface(uint32_t id) override;
    // Registers the arena with the texture manager (its rasters follow the detail level)
    // until the arena goes.
    void RegisterWith(cTextureManager* textures);
    // Ends that registration (the arena stays).
    void UnregisterFromTextures();
    // The texture manager the arena is registered with, or null.
    cTextureManager* GetTextures() const { return mTextures; }

private:
    ~cObjectArenaResource() override;

    tz::core::Arena* mArena = nullptr;
    void* mBlocks[4] = {};
    cTextureManager* mTextures = nullptr;
    std::vector<Zo::COM::IRefCount*> mHeld;
};
