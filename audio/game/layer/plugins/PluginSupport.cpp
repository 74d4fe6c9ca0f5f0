#include "audio/game/layer/plugins/PluginSupport.h"

#include "audio/game/layer/CoreAllocator.h"

#include <cstring>

namespace Audio::Plugins
{

namespace
{
CoreAllocator gAllocator;
}

float* AllocateDelayBuffer(uint32_t length, const char* name)
{
    if (length == 0)
        return nullptr;
    const size_t bytes = size_t(length) * sizeof(float);
    void* memory = gAllocator.Alloc(bytes, name, 1, 4, 0);
    if (memory != nullptr)
        std::memset(memory, 0, bytes);
    return static_cast<float*>(memory);
}

void FreeDelayBuffer(float* buffer)
{
    if (buffer != nullptr)
        gAllocator.Free(buffer, 0);
}

} // namespace Audio::Plugins
