#pragma once
// Material containers read from object-arena images. A package record of type 0x2F4E681B
// holds one arena image; loading checks it whole and takes it live through the core's
// arena loader, and the arena's dictionary entries (type and object) are the container's
// elements. States are saved the same way: an arena whose entries are the compiled render
// states, written as one image into a package record.

#include "graphics/core/materials/IMaterialContainer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Materials {

// The arena id of saved state arenas.
inline constexpr uint32_t kStateArenaId = 0x40212001u;

class cArenaContainerSource : public IContainerSource
{
public:
    // Where containers are read from; null: the package the resource manager finds for
    // each key.
    IDatabase* mPackage = nullptr;

    IMaterialContainer* LoadContainer(const Zo::ResourceKey& key) override;
    bool SaveStates(const Zo::ResourceKey& key, IDatabase* package, void* const* states, uint32_t count) override;

    // A container of key from an image in memory; null for anything that is not a sound
    // image or whose objects fail to come live.
    static IMaterialContainer* LoadImage(const Zo::ResourceKey& key, const void* data, size_t size);
    // The image of an arena (id arenaId) holding the render-state blocks in their stored form:
    // each block's bytes with its pointer words made references of the image (a null pointer
    // the null reference, which loads as null again). The blocks themselves are not changed.
    // False when it cannot be written, also when a block points at something outside the
    // image (a live texture, light or palette), which could not be found again on loading.
    static bool WriteStateImage(void* const* states, uint32_t count, uint32_t arenaId, std::vector<uint8_t>& out);
};

// Starts the core (its default registry and id table) unless something already has, and
// registers the render-state block type; false when the core cannot start.
bool EnsureArenaCore();

} // namespace Materials
