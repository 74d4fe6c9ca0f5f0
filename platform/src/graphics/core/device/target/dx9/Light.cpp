/*
 * Sets up a light record in storage supplied by the caller and marks it discarded later, without
 * allocating or freeing memory.
 */
#include "platform/src/graphics/core/device/target/dx9/Light.h"

#include <cstring>

namespace tz::graphics {

Light* InitLight(void* storage, int32_t type)
{
    auto* light = static_cast<Light*>(storage);
    std::memset(static_cast<void*>(light), 0, sizeof *light);
    light->type = type;
    return light;
}

void DiscardLight(Light* light)
{
    if (light)
        light->type = kLightDiscarded;
}

} // namespace tz::graphics
