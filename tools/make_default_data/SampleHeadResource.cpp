/*
 * Builds the sample head's stored image in memory, reads it back into a new object arena and
 * registers that arena under the caller's instance and group, stopping at the first step that
 * fails.
 */
#include "tools/make_default_data/SampleHeadResource.h"

#include "app/kernel/ResourceCache.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "tools/make_default_data/SamplePartModels.h"
#include "tools/morph_model/MorphModelWriter.h"

#include <vector>

bool RegisterSampleHeadModel(uint32_t instance, uint32_t group, std::string& error)
{
    std::vector<uint8_t> image;
    if (!WriteMorphModelImage(SampleHeadMorphModel(), image, error))
        return false;
    auto* arena = new cObjectArenaResource;
    arena->AddRef();
    const Zo::ResourceKey key{instance, kObjectArenaType, group};
    bool registered = false;
    if (!arena->ReadImage(image.data(), image.size()))
        error = "the sample head's stored form does not read back as an object arena";
    else
    {
        arena->SetResourceKey(key);
        registered = RegisterWithKey(key, arena);
        if (!registered)
            error = "the resource cache does not take the sample head";
    }
    // Gives back the reference taken by AddRef above, whether or not reading and registering
    // succeeded.
    arena->Release();
    return registered;
}
